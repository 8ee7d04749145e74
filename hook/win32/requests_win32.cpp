#include "hook/win32/requests_win32.h"

#include <imm.h>

#include <cstring>

#include "hook/core/ime_text.h"
#include "hook/core/requests.h"
#include "hook/win32/handle_value.h"
#include "hook/win32/module_state.h"

namespace jebhook::win32 {
namespace {

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

void RecordFocus() {
  POINT caret{};
  GetCaretPos(&caret);
  HWND focus = GetFocus();
  BlockLock block;
  if (!block) return;
  block->request_focus = ToValue(focus);
  block->request_caret = {caret.x, caret.y};
}

// Request 142 in the thread of `window`: the shared text is taken under the
// mutex and set as the composition string after it is released (setting it
// sends messages to the window and the input method). A window without an
// input context drops the text: left waiting, it would go to whatever
// window took the focus next.
void SetComposition(HWND window) {
  char text[kImeTextBytes];
  std::size_t length = 0;
  {
    BlockLock block;
    if (!block) return;
    if (window == nullptr) window = ToWindow(block->foreign_focus);
    length = TakeImeText(block->ime_text, text);
  }
  HIMC context = ImmGetContext(window);
  if (context == nullptr) return;
  if (length > 0) {
    // The wide entry: the ANSI one of wine 8 passes the converted text's
    // character count where a byte count belongs and so sets half the text.
    WCHAR wide[kImeTextBytes];
    const int count = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide, kImeTextBytes);
    if (count > 0) {
      ImmSetCompositionStringW(context, SCS_SETSTR, wide, static_cast<DWORD>(count * sizeof(WCHAR)), nullptr,
                               0);
    }
  }
  ImmReleaseContext(window, context);
}

// Request 144: the input-method layout named in the block, then request 142
// to the last foreign focus window.
void SwitchLayout() {
  char layout[kLayoutNameBytes] = {};
  HWND target = nullptr;
  {
    BlockLock block;
    if (!block) return;
    std::memcpy(layout, block->layout_name, kLayoutNameBytes - 1);
    target = ToWindow(block->foreign_focus);
  }
  LoadKeyboardLayoutA(layout, KLF_ACTIVATE | KLF_NOTELLSHELL);
  PostMessageA(target, RegisteredMessage(), kRequestSetComposition, 0);
}

}  // namespace

bool HandleRequest(HWND window, WPARAM request) {
  switch (ClassifyRequest(request)) {
    case RequestAction::kNotHandled:
      return false;
    case RequestAction::kNoEffect:
      return true;
    case RequestAction::kRecordFocus:
      RecordFocus();
      return true;
    case RequestAction::kSetComposition:
      SetComposition(window);
      return true;
    case RequestAction::kSwitchLayout:
      SwitchLayout();
      return true;
  }
  return false;
}

int PostImeText(const char* text) {
  if (text == nullptr) return 0;
  std::size_t taken = 0;
  HWND target = nullptr;
  {
    BlockLock block;
    if (!block) return 0;
    target = ToWindow(block->foreign_focus);
    if (target == nullptr || !IsWindow(target)) return 0;
    taken = StoreImeText(block->ime_text, text, IsLeadByte);
  }
  PostMessageA(target, RegisteredMessage(), kRequestSwitchLayout, 0);
  return static_cast<int>(taken);
}

}  // namespace jebhook::win32
