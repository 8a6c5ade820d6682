// The start-up setting that brings a story to page N before the first frame, against clicking to
// it; the page lines handed to the host; the reader's place kept between runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/UnitForm.h"
#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "page/UnitCommon.h"
#include "reader/UnitBookmark.h"
#include "runtime/Application.h"
#include "story/UnitStory.h"
#include "tests/support/OffscreenTest.h"

namespace {

namespace fs = std::filesystem;

// What the reader has before them after start-up or a click.
struct Seen {
  std::vector<std::string> text;  // cp932
  std::string picture;
  std::vector<std::uint8_t> page;  // the composed page's bytes
  std::vector<std::string> boxes;  // their texts, cp932
  std::vector<Runtime::OffscreenBackend::ShownPage> shown;
  int pageNumber = 0;
  bool quit = false;
};

class StartPage : public Testing::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    EnterStoryFolder();
    WriteDat("x.bmp", Testing::PictureBmp(600, 400, [](int x, int y) {
      return Testing::Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0x40};
    }));
    WriteDat("y.bmp", Testing::PictureBmp(8, 8, [](int, int) { return Testing::Pixel{0, 0x80, 0xFF}; }));
  }

  // Start-up's steps as FormCreate runs them, in one handler.
  void StartUp() {
    Runtime::CallHandler([] {
      UnitStory::LoadStory();
      UnitStory::ShowStartPage();
    });
  }
  void Click() { Runtime::CallHandler(UnitStory::AdvanceStory); }

  Seen Look() {
    Runtime::PumpMessages();
    Seen seen;
    const UnitCommon::TTextLines& lines = UnitCommon::TextLines();
    for (int i = 0; i < lines.count; ++i) seen.text.push_back(lines.lines[static_cast<std::size_t>(i)]);
    seen.picture = UnitBmp::CurrentPictureName();
    seen.page = Testing::Bytes(UnitBmp::PageSurface());
    for (const auto& box : backend_->Boxes()) seen.boxes.push_back(box.text);
    seen.shown = backend_->ShownPages();
    seen.pageNumber = UnitStory::PageNumber();
    seen.quit = Runtime::QuitRequested();
    return seen;
  }
};

std::vector<std::string> Lines(const std::vector<Runtime::OffscreenBackend::ShownPage>& shown, std::size_t i) {
  return i < shown.size() ? shown[i].lines : std::vector<std::string>{"(none)"};
}

