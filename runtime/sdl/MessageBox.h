// runtime/sdl/MessageBox.h -- the player's boxes through SDL: its message boxes, wrapped to the screen
// and shown from a process that ends with the player and quietly on X errors, the input that came
// while a box was up dropped, and the ending signals let through while the player cannot read them.
#pragma once

#include <SDL.h>
#include <signal.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace Runtime {

// Shows a modal box with the buttons (text and caption in code page 932), over no parent, its text
// wrapped to the screen the window is on (window may be null), and leaves the box's line on standard
// error. Returns the id of the button pressed, or -1 when the box cannot be shown (standard error
// says why).
int ShowSdlBox(SDL_Window* window, const std::string& text, const std::string& caption, Uint32 flags,
               std::initializer_list<SDL_MessageBoxButtonData> buttons);

// Drops the mouse and key events that arrived after `since` (SDL_GetTicks: while a modal box was up).
void DropInputSince(Uint32 since);

// One line for standard error (the text is Host::VisibleText's already): line ends become spaces.
std::string OneLine(std::string text);

// SDL turns SIGINT and SIGTERM into a quit request, which the player reads between frames and
// ends on. A message box runs its own loop, which reads no such request, and start-up reads the
// story before there is a window to pump, so while a box is up or start-up runs the two signals
// have their default action again: they end the process at once. The X server frees the windows
// of a process that is gone; nothing is being written; there is nothing to tear down on the way.
class DefaultSignals {
 public:
  DefaultSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      // A signal that the player was started ignoring stays ignored.
      saved_[i].taken = sigaction(kSignals[i], nullptr, &saved_[i].action) == 0 &&
                        saved_[i].action.sa_handler != SIG_IGN && sigaction(kSignals[i], &action, nullptr) == 0;
    }
  }
  ~DefaultSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      if (saved_[i].taken) sigaction(kSignals[i], &saved_[i].action, nullptr);
    }
  }
  DefaultSignals(const DefaultSignals&) = delete;
  DefaultSignals& operator=(const DefaultSignals&) = delete;

 private:
  static constexpr std::array<int, 2> kSignals{SIGINT, SIGTERM};
  struct Saved {
    struct sigaction action {};
    bool taken = false;
  };
  std::array<Saved, 2> saved_{};
};

}  // namespace Runtime
