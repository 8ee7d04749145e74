// The recognition exports of "Zunmain.dll" over the process's dispatcher.
// The dispatcher is attached on first use, on the caller's UI thread, rather
// than in DllMain, where loading the gesture module and creating a window are
// unsafe under the loader lock. It is detached when the library is unloaded.
#include <windows.h>

#include <memory>
#include <mutex>

#include "dispatcher/export_barrier.h"
#include "dispatcher/segmentation/character_segmenter.h"
#include "dispatcher/zunmain.h"
#include "dispatcher/zunmain_api.h"
#include "platform/profile_store.h"
#include "platform/system_info.h"
#include "platform/win32/loader_lock.h"

namespace {

struct ProcessDispatcher {
  std::unique_ptr<platform::ProfileStore> profiles = platform::MakeSystemProfileStore();
  std::unique_ptr<wrendle::Zunmain> zunmain;
};

// Deleted when the library is unloaded (see DllMain), never at process exit.
ProcessDispatcher* g_process = nullptr;
std::once_flag g_attach_once;

wrendle::Zunmain& Dispatcher() {
  std::call_once(g_attach_once, [] {
    auto process = std::make_unique<ProcessDispatcher>();
    process->zunmain = std::make_unique<wrendle::Zunmain>(*process->profiles, platform::WindowsDirectory());
    g_process = process.release();
  });
  return *g_process->zunmain;
}

// The detach of a library that a host unloads: the current recognizer is
// deleted (the kernel's is freed, a started engine destroyed), and the hidden
// window with it, so that nothing of this image runs after it is gone. The
// modules the dispatcher loaded are unloaded once the loader lock is free.
void DetachDispatcher() {
  platform::win32::LoaderLockScope loader_lock;
  delete g_process;
  g_process = nullptr;
}

}  // namespace

using wrendle::CallGuarded;

extern "C" {

int WRENDLE_STDCALL ZUNInitRecognition(int language, int mode) {
  return CallGuarded(0, [&] { return Dispatcher().InitRecognition(language, mode); });
}

void WRENDLE_STDCALL ZUNFreeRecognition() {
  CallGuarded([] { Dispatcher().FreeRecognition(); });
}

int WRENDLE_STDCALL ZUNRecognition(const wrendle::StrokeEntry* strokes, std::uint16_t* candidates,
                                   int learn_code) {
  return CallGuarded(0, [&] { return Dispatcher().Recognition(strokes, candidates, learn_code); });
}

int WRENDLE_STDCALL ZUNSetRange(int range_flags) {
  return CallGuarded(0, [&] { return Dispatcher().SetRange(range_flags); });
}

int WRENDLE_STDCALL ZUNAttachLearn(const char* features, const char* segments, const char* ink,
                                   const char* fourth) {
  return CallGuarded(0, [&] { return Dispatcher().AttachLearn(features, segments, ink, fourth); });
}

void WRENDLE_STDCALL ZUNSetPrevCharacter(int code) {
  CallGuarded([&] { Dispatcher().SetPrevCharacter(code); });
}

int WRENDLE_STDCALL ZUNSetRecognizeGesture(int use_gesture) {
  return CallGuarded(0, [&] { return Dispatcher().SetRecognizeGesture(use_gesture); });
}

int WRENDLE_STDCALL ZUNIsGesture(int query) {
  return CallGuarded(0, [&] { return Dispatcher().IsGesture(query); });
}

// At process exit (`reserved` set) nothing is released: the process's
// threads are gone, and the system reclaims the rest.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) CallGuarded([] { wrendle::ProcessSegmenter().InitSegment(0, 0); });
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) CallGuarded([] { DetachDispatcher(); });
  return TRUE;
}

}  // extern "C"