TEST_F(StartPage, ReachesThePageThatClicksReach) {
  struct Case {
    const char* name;
    std::string script;  // UTF-8
    int page;
    int expectedNumber;  // the page shown then: N, or N - 1 where page N's own step fails
  };
  const Case cases[] = {
      {"text pages", "一\n@\n二\n@\n三\n@\n四\n#end\n", 3, 3},
      {"pictures change on skipped pages", "#cg x.bmp\na\n@\n#cg y.bmp\nb\nc\n@\n#notext\n@\nd\n", 4, 4},
      {"a skipped page's picture is missing", "#cg missing.bmp\na\n@\n#cg x.bmp\nb\n@\nc\n@\nd\n", 3, 3},
      {"the reached page's picture is missing", "a\n@\nb\n@\n#cg missing.bmp\nc\n@\nd\n", 3, 2},
      {"three lines close pages", "a\nb\nc\nd\ne\nf\ng\n", 3, 3},
      {"page one", "#cg x.bmp\na\n@\nb\n", 1, 1},
      {"every step composes", "#cg x.bmp\na\n@\nb\n@\nc\n", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WriteStory(c.script);
    StartUp();
    // Clicks until page N - 1 shows (a click whose step fails shows no page), then one more: the
    // step that start-up's setting runs as a click's.
    for (int clicks = 0; UnitStory::PageNumber() < c.page - 1 && clicks < 20; ++clicks) Click();
    const std::size_t shownBefore = c.page > 1 ? backend_->ShownPages().size() : 0;
    if (c.page > 1) {
      backend_->ClearBoxes();  // only the last click's boxes are the reached page's
      Click();
    }
    const Seen clicked = Look();
    const std::vector<Runtime::OffscreenBackend::ShownPage> lastShown(clicked.shown.begin() + static_cast<std::ptrdiff_t>(shownBefore),
                                                                     clicked.shown.end());

    Restart();
    UnitStory::SetStartPage(c.page);
    StartUp();
    const Seen started = Look();

    EXPECT_EQ(started.text, clicked.text);
    EXPECT_EQ(started.picture, clicked.picture);
    EXPECT_TRUE(started.page == clicked.page) << "the composed pages differ";
    EXPECT_EQ(started.boxes, clicked.boxes);
    EXPECT_EQ(started.pageNumber, clicked.pageNumber);
    EXPECT_EQ(started.pageNumber, c.expectedNumber);
    EXPECT_FALSE(started.quit);
    // Only the reached page reaches the host (when its step composes it), as the last click hands it.
    ASSERT_EQ(started.shown.size(), lastShown.size());
    for (std::size_t i = 0; i < lastShown.size(); ++i) {
      EXPECT_EQ(started.shown[i].page, c.page);
      EXPECT_EQ(started.shown[i].page, lastShown[i].page);
      EXPECT_EQ(started.shown[i].lines, lastShown[i].lines);
    }
  }
}

TEST_F(StartPage, AShorterStoryStopsAtItsLastPage) {
  const char* scripts[] = {
      "a\n@\nb\n@\n#end\nnever\n",  // the end after a closed page
      "a\n@\nb\n#end\n",            // the end closing the last page
      "a\n@\nb\n",                  // the script's own end
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    Restart();
    WriteStory(script);
    UnitStory::SetStartPage(9);
    StartUp();
    const Seen seen = Look();
    EXPECT_EQ(seen.text, std::vector<std::string>{"b"});
    EXPECT_FALSE(seen.quit);
    EXPECT_EQ(seen.pageNumber, 2);
    ASSERT_EQ(seen.shown.size(), 1u);
    EXPECT_EQ(seen.shown[0].page, 2);
    // The next click ends it, as after the last page.
    Click();
    EXPECT_TRUE(Look().quit);
  }
  // A story that ends before its first page still ends at once; one whose only step fails shows its
  // box, as start-up's first step does, and the next click ends it.
  Restart();
  WriteStory("#end\n");
  UnitStory::SetStartPage(3);
  StartUp();
  EXPECT_TRUE(Look().quit);
  Restart();
  WriteStory("a\n#cg missing.bmp\n#end\n");
  UnitStory::SetStartPage(3);
  StartUp();
  const Seen failed = Look();
  EXPECT_EQ(failed.boxes.size(), 1u);
  EXPECT_FALSE(failed.quit);
  EXPECT_EQ(failed.pageNumber, 0);
  Click();
  EXPECT_TRUE(Look().quit);
}

TEST_F(StartPage, EachShownPageReachesTheHostInOrder) {
  WriteStory("朝だ。\n空が青い。\n@\n#notext\n@\n夜だ。\n");
  StartUp();
  Click();
  Click();
  const Seen seen = Look();
  ASSERT_EQ(seen.shown.size(), 3u);
  EXPECT_EQ(seen.shown[0].page, 1);
  EXPECT_EQ(Lines(seen.shown, 0), (std::vector<std::string>{Host::Cp932("朝だ。"), Host::Cp932("空が青い。")}));
  EXPECT_EQ(seen.shown[1].page, 2);
  EXPECT_EQ(Lines(seen.shown, 1), std::vector<std::string>{});
  EXPECT_EQ(seen.shown[2].page, 3);
  EXPECT_EQ(Lines(seen.shown, 2), std::vector<std::string>{Host::Cp932("夜だ。")});
}

// A story is known by the bytes of its dat/story.txt: the key that names its place on the desktop and
// in the web page's storage.
TEST_F(StartPage, AStorysKeyIsTheHashAndLengthOfItsScriptsBytes) {
  struct Case {
    std::string bytes;
    std::string key;
  };
  std::string bytes768;
  for (int i = 0; i < 768; ++i) bytes768 += static_cast<char>(i & 0xFF);
  const Case cases[] = {
      {"", "cbf29ce484222325-0"},
      {"a", "af63dc4c8601ec8c-1"},
      {"foobar", "85944171f73967e8-6"},
      {bytes768, "4f33c513c2e95c25-768"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    WriteDat("story.txt", c.bytes);
    EXPECT_EQ(UnitBookmark::StoryKey(), c.key);
  }
  WriteDat("story.txt", std::string("one\r\n"));
  const std::string crlf = UnitBookmark::StoryKey();
  WriteDat("story.txt", std::string("one\n"));
  EXPECT_NE(UnitBookmark::StoryKey(), crlf) << "a changed story is a new one";
  std::filesystem::remove("dat/story.txt");
  EXPECT_EQ(UnitBookmark::StoryKey(), "") << "no story, no key";
}

#ifndef __EMSCRIPTEN__
// The reader's place, through the main window as the player runs it. (The web build keeps no
// files: the page keeps the place itself.)
class Bookmark : public StartPage {
 protected:
  // Starts the main window on the story folder, clicks, and closes it.
  Seen Play(int clicks) {
    UnitForm::TFormMain form;
    Runtime::CreateForm(form);
    for (int i = 0; i < clicks; ++i) {
      backend_->FeedClick();
      Runtime::PumpMessages();
    }
    Seen seen = Look();
    Runtime::CallHandler([&] { form.FormDestroy(); });
    return seen;
  }

  std::vector<fs::path> Places() const {
    std::vector<fs::path> places;
    if (fs::exists(state_.Path())) {
      for (const auto& entry : fs::directory_iterator(state_.Path())) places.push_back(entry.path());
    }
    return places;
  }

  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  Testing::ScratchFolder state_;
};

const char* const kSixPages = "一\n@\n二\n@\n三\n@\n四\n@\n五\n@\n六\n";

TEST_F(Bookmark, TurnThreePagesThenContinueAtTheFourth) {
  WriteStory(kSixPages);
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::asGiven);
  Play(3);
  const std::vector<fs::path> places = Places();
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(Read(places[0]), "3\n");
  EXPECT_EQ(places[0].filename().string(), UnitBookmark::StoryKey() + ".place");

  // Without --continue a story starts at its first page, and the place stays.
  Restart();
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::asGiven);
  EXPECT_EQ(Play(0).text, std::vector<std::string>{Host::Cp932("一")});
  EXPECT_EQ(Read(places[0]), "3\n");

  Restart();
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::continueThere);
  const Seen seen = Play(1);
  EXPECT_EQ(seen.text, std::vector<std::string>{Host::Cp932("五")});  // the fourth page, then one click
  EXPECT_EQ(Read(places[0]), "4\n");
}

