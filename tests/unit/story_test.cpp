// Story stepping on the off-screen backend: pages, commands, markers, the end and the failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Text.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"
#include "script/MyScript.h"
#include "story/UnitStory.h"
#include "tests/support/OffscreenTest.h"

namespace {

namespace fs = std::filesystem;

// What one step (start-up or a click) leaves behind.
struct Step {
  std::vector<std::string> text;  // UTF-8
  bool quit = false;
  std::string box;      // UTF-8 text of a box shown during the step, empty when none
  std::string picture;  // last picture shown, empty when not checked
};

Step Shows(std::vector<std::string> text, std::string picture = {}) {
  Step step;
  step.text = std::move(text);
  step.picture = std::move(picture);
  return step;
}

// The quit is posted; text is what the buffer still holds.
Step Quits(std::vector<std::string> text = {}) {
  Step step;
  step.text = std::move(text);
  step.quit = true;
  return step;
}

// Runs a story from a story folder holding dat/x.bmp, on a fresh off-screen application.
class StoryStepping : public Testing::StageTest {
 protected:
  void SetUp() override { Begin(); }

  void Begin() {
    StageTest::SetUp();
    WriteDat("x.bmp", Testing::PictureBmp(2, 2, [](int, int) { return Testing::Pixel{0x40, 0x40, 0x40}; }));
  }
  void End() { TearDown(); }

  // The form's start-up steps (load, first page) in one handler, as FormCreate runs them.
  Step StartUp() {
    return Observe([] {
      Runtime::CallHandler([] {
        UnitStory::LoadStory();
        UnitStory::AdvanceStory();
      });
    });
  }
  Step Click() {
    return Observe([] { Runtime::CallHandler(UnitStory::AdvanceStory); });
  }

