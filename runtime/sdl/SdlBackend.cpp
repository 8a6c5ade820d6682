// runtime/sdl/SdlBackend.cpp -- the SDL2 window backend: events, the window and its frames, the icon.
#include "runtime/WindowBackend.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "image/Xrgb.h"
#include "runtime/DesktopWindow.h"
#include "runtime/FormLayout.h"
#include "runtime/Presentation.h"
#include "runtime/sdl/DesktopScale.h"
#include "runtime/sdl/MessageBox.h"
#include "runtime/sdl/QuestionBox.h"
#include "runtime/sdl/X11Errors.h"

namespace Runtime {
namespace {

constexpr int kIconSize = 32;

int ShiftStateOf(Uint16 mod) {
  int shift = 0;
  if ((mod & KMOD_SHIFT) != 0) shift |= ssShift;
  if ((mod & KMOD_ALT) != 0) shift |= ssAlt;
  if ((mod & KMOD_CTRL) != 0) shift |= ssCtrl;
  return shift;
}

// The Windows virtual-key code of a key, or 0 for keys the program has no code for.
int VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  if (key >= SDLK_F13 && key <= SDLK_F24) return VK_F1 + 12 + (key - SDLK_F13);
  switch (key) {
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    default: return 0;
  }
}

MouseButton MouseButtonOf(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::mbLeft;
    case SDL_BUTTON_RIGHT: return MouseButton::mbRight;
    case SDL_BUTTON_MIDDLE: return MouseButton::mbMiddle;
    default: return MouseButton::mbOther;
  }
}

// The program icon: the 32-pixel drawing of packaging/make_icon.py, 32-bit ARGB pixels row by row.
constexpr Uint32 kIconPixels[kIconSize * kIconSize] = {
#include "runtime/sdl/WindowIcon.inc"
};

SDL_Surface* CreateIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return nullptr;
  for (int y = 0; y < kIconSize; ++y) {
    std::memcpy(static_cast<Uint8*>(icon->pixels) + y * icon->pitch, kIconPixels + y * kIconSize, kIconSize * sizeof(Uint32));
  }
  return icon;
}