TEST_F(Bookmark, AChangedStoryStartsAtPageOne) {
  WriteStory(kSixPages);
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::asGiven);
  Play(2);
  Restart();
  WriteStory(std::string(kSixPages) + "七\n");
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::continueThere);
  EXPECT_EQ(Play(0).text, std::vector<std::string>{Host::Cp932("一")});
}

TEST_F(Bookmark, TheEndClearsThePlace) {
  WriteStory("a\n@\nb\n");
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::asGiven);
  Play(1);
  EXPECT_EQ(Places().size(), 1u);
  Restart();
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::continueThere);
  EXPECT_TRUE(Play(1).quit);  // page two, then the click after the last page
  EXPECT_TRUE(Places().empty());
}

// Reopened without --continue or --page, a story whose place is kept asks before its first page: Yes
// continues there, No starts at page 1 and keeps the place until a page is turned.
TEST_F(Bookmark, AReopenedStoryAsksWhetherToContinue) {
  WriteStory(kSixPages);
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::asGiven);
  Play(5);
  const fs::path place = Places().at(0);
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    Restart();
    UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::ask);
    backend_->AnswerQuestions({yes});
    const Seen seen = Play(0);
    ASSERT_EQ(backend_->Boxes().size(), 1u);
    EXPECT_EQ(backend_->Boxes()[0].kind, Runtime::BoxKind::Question);
    EXPECT_EQ(backend_->Boxes()[0].text, Host::Cp932("前回は 6 ページまで読みました。続きから読みますか？\n"
                                                     "You stopped at page 6. Continue from there?"));
    EXPECT_EQ(seen.text, std::vector<std::string>{Host::Cp932(yes ? "六" : "一")});
    EXPECT_EQ(Read(place), "5\n") << "kept until a page is turned";
  }
  Restart();
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::ask);
  backend_->AnswerQuestions({false});
  Play(1);
  EXPECT_EQ(Read(place), "1\n");
  // Told where to start, it asks nothing.
  for (const auto reopening : {UnitBookmark::Reopening::continueThere, UnitBookmark::Reopening::asGiven}) {
    Restart();
    UnitBookmark::KeepPlacesIn(state_.Path().string(), reopening);
    Play(0);
    EXPECT_TRUE(backend_->Boxes().empty());
  }
}

