// runtime/ReaderWindow.h -- what a window does for the reader besides showing the picture: the pace of
// pages turning by themselves, the page read aloud by the window, still pictures, the question whether
// to continue a story, each shown page's lines, the story so far shown by the window itself, and the reader's actions the window does itself.
// A backend offers it beside Backend (Backend::ReaderFeatures); the units and the reader's room reach it
// through Application.h.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/ReaderInput.h"

namespace Runtime {

// The paces a window may offer the reader for pages turning by themselves, slow to fast: each a name
// the window words and the milliseconds a character of the page's text it waits, beyond the time the
// page takes to come in. The desktop windows offer no choice and take the normal one.
struct AutoPaceChoice {
  const char* name;
  int milliseconds;
};
inline constexpr std::array<AutoPaceChoice, 3> kAutoPaces{{{"slow", 90}, {"normal", 60}, {"fast", 35}}};
inline constexpr std::size_t kNormalAutoPace = 1;
// The pace where the reader has chosen no other.
inline constexpr int kDefaultAutoPace = kAutoPaces[kNormalAutoPace].milliseconds;

// Each answer here is what a window answers that has nothing of its own for the reader: the desktop's.
class ReaderWindow {
 public:
  virtual ~ReaderWindow() = default;

  // The pace of pages turning by themselves: the reader's choice where the window offers one.
  virtual int AutoPace() { return kDefaultAutoPace; }
  // True while the page's text is being read aloud by the window (the web page's speech): pages that
  // turn by themselves wait until it has been read.
  virtual bool PageBeingRead() { return false; }
  // Pages have started or stopped turning by themselves: a window with controls of its own for them
  // follows (the web page's menu); a desktop window shows the program's mark only.
  virtual void AutoTurning(bool on) { (void)on; }
  // True while the reader asks for pictures that stand still (the web page's choice, or the browser's
  // reduced motion); a change is reported as a StillPicturesChanged event.
  virtual bool StillPictures() { return false; }
  // True while the window's own controls cover the picture (the web page's menu, its story so far);
  // a change is reported as a PictureCoveredChanged event.
  virtual bool PictureCovered() { return false; }
  // An action of the reader's that the window does itself: fullscreen is always the window's (one that
  // cannot switch does nothing); the web page also reads aloud itself. False for the actions the
  // program does (they go to the reader).
  virtual bool TakeAction(ReaderAction action) { return action == ReaderAction::toggleFullscreen; }
  // Asks whether to continue a story at `page`, where the reader stopped: a window that asks in a way
  // of its own (the web page, in its language) answers, true to continue; the others answer nothing,
  // and the program asks in a box (AskYesNo).
  virtual std::optional<bool> AskToContinue(int page) {
    (void)page;
    return std::nullopt;
  }
  // A page has been shown, with its number and text lines (cp932): a window that gives them to the
  // reader another way too takes them here.
  virtual void PageShown(int page, std::span<const std::string> lines) {
    (void)page;
    (void)lines;
  }
  // The story so far, its pages from `first` on (each its lines, cp932): a window that shows it itself
  // (the web page's own view) takes them and answers true; the others answer false, and the program
  // draws it in the picture.
  virtual bool ShowStorySoFar(int first, std::span<const std::vector<std::string>> pages) {
    (void)first;
    (void)pages;
    return false;
  }
};

}  // namespace Runtime
