// The reader's reading through the main window on the off-screen backend: keys and the wheel,
// going back a page and going to a page, the story so far and its line breaking, pages that turn by
// themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/UnitForm.h"
#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Text.h"
#include "page/UnitCommon.h"
#include "reader/UnitHistory.h"
#include "reader/UnitReading.h"
#include "runtime/Application.h"
#include "story/UnitStory.h"
#include "tests/support/OffscreenTest.h"

namespace {

using Runtime::ReaderAction;

// A page as the reader saw it: its text, its picture, the composed page's bytes, and whether it was
// the story's last.
struct Page {
  std::vector<std::string> text;
  std::string picture;
  std::vector<std::uint8_t> composed;
  bool ended = false;
  bool operator==(const Page&) const = default;
};

class Reading : public Testing::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    EnterStoryFolder();
    WriteDat("red.bmp", Testing::PictureBmp(600, 400, [](int, int) { return Testing::Pixel{0, 0, 0xFF}; }));
    WriteDat("blue.bmp", Testing::PictureBmp(600, 400, [](int x, int) {
      return Testing::Pixel{0xFF, static_cast<std::uint8_t>(x), 0};
    }));
  }

  void Start(const std::string& story) {
    WriteStory(story);
    Runtime::CreateForm(form_);
  }

  void Pump() { Runtime::PumpMessages(); }

  static Page Now() {
    Page page;
    const UnitCommon::TTextLines& lines = UnitCommon::TextLines();
    for (int i = 0; i < lines.count; ++i) page.text.push_back(lines.lines[static_cast<std::size_t>(i)]);
    page.picture = UnitBmp::CurrentPictureName();
    page.composed = Testing::Bytes(UnitBmp::PageSurface());
    page.ended = UnitStory::StoryEnded();
    return page;
  }

  // Clicks until the story's last page shows, keeping each page the first time it shows.
  void ClickToTheEnd(std::map<int, Page>& pages) {
    pages.try_emplace(UnitStory::PageNumber(), Now());
    for (int click = 0; click < 30 && !UnitStory::StoryEnded(); ++click) {
      backend_->FeedClick();
      Pump();
      pages.try_emplace(UnitStory::PageNumber(), Now());
    }
  }

  // The rows of the story so far by page: each page's rows after its number, put together.
  static std::map<int, std::string> HistoryText() {
    std::map<int, std::string> text;
    for (const UnitHistory::Row& row : UnitHistory::Rows()) {
      if (!row.number && row.page != 0) text[row.page] += row.text + "|";
    }
    return text;
  }

  // The middle of a row of the story so far, when it is in view.
  static std::pair<int, int> PointOfRow(int row) {
    return {300, 20 + 24 * (row - UnitHistory::FirstRowInView()) + 12};
  }

  UnitForm::TFormMain form_;
};

// Twelve pages of two lines, "ページN" and "二行目".
std::string TwelvePages() {
  std::string story;
  for (int page = 1; page <= 12; ++page) {
    // Appended piece by piece: GCC 12 for mingw warns of an overlap in a literal put before a temporary.
    story += "ページ";
    story += std::to_string(page);
    story += "\n二行目\n@\n";
  }
  return story;
}

const char* const kFourPages = "#cg red.bmp\n一\n@\n#cg blue.bmp\n二\n@\n三\n@\n#cg red.bmp\n四\n";

