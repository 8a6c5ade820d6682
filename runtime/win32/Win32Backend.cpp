// runtime/win32/Win32Backend.cpp -- the Win32 window backend: the platform's own window, message
// queue, message boxes and multimedia timer.
#include "runtime/WindowBackend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "host/win32/WideText.h"
#include "runtime/DesktopWindow.h"
#include "runtime/FormLayout.h"
#include "runtime/Presentation.h"

#include <windows.h>
// After windows.h, which they build on: DragAcceptFiles and DragQueryFileW.
#include <shellapi.h>
// Declarations and constants only: the two functions are looked up at run time (Winmm below).
#include <mmsystem.h>

namespace Runtime {
namespace {

constexpr wchar_t kWindowClass[] = L"TFormMain";
// Border style single with system menu and minimise only: no sizing frame, no maximise button.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = 0;
// The program icon in the resources (packaging/windows/vestrel.rc.in).
constexpr WORD kIconResource = 1;

// A function of a system library, looked up by name; nullptr when it is not there.
template <typename Function>
Function SystemFunction(HMODULE module, const char* name) {
  FARPROC address = module != nullptr ? GetProcAddress(module, name) : nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<std::uintptr_t>(address));
}

// winmm's clock and wave player. winmm is not among the libraries the system always takes from
// its own folder, so the program does not import it (the loader would look beside the program
// first, where a story folder may hold a winmm.dll of its own): it is loaded from the system
// folder, by name, and the two functions are looked up.
class Winmm {
 public:
  Winmm() : module_(LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    timeGetTime_ = SystemFunction<decltype(&::timeGetTime)>(module_, "timeGetTime");
    playSound_ = SystemFunction<decltype(&::PlaySoundA)>(module_, "PlaySoundA");
    if (timeGetTime_ == nullptr || playSound_ == nullptr) {
      if (module_ != nullptr) FreeLibrary(module_);
      throw std::runtime_error("cannot load winmm.dll from the system folder");
    }
  }
  ~Winmm() { FreeLibrary(module_); }
  Winmm(const Winmm&) = delete;
  Winmm& operator=(const Winmm&) = delete;

  std::uint32_t Milliseconds() const { return timeGetTime_(); }
  void StopWaveSound() const { playSound_(nullptr, nullptr, SND_ASYNC | SND_NODEFAULT | SND_PURGE); }

