// TFormMain on the off-screen backend: start-up order, centring, keys, clicks, the quit path.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "app/UnitForm.h"
#include "clock/MyTime.h"
#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Library.h"
#include "host/Random.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"
#include "script/MyScript.h"
#include "sound/MyMidi.h"
#include "story/UnitStory.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/StandIn.h"

namespace {

const char* const kStandInLibrary = VESTREL_STAND_IN_LIBRARY;

// The main window with its FormDestroy counted, and whether the window showed the composed page
// then (before the stage surfaces go).
class CountedFormMain : public UnitForm::TFormMain {
 public:
  void FormDestroy() override {
    ++destroyed;
    showedThePage = ShowsThePage();
    TFormMain::FormDestroy();
  }
  static bool ShowsThePage() {
    const auto& backend = static_cast<Runtime::OffscreenBackend&>(Runtime::CurrentBackend());
    return Testing::Bytes(backend.PaintBoxPixels()) == Testing::Bytes(UnitBmp::PageSurface());
  }
  int destroyed = 0;
  bool showedThePage = false;
};

// Each test plays in its own story folder, with the stand-in MIDI library bound.
class FormTest : public Testing::OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    EnterStoryFolder();
    MyScript::LoadScriptText("", false);
    // Outside what SeedRandom can give (milliseconds of a day), so seeding always shows.
    Host::SetRandomSeed(0xFFFFFFFFu);
    ASSERT_TRUE(MyMidi::MidiLoad(kStandInLibrary)) << MyMidi::LoadError();
    // From no calls on, whatever an earlier test in this process made.
    ASSERT_TRUE(standIn_.Open(kStandInLibrary)) << standIn_.Error();
  }

  void TearDown() override {
    standIn_.Close();
    OffscreenTest::TearDown();
  }

  std::string FirstTextLine() const {
    const UnitCommon::TTextLines& text = UnitCommon::TextLines();
    return text.count > 0 ? text.lines[0] : std::string();
  }

  // The calls the stand-in MIDI library received, one line each.
  std::string StandInCalls() const { return standIn_.Calls(); }

  Testing::StandInCalls standIn_;
};

TEST_F(FormTest, FormCreateRunsItsStepsInOrder) {
  // No story: LoadStory reports it, which shows where step (10) of FormCreate's order
  // (app/UnitForm.h) falls among the others.
  struct Snapshot {
    std::string operation;
    bool seeded;
    bool loopStarted;
    std::string midiCalls;
    int slots;
    int screenWidth;
  };
  std::vector<Snapshot> seen;
  backend_->OnOperation([&](const std::string& operation) {
    seen.push_back({operation, Host::RandomSeed() != 0xFFFFFFFFu, MyTime::FrameLoopStarted(),
                    StandInCalls(), MyTime::TimerSlotCount(),
                    UnitBmp::ScreenSurface().Width()});
  });
  CountedFormMain form;
  Runtime::CreateForm(form);

  std::vector<std::string> operations;
  for (const Snapshot& s : seen) operations.push_back(s.operation);
  const std::vector<std::string> expected = {
      "CreateMainWindow",
      "SetClientSize 600x400",             // 2
      "SetPosition 204,165",               // 3: (1024 - 616) / 2, (768 - 438) / 2
      "StopWaveSound",                     // 6
      "SetPanel 0,0 600x400 hidden",       // 8: bounds first,
      "SetPanel 0,0 600x400 visible",      //    then visibility
      "MessageBox MyScript",               // 10
  };
  ASSERT_EQ(operations, expected);
  // 1 SeedRandom before the window is sized.
  EXPECT_FALSE(seen[0].seeded);
  EXPECT_TRUE(seen[1].seeded);
  // 4 StartFrameLoop after centring, before the sound hooks; 5 MidiInit before 6 WaveInit.
  EXPECT_FALSE(seen[2].loopStarted);
  EXPECT_EQ(seen[2].midiCalls, "");
  EXPECT_TRUE(seen[3].loopStarted);
  EXPECT_EQ(seen[3].midiCalls, "GGSSetDevice(-1, 0)\n");
  // 7 SetTimerSlot(0, ...) after WaveInit, before ShowPage.
  EXPECT_EQ(seen[3].slots, 0);
  EXPECT_EQ(seen[4].slots, 1);
  // 9 CreateStageSurfaces after ShowPage, before LoadStory.
  EXPECT_EQ(seen[5].screenWidth, 0);
  EXPECT_EQ(seen[6].screenWidth, 600);
  // The window is shown only by the host loop, and the frame loop has not been entered.
  EXPECT_FALSE(backend_->WindowShown());
  EXPECT_EQ(backend_->PresentCount(), 0);
}