// A page whose picture is missing raises the box on its first click; the next click shows it, and it
// is the page it was: the history, the place and continue count it as such.
TEST_F(Bookmark, APageWhoseBoxWasRaisedKeepsItsNumber) {
  WriteStory("一\n@\n#cg missing.bmp\n二\n@\n三\n");
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::asGiven);
  const Seen seen = Play(2);
  EXPECT_EQ(seen.text, std::vector<std::string>{Host::Cp932("二")});
  EXPECT_EQ(seen.pageNumber, 2);
  EXPECT_EQ(seen.boxes.size(), 1u);
  ASSERT_EQ(seen.shown.size(), 2u);
  EXPECT_EQ(seen.shown[1].page, 2);
  EXPECT_EQ(Read(Places().at(0)), "1\n");

  // Continuing shows page 2 as it first came: the box, then its text at the next click.
  Restart();
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::continueThere);
  const Seen continued = Play(1);
  EXPECT_EQ(continued.text, std::vector<std::string>{Host::Cp932("二")});
  EXPECT_EQ(continued.pageNumber, 2);
  EXPECT_EQ(continued.boxes.size(), 1u);
}

TEST_F(Bookmark, AStateFolderThatCannotBeWrittenCostsOneLine) {
  WriteStory(kSixPages);
  // A file where the state folder should be: nothing can be made under it.
  const fs::path blocked = state_.Write("blocked", "not a folder");
  UnitBookmark::KeepPlacesIn((blocked / "vestrel").string(), UnitBookmark::Reopening::asGiven);
  testing::internal::CaptureStderr();
  const Seen seen = Play(3);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(seen.text, std::vector<std::string>{Host::Cp932("四")});
  EXPECT_TRUE(seen.boxes.empty());
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("not kept"), std::string::npos) << said;
}