 private:
  HMODULE module_;
  decltype(&::timeGetTime) timeGetTime_ = nullptr;
  decltype(&::PlaySoundA) playSound_ = nullptr;
};

// The screen's pixels per picture pixel at 100 %.
constexpr int kBaseDpi = 96;

// The dots per inch of the monitor a window is on: GetDpiForWindow where the system has it (Windows
// 10 1607 and later, looked up by name), else the system's.
int WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow =
      SystemFunction<GetDpiForWindowFunction>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
  if (getDpiForWindow != nullptr && window != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi > 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : kBaseDpi;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
}

int ShiftState() {
  int shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  return shift;
}

// Events come from the window's message queue, frames are stretched into it with GDI, boxes are the
// system's. Of the shared presentation (DesktopWindow) it answers the hooks: fullscreen on the monitor
// the window is on, the window's outer size for its client area, painting it again; and it follows the
// monitor's scale (WM_DPICHANGED) through the same fitting as at start-up.
class Win32Backend : public DesktopWindow {
 public:
  Win32Backend() : instance_(GetModuleHandleW(nullptr)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance_;
    windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(kIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));  // clBtnFace
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0) throw std::runtime_error("cannot register the window class");
    frameInfo_.bmiHeader.biSize = sizeof frameInfo_.bmiHeader;
    frameInfo_.bmiHeader.biWidth = kPictureWidth;
    frameInfo_.bmiHeader.biHeight = -kPictureHeight;  // rows top-down, as the bitmaps keep them
    frameInfo_.bmiHeader.biPlanes = 1;
    frameInfo_.bmiHeader.biBitCount = 24;
    frameInfo_.bmiHeader.biCompression = BI_RGB;
  }

  ~Win32Backend() override {
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassW(kWindowClass, instance_);
  }

  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  std::uint32_t Milliseconds() override { return winmm_.Milliseconds(); }

  // Key-downs are handed out before translation so that FormShortCut can drop them; every other
  // message goes to its window procedure, which turns clicks and close requests into events.
  bool PollEvent(InputEvent& event) override {
    MSG message;
    while (pending_.empty() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
        heldKey_ = message;
        event = InputEvent();
        event.type = InputEvent::Type::KeyDown;
        event.key = static_cast<int>(message.wParam);
        event.shift = ShiftState();
        // Bit 30: the key was down before this message, so this is the key held down repeating.
        event.repeat = (message.lParam & (LPARAM{1} << 30)) != 0;
        return true;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (pending_.empty()) return false;
    event = pending_.front();
    pending_.pop_front();
    return true;
  }

  // A key-down nobody took is translated and goes to the default window procedure: Alt+F4 closes
  // the window through it, Alt+Space opens the system menu.
  bool DefaultKeyDown(const InputEvent&) override {
    TranslateMessage(&heldKey_);
    DispatchMessageW(&heldKey_);
    return false;
  }

  void WaitEvent(std::uint32_t timeoutMs) override {
    if (!pending_.empty()) return;
    MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs == kWaitForever ? INFINITE : timeoutMs, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }

  // Owned by the main window, which stays disabled while the box is up; before there is a window
  // the box is task-modal.
  void ShowMessageBox(const std::string& text, const std::string& caption, BoxKind kind) override {
    UINT flags = MB_OK | MB_SETFOREGROUND;
    if (kind == BoxKind::Error) flags |= MB_ICONSTOP;
    if (window_ == nullptr) flags |= MB_TASKMODAL;
    // Control characters are shown as symbols: a NUL would end the text there.
    const std::wstring shownText = Host::WideFromUtf8(Host::VisibleText(Host::Utf8FromCp932(text), true));
    const std::wstring shownCaption = Host::WideFromUtf8(Host::VisibleText(Host::Utf8FromCp932(caption), false));
    MessageBoxW(window_, shownText.c_str(), shownCaption.c_str(), flags);
  }

  // Yes (the default) and No in the system's own words.
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    UINT flags = MB_YESNO | MB_DEFBUTTON1 | MB_ICONQUESTION | MB_SETFOREGROUND;
    if (window_ == nullptr) flags |= MB_TASKMODAL;
    const std::wstring shownText = Host::WideFromUtf8(Host::VisibleText(Host::Utf8FromCp932(text), true));
    const std::wstring shownCaption = Host::WideFromUtf8(Host::VisibleText(Host::Utf8FromCp932(caption), false));
    return MessageBoxW(window_, shownText.c_str(), shownCaption.c_str(), flags) == IDYES;
  }

  void CreateMainWindow(const std::string& caption) override {
    window_ = CreateWindowExW(kWindowExStyle, kWindowClass, Host::WideFromCp932(caption).c_str(), kWindowStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_,
                              this);
    if (window_ == nullptr) throw std::runtime_error("cannot create the window");
    // The scale follows the monitor the window is on (the manifest declares per-monitor awareness),
    // unless one was asked for.
    FitScale(std::max(1, WindowDpi(window_) / kBaseDpi), WorkArea(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY)));
    ResizeClientArea(ScaledClientArea());
    DragAcceptFiles(window_, TRUE);
  }

  void SetCaption(const std::string& caption) override {
    if (window_ != nullptr) SetWindowTextW(window_, Host::WideFromCp932(caption).c_str());
  }

  // In picture pixels: the client area shows each as scale x scale screen pixels.
  Size ClientSize() override {
    RECT client{};
    if (window_ == nullptr || !GetClientRect(window_, &client)) return {0, 0};
    if (Fullscreen()) return ClientArea();
    return {(client.right - client.left) / Scale(), (client.bottom - client.top) / Scale()};
  }

  Size OuterSize() override {
    RECT outer{};
    if (window_ == nullptr || !GetWindowRect(window_, &outer)) return {0, 0};
    return {outer.right - outer.left, outer.bottom - outer.top};
  }

  Size ScreenSize() override { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

  void SetPosition(int left, int top) override {
    if (window_ != nullptr) SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void ShowMainWindow() override {
    if (window_ == nullptr) return;
    ShowWindow(window_, SW_SHOW);
    ShowAsAsked();
    UpdateWindow(window_);
  }

  void Present(const Image::TBitmap& source, const Image::BlitArea& area) override {
    // Keep a copy for WM_PAINT: the frame is shown again whenever the window is uncovered.
    const std::size_t stride = Image::BitmapStride(kPictureWidth);
    if (frame_.empty()) frame_.assign(stride * kPictureHeight, 0);
    const std::size_t bytes = static_cast<std::size_t>(area.width) * 3;
    for (int row = 0; row < area.height; ++row) {
      std::memcpy(frame_.data() + stride * static_cast<std::size_t>(area.y + row) + static_cast<std::size_t>(area.x) * 3,
                  source.Pixels() + source.Stride() * static_cast<std::size_t>(area.sy + row) +
                      static_cast<std::size_t>(area.sx) * 3,
                  bytes);
    }
    if (window_ == nullptr) return;
    HDC dc = GetDC(window_);
    if (dc == nullptr) return;
    DrawPanel(dc);
    ReleaseDC(window_, dc);
  }

  void StopWaveSound() override { winmm_.StopWaveSound(); }

 private:
  static RECT OuterRect(int clientWidth, int clientHeight) {
    RECT rect{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&rect, kWindowStyle, FALSE, kWindowExStyle);
    return rect;
  }

  // The part of a monitor that windows may take (without the taskbar); 0 x 0 when the system cannot say.
  static Size WorkArea(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return {0, 0};
    return {info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top};
  }

  // The window's outer size for a client area of this many screen pixels, where it is.
  void ResizeClientArea(Size pixels) override {
    if (window_ == nullptr) return;
    RECT outer = OuterRect(pixels.width, pixels.height);
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Fullscreen: a frameless window over the whole monitor it is on; back: the frame and the place it
  // had before.
  bool SwitchFullscreen(bool on) override {
    if (window_ == nullptr) return false;
    if (on) {
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      if (!GetWindowRect(window_, &windowedRect_) ||
          !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return false;
      }
      const RECT& screen = monitor.rcMonitor;
      fullscreenSize_ = {screen.right - screen.left, screen.bottom - screen.top};
      SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
      SetWindowPos(window_, HWND_TOP, screen.left, screen.top, fullscreenSize_.width, fullscreenSize_.height,
                   SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    } else {
      SetWindowLongPtrW(window_, GWL_STYLE, kWindowStyle | WS_VISIBLE);
      SetWindowPos(window_, nullptr, windowedRect_.left, windowedRect_.top, windowedRect_.right - windowedRect_.left,
                   windowedRect_.bottom - windowedRect_.top, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    return true;
  }

  Size FullscreenSize() override { return fullscreenSize_; }

  void Repaint() override {
    if (window_ != nullptr) InvalidateRect(window_, nullptr, TRUE);
  }

  // The monitor's scale changed (or the window moved to another monitor): the window takes the new
  // one where it lands, fitted to that monitor's work area as at start-up.
  void DpiChanged(WPARAM wParam, const RECT& suggested) {
    const int desktopScale = std::max(1, static_cast<int>(HIWORD(wParam)) / kBaseDpi);
    if (!RefitScale(desktopScale, WorkArea(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST)))) return;
    const Size client = ScaledClientArea();
    RECT outer = OuterRect(client.width, client.height);
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Repaint();
  }

  // The panel in grey, and over it the paint box's last frame, clipped to the panel; each picture
  // pixel a square of the shown scale (scale 1 copies the rows as they are).
  void DrawPanel(HDC dc) {
    if (!PanelVisible()) return;
    const Area area = PanelOnScreen();
    const RECT panel{area.left, area.top, area.left + area.width, area.top + area.height};
    const int scale = Shown().scale;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, panel.left, panel.top, panel.right, panel.bottom);
    if (frame_.empty()) {
      HBRUSH grey = CreateSolidBrush(RGB(kPanelGrey, kPanelGrey, kPanelGrey));
      FillRect(dc, &panel, grey);
      DeleteObject(grey);
    } else if (scale == 1) {
      SetDIBitsToDevice(dc, panel.left, panel.top, kPictureWidth, kPictureHeight, 0, 0, 0, kPictureHeight,
                        frame_.data(), &frameInfo_, DIB_RGB_COLORS);
    } else {
      // COLORONCOLOR deletes and repeats rows and columns without blending: at a whole scale every
      // pixel becomes a square of its own colour.
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, panel.left, panel.top, kPictureWidth * scale, kPictureHeight * scale, 0, 0, kPictureWidth,
                    kPictureHeight, frame_.data(), &frameInfo_, DIB_RGB_COLORS, SRCCOPY);
    }
    RestoreDC(dc, saved);
  }

  // In fullscreen, black around the picture.
  void DrawBackground(HDC dc) {
    RECT client{};
    GetClientRect(window_, &client);
    HBRUSH brush = Fullscreen() ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)) : GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &client, brush);
  }

  void Queue(const InputEvent& event) { pending_.push_back(event); }

  void MouseDown(MouseButton button, LPARAM position, WPARAM keys) {
    const std::optional<Point> point = PictureAt({static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))});
    if (!point) return;
    InputEvent event;
    event.type = InputEvent::Type::MouseDown;
    event.button = button;
    event.shift = ((keys & MK_SHIFT) != 0 ? ssShift : 0) | ((keys & MK_CONTROL) != 0 ? ssCtrl : 0) |
                  (GetKeyState(VK_MENU) < 0 ? ssAlt : 0);
    event.x = point->x;
    event.y = point->y;
    Queue(event);
  }

  // The wheel turns in steps of WHEEL_DELTA (finer on some mice): each whole step is a notch, away
  // from the reader (up) positive.
  void Wheel(int delta) {
    wheel_ += delta;
    while (wheel_ >= WHEEL_DELTA || wheel_ <= -WHEEL_DELTA) {
      const int away = wheel_ > 0 ? 1 : -1;
      wheel_ -= away * WHEEL_DELTA;
      InputEvent event;
      event.type = InputEvent::Type::Wheel;
      event.notches = -away;
      Queue(event);
    }
  }

  // A file manager's drop: the first item is taken, later ones are left alone.
  void Dropped(HDROP drop) {
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    if (length > 0 && DragQueryFileW(drop, 0, path.data(), length + 1) == length) {
      path.resize(length);
      InputEvent event;
      event.type = InputEvent::Type::Drop;
      event.path = Host::Utf8FromWide(path);
      Queue(event);
    }
    DragFinish(drop);
  }

  void CloseRequested() {
    InputEvent event;
    event.type = InputEvent::Type::Close;
    Queue(event);
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_LBUTTONDOWN: MouseDown(MouseButton::mbLeft, lParam, wParam); return 0;
      case WM_RBUTTONDOWN: MouseDown(MouseButton::mbRight, lParam, wParam); return 0;
      case WM_MBUTTONDOWN: MouseDown(MouseButton::mbMiddle, lParam, wParam); return 0;
      case WM_XBUTTONDOWN: MouseDown(MouseButton::mbOther, lParam, wParam); return TRUE;
      case WM_MOUSEWHEEL: Wheel(GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
      case WM_DROPFILES: Dropped(reinterpret_cast<HDROP>(wParam)); return 0;
      case WM_DPICHANGED: DpiChanged(wParam, *reinterpret_cast<const RECT*>(lParam)); return 0;
      case WM_ERASEBKGND: DrawBackground(reinterpret_cast<HDC>(wParam)); return TRUE;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window_, &paint);
        if (dc != nullptr) DrawPanel(dc);
        EndPaint(window_, &paint);
        return 0;
      }
      // The caption's close button, Alt+F4 and the system menu: the program ends through its
      // quit request and destroys the window itself.
      case WM_CLOSE: CloseRequested(); return 0;
      case WM_ENDSESSION:
        if (wParam != FALSE) CloseRequested();
        return 0;
      default: return DefWindowProcW(window_, message, wParam, lParam);
    }
  }

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* backend = static_cast<Win32Backend*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      backend->window_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(backend));
    }
    auto* backend = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (backend == nullptr || backend->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      backend->window_ = nullptr;
      return DefWindowProcW(window, message, wParam, lParam);
    }
    return backend->Handle(message, wParam, lParam);
  }

  Winmm winmm_;
  HINSTANCE instance_;
  HWND window_ = nullptr;
  std::deque<InputEvent> pending_;
  RECT windowedRect_{};  // where the window was before fullscreen
  Size fullscreenSize_;  // the monitor it fills in fullscreen
  MSG heldKey_{};  // the key-down last handed out by PollEvent
  int wheel_ = 0;  // the wheel's turn not yet a whole notch
  BITMAPINFO frameInfo_{};
  std::vector<std::uint8_t> frame_;  // the last presented picture, rows top-down
};

}  // namespace

std::unique_ptr<Backend> CreateWindowBackend() { return std::make_unique<Win32Backend>(); }

const char* DesktopScaleRule() { return "the scale of the monitor the window is on"; }

}  // namespace Runtime