TEST_F(FormTest, FirstPageIsPreparedFromTheLoadedStory) {
  WriteStory("first page\n@\nsecond page\n");
  CountedFormMain form;
  Runtime::CreateForm(form);
  EXPECT_TRUE(backend_->Boxes().empty());
  EXPECT_EQ(FirstTextLine(), "first page");
}

TEST_F(FormTest, WindowIsCentredWithItsFrame) {
  struct Case {
    int screenWidth, screenHeight, frameWidth, frameHeight;
    int left, top;
  };
  const Case cases[] = {
      {1024, 768, 16, 38, 204, 165},
      {1024, 768, 0, 0, 212, 184},
      {1025, 769, 0, 0, 212, 184},
      {599, 399, 0, 0, 0, 0},        // -1 div 2 is 0: truncation toward zero
      {499, 300, 16, 38, -58, -69},  // a screen smaller than the window
  };
  WriteStory("text\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screenWidth << "x" << c.screenHeight);
    backend_->SetScreenSize(c.screenWidth, c.screenHeight);
    backend_->SetFrame(c.frameWidth, c.frameHeight);
    MyTime::ResetMyTime();
    UnitStory::ResetStory();
    CountedFormMain form;
    Runtime::CreateForm(form);
    EXPECT_EQ(backend_->ClientSize().width, 600);
    EXPECT_EQ(backend_->ClientSize().height, 400);
    EXPECT_EQ(backend_->Left(), c.left);
    EXPECT_EQ(backend_->Top(), c.top);
  }
}

TEST_F(FormTest, ShortCutDropsOnlyAltAndF10) {
  struct Case {
    int key;
    int shift;
    bool handled;
  };
  const Case cases[] = {
      {Runtime::VK_MENU, Runtime::ssAlt, true},
      {Runtime::VK_MENU, 0, true},
      {Runtime::VK_F10, 0, true},
      {Runtime::VK_F10, Runtime::ssShift, true},
      {Runtime::VK_F4, Runtime::ssAlt, false},
      {Runtime::VK_SPACE, Runtime::ssAlt, false},
      {'A', 0, false},
      {Runtime::VK_RETURN, 0, false},
  };
  CountedFormMain form;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    bool handled = false;
    form.FormShortCut(c.key, c.shift, handled);
    EXPECT_EQ(handled, c.handled);
  }
}

TEST_F(FormTest, AltAndF10KeepTheProgramRunningAltF4EndsIt) {
  WriteStory("text\n");
  CountedFormMain form;
  Runtime::CreateForm(form);
  backend_->FeedKeyAt(150, Runtime::VK_MENU, Runtime::ssAlt);
  backend_->FeedKeyAt(250, Runtime::VK_F10);
  backend_->FeedKeyAt(1000, Runtime::VK_F4, Runtime::ssAlt);
  EXPECT_EQ(Runtime::Run(), 0);
  EXPECT_EQ(Runtime::timeGetTime(), 1000u);
  // Frames went on between the keys: one every 101 ms from the start.
  EXPECT_EQ(backend_->PresentCount(), 9);
  EXPECT_EQ(form.destroyed, 1);
}

