// runtime/sdl/MessageBox.cpp -- the player's boxes through SDL.
#include "runtime/sdl/MessageBox.h"

#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "host/CodePage.h"
#include "runtime/BoxText.h"
#include "runtime/sdl/X11Errors.h"

namespace Runtime {
namespace {

// Drops the mouse and key events that arrived after a given time.
int DropInputAfter(void* userdata, SDL_Event* event) {
  Uint32 since = *static_cast<Uint32*>(userdata);
  switch (event->type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEWHEEL:
      return SDL_TICKS_PASSED(event->common.timestamp, since + 1) ? 0 : 1;
    default:
      return 1;
  }
}

// True when the environment names a locale of this machine whose characters are UTF-8.
bool EnvironmentLocaleIsUtf8() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8;
}

// SDL's X11 message box draws with X core fonts through a font set made for the locale that it
// sets from the environment. In the C locale, or a locale this machine lacks, that set holds
// Latin-1 fonts only and every Japanese character is left out. With a UTF-8 locale it takes the
// JIS X 0208 kanji fonts of xfonts-base as well. So while a box is up, LC_ALL names a UTF-8
// locale, unless the user's own already is one.
class Utf8LocaleForBox {
 public:
  Utf8LocaleForBox() {
    if (EnvironmentLocaleIsUtf8()) return;
    for (const char* candidate : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      locale_t locale = newlocale(LC_CTYPE_MASK, candidate, static_cast<locale_t>(0));
      if (locale == static_cast<locale_t>(0)) continue;
      freelocale(locale);
      if (const char* previous = std::getenv("LC_ALL")) previous_ = previous;
      setenv("LC_ALL", candidate, 1);
      changed_ = true;
      return;
    }
  }
  ~Utf8LocaleForBox() {
    if (!changed_) return;
    if (previous_) {
      setenv("LC_ALL", previous_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }
  Utf8LocaleForBox(const Utf8LocaleForBox&) = delete;
  Utf8LocaleForBox& operator=(const Utf8LocaleForBox&) = delete;

 private:
  bool changed_ = false;
  std::optional<std::string> previous_;
};

// SDL shows an X11 message box from a process it forks. While a box is up, that process is made to
// end with the player (a signal that ends the player would otherwise leave the box on the screen
// until someone clicks OK) and to end quietly on X errors (X11Errors.h).
class BoxProcess {
 public:
  BoxProcess() {
    static const bool registered = pthread_atfork(nullptr, nullptr, InChild) == 0;
    (void)registered;
    player = getpid();
    showing = true;
  }
  ~BoxProcess() { showing = false; }
  BoxProcess(const BoxProcess&) = delete;
  BoxProcess& operator=(const BoxProcess&) = delete;

 private:
  static void InChild() {
    if (!showing) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The player may have ended before the death signal was asked for.
    if (getppid() != player) _exit(kBoxProcessFailed);
    EndBoxProcessOnXErrors();
  }
  static inline pid_t player = 0;
  static inline bool showing = false;
};

// Columns and lines a box's text may take on this screen, in the X core fonts SDL draws boxes
// with (about 7 pixels a column and 16 a line), leaving room for the box's margins and button.
struct BoxBounds {
  int columns = 0, lines = 0;
};
BoxBounds BoxTextBounds(SDL_Window* window) {
  constexpr int kColumnPixels = 8, kLinePixels = 18, kMarginPixels = 80, kButtonPixels = 160;
  SDL_Rect screen{0, 0, 640, 480};
  const int display = window != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
  if (SDL_GetDisplayBounds(display, &screen) != 0 || screen.w <= 0 || screen.h <= 0) screen = {0, 0, 640, 480};
  return {std::clamp((screen.w - kMarginPixels) / kColumnPixels, 20, 72),
          std::clamp((screen.h - kButtonPixels) / kLinePixels, 4, 30)};
}

}  // namespace

int ShowSdlBox(SDL_Window* window, const std::string& text, const std::string& caption, Uint32 flags,
             std::initializer_list<SDL_MessageBoxButtonData> buttons) {
  const std::string shownText = Host::VisibleText(Host::Utf8FromCp932(text), true);
  const std::string shownCaption = Host::VisibleText(Host::Utf8FromCp932(caption), false);
  std::fprintf(stderr, "vestrel: %s: %s\n", shownCaption.c_str(), OneLine(shownText).c_str());
  std::fflush(stderr);
  const BoxBounds bounds = BoxTextBounds(window);
  const std::string message = WrapBoxText(shownText, bounds.columns, bounds.lines);
  SDL_MessageBoxData box{};
  box.flags = flags;
  // No parent window: SDL (2.26) places a box over its parent by adding the parent's position
  // twice, which can put a wide box off the screen; without one, the box is centred on it.
  box.window = nullptr;
  box.title = shownCaption.c_str();
  box.message = message.c_str();
  box.numbuttons = static_cast<int>(buttons.size());
  box.buttons = buttons.begin();
  // The box is modal: SDL waits for it, so no frame runs meanwhile, and the input the main
  // window got while it was up is dropped afterwards.
  SDL_PumpEvents();
  Uint32 opened = SDL_GetTicks();
  int button = -1;
  int result;
  {
    Utf8LocaleForBox locale;
    DefaultSignals signals;
    BoxProcess process;
    result = SDL_ShowMessageBox(&box, &button);
  }
  if (result != 0) {
    // A box that failed because the display is gone: the player's own connection says so, once.
    SDL_PumpEvents();
    std::fprintf(stderr, "vestrel: the message box could not be shown: %s\n",
                 OneLine(Host::VisibleText(SDL_GetError(), false)).c_str());
    return -1;
  }
  SDL_PumpEvents();
  DropInputSince(opened);
  return button;
}

void DropInputSince(Uint32 since) { SDL_FilterEvents(DropInputAfter, &since); }

// One line for standard error (the text is Host::VisibleText's already): line ends become spaces.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

}  // namespace Runtime
