#include <windows.h>

#include <string>

#include "platform/shared_library.h"
#include "platform/win32/loader_lock.h"

namespace platform {
namespace {

// Scopes of this module that hold the loader lock; the module's exports and
// its DllMain run on one thread at a time.
int g_loader_lock_scopes = 0;

// The system's FreeLibrary as a thread's start routine: the same calling
// convention, one pointer-sized argument and a 32-bit result.
const LPTHREAD_START_ROUTINE kFreeLibraryRoutine =
    reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(&FreeLibrary));

void UnloadWhenTheLoaderLockIsFree(HMODULE module) {
  // Without a thread the module stays loaded: unloading it here could run
  // its DllMain inside another's.
  if (HANDLE thread = CreateThread(nullptr, 0, kFreeLibraryRoutine, module, 0, nullptr)) CloseHandle(thread);
}

}  // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::Open(std::string_view file_name) {
  const std::string name(file_name);
  HMODULE module = LoadLibraryA(name.c_str());
  if (module == nullptr) return nullptr;
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(module));
}

SharedLibrary::~SharedLibrary() {
  HMODULE module = static_cast<HMODULE>(handle_);
  if (g_loader_lock_scopes > 0) {
    UnloadWhenTheLoaderLockIsFree(module);
  } else {
    FreeLibrary(module);
  }
}

void* SharedLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void SetModuleSearchDirectory(const std::string& directory) {
  SetDllDirectoryA(directory.empty() ? nullptr : directory.c_str());
}

namespace win32 {

LoaderLockScope::LoaderLockScope() { ++g_loader_lock_scopes; }
LoaderLockScope::~LoaderLockScope() { --g_loader_lock_scopes; }

}  // namespace win32
}  // namespace platform