// True when the environment variable is set and not empty.
bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Without SDL_VIDEODRIVER, SDL tries its drivers in turn and ends with off-screen ones, where the
// player would run with no window and no word of it. The player takes X11 where DISPLAY names a
// server (also in a Wayland session that offers it), else Wayland where WAYLAND_DISPLAY names one,
// else nothing; a driver the environment names is SDL's to take. False when there is none to try.
bool ChooseVideoDrivers() {
  if (IsSet("SDL_VIDEODRIVER")) return true;
  std::string drivers;
  if (IsSet("DISPLAY")) drivers = "x11";
  if (IsSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (drivers.empty()) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  return true;
}

// Why no window can open, for the one line the player ends with.
std::string NoDisplayMessage() {
  if (IsSet("SDL_VIDEODRIVER")) {
    return std::string("cannot open the display (SDL_VIDEODRIVER=") + std::getenv("SDL_VIDEODRIVER") + "): " +
           SDL_GetError();
  }
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
    return "no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  std::string message = "cannot open the display";
  if (IsSet("DISPLAY")) message += std::string(" ") + std::getenv("DISPLAY");
  return message + ": " + SDL_GetError();
}

// SDL_Init's video start opens an X input method, whose set-up parses the locale's compose table
// (thousands of lines). The window takes no text input, so the method gets an empty table: the
// table's file is named for the length of the call only.
bool InitVideoWithoutComposeTable() {
  constexpr const char* kComposeFile = "XCOMPOSEFILE";
  const char* previous = std::getenv(kComposeFile);
  const std::optional<std::string> saved = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
  setenv(kComposeFile, "/dev/null", 1);
  const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
  if (saved) {
    setenv(kComposeFile, saved->c_str(), 1);
  } else {
    unsetenv(kComposeFile);
  }
  return started;
}

// Events come from SDL's queue, frames go to the window surface (magnified in software), boxes are
// SDL's and the player's own (QuestionBox.h). Of the shared presentation (DesktopWindow) it answers the
// hooks: fullscreen on the desktop's own size, the window's size, repainting its background.
class SdlBackend : public DesktopWindow {
 public:
  SdlBackend() {
    // A click that activates the window also advances the story: every click counts.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window surface is the native framebuffer. An accelerated one would make SDL recreate
    // the window (losing its position) for a renderer that ten small frames a second do not need.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Before SDL, which keeps the handlers it finds and puts them back as it quits.
    IgnoreLateWakeUpErrors();
    EndOnLostDisplay();
    if (!ChooseVideoDrivers() || !InitVideoWithoutComposeTable()) throw std::runtime_error(NoDisplayMessage());
  }

  ~SdlBackend() override {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  std::uint32_t Milliseconds() override { return SDL_GetTicks(); }

  bool PollEvent(InputEvent& event) override {
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl) != 0) {
      if (Translate(sdl, event)) return true;
    }
    return false;
  }

  void WaitEvent(std::uint32_t timeoutMs) override {
    if (timeoutMs == kWaitForever) {
      SDL_WaitEvent(nullptr);
    } else if (timeoutMs > 0) {
      SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::uint32_t>(timeoutMs, INT_MAX)));
    }
  }

  // Reading the story (an archive of 200,000 names, a script of 256 MB) pumps no events: while it
  // runs, SIGINT and SIGTERM end the player at once, as the window's close would.
  bool BeforeMainWindow(const std::function<bool()>& work) override {
    DefaultSignals signals;
    return work();
  }

  // Every box also leaves one line on standard error. When SDL cannot show the box (no X core
  // fonts, no display), that line and SDL's reason are all the person gets. Control characters of
  // the text are shown as symbols (a NUL would end it), and it is wrapped to fit the screen: X's
  // boxes take each line as one, and refuse a window wider than X allows.
  void ShowMessageBox(const std::string& text, const std::string& caption, BoxKind kind) override {
    SDL_MessageBoxButtonData ok{};
    ok.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    ok.buttonid = 0;
    ok.text = "OK";
    const int pressed =
        ShowSdlBox(window_, text, caption, kind == BoxKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, {ok});
    if (pressed >= 0 && shown_) Redraw();
  }

  // Yes, the default (Return), and No (Escape), in both of the player's languages, in a box of the
  // player's own drawing (QuestionBox.h) at the desktop's scale. A question is no error: it leaves no
  // line on standard error. A box that cannot be shown answers No, and says so.
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    SDL_PumpEvents();
    Uint32 opened = SDL_GetTicks();
    Answer answer = Answer::none;
    {
      DefaultSignals signals;
      answer = AskInQuestionBox(text, caption, std::min(DesktopScale(), kMaxScale), window_);
    }
    if (answer == Answer::none) {
      std::fprintf(stderr, "vestrel: the question could not be shown: %s\n",
                   OneLine(Host::VisibleText(SDL_GetError(), false)).c_str());
      return false;
    }
    SDL_PumpEvents();
    DropInputSince(opened);
    if (shown_) Redraw();
    return answer == Answer::yes;
  }

  void CreateMainWindow(const std::string& caption) override {
    FitScale(DesktopScale(), UsableScreen());
    const Size size = ScaledClientArea();
    window_ = SDL_CreateWindow(Host::Utf8FromCp932(caption).c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               size.width, size.height, SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) throw std::runtime_error(std::string("cannot create the window: ") + SDL_GetError());
    // Clicks and keys are all the window takes: no text input, no input method.
    SDL_StopTextInput();
    if (SDL_Surface* icon = CreateIcon()) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }

  void SetCaption(const std::string& caption) override {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, Host::Utf8FromCp932(caption).c_str());
  }

  // The size asked for: on X11 SDL reports a new size only once the server has confirmed it.
  Size ClientSize() override { return ClientArea(); }

  // In screen pixels: the client area at the window's scale and the frame around it.
  Size OuterSize() override {
    const Size size = ScaledClientArea();
    Borders borders = WindowBorders();
    return {size.width + borders.left + borders.right, size.height + borders.top + borders.bottom};
  }

  Size ScreenSize() override {
    SDL_Rect bounds{0, 0, 0, 0};
    int display = window_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return {0, 0};
    return {bounds.w, bounds.h};
  }

  // left, top: the outer window's corner; SDL places the client area, inside the frame.
  void SetPosition(int left, int top) override {
    if (window_ == nullptr) return;
    Borders borders = WindowBorders();
    SDL_SetWindowPosition(window_, left + borders.left, top + borders.top);
  }

  void ShowMainWindow() override {
    if (window_ == nullptr) return;
    SDL_ShowWindow(window_);
    shown_ = true;
    ShowAsAsked();
    Redraw();
  }

  void Present(const Image::TBitmap& source, const Image::BlitArea& area) override {
    SDL_Surface* surface = WindowSurface();
    if (surface == nullptr || !PanelVisible()) return;
    SDL_Rect target;
    if (ConvertArea(*surface, source, area, target) && shown_) SDL_UpdateWindowSurfaceRects(window_, &target, 1);
  }

  // The program starts no waveform sound and opens no audio device, so nothing plays to stop.
  void StopWaveSound() override {}

 private:
  struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
  };

  // The window manager's frame; none (zeros) where there is no window manager or it is not known.
  Borders WindowBorders() {
    Borders borders;
    if (window_ == nullptr ||
        SDL_GetWindowBordersSize(window_, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0) {
      return Borders();
    }
    return borders;
  }

  // The part of the first screen that windows may take (without the desktop's panels); 0 x 0 when
  // SDL cannot say.
  static Size UsableScreen() {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {0, 0};
    return {usable.w, usable.h};
  }

  bool SwitchFullscreen(bool on) override {
    if (window_ == nullptr) return false;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      std::fprintf(stderr, "vestrel: the window cannot go %s: %s\n", on ? "fullscreen" : "back from fullscreen",
                   OneLine(SDL_GetError()).c_str());
      return false;
    }
    return true;
  }

  Size FullscreenSize() override {
    int width = 0, height = 0;
    if (window_ != nullptr) SDL_GetWindowSize(window_, &width, &height);
    return {width, height};
  }

  void ResizeClientArea(Size pixels) override {
    if (window_ != nullptr) SDL_SetWindowSize(window_, pixels.width, pixels.height);
  }

  void Repaint() override {
    backgroundPainted_ = false;
    if (shown_) Redraw();
  }

  // The window surface keeps what the window shows. Its background (the form's face, or black
  // around the picture in fullscreen, and the panel in grey) is painted when the surface is new or
  // the panel has changed; the paint box's pixels are written only by Present, so until the first
  // frame the panel's grey shows there.
  SDL_Surface* WindowSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return nullptr;
    if (!backgroundPainted_ || surface != paintedSurface_ || surface->w != paintedSize_.width ||
        surface->h != paintedSize_.height) {
      const Uint8 face = Fullscreen() ? 0 : kFaceGrey;
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, face, face, face));
      if (PanelVisible()) {
        const Area panel = PanelOnScreen();
        const SDL_Rect rect{panel.left, panel.top, panel.width, panel.height};
        SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, kPanelGrey, kPanelGrey, kPanelGrey));
      }
      backgroundPainted_ = true;
      paintedSurface_ = surface;
      paintedSize_ = {surface->w, surface->h};
    }
    return surface;
  }

  // Converts an area of the source into the window surface where the paint box shows it, clipped to
  // the panel and the window, each pixel as a square of the shown scale; target is where it went
  // (in window pixels). False when none of it shows.
  bool ConvertArea(SDL_Surface& surface, const Image::TBitmap& source, const Image::BlitArea& area, SDL_Rect& target) {
    const Placement placement = Shown();
    const int scale = placement.scale;
    const Point origin = placement.origin;
    const Area& panel = PanelArea();
    // In the client area's pixels: the paint box sits at the panel's top-left and is clipped to the
    // panel and to the part of the client area the window holds.
    SDL_Rect shown{panel.left + area.x, panel.top + area.y, area.width, area.height};
    SDL_Rect visible{panel.left, panel.top, std::min(kPictureWidth, panel.width), std::min(kPictureHeight, panel.height)};
    SDL_Rect window{0, 0, (surface.w - origin.x) / scale, (surface.h - origin.y) / scale};
    if (!SDL_IntersectRect(&shown, &visible, &shown) || !SDL_IntersectRect(&shown, &window, &shown)) return false;
    // The source pixel that lands on the shown area's top-left corner.
    const int sourceRow = area.sy + (shown.y - panel.top - area.y);
    const int sourceColumn = area.sx + (shown.x - panel.left - area.x);
    const std::uint8_t* from = source.Pixels() + source.Stride() * static_cast<std::size_t>(sourceRow) +
                               3 * static_cast<std::size_t>(sourceColumn);
    target = {origin.x + shown.x * scale, origin.y + shown.y * scale, shown.w * scale, shown.h * scale};
    auto* to = static_cast<std::uint8_t*>(surface.pixels) +
               static_cast<std::size_t>(surface.pitch) * static_cast<std::size_t>(target.y) +
               static_cast<std::size_t>(target.x) * surface.format->BytesPerPixel;
    if (scale > 1) {
      Magnify(surface, from, source.Stride(), to, shown.w, shown.h, scale);
    } else if (surface.format->format == SDL_PIXELFORMAT_RGB888) {
      Image::ConvertToXrgb(from, source.Stride(), to, static_cast<std::size_t>(surface.pitch), shown.w, shown.h);
    } else {
      SDL_ConvertPixels(shown.w, shown.h, SDL_PIXELFORMAT_BGR24, from, static_cast<int>(source.Stride()),
                        surface.format->format, to, surface.pitch);
    }
    return true;
  }

  // Writes width x height 24-bit source pixels into the surface as squares of scale x scale
  // (nearest neighbour: each pixel's colour repeated, nothing blended).
  void Magnify(SDL_Surface& surface, const std::uint8_t* from, std::size_t fromPitch, std::uint8_t* to, int width,
               int height, int scale) {
    const auto columns = static_cast<std::size_t>(width);
    row_.resize(columns);
    wideRow_.resize(columns * static_cast<std::size_t>(scale));
    const auto pitch = static_cast<std::size_t>(surface.pitch);
    for (int y = 0; y < height; ++y) {
      Image::ConvertToXrgb(from + fromPitch * static_cast<std::size_t>(y), fromPitch,
                           reinterpret_cast<std::uint8_t*>(row_.data()), 4 * columns, width, 1);
      for (std::size_t x = 0; x < columns; ++x) {
        std::fill_n(wideRow_.begin() + static_cast<std::ptrdiff_t>(x * static_cast<std::size_t>(scale)), scale, row_[x]);
      }
      for (int repeat = 0; repeat < scale; ++repeat) {
        std::uint8_t* line = to + pitch * static_cast<std::size_t>(y * scale + repeat);
        if (surface.format->format == SDL_PIXELFORMAT_RGB888) {
          std::memcpy(line, wideRow_.data(), 4 * wideRow_.size());
        } else {
          SDL_ConvertPixels(static_cast<int>(wideRow_.size()), 1, SDL_PIXELFORMAT_RGB888, wideRow_.data(),
                            static_cast<int>(4 * wideRow_.size()), surface.format->format, line, surface.pitch);
        }
      }
    }
  }

  // Shows the window surface again, after an expose or a change of the background.
  void Redraw() {
    if (WindowSurface() != nullptr) SDL_UpdateWindowSurface(window_);
  }

  bool Translate(const SDL_Event& sdl, InputEvent& event) {
    switch (sdl.type) {
      case SDL_QUIT:
        event = InputEvent();
        event.type = InputEvent::Type::Close;
        return true;
      case SDL_WINDOWEVENT:
        switch (sdl.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            event = InputEvent();
            event.type = InputEvent::Type::Close;
            return true;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            WindowResized();
            return false;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            if (shown_) Redraw();
            return false;
          default:
            return false;
        }
      case SDL_MOUSEBUTTONDOWN: {
        const std::optional<Point> point = PictureAt({sdl.button.x, sdl.button.y});
        if (!point) return false;
        event = InputEvent();
        event.type = InputEvent::Type::MouseDown;
        event.button = MouseButtonOf(sdl.button.button);
        event.shift = ShiftStateOf(static_cast<Uint16>(SDL_GetModState()));
        event.x = point->x;
        event.y = point->y;
        return true;
      }
      case SDL_MOUSEWHEEL: {
        // SDL counts a turn away from the reader as up (positive), unless the system flips it.
        const int away = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -sdl.wheel.y : sdl.wheel.y;
        if (away == 0) return false;
        event = InputEvent();
        event.type = InputEvent::Type::Wheel;
        event.notches = -away;
        return true;
      }
      case SDL_DROPFILE: {
        // A file manager's drop: the first item is taken, later ones are left alone.
        event = InputEvent();
        event.type = InputEvent::Type::Drop;
        event.path = sdl.drop.file != nullptr ? sdl.drop.file : "";
        SDL_free(sdl.drop.file);
        const bool first = !dropTaken_ && !event.path.empty();
        dropTaken_ = true;
        return first;
      }
      case SDL_DROPBEGIN:
        dropTaken_ = false;
        return false;
      case SDL_KEYDOWN: {
        int key = VirtualKeyOf(sdl.key.keysym.sym);
        if (key == 0) return false;
        event = InputEvent();
        event.type = InputEvent::Type::KeyDown;
        event.key = key;
        event.shift = ShiftStateOf(sdl.key.keysym.mod);
        event.repeat = sdl.key.repeat != 0;
        return true;
      }
      default:
        return false;
    }
  }

  SDL_Window* window_ = nullptr;
  std::vector<Uint32> row_, wideRow_;  // a row of the picture as 32-bit pixels, and magnified
  bool dropTaken_ = false;  // the current drop's first item has been handed out
  bool shown_ = false;
  bool backgroundPainted_ = false;
  SDL_Surface* paintedSurface_ = nullptr;  // the window surface the background was painted on
  Size paintedSize_;
};

}  // namespace

std::unique_ptr<Backend> CreateWindowBackend() { return std::make_unique<SdlBackend>(); }

const char* DesktopScaleRule() { return "GDK_SCALE, else the X server's Xft.dpi / 96"; }

}  // namespace Runtime