// A write that fails is tried again at the next turn, and the end forgets the place whatever failed
// before: the place catches up once the folder can be written, and is gone at the story's end.
TEST_F(Bookmark, AFailedWriteIsTriedAgainAndTheEndForgetsThePlace) {
  WriteStory("一\n@\n二\n@\n三\n@\n四\n#end\n");
  const fs::path blocked = state_.Write("blocked", "not a folder");
  UnitBookmark::KeepPlacesIn(blocked.string(), UnitBookmark::Reopening::asGiven);
  UnitForm::TFormMain form;
  Runtime::CreateForm(form);
  testing::internal::CaptureStderr();
  backend_->FeedClick();
  Runtime::PumpMessages();
  fs::remove(blocked);
  backend_->FeedClick();
  Runtime::PumpMessages();
  std::string place;
  for (const auto& entry : fs::directory_iterator(blocked)) place = Read(entry.path());
  EXPECT_EQ(place, "2\n") << "the place caught up at the turn after the failure";
  backend_->FeedClick();
  backend_->FeedClick();
  Runtime::PumpMessages();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Runtime::QuitRequested());
  EXPECT_TRUE(fs::is_empty(blocked)) << "the end left the place";
  // One line for the failure, naming the place (not the copy that was being written), one for the
  // place kept again.
  const std::string failed = "vestrel: your place in the story is not kept: cannot write ";
  const std::string named = UnitBookmark::StoryKey() + ".place: ";
  EXPECT_EQ(said.substr(0, failed.size()), failed) << said;
  EXPECT_NE(said.find(named), std::string::npos) << said;
  EXPECT_EQ(said.substr(said.find('\n') + 1), "vestrel: your place in the story is kept again\n") << said;
  Runtime::CallHandler([&] { form.FormDestroy(); });
}

// What a place file holds is bounded before it counts: a count beyond the story's end is offered as
// its last page, and what is no count of pages starts the story at its first.
TEST_F(Bookmark, APlaceIsBoundedBeforeItIsOffered) {
  struct Case {
    const char* record;
    int offered;  // the page the question names; 0: no question
  };
  const Case cases[] = {
      {"3\n", 4},          {"5\n", 6},           {"50\n", 6}, {"2147483647\n", 6}, {"99999999999999999999\n", 6},
      {"-99999999999\n", 0}, {"-2\n", 0}, {"0\n", 0},  {"x\n", 0},          {"", 0},
  };
  WriteStory(kSixPages);
  const fs::path place = state_.Path() / (UnitBookmark::StoryKey() + ".place");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    Restart();
    state_.Write(place.filename(), c.record);
    UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::ask);
    backend_->AnswerQuestions({true});
    const Seen seen = Play(0);
    if (c.offered == 0) {
      EXPECT_TRUE(seen.boxes.empty());
      EXPECT_EQ(seen.pageNumber, 1);
      continue;
    }
    ASSERT_EQ(seen.boxes.size(), 1u);
    const std::string number = std::to_string(c.offered);
    EXPECT_EQ(seen.boxes[0], Host::Cp932("前回は " + number + " ページまで読みました。続きから読みますか？\nYou stopped at page " +
                                         number + ". Continue from there?"));
    EXPECT_EQ(seen.pageNumber, c.offered);
  }
}

// Copies that a player killed during a write left beside the place are removed when it is opened;
// other stories' places and files stay.
TEST_F(Bookmark, OpeningAPlaceRemovesItsLeftoverCopies) {
  // The copy a write makes beside the file: mkstemp's on POSIX systems, a fixed name on Windows.
#ifdef _WIN32
  const std::vector<std::string> copies = {".new"};
#else
  const std::vector<std::string> copies = {".Ab3xYz", ".q1w2e3"};
#endif
  WriteStory(kSixPages);
  const std::string place = UnitBookmark::StoryKey() + ".place";
  std::vector<std::string> kept = {place, place + ".notes", "other.place", "other.place" + copies[0]};
  for (const std::string& name : kept) state_.Write(name, "2\n");
  for (const std::string& copy : copies) state_.Write(place + copy, "2\n");
  UnitBookmark::KeepPlacesIn(state_.Path().string(), UnitBookmark::Reopening::asGiven);
  Play(0);
  std::vector<std::string> names;
  for (const fs::path& path : Places()) names.push_back(path.filename().string());
  std::sort(names.begin(), names.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names, kept);
}

#endif

}  // namespace