TEST_F(Reading, KeysAndTheWheelTurnAndGoBackToThePageAsItWasShown) {
  Start(kFourPages);
  std::vector<Page> seen{Now()};
  for (const int key : {Runtime::VK_SPACE, Runtime::VK_RETURN}) {
    backend_->FeedKey(key);
    Pump();
    seen.push_back(Now());
  }
  backend_->FeedWheel(1);
  Pump();
  seen.push_back(Now());
  ASSERT_EQ(UnitStory::PageNumber(), 4);
  EXPECT_EQ(seen[3].text, std::vector<std::string>{Host::Cp932("四")});

  // Back, page by page, to the first: each as it was first shown.
  for (const int key : {Runtime::VK_LEFT, Runtime::VK_PRIOR, Runtime::VK_BACK}) {
    backend_->FeedKey(key);
    Pump();
    const int page = UnitStory::PageNumber();
    SCOPED_TRACE(page);
    EXPECT_TRUE(Now() == seen[static_cast<std::size_t>(page - 1)]);
  }
  EXPECT_EQ(UnitStory::PageNumber(), 1);
  backend_->FeedKey(Runtime::VK_LEFT);
  Pump();
  EXPECT_EQ(UnitStory::PageNumber(), 1) << "the first page has none before it";
  EXPECT_TRUE(Now() == seen[0]);
  // The shown pages reach the window again as the reader goes back (the live region on the web).
  const auto& shown = backend_->ShownPages();
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[4].page, 3);
  EXPECT_EQ(shown[6].page, 1);
  // And on from there as before.
  backend_->FeedKey(Runtime::VK_RIGHT);
  Pump();
  EXPECT_TRUE(Now() == seen[1]);
}

TEST_F(Reading, GoingBackShowsNoBoxAgain) {
  // Page two's first picture is missing: its first click raises the box, the next shows it.
  Start("一\n@\n#cg missing.bmp\n#cg blue.bmp\n二\n@\n三\n");
  backend_->FeedClick();
  backend_->FeedClick();
  Pump();
  const Page second = Now();
  EXPECT_EQ(second.text, std::vector<std::string>{Host::Cp932("二")});
  backend_->FeedClick();
  Pump();
  ASSERT_EQ(backend_->Boxes().size(), 1u);
  backend_->FeedKey(Runtime::VK_LEFT);
  Pump();
  EXPECT_EQ(UnitStory::PageNumber(), 2);
  EXPECT_EQ(backend_->Boxes().size(), 1u) << "no box again";
  EXPECT_TRUE(Now() == second);
}

TEST_F(Reading, TheStorySoFarOpensScrollsAndCloses) {
  Start(TwelvePages());
  for (int click = 1; click < 10; ++click) backend_->FeedClick();
  Pump();
  ASSERT_EQ(UnitStory::PageNumber(), 10);
  const std::vector<std::uint8_t> screen = Testing::Bytes(UnitBmp::ScreenSurface());

  backend_->FeedWheel(-1);
  Pump();
  ASSERT_TRUE(UnitHistory::IsOpen());
  EXPECT_EQ(UnitReading::Mode(), Runtime::ReaderMode::history);
  // Pages 1 to 10, each its number and its lines, the newest at the end, in view.
  const std::vector<UnitHistory::Row>& rows = UnitHistory::Rows();
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[0].text, Host::Cp932("― 1 ―"));
  EXPECT_EQ(rows[28].text, Host::Cp932("ページ10"));
  EXPECT_EQ(UnitHistory::FirstRowInView(), 30 - UnitHistory::RowsInView());
  EXPECT_EQ(Testing::Bytes(backend_->PaintBoxPixels()), Testing::Bytes(UnitHistory::Drawn())) << "it shows";
  // Beside the text, the page's picture (white: the story has none) dimmed to 77/256.
  Image::TBitmap drawn = UnitHistory::Drawn();
  EXPECT_EQ(Testing::At(drawn, 590, 390), (Testing::Pixel{76, 76, 76}));
  EXPECT_EQ(Testing::At(drawn, 300, 200), (Testing::Pixel{76, 76, 76}));
  EXPECT_NE(Testing::Bytes(UnitHistory::Drawn()), screen);

  // Nothing turns the page while it is up, and no frame is drawn.
  const int presents = backend_->PresentCount();
  backend_->FeedKey(Runtime::VK_SPACE);
  backend_->FeedKey(Runtime::VK_UP);
  backend_->FeedKey(Runtime::VK_PRIOR);
  Pump();
  EXPECT_EQ(UnitStory::PageNumber(), 10);
  EXPECT_EQ(UnitHistory::FirstRowInView(), 30 - UnitHistory::RowsInView() - 1 - (UnitHistory::RowsInView() - 1));
  backend_->FeedKey(Runtime::VK_NEXT);
  backend_->FeedKey(Runtime::VK_DOWN);
  Pump();
  EXPECT_EQ(UnitHistory::FirstRowInView(), 30 - UnitHistory::RowsInView());
  // The wheel past the end closes it; the screen shows again as it was.
  backend_->FeedWheel(1);
  Pump();
  EXPECT_FALSE(UnitHistory::IsOpen());
  EXPECT_EQ(UnitStory::PageNumber(), 10);
  EXPECT_EQ(Testing::Bytes(backend_->PaintBoxPixels()), screen);
  EXPECT_EQ(backend_->PresentCount(), presents + 5) << "the history drawn four times and the screen once";

  // Escape and a click beside the text close it too; the click turns no page.
  for (const bool click : {false, true}) {
    backend_->FeedKey('H');
    Pump();
    ASSERT_TRUE(UnitHistory::IsOpen());
    if (click) {
      backend_->FeedClick();
    } else {
      backend_->FeedKey(Runtime::VK_ESCAPE);
    }
    Pump();
    EXPECT_FALSE(UnitHistory::IsOpen());
    EXPECT_EQ(UnitStory::PageNumber(), 10);
  }
}

