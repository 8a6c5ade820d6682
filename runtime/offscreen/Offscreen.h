// runtime/offscreen/Offscreen.h -- a backend without a window, for tests and vestrel-preview.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Backend.h"
#include "runtime/FormLayout.h"

namespace Runtime {

// Everything a window would show is recorded; the caller feeds input and moves the clock. It shows
// the reader what the desktop shows, but for the choices a test sets (the pace, still pictures, the
// story so far shown by the window itself).
class OffscreenBackend : public Backend, public ReaderWindow {
 public:
  struct ShownBox {
    BoxKind kind;
    std::string text;     // cp932
    std::string caption;  // cp932
  };

  // Fed input: pending at once, or when the clock reaches the given time.
  void Feed(const InputEvent& event) { Feed(event, now_); }
  void Feed(const InputEvent& event, std::uint32_t atMs) { Schedule({event, atMs}); }
  void FeedClick(MouseButton button = MouseButton::mbLeft) { Feed(Click(button)); }
  void FeedClickAt(std::uint32_t atMs, MouseButton button = MouseButton::mbLeft) { Feed(Click(button), atMs); }
  // A click at a point of the picture.
  void FeedClickOn(int x, int y);
  void FeedKey(int key, int shift = 0) { Feed(Key(key, shift)); }
  void FeedKeyAt(std::uint32_t atMs, int key, int shift = 0) { Feed(Key(key, shift), atMs); }
  // A turn of the wheel: notches > 0 toward the reader (down).
  void FeedWheel(int notches) { FeedWheelAt(now_, notches); }
  void FeedWheelAt(std::uint32_t atMs, int notches);
  // An action of the reader's asked for by the window's own controls (the web page's menu); page: the
  // page a goToPage names.
  void FeedAction(ReaderAction action, int page = 0);
  void FeedClose() { FeedCloseAt(now_); }
  void FeedDrop(const std::string& nativePath);
  void FeedCloseAt(std::uint32_t atMs);
  // The reader's still-pictures choice: at once, or changed when the clock reaches atMs (reported
  // as a StillPicturesChanged event when it is handed out).
  void SetStillPictures(bool still) { still_ = still; }
  void FeedStillPicturesAt(std::uint32_t atMs, bool still);
  // The window's controls over the picture or not, from when the clock reaches atMs (reported as a
  // PictureCoveredChanged event).
  void FeedPictureCoveredAt(std::uint32_t atMs, bool covered);
  // A swipe of one finger: < 0 toward the left, > 0 toward the right.
  void FeedSwipe(int direction);

  // The clock: fixed until moved. WaitEvent moves it forward to the next fed event or the end of
  // the wait; waiting forever with nothing fed closes the window, so a run always ends.
  void SetMilliseconds(std::uint32_t ms) { now_ = ms; }
  void Advance(std::uint32_t ms) { now_ += ms; }

  struct ShownPage {
    int page;
    std::vector<std::string> lines;  // cp932
  };
  // The story so far as a window that shows it itself is handed it (ShowStorySoFar), once told to be one.
  struct StorySoFar {
    int first = 0;
    std::vector<std::vector<std::string>> pages;  // cp932
  };
  void ShowStorySoFarItself(bool itself) { showsStorySoFar_ = itself; }
  const std::vector<StorySoFar>& StoriesSoFar() const { return storiesSoFar_; }

