// host/win32/Win32Backend.cpp -- the Win32 window backend: the platform's own window, message
// queue, message boxes and multimedia timer.
#include "runtime/WindowBackend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/win32/WideText.h"
#include "runtime/FormLayout.h"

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
// The program icon in the resources (host/win32/vestrel.rc).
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

int ShiftState() {
  int shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  return shift;
}

class Win32Backend : public Backend {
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

  // A key-down nobody dropped is translated and goes to the default window procedure: Alt+F4
  // closes the window through it, Alt+Space opens the system menu.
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
    MessageBoxW(window_, Host::WideFromCp932(text).c_str(), Host::WideFromCp932(caption).c_str(), flags);
  }

  void CreateMainWindow(const std::string& caption) override {
    RECT outer = OuterRect(kResourceClientWidth, kResourceClientHeight);
    window_ = CreateWindowExW(kWindowExStyle, kWindowClass, Host::WideFromCp932(caption).c_str(), kWindowStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                              nullptr, nullptr, instance_, this);
    if (window_ == nullptr) throw std::runtime_error("cannot create the window");
    DragAcceptFiles(window_, TRUE);
  }

  void SetCaption(const std::string& caption) override {
    if (window_ != nullptr) SetWindowTextW(window_, Host::WideFromCp932(caption).c_str());
  }

  void SetClientSize(int width, int height) override {
    if (window_ == nullptr) return;
    RECT outer = OuterRect(width, height);
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  Size ClientSize() override {
    RECT client{};
    if (window_ == nullptr || !GetClientRect(window_, &client)) return {0, 0};
    return {client.right - client.left, client.bottom - client.top};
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
    UpdateWindow(window_);
  }

  void SetPanel(int left, int top, int width, int height, bool visible) override {
    panel_ = {left, top, left + width, top + height};
    panelVisible_ = visible;
    if (window_ != nullptr) InvalidateRect(window_, nullptr, TRUE);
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

  // The panel in grey, and over it the paint box's last frame, clipped to the panel.
  void DrawPanel(HDC dc) {
    if (!panelVisible_) return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, panel_.left, panel_.top, panel_.right, panel_.bottom);
    if (frame_.empty()) {
      HBRUSH grey = CreateSolidBrush(RGB(kPanelGrey, kPanelGrey, kPanelGrey));
      FillRect(dc, &panel_, grey);
      DeleteObject(grey);
    } else {
      SetDIBitsToDevice(dc, panel_.left, panel_.top, kPictureWidth, kPictureHeight, 0, 0, 0, kPictureHeight,
                        frame_.data(), &frameInfo_, DIB_RGB_COLORS);
    }
    RestoreDC(dc, saved);
  }

  void Queue(const InputEvent& event) { pending_.push_back(event); }

  void MouseDown(MouseButton button, LPARAM position, WPARAM keys) {
    const int x = static_cast<short>(LOWORD(position)) - panel_.left;
    const int y = static_cast<short>(HIWORD(position)) - panel_.top;
    const int width = std::min<int>(kPictureWidth, panel_.right - panel_.left);
    const int height = std::min<int>(kPictureHeight, panel_.bottom - panel_.top);
    if (!panelVisible_ || x < 0 || y < 0 || x >= width || y >= height) return;
    InputEvent event;
    event.type = InputEvent::Type::MouseDown;
    event.button = button;
    event.shift = ((keys & MK_SHIFT) != 0 ? ssShift : 0) | ((keys & MK_CONTROL) != 0 ? ssCtrl : 0) |
                  (GetKeyState(VK_MENU) < 0 ? ssAlt : 0);
    event.x = x;
    event.y = y;
    Queue(event);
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
      case WM_DROPFILES: Dropped(reinterpret_cast<HDROP>(wParam)); return 0;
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
  MSG heldKey_{};  // the key-down last handed out by PollEvent
  BITMAPINFO frameInfo_{};
  std::vector<std::uint8_t> frame_;  // the last presented picture, rows top-down
  RECT panel_{kResourcePanelLeft, kResourcePanelTop, kResourcePanelLeft + kPictureWidth,
              kResourcePanelTop + kPictureHeight};
  bool panelVisible_ = false;
};

}  // namespace

std::unique_ptr<Backend> CreateWindowBackend() { return std::make_unique<Win32Backend>(); }

}  // namespace Runtime