TEST_F(Reading, PagesTurnByThemselvesPastABoxUntilAClickOrTheLastPage) {
  // 1 character, 2, a picture that cannot be loaded.
  Start("一\n@\n二三\n@\n#cg missing.bmp\n四\n@\n五\n");
  backend_->FeedKeyAt(500, 'A');
  backend_->FeedCloseAt(60000);
  EXPECT_EQ(Runtime::Run(), 0);
  // The box on the way held the turning only while it was up; the last page stopped it.
  const auto& shown = backend_->ShownPages();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown.back().lines, std::vector<std::string>{Host::Cp932("五")});
  EXPECT_EQ(backend_->Boxes().size(), 1u);
  EXPECT_FALSE(UnitReading::AutoOn());
  EXPECT_FALSE(UnitStory::StoryOver()) << "the last page waits for the reader";

  // A click stops it and turns no page.
  Restart();
  Start("一\n@\n二\n@\n三\n");
  backend_->FeedKeyAt(100, 'A');
  backend_->FeedClickAt(1000);
  backend_->FeedKeyAt(2000, 'A');
  backend_->FeedClickAt(3000);
  backend_->FeedCloseAt(60000);
  EXPECT_EQ(Runtime::Run(), 0);
  EXPECT_EQ(UnitStory::PageNumber(), 1);
  EXPECT_EQ(backend_->ShownPages().size(), 1u);
  EXPECT_FALSE(UnitReading::AutoOn());
}

// While pages turn by themselves, a key that would turn a page or means nothing stops them and goes
// no further, and so does a swipe; the keys of the story so far, F11, Tab and the keys meant
// for the window's own controls leave them turning.
TEST_F(Reading, WhatStopsPagesTurningByThemselves) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    bool forReader;
    int swipe;
    bool stops;
  };
  const Case cases[] = {
      {"Space", {Runtime::VK_SPACE}, true, 0, true},
      {"a key of no meaning", {'B'}, true, 0, true},
      {"Escape", {Runtime::VK_ESCAPE}, true, 0, true},
      {"a swipe toward the left", {}, true, -1, true},
      {"a swipe toward the right", {}, true, 1, true},
      {"Tab, to the window's controls", {Runtime::VK_TAB}, true, 0, false},
      {"H opens the story so far, Escape closes it", {'H', Runtime::VK_ESCAPE}, true, 0, false},
      {"Up opens it, Down and Page Up scroll it, H closes it", {Runtime::VK_UP, Runtime::VK_DOWN, Runtime::VK_PRIOR, 'H'},
       true, 0, false},
      {"F11", {Runtime::VK_F11}, true, 0, false},
      {"Space in the window's controls", {Runtime::VK_SPACE}, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Start("一\n@\n二\n@\n三\n");
    backend_->FeedKey('A');
    Pump();
    ASSERT_TRUE(UnitReading::AutoOn());
    for (const int key : c.keys) {
      Runtime::InputEvent event;
      event.type = Runtime::InputEvent::Type::KeyDown;
      event.key = key;
      event.forReader = c.forReader;
      backend_->Feed(event);
    }
    if (c.swipe != 0) backend_->FeedSwipe(c.swipe);
    Pump();
    EXPECT_EQ(UnitReading::AutoOn(), !c.stops);
    EXPECT_FALSE(UnitHistory::IsOpen());
    EXPECT_EQ(UnitStory::PageNumber(), 1) << "nothing turned a page";
  }
}

