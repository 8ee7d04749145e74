// Requests carried by the registered message, and the text posting that uses
// them.
#pragma once

#include <windows.h>

namespace jebhook::win32 {

// Handles request `request` received by `window` in this thread; false when
// it is not a request the library handles.
bool HandleRequest(HWND window, WPARAM request);

// Puts `text` in place of the shared text (at most 266 bytes, cut between
// characters) and asks the last foreign focus window's thread to switch to
// the input-method layout and set the composition string. Returns the bytes
// taken; 0 when no foreign window has the focus.
int PostImeText(const char* text);

}  // namespace jebhook::win32
