// Inside a module's DllMain the system's loader lock is held, and no other
// module may be unloaded there. While a LoaderLockScope lives, a
// SharedLibrary that closes hands its module to a thread of its own, which
// runs the system's FreeLibrary on it once the lock is free: no code of the
// closing module runs in that thread, so the module may itself be unloaded
// meanwhile. Win32 only.
#pragma once

namespace platform::win32 {

class LoaderLockScope {
 public:
  LoaderLockScope();
  ~LoaderLockScope();
  LoaderLockScope(const LoaderLockScope&) = delete;
  LoaderLockScope& operator=(const LoaderLockScope&) = delete;
};

}  // namespace platform::win32