// The window's controls over the picture (the web page's menu or story so far) hold pages turning by
// themselves, and once they are gone the page gets its whole wait again.
TEST_F(Reading, PagesWaitWhileThePictureIsCoveredThenTakeTheirWholeWait) {
  // Each page's wait: 1 s to come in, 1.5 s, and 60 ms for its one character.
  constexpr std::uint32_t kWait = 1000 + 1500 + 60;
  struct Case {
    const char* what;
    std::uint32_t coveredAt, uncoveredAt, closedAt;
    std::size_t pages;
  };
  const Case cases[] = {
      {"covered before the turn, for long", 1000, 60000, 59000, 1},
      {"uncovered: a moment short of the whole wait", 1000, 20000, 20000 + kWait - 50, 1},
      {"uncovered: the whole wait", 1000, 20000, 20000 + kWait + 50, 2},
      {"covered for a moment", 1000, 1200, 100 + kWait + 50, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Start("一\n@\n二\n@\n三\n@\n四\n");
    backend_->FeedKeyAt(100, 'A');
    backend_->FeedPictureCoveredAt(c.coveredAt, true);
    backend_->FeedPictureCoveredAt(c.uncoveredAt, false);
    backend_->FeedCloseAt(c.closedAt);
    EXPECT_EQ(Runtime::Run(), 0);
    EXPECT_EQ(backend_->ShownPages().size(), c.pages);
    EXPECT_TRUE(UnitReading::AutoOn());
  }
}

TEST_F(Reading, SwipesTurnThePageForwardAndBack) {
  Start(kFourPages);
  backend_->FeedSwipe(-1);
  backend_->FeedSwipe(-1);
  Pump();
  EXPECT_EQ(UnitStory::PageNumber(), 3);
  backend_->FeedSwipe(1);
  Pump();
  EXPECT_EQ(UnitStory::PageNumber(), 2);
  EXPECT_EQ(UnitBmp::CurrentPictureName(), "blue.bmp");
}

// While pages turn by themselves, a key the reader presses stops them, by what it means: the reader's
// toggles leave them turning (A turns them off itself), and so do the keys that are not the reader's.
TEST_F(Reading, AKeyStopsPagesTurningByItsAction) {
  struct Case {
    const char* what;
    int key;
    int shift;
    bool stillTurning;
  };
  const Case cases[] = {
      {"Space stops them and turns no page", Runtime::VK_SPACE, 0, false},
      {"a key of no action", 'B', 0, false},
      {"Ctrl+A is no A", 'A', Runtime::ssCtrl, false},
      {"Escape", Runtime::VK_ESCAPE, 0, false},
      {"A turns them off", 'A', Runtime::ssShift, false},
      {"F11 is fullscreen", Runtime::VK_F11, 0, true},
      {"Alt+Enter too", Runtime::VK_RETURN, Runtime::ssAlt, true},
      {"Shift alone", Runtime::VK_SHIFT, Runtime::ssShift, true},
      {"a key with Alt is the window system's", 'B', Runtime::ssAlt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Start("一\n@\n二\n@\n三\n");
    backend_->FeedKey('A');
    Pump();
    ASSERT_TRUE(UnitReading::AutoOn());
    backend_->FeedKey(c.key, c.shift);
    Pump();
    EXPECT_EQ(UnitReading::AutoOn(), c.stillTurning);
    EXPECT_EQ(UnitStory::PageNumber(), 1);
  }
}

TEST_F(Reading, TheWaitGrowsWithThePagesText) {
  Start("一二三四五\n六七八九十\n");
  backend_->SetAutoPace(60);
  EXPECT_EQ(UnitReading::AutoDelay(), 1000 + 1500 + 600);
  backend_->SetAutoPace(100);
  EXPECT_EQ(UnitReading::AutoDelay(), 1000 + 1500 + 1000);
  backend_->SetStillPictures(true);
  backend_->FeedStillPicturesAt(0, true);
  Pump();
  EXPECT_EQ(UnitReading::AutoDelay(), 1500 + 1000) << "a still page is in at once";
}

// Going back (Left) and going to a page (the window's control, as the web page's history asks) show
// each page as clicking there showed it, whatever came between, and the next click goes on from there.
TEST_F(Reading, GoingBackAndGoingToAPageShowWhatClickingThereShowed) {
  struct Case {
    const char* name;
    std::string script;
    int startPage;
  };
  const Case cases[] = {
      {"a picture on every page", "#cg red.bmp\n一\n@\n#cg blue.bmp\n二\n@\n#cg red.bmp\n三\n@\n#cg blue.bmp\n四\n", 1},
      {"pictures on some pages", "一\n@\n#cg blue.bmp\n二\n@\n三\n@\n#cg red.bmp\n四\n@\n五\n", 1},
      {"pictures that fail", "一\n@\n二\n#cg missing.bmp\n三\n@\n#cg red.bmp\n#cg missing.bmp\n四\n@\n五\n", 1},
      {"pages without text", "#cg red.bmp\n#notext\n@\n一\n@\n#cg blue.bmp\n#notext\n@\n二\n", 1},
      {"the last page closed by #end", "一\n@\n#cg red.bmp\n二\n@\n三\n#end\nnever\n", 1},
      {"three-line pages", "一\n二\n三\n四\n五\n六\n七\n", 1},
      {"a start page", "#cg red.bmp\n一\n@\n二\n@\n#cg blue.bmp\n三\n@\n四\n@\n五\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Start(c.script);
    std::map<int, Page> clicked;
    ClickToTheEnd(clicked);
    const int last = UnitStory::PageNumber();
    ASSERT_GE(last, 3);

    Restart();
    UnitStory::SetStartPage(c.startPage);
    Start(c.script);
    std::map<int, Page> seen;
    ClickToTheEnd(seen);
    for (const auto& [page, shown] : seen) EXPECT_TRUE(shown == clicked.at(page)) << "page " << page << " clicked to";
    for (int page = last - 1; page >= 1; --page) {
      backend_->FeedKey(Runtime::VK_LEFT);
      Pump();
      ASSERT_EQ(UnitStory::PageNumber(), page);
      EXPECT_TRUE(Now() == clicked.at(page)) << "page " << page << " gone back to";
    }
    seen.clear();
    ClickToTheEnd(seen);
    EXPECT_EQ(seen.size(), clicked.size());
    for (const auto& [page, shown] : seen) EXPECT_TRUE(shown == clicked.at(page)) << "page " << page << " clicked to again";
    for (const int page : {last, last - 2, 1}) {
      backend_->FeedAction(ReaderAction::goToPage, page);
      Pump();
      ASSERT_EQ(UnitStory::PageNumber(), page);
      EXPECT_TRUE(Now() == clicked.at(page)) << "page " << page << " gone to";
    }
    backend_->FeedAction(ReaderAction::goToPage, 2);
    Pump();
    EXPECT_EQ(UnitStory::PageNumber(), 1) << "only a page shown before";
    // On from there as clicks went (a step that fails shows its box again first).
    for (int click = 0; click < 3 && UnitStory::PageNumber() == 1; ++click) {
      backend_->FeedClick();
      Pump();
    }
    EXPECT_TRUE(Now() == clicked.at(2));
  }
}

// A step that fails on a picture drops the lines before it; the story so far holds the pages as they
// were shown, on the desktop and in a window that shows it itself.
TEST_F(Reading, TheStorySoFarHoldsThePagesAsTheyWereShown) {
  const char* const kStory = "一\n二\n#cg missing.bmp\n三\n四\n@\n五\n@\n六\n";
  for (const bool itself : {false, true}) {
    SCOPED_TRACE(itself ? "the window's" : "the program's");
    Restart();
    backend_->ShowStorySoFarItself(itself);
    Start(kStory);
    backend_->FeedClick();
    backend_->FeedClick();
    Pump();
    ASSERT_EQ(UnitStory::PageNumber(), 2);
    std::vector<std::vector<std::string>> shown;
    for (const auto& page : backend_->ShownPages()) shown.push_back(page.lines);
    ASSERT_EQ(shown, (std::vector<std::vector<std::string>>{{Host::Cp932("三"), Host::Cp932("四")}, {Host::Cp932("五")}}));

    backend_->FeedKey('H');
    Pump();
    if (itself) {
      EXPECT_FALSE(UnitHistory::IsOpen());
      ASSERT_EQ(backend_->StoriesSoFar().size(), 1u);
      EXPECT_EQ(backend_->StoriesSoFar()[0].first, 1);
      EXPECT_EQ(backend_->StoriesSoFar()[0].pages, shown);
    } else {
      ASSERT_TRUE(UnitHistory::IsOpen());
      EXPECT_EQ(HistoryText(), (std::map<int, std::string>{{1, Host::Cp932("三|四|")}, {2, Host::Cp932("五|")}}));
    }
  }
  // Before any page has shown, the window that shows it itself is handed none.
  Restart();
  backend_->ShowStorySoFarItself(true);
  Start("#cg missing.bmp\n一\n");
  backend_->FeedKey('H');
  Pump();
  ASSERT_EQ(backend_->StoriesSoFar().size(), 1u);
  EXPECT_TRUE(backend_->StoriesSoFar()[0].pages.empty());
}

// The story so far chooses the newest page; Left and Right choose another, scrolled into view and
// marked; Return or a click on a page's rows goes there, and the story so far then ends at that page.
TEST_F(Reading, TheStorySoFarLeadsToItsPages) {
  Start(TwelvePages());
  std::map<int, Page> seen;
  for (int click = 1; click < 10; ++click) {
    seen.emplace(UnitStory::PageNumber(), Now());
    backend_->FeedClick();
    Pump();
  }
  ASSERT_EQ(UnitStory::PageNumber(), 10);

  backend_->FeedKey('H');
  Pump();
  EXPECT_EQ(UnitHistory::ChosenPage(), 10);
  for (int i = 0; i < 6; ++i) backend_->FeedKey(Runtime::VK_LEFT);
  Pump();
  EXPECT_EQ(UnitHistory::ChosenPage(), 4);
  // Page 4's rows (its number, its two lines) are in view, a bar beside them and its number on a plate.
  const int numberRow = 3 * 3;
  ASSERT_EQ(UnitHistory::Rows()[numberRow].text, Host::Cp932("― 4 ―"));
  EXPECT_LE(UnitHistory::FirstRowInView(), numberRow);
  Image::TBitmap drawn = UnitHistory::Drawn();
  const auto [x, y] = PointOfRow(numberRow + 2);
  (void)x;
  const Testing::Pixel amber{60, 200, 255};
  EXPECT_EQ(Testing::At(drawn, 25, y), amber) << "the bar";
  EXPECT_EQ(Testing::At(drawn, 37, PointOfRow(numberRow).second), amber) << "the plate";
  EXPECT_NE(Testing::At(drawn, 25, PointOfRow(numberRow + 3).second), amber) << "page 5 has no bar";
  backend_->FeedKey(Runtime::VK_RETURN);
  Pump();
  EXPECT_FALSE(UnitHistory::IsOpen());
  EXPECT_EQ(UnitStory::PageNumber(), 4);
  EXPECT_TRUE(Now() == seen.at(4));

  // Page 4 is the newest now; Right goes no further. A click on page 2's second line goes there.
  backend_->FeedKey('H');
  backend_->FeedKey(Runtime::VK_RIGHT);
  Pump();
  ASSERT_EQ(UnitHistory::Rows().size(), 12u);
  EXPECT_EQ(UnitHistory::ChosenPage(), 4);
  const auto [rowX, rowY] = PointOfRow(5);
  backend_->FeedClickOn(rowX, rowY);
  Pump();
  EXPECT_FALSE(UnitHistory::IsOpen());
  EXPECT_EQ(UnitStory::PageNumber(), 2);
  EXPECT_TRUE(Now() == seen.at(2));
}

TEST_F(Reading, ScrollingKeepsTheChosenPageInView) {
  std::string story;
  for (int page = 1; page <= 12; ++page) story += "一\n@\n";
  Start(story);
  for (int click = 1; click < 12; ++click) backend_->FeedClick();
  backend_->FeedKey('H');
  Pump();
  ASSERT_EQ(UnitHistory::Rows().size(), 24u);
  const int rowsInView = UnitHistory::RowsInView();
  backend_->FeedKey(Runtime::VK_PRIOR);
  Pump();
  // The view went up a screen less a row; page 12 left it, and the last page in view is chosen.
  const int lastInView = UnitHistory::FirstRowInView() + rowsInView - 1;
  EXPECT_EQ(UnitHistory::ChosenPage(), UnitHistory::Rows()[static_cast<std::size_t>(lastInView)].page);
  EXPECT_LT(UnitHistory::ChosenPage(), 12);
  backend_->FeedKey(Runtime::VK_RETURN);
  Pump();
  EXPECT_EQ(UnitStory::PageNumber(), UnitHistory::Rows()[static_cast<std::size_t>(lastInView)].page);
}

// A flick of the wheel is one gesture: the notches that close the story so far turn no page, and a
// flick down turns one page; a pause begins the next gesture.
TEST_F(Reading, AGestureOfTheWheelIsOneAction) {
  std::string story;
  for (int page = 1; page <= 10; ++page) {
    story += std::to_string(page);
    story += "\n@\n";
  }
  Start(story);
  backend_->FeedClick();
  backend_->FeedClick();
  Pump();
  ASSERT_EQ(UnitStory::PageNumber(), 3);
  std::uint32_t now = 1000;
  const auto flick = [&](int notches) {
    for (int i = 0; i < std::abs(notches); ++i) {
      backend_->SetMilliseconds(now += 30);
      backend_->FeedWheel(notches > 0 ? 1 : -1);
      Pump();
    }
  };
  // Three notches up open the story so far and scroll it; six down scroll to its end and close it.
  flick(-3);
  EXPECT_TRUE(UnitHistory::IsOpen());
  flick(6);
  EXPECT_FALSE(UnitHistory::IsOpen());
  EXPECT_EQ(UnitStory::PageNumber(), 3) << "pages turned unseen";
  EXPECT_EQ(backend_->ShownPages().size(), 3u);
  // After a pause, a flick of five notches turns one page.
  now += Runtime::kWheelGesturePauseMs;
  flick(5);
  EXPECT_EQ(UnitStory::PageNumber(), 4);
  now += Runtime::kWheelGesturePauseMs;
  flick(1);
  EXPECT_EQ(UnitStory::PageNumber(), 5);
}

// Rows of the story so far are broken as Japanese is set. Each case's width holds its first row as
// it would be broken without the rules; a comma or a full stop may hang one character past it.
TEST_F(Reading, TheStorySoFarBreaksJapaneseLinesByItsRules) {
  const Image::TFont font{14, false, Image::RGB(255, 255, 255)};
  const int hang = Host::TextWidth(font, Host::Cp932("あ"));
  struct Case {
    const char* line;
    const char* fits;  // what the width holds
    std::vector<const char*> rows;
  };
  const Case cases[] = {
      {"ああああいい", "ああああ", {"ああああ", "いい"}},
      {"ああああ。いい", "ああああ", {"ああああ。", "いい"}},  // a full stop hangs
      {"ああああ、", "ああああ", {"ああああ、"}},
      {"ああああ」いい", "ああああ", {"あああ", "あ」いい"}},  // a closing bracket takes the character before down
      {"ああああーい", "ああああ", {"あああ", "あーい"}},
      {"ああああっい", "ああああ", {"あああ", "あっい"}},
      {"あああ「いい", "あああ「", {"あああ", "「いい"}},  // an opening bracket goes down
      {"ああああ。」い", "ああああ", {"あああ", "あ。」い"}},  // no hang where the next would begin a row
      {"」」」」」」", "」」」」", {"」」」」", "」」"}},  // no rule can hold: broken where it fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = Host::Cp932(c.line);
    std::vector<std::string> expected;
    for (const char* row : c.rows) expected.push_back(Host::Cp932(row));
    EXPECT_EQ(UnitHistory::WrapLine(line, font, Host::TextWidth(font, Host::Cp932(c.fits)), hang), expected);
  }
}

}  // namespace