  Step Observe(void (*action)()) {
    backend_->ClearBoxes();
    action();
    Runtime::PumpMessages();
    Step step;
    const UnitCommon::TTextLines& lines = UnitCommon::TextLines();
    for (int i = 0; i < lines.count; ++i) step.text.push_back(Host::Utf8FromCp932(lines.lines[static_cast<std::size_t>(i)]));
    step.quit = Runtime::QuitRequested();
    if (!backend_->Boxes().empty()) step.box = Host::Utf8FromCp932(backend_->Boxes().back().text);
    step.picture = UnitBmp::CurrentPictureName();
    return step;
  }

};

void ExpectStep(const Step& actual, const Step& expected, std::size_t index) {
  SCOPED_TRACE(index == 0 ? "start-up" : "click " + std::to_string(index));
  EXPECT_EQ(actual.text, expected.text);
  EXPECT_EQ(actual.quit, expected.quit);
  EXPECT_EQ(actual.box, expected.box);
  if (!expected.picture.empty()) {
    EXPECT_EQ(actual.picture, expected.picture);
  }
}

TEST_F(StoryStepping, PlaysPagesInOrder) {
  struct Case {
    const char* name;
    std::string script;      // UTF-8, written in code page 932
    std::vector<Step> steps;  // start-up, then one per click
  };
  const Case cases[] = {
      {"four text lines without blanks", "a\nb\nc\nd\n",
       {Shows({"a", "b", "c"}), Shows({"d"}), Quits({"d"})}},
      {"blank lines close a page and are skipped before one", "a\n\n\nb\n",
       {Shows({"a"}), Shows({"b"}), Quits({"b"})}},
      {"picture alone, marker, end", "#cg x.bmp\n#notext\n@\n#end\n",
       {Shows({}, "x.bmp"), Quits()}},
      {"end before any content ends at once", "#end\nnever shown\n",
       {Quits()}},
      {"commands in other letter cases", "#CG x.bmp\n#NoText\n\n#End\nnever shown\n",
       {Shows({}, "x.bmp"), Quits()}},
      {"unknown # words and white space are text", "#music theme.mid\n#Cg2\n   \n",
       {Shows({"#music theme.mid", "#Cg2", "   "}), Quits()}},
      {"a thirteen-word sentence is text",
       "The lantern by the door was still burning when we came home tonight.\n",
       {Shows({"The lantern by the door was still burning when we came home tonight."}),
        Quits({"The lantern by the door was still burning when we came home tonight."})}},
      {"markers and comments", "@start\n夜 // a comment\n// only a comment\n星\n@\n",
       {Shows({"夜 "}), Shows({"星"}), Quits()}},
      {"a full-width space before a marker", "朝\n　@\n昼\n",
       {Shows({"朝"}), Shows({"昼"}), Quits({"昼"})}},
      {"a picture between text lines stays on the page", "a\n#cg x.bmp\nb\n\n#end\n",
       {Shows({"a", "b"}, "x.bmp"), Quits()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    End();
    Begin();
    WriteStory(c.script);
    ExpectStep(StartUp(), c.steps[0], 0);
    for (std::size_t i = 1; i < c.steps.size(); ++i) ExpectStep(Click(), c.steps[i], i);
  }
}

// The pictures the next steps load, read from the script without loading them: the cursor stays,
// so the clicks after show what they would have shown.
TEST_F(StoryStepping, UpcomingPicturesAreThoseOfTheNextSteps) {
  struct Case {
    const char* name;
    std::string script;
    int steps;
    std::vector<std::string> upcoming;  // after start-up's page
  };
  const Case cases[] = {
      {"a picture a page", "#cg x.bmp\na\n\n#cg q.bmp\nb\n\n#cg r.bmp\nc\n\n#cg s.bmp\nd\n", 2, {"q.bmp", "r.bmp"}},
      {"each name once, in order", "a\n\n#cg q.bmp\n#cg r.bmp\nb\n\n#cg q.bmp\nc\n", 5, {"q.bmp", "r.bmp"}},
      {"none past the end", "a\n\n#cg q.bmp\nb\n#end\n#cg never.bmp\nc\n", 5, {"q.bmp"}},
      {"none after the last page", "#cg x.bmp\na\n#end\n#cg never.bmp\n", 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    End();
    Begin();
    WriteStory(c.script);
    const std::vector<std::string> first = StartUp().text;
    EXPECT_EQ(UnitStory::UpcomingPictures(c.steps), c.upcoming);
    EXPECT_EQ(UnitStory::UpcomingPictures(c.steps), c.upcoming) << "the cursor is where it was";
    EXPECT_EQ(first, std::vector<std::string>{"a"});
  }
  End();
  Begin();
  WriteStory("a\n\n#cg x.bmp\nb\n");
  StartUp();
  ASSERT_EQ(UnitStory::UpcomingPictures(3), std::vector<std::string>{"x.bmp"});
  ExpectStep(Click(), Shows({"b"}, "x.bmp"), 1);
}

// The characters the face is made ready for: those of the text lines the store keeps, as the
// lines are kept (comments gone, a CR inside a line dropped), and no others.
TEST_F(StoryStepping, ShownCharactersAreThoseOfTheTextLines) {
  struct Case {
    const char* name;
    std::string_view script;  // code page 932
    std::vector<std::uint16_t> codes;
  };
  const Case cases[] = {
      {"commands, markers and comments show nothing",
       "#cg \x8a\x43.bmp\n@\x96\xe9\n#notext\n\x90\xaf // \x8c\x8e\n", {0x20, 0x90af}},
      {"each character once, half-width katakana a single byte", "ab\xb1\nba\x90\xaf\n\x90\xaf\n", {'a', 'b', 0xb1, 0x90af}},
      {"a lead byte ending its line is no character", "a\x88\n\x9f\n", {'a'}},
      {"a CR inside a line is dropped, so a lead byte takes the byte after it", "\x9f\r\x54\r\n", {0x9f54}},
      {"lines after the end mark are read too", "a\n#end\nz\n", {'a', 'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDat("story.txt", c.script);
    UnitStory::LoadStory();
    EXPECT_EQ(UnitStory::ShownCharacters(), c.codes);
  }
}

TEST_F(StoryStepping, EndClosesThePageAndTheNextClickQuits) {
  WriteStory("a\n#end\nnever shown\n");
  Step first = StartUp();
  EXPECT_EQ(first.text, std::vector<std::string>{"a"});
  EXPECT_FALSE(first.quit);
  EXPECT_TRUE(UnitStory::StoryEnded());
  EXPECT_TRUE(Click().quit);
}

TEST_F(StoryStepping, FirstLineEndQuitsWithoutComposing) {
  WriteStory("#end\n");
  const int composed = UnitBmp::ComposeCount();
  EXPECT_TRUE(StartUp().quit);
  EXPECT_EQ(UnitBmp::ComposeCount(), composed);
  EXPECT_FALSE(UnitStory::StoryEnded());
}

TEST_F(StoryStepping, MissingPictureStopsTheStepAndTheNextClickGoesOn) {
  WriteStory("a\n#cg missing.bmp\nb\n\nc\n");
  Step first = StartUp();
  EXPECT_EQ(first.text, std::vector<std::string>{"a"});  // text before the picture stays
  EXPECT_EQ(first.box, "ファイル dat\\missing.bmp は開けません.");
  ASSERT_EQ(backend_->Boxes().size(), 1u);
  EXPECT_EQ(backend_->Boxes()[0].kind, Runtime::BoxKind::Error);
  EXPECT_EQ(backend_->Boxes()[0].caption, "Vestrel");
  EXPECT_FALSE(first.quit);

  ExpectStep(Click(), Shows({"b"}), 1);
  ExpectStep(Click(), Shows({"c"}), 2);
  ExpectStep(Click(), Quits({"c"}), 3);
}

TEST_F(StoryStepping, MissingStoryFileIsReportedThenTheProgramEnds) {
  Step first = StartUp();
  EXPECT_EQ(first.box, "『dat\\story.txt』が見つかりません。終了します。");
  ASSERT_EQ(backend_->Boxes().size(), 1u);
  EXPECT_EQ(backend_->Boxes()[0].caption, "MyScript");
  EXPECT_TRUE(first.text.empty());
  EXPECT_TRUE(first.quit);
}

TEST_F(StoryStepping, ASecondRunWithoutAStoryPlaysNothingOfTheFirst) {
  // Two runs in one process, as vestrel-preview makes them: the second story folder has no story.
  WriteStory("first story\n\nits second page\n");
  ExpectStep(StartUp(), Shows({"first story"}), 0);
  fs::remove(StoryFolder() / "dat" / "story.txt");
  UnitStory::ResetStory();
  Step second = StartUp();
  EXPECT_EQ(second.box, "『dat\\story.txt』が見つかりません。終了します。");
  EXPECT_TRUE(second.text.empty());
  EXPECT_TRUE(second.quit);
}

// The story the run command plays: every picture loads, every page fits, and it ends.
TEST_F(StoryStepping, BundledSampleStoryPlaysToItsEnd) {
  for (const fs::directory_entry& file : fs::directory_iterator(fs::path(VESTREL_SOURCE_DIR) / "sample" / "dat")) {
    fs::copy_file(file.path(), StoryFolder() / "dat" / file.path().filename(), fs::copy_options::overwrite_existing);
  }
  Image::TFont font;
  font.size = 14;
  font.bold = true;
  const int kRightMargin = 600 - 50;

  std::set<std::string> pictures;
  int pages = 0;
  Step step = StartUp();
  while (!step.quit && pages < 100) {
    SCOPED_TRACE("page " + std::to_string(pages + 1));
    EXPECT_EQ(step.box, "");
    const UnitCommon::TTextLines& lines = UnitCommon::TextLines();
    for (int i = 0; i < lines.count; ++i) {
      const std::string& line = lines.lines[static_cast<std::size_t>(i)];
      EXPECT_LE(Host::TextWidth(font, line), kRightMargin) << Host::Utf8FromCp932(line);
    }
    pictures.insert(step.picture);
    ++pages;
    step = Click();
  }
  EXPECT_TRUE(step.quit);
  EXPECT_TRUE(UnitStory::StoryEnded());
  EXPECT_GE(pages, 8);
  EXPECT_EQ(pictures, (std::set<std::string>{"sea.bmp", "hills.bmp", "house.bmp", "night.bmp", "lantern.bmp",
                                             "dawn.bmp"}));
}

// A file name from its bytes as they are (UTF-8, or raw code page 932 where the system takes them).
fs::path NativeName(const std::string& bytes) { return fs::path(std::u8string(bytes.begin(), bytes.end())); }

// Stories from Windows: names that differ in letter case from the files, and Japanese picture
// names stored as UTF-8 or as raw code page 932 bytes, all play. Two files that match a name only
// ignoring case are not found, and the message names the file as the story wrote it.
TEST_F(StoryStepping, NamesAreMatchedLikeOnWindows) {
  struct Case {
    const char* name;
    std::string datFolder;                 // native name of dat/
    std::vector<std::string> storyFiles;   // native names of copies of the story
    std::vector<std::string> pictures;     // native names of copies of x.bmp
    std::string script;                    // UTF-8
    Step first;
  };
  [[maybe_unused]] auto fails = [](std::string box) {
    Step step;
    step.box = std::move(box);
    return step;
  };
  [[maybe_unused]] auto ends = [](std::string box) {
    Step step = Quits();
    step.box = std::move(box);
    return step;
  };
  const std::string seaUtf8 = "海.bmp";
  const std::string seaCp932 = Host::Cp932(seaUtf8);
  const Case cases[] = {
      {"other letter case everywhere", "DAT", {"Story.TXT"}, {"Sea.Bmp"}, "#cg sea.BMP\na\n", Shows({"a"}, "sea.BMP")},
      {"Japanese name stored as UTF-8", "dat", {"story.txt"}, {seaUtf8}, "#cg 海.bmp\na\n", Shows({"a"}, seaCp932)},
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
      // Names in raw code page 932 bytes cannot be made on Windows, nor in the web's file systems,
      // whose names are Unicode strings.
      {"Japanese name stored as raw bytes", "dat", {"story.txt"}, {seaCp932}, "#cg 海.bmp\na\n", Shows({"a"}, seaCp932)},
#endif
#ifndef _WIN32
      // Two names that differ only in letter case cannot be made on Windows.
      {"two pictures match ignoring case", "dat", {"story.txt"}, {"Sea.bmp", "SEA.BMP"}, "#cg sea.bmp\na\n",
       fails("ファイル dat\\sea.bmp は開けません.")},
      {"two story files match ignoring case", "Dat", {"Story.txt", "STORY.TXT"}, {}, "a\n",
       ends("『dat\\story.txt』が見つかりません。終了します。")},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    End();
    Begin();
    const fs::path dat = StoryFolder() / "dat";
    for (const std::string& picture : c.pictures) fs::copy_file(dat / "x.bmp", dat / NativeName(picture));
    for (const std::string& storyFile : c.storyFiles) {
      WriteStory(c.script);
      fs::rename(dat / "story.txt", dat / NativeName(storyFile));
    }
    fs::rename(dat, StoryFolder() / c.datFolder);
    ExpectStep(StartUp(), c.first, 0);
  }
}

}  // namespace