TEST_F(FormTest, EveryMouseButtonAdvances) {
  WriteStory("one\n@\ntwo\n@\nthree\n@\nfour\n@\nfive\n");
  CountedFormMain form;
  Runtime::CreateForm(form);
  ASSERT_EQ(FirstTextLine(), "one");
  const struct {
    Runtime::MouseButton button;
    const char* page;
  } clicks[] = {
      {Runtime::MouseButton::mbLeft, "two"},
      {Runtime::MouseButton::mbRight, "three"},
      {Runtime::MouseButton::mbMiddle, "four"},
      {Runtime::MouseButton::mbOther, "five"},
  };
  for (const auto& click : clicks) {
    backend_->FeedClick(click.button);
    Runtime::PumpMessages();
    EXPECT_EQ(FirstTextLine(), click.page);
  }
}

TEST_F(FormTest, ClickAfterTheEndQuitsAndDestroysTheFormOnce) {
  WriteStory("only page\n#end\n");
  CountedFormMain form;
  Runtime::CreateForm(form);
  backend_->FeedClickAt(500);
  backend_->FeedCloseAt(5000);
  EXPECT_EQ(Runtime::Run(), 0);
  EXPECT_EQ(Runtime::timeGetTime(), 500u);
  EXPECT_EQ(form.destroyed, 1);
  // FormDestroy stopped the wave service again and released the MIDI library.
  EXPECT_EQ(backend_->WaveStopCount(), 2);
  EXPECT_EQ(StandInCalls(), "GGSSetDevice(-1, 0)\nGGSStop()\nGGSFree()\n");
}

TEST_F(FormTest, ClosingWhileAnimatingDestroysTheFormOnce) {
  WriteStory("text\n");
  CountedFormMain form;
  Runtime::CreateForm(form);
  backend_->FeedCloseAt(350);
  EXPECT_EQ(Runtime::Run(), 0);
  EXPECT_EQ(backend_->PresentCount(), 3);
  EXPECT_EQ(form.destroyed, 1);
  EXPECT_TRUE(backend_->Boxes().empty());
}

TEST_F(FormTest, FailureInFormCreateStillOpensAndAnimatesTheWindow) {
  WriteStory("#cg missing.bmp\nhello\n@\n");
  CountedFormMain form;
  Runtime::CreateForm(form);
  ASSERT_EQ(backend_->Boxes().size(), 1u);
  EXPECT_EQ(backend_->Boxes()[0].kind, Runtime::BoxKind::Error);
  EXPECT_EQ(backend_->Boxes()[0].caption, "Vestrel");
  EXPECT_EQ(backend_->Boxes()[0].text, Host::Cp932("ファイル dat\\missing.bmp は開けません."));
  // The next click goes on with the story.
  backend_->FeedClickAt(250);
  backend_->FeedCloseAt(450);
  EXPECT_EQ(Runtime::Run(), 0);
  EXPECT_TRUE(backend_->WindowShown());
  EXPECT_EQ(backend_->PresentCount(), 4);
  EXPECT_EQ(FirstTextLine(), "hello");
}

// A frame that draws and then fails, as one whose text cannot be laid out for want of memory.
void FrameThatFails() {
  UnitBmp::RenderFrame();
  throw std::bad_alloc();
}

TEST_F(FormTest, FailingFrameKeepsAnimatingAndShowsItsBoxOncePerPage) {
  WriteStory("one\n@\ntwo\n@\nthree\n");
  CountedFormMain form;
  Runtime::CreateForm(form);
  MyTime::SetTimerSlot(0, 100, FrameThatFails);
  backend_->FeedClickAt(450);
  backend_->FeedCloseAt(950);
  EXPECT_EQ(Runtime::Run(), 0);
  // Every frame was drawn, from 101 ms to 909 ms; one box on each page.
  EXPECT_EQ(backend_->PresentCount(), 9);
  EXPECT_EQ(FirstTextLine(), "two");
  ASSERT_EQ(backend_->Boxes().size(), 2u);
  for (const auto& box : backend_->Boxes()) EXPECT_EQ(box.text, Host::Cp932("メモリが不足しています."));
}