  const std::vector<ShownBox>& Boxes() const { return boxes_; }
  // The pages handed over by PageShown, in order.
  const std::vector<ShownPage>& ShownPages() const { return pages_; }
  void ClearBoxes() { boxes_.clear(); }
  // The answers the next questions (AskYesNo) get, in order; a question beyond them is answered Yes.
  void AnswerQuestions(std::vector<bool> answers) { answers_.assign(answers.begin(), answers.end()); }
  // The pace AutoPace answers (milliseconds per character).
  void SetAutoPace(int milliseconds) { autoPace_ = milliseconds; }
  // The next count boxes cannot be shown: each raises std::bad_alloc, as a box does when memory ran out.
  void FailBoxes(int count) { failingBoxes_ = count; }
  int PresentCount() const { return presents_; }
  // What the 600 x 400 paint box shows: the panel's grey until something is presented into it.
  const Image::TBitmap& PaintBoxPixels() const;
  int WaveStopCount() const { return waveStops_; }
  bool WindowShown() const { return shown_; }
  const std::string& WindowCaption() const { return caption_; }
  Size PanelSize() const { return panel_; }
  int PanelLeft() const { return panelLeft_; }
  int PanelTop() const { return panelTop_; }
  bool PanelVisible() const { return panelVisible_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  // Frame sizes a window manager would add around the client area (left + right, top + bottom).
  void SetFrame(int horizontal, int vertical) { frame_ = {horizontal, vertical}; }
  void SetScreenSize(int width, int height) { screen_ = {width, height}; }

  // The window-side operations in the order the program asked for them, one line each:
  // "CreateMainWindow", "SetCaption <text>", "SetClientSize 600x400", "SetPosition 204,165",
  // "ShowMainWindow", "SetPanel 0,0 600x400 visible|hidden", "StopWaveSound", "MessageBox <caption>".
  // Presents are only counted (a long run presents ten times a second); waiting, polling and clock
  // reads are not recorded.
  const std::vector<std::string>& Operations() const { return operations_; }
  // Called after each recorded operation, so a caller can look at the program's state there.
  void OnOperation(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

  ReaderWindow& ReaderFeatures() override { return *this; }
  std::uint32_t Milliseconds() override { return now_; }
  bool StillPictures() override { return still_; }
  bool PictureCovered() override { return covered_; }
  bool PollEvent(InputEvent& event) override;
  void WaitEvent(std::uint32_t timeoutMs) override;
  void ShowMessageBox(const std::string& text, const std::string& caption, BoxKind kind) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  int AutoPace() override { return autoPace_; }
  void CreateMainWindow(const std::string& caption) override;
  void SetCaption(const std::string& caption) override;
  void SetClientSize(int width, int height) override;
  Size ClientSize() override { return client_; }
  Size OuterSize() override { return {client_.width + frame_.width, client_.height + frame_.height}; }
  Size ScreenSize() override { return screen_; }
  void SetPosition(int left, int top) override;
  void ShowMainWindow() override;
  void SetPanel(int left, int top, int width, int height, bool visible) override;
  void Present(const Image::TBitmap& source, const Image::BlitArea& area) override;
  void PageShown(int page, std::span<const std::string> lines) override;
  bool ShowStorySoFar(int first, std::span<const std::vector<std::string>> pages) override;
  void StopWaveSound() override;

 private:
  struct Scheduled {
    InputEvent event;
    std::uint32_t at;
    bool state = false;  // the choice or state a StillPicturesChanged or PictureCoveredChanged event brings
  };

  void Schedule(const Scheduled& scheduled);
  static Image::TBitmap GreyPaintBox();
  static InputEvent Click(MouseButton button);
  static InputEvent Key(int key, int shift);
  void Record(std::string operation);

  std::uint32_t now_ = 0;
  std::deque<Scheduled> fed_;
  std::vector<ShownBox> boxes_;
  std::vector<ShownPage> pages_;
  bool showsStorySoFar_ = false;
  std::vector<StorySoFar> storiesSoFar_;
  int failingBoxes_ = 0;
  std::deque<bool> answers_;
  int autoPace_ = kDefaultAutoPace;
  std::vector<std::string> operations_;
  std::function<void(const std::string&)> observer_;
  // Made when first presented into or looked at: a backend that never shows a frame (a fuzzer's,
  // vestrel-preview's check) costs no 600 x 400 bitmap.
  mutable std::optional<Image::TBitmap> paintBox_;
  int presents_ = 0;
  int waveStops_ = 0;
  bool shown_ = false;
  bool still_ = false;
  bool covered_ = false;
  std::string caption_;
  Size client_{0, 0};
  // A frame of 8 pixels around the client area and a 30-pixel title bar, as a window manager adds.
  Size frame_{16, 38};
  Size screen_{1024, 768};
  Size panel_{0, 0};
  int panelLeft_ = 0, panelTop_ = 0;
  bool panelVisible_ = false;
  int left_ = 0, top_ = 0;
};

}  // namespace Runtime
