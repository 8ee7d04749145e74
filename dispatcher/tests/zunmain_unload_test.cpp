// Zunmain.dll loaded and unloaded at run time, as a host program may: with
// the combined recognizer started (the fake kernel and gesture modules, the
// real engine from the Windows folder), the host frees the library without
// freeing the recognizer first. Nothing of the library may run afterwards,
// and the next load finds the engine as the first did.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "dispatcher/tests/engine_install.h"
#include "dispatcher/tests/fake_modules.h"
#include "platform/calling_convention.h"

namespace {

using InitRecognitionFn = int(WRENDLE_STDCALL*)(int, int);
using InstanceCountFn = std::uint32_t(WRENDLE_STDCALL*)();

// Dispatches this thread's messages for `milliseconds`.
void Pump(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  MSG message;
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(10);
  }
}

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    Pump(10);
  }
  return done();
}

BOOL CALLBACK CountWindow(HWND, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

int ThreadWindowCount() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

std::string WindowsFolderEngine() {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(windows) + "\\VOK-P.DLL";
}

TEST(ZunmainUnloadTest, UnloadingReleasesTheRecognizerAndLeavesNothingRunning) {
  platform::SetModuleSearchDirectory(fakes::Folder("full").string());
  engine_install::EngineInstall::Get();  // the engine's "InstallPath"
  const std::string engine_path = WindowsFolderEngine();
  ASSERT_TRUE(CopyFileA((engine_install::EngineInstall::Folder() + "\\VOK-P.DLL").c_str(),
                        engine_path.c_str(), FALSE));
  HMODULE engine = LoadLibraryA(engine_path.c_str());
  ASSERT_NE(engine, nullptr);
  auto instances = reinterpret_cast<InstanceCountFn>(
      reinterpret_cast<void*>(GetProcAddress(engine, "__VOKGetAPIInstanceCount")));
  ASSERT_NE(instances, nullptr);
  {
    fakes::Module kernel("full", "SZUN32.DLL");
    ASSERT_TRUE(kernel);
    const std::uint16_t codes[] = {0xA1B0};
    kernel.Entry<fakes::KernelResetFn>("FakeKernelReset")(1, 1, codes, 1);
    const fakes::KernelLog* log = kernel.Entry<fakes::KernelGetLogFn>("FakeKernelGetLog")();

    for (int cycle = 1; cycle <= 2; ++cycle) {
      SCOPED_TRACE(cycle);
      const int windows_before = ThreadWindowCount();
      HMODULE zunmain = LoadLibraryA("Zunmain.dll");
      ASSERT_NE(zunmain, nullptr);
      auto init = reinterpret_cast<InitRecognitionFn>(
          reinterpret_cast<void*>(GetProcAddress(zunmain, "_ZUNInitRecognition@8")));
      ASSERT_NE(init, nullptr);
      ASSERT_EQ(init(4000, 2), 1);
      EXPECT_EQ(instances(), 1u) << "one engine started, whatever the earlier loads left";
      ASSERT_TRUE(FreeLibrary(zunmain));
      EXPECT_EQ(GetModuleHandleA("Zunmain.dll"), nullptr) << "really unloaded";
      EXPECT_EQ(log->free_calls, cycle) << "the kernel's recognizer is freed at the unloading";
      EXPECT_EQ(instances(), 0u) << "the engine is destroyed at the unloading";
      EXPECT_EQ(ThreadWindowCount(), windows_before) << "the hidden window went with the library";

      // A window of the library left behind would now run code of the
      // freed image: with a message of its own queue, and with a broadcast.
      Pump(200);
      DWORD_PTR answer = 0;
      SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("intl"),
                          SMTO_ABORTIFHUNG, 2000, &answer);
      Pump(200);
    }
  }
  // The library's references to the modules it loaded went too: once the
  // test lets its own go, none of them stays loaded.
  EXPECT_TRUE(WaitFor([] { return GetModuleHandleA("tarnig.dll") == nullptr; })) << "the gesture module";
  EXPECT_TRUE(WaitFor([] { return GetModuleHandleA("SZUN32.DLL") == nullptr; })) << "the kernel module";
  FreeLibrary(engine);
  EXPECT_TRUE(WaitFor([&] { return GetModuleHandleA(engine_path.c_str()) == nullptr; }))
      << "the engine module";
  DeleteFileA(engine_path.c_str());
  platform::SetModuleSearchDirectory("");
}

}  // namespace
