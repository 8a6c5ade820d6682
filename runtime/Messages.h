// runtime/Messages.h -- the words of window messages: message numbers, mouse buttons, shift
// flags, virtual-key codes and the kinds of boxes, as the units and every window backend use them.
#pragma once

#include <cstdint>

// <windows.h> defines WM_USER and the VK_ key codes as macros, which would rewrite the names
// below: a Windows source includes it after every header of the project.
#if defined(WM_USER) || defined(VK_MENU)
#error "<windows.h> came before runtime/Messages.h; include it after the project's headers"
#endif

namespace Runtime {

constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_FRAMELOOP = WM_USER + 10;  // 1034

// A box's kind: a message with OK, the error box, or a question with Yes and No (AskYesNo).
enum class BoxKind { Message, Error, Question };

// A wait with no time limit.
constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

enum class MouseButton { mbLeft, mbRight, mbMiddle, mbOther };

// Shift state bits of a mouse or key event.
enum ShiftFlags : int { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

// Windows virtual-key codes of the keys the program cares about.
constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_MENU = 18;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_PRIOR = 33;   // Page Up
constexpr int VK_NEXT = 34;    // Page Down
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_F1 = 112;
constexpr int VK_F4 = 115;
constexpr int VK_F10 = 121;
constexpr int VK_F11 = 122;

// The keys that put a window into keyboard menu mode (a modal loop): Alt alone and F10.
constexpr bool EntersMenuMode(int key) { return key == VK_MENU || key == VK_F10; }

// Shift, Ctrl and Alt, pressed alone.
constexpr bool IsShiftKey(int key) { return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU; }

}  // namespace Runtime