TEST_F(FormTest, StillPicturesShowEachPageAtOnceAndRunNoFrames) {
  WriteDat("x.bmp", Testing::PictureBmp(600, 400, [](int x, int y) {
    return Testing::Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0x40};
  }));
  WriteStory("#cg x.bmp\none\n@\ntwo\n@\nthree\n#cg missing.bmp\n");
  backend_->SetStillPictures(true);
  CountedFormMain form;
  Runtime::CreateForm(form);
  EXPECT_EQ(backend_->PresentCount(), 1);
  EXPECT_TRUE(form.ShowsThePage()) << "the first page at once";
  backend_->FeedClickAt(500);
  backend_->FeedClickAt(700);
  // Nothing more fed: a wait without end closes the off-screen window, so the run shows that the loop
  // waited for input alone, with no frame in between.
  EXPECT_EQ(Runtime::Run(), 0);
  EXPECT_EQ(Runtime::timeGetTime(), 700u);
  // The second page at once at 500 ms; the third step fails on its picture before composing its
  // page, and the last page composed shows at once all the same.
  EXPECT_EQ(backend_->PresentCount(), 3);
  EXPECT_EQ(FirstTextLine(), "three");
  ASSERT_EQ(backend_->Boxes().size(), 1u);
  EXPECT_TRUE(form.showedThePage);
}

// Pictures turned still at 250 ms (and said again at 300 ms, which changes nothing), moving again at
// 1000 ms; the window closed at closeAt.
void PlayWithStillPicturesFromTo(Runtime::OffscreenBackend& backend, std::uint32_t closeAt) {
  backend.FeedStillPicturesAt(250, true);
  backend.FeedStillPicturesAt(300, true);
  backend.FeedStillPicturesAt(1000, false);
  backend.FeedCloseAt(closeAt);
  EXPECT_EQ(Runtime::Run(), 0);
}

TEST_F(FormTest, StillPicturesStopTheFramesWhileAPageStands) {
  WriteStory("one\n");
  CountedFormMain form;
  Runtime::CreateForm(form);
  PlayWithStillPicturesFromTo(*backend_, 900);
  // Frames at 101 and 202 ms, then the page at once at 250 ms, and nothing more.
  EXPECT_EQ(backend_->PresentCount(), 3);
  EXPECT_TRUE(form.showedThePage);
}

TEST_F(FormTest, FramesGoOnWhenStillPicturesAreTurnedOff) {
  WriteStory("one\n");
  CountedFormMain form;
  Runtime::CreateForm(form);
  PlayWithStillPicturesFromTo(*backend_, 1250);
  // Then frames again at 1101 and 1202 ms.
  EXPECT_EQ(backend_->PresentCount(), 5);
}

TEST_F(FormTest, ShowFpsFollowsTheFrameRateMeter) {
  CountedFormMain form;
  Runtime::CreateForm(form);
  const struct {
    std::uint32_t at;
    const char* caption;
  } steps[] = {
      {5000, "1fps"}, {5200, "1fps"}, {5600, ""}, {5700, ""}, {6000, "4fps"}, {6100, "4fps"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at);
    backend_->SetMilliseconds(step.at);
    form.showFPS();
    EXPECT_EQ(backend_->WindowCaption(), step.caption);
  }
}

TEST_F(FormTest, ShowPagePlacesThePanel) {
  Runtime::TPanel& panel = Runtime::Panel();
  EXPECT_FALSE(panel.Visible());
  EXPECT_EQ(panel.Left(), 32);
  UnitForm::ShowPage(panel, true);
  EXPECT_EQ(backend_->PanelLeft(), 0);
  EXPECT_EQ(backend_->PanelTop(), 0);
  EXPECT_EQ(backend_->PanelSize().width, 600);
  EXPECT_EQ(backend_->PanelSize().height, 400);
  EXPECT_TRUE(backend_->PanelVisible());
  UnitForm::ShowPage(panel, false);
  EXPECT_FALSE(backend_->PanelVisible());
}

}  // namespace
