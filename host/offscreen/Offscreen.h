// host/offscreen/Offscreen.h -- a backend without a window, for tests and vestrel-preview.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/Backend.h"

namespace Host {

// Everything a window would show is recorded; the caller feeds input and moves the clock.
class OffscreenBackend : public Backend {
 public:
  struct ShownBox {
    BoxKind kind;
    std::string text;     // cp932
    std::string caption;  // cp932
  };

  // Fed input: pending at once, or when the clock reaches the given time.
  void Feed(const InputEvent& event) { Feed(event, now_); }
  void Feed(const InputEvent& event, std::uint32_t atMs);
  void FeedClick(MouseButton button = MouseButton::mbLeft) {
    InputEvent event;
    event.type = InputEvent::Type::MouseDown;
    event.button = button;
    Feed(event);
  }

  // The clock: fixed until moved. WaitEvent moves it forward to the next fed event or the end of
  // the wait; waiting forever with nothing fed closes the window, so a run always ends.
  void SetMilliseconds(std::uint32_t ms) { now_ = ms; }
  void Advance(std::uint32_t ms) { now_ += ms; }

  const std::vector<ShownBox>& Boxes() const { return boxes_; }
  void ClearBoxes() { boxes_.clear(); }
  int PresentCount() const { return presents_; }
  bool WindowShown() const { return shown_; }
  const std::string& WindowCaption() const { return caption_; }
  Size PanelSize() const { return panel_; }
  bool PanelVisible() const { return panelVisible_; }
  int Left() const { return left_; }
  int Top() const { return top_; }

  std::uint32_t Milliseconds() override { return now_; }
  bool PollEvent(InputEvent& event) override;
  void WaitEvent(std::uint32_t timeoutMs) override;
  void ShowMessageBox(const std::string& text, const std::string& caption, BoxKind kind) override {
    boxes_.push_back({kind, text, caption});
  }
  void CreateMainWindow(const std::string& caption) override { caption_ = caption; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void SetClientSize(int width, int height) override { client_ = {width, height}; }
  Size ClientSize() override { return client_; }
  // A frame of 8 pixels around the client area and a 30-pixel title bar, as a window manager adds.
  Size OuterSize() override { return {client_.width + 16, client_.height + 38}; }
  Size ScreenSize() override { return {1024, 768}; }
  void SetPosition(int left, int top) override { left_ = left; top_ = top; }
  void ShowMainWindow() override { shown_ = true; }
  void SetPanel(int left, int top, int width, int height, bool visible) override {
    (void)left; (void)top;
    panel_ = {width, height};
    panelVisible_ = visible;
  }
  void Present(const TBitmap&) override { ++presents_; }

 private:
  struct Scheduled {
    InputEvent event;
    std::uint32_t at;
  };

  std::uint32_t now_ = 0;
  std::deque<Scheduled> fed_;
  std::vector<ShownBox> boxes_;
  int presents_ = 0;
  bool shown_ = false;
  std::string caption_;
  Size client_{0, 0};
  Size panel_{0, 0};
  bool panelVisible_ = false;
  int left_ = 0, top_ = 0;
};

}  // namespace Host
