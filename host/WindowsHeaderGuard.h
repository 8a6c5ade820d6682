// host/WindowsHeaderGuard.h -- stops the build when <windows.h> came before a host header.
//
// The host borrows names that <windows.h> defines as macros (RGB, SRCCOPY, WM_USER, VK_MENU and the
// other key codes); included first, those macros would rewrite the host's own declarations. So a
// Windows source includes <windows.h> after every header of the project, and this check says so.
#pragma once

#if defined(RGB) || defined(SRCCOPY) || defined(WM_USER) || defined(VK_MENU)
#error "<windows.h> was included before a host header: its macros (RGB, SRCCOPY, WM_USER, VK_MENU, ...) would rewrite the host's names. Include <windows.h> after all of the project's headers."
#endif
