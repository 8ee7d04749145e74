// Temporary file names that differ between tests running side by side, in
// this process and in others (the 64-bit and the 32-bit build of one suite
// share the temporary folder).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace unique_path {

inline std::string Make(const std::string& stem) {
  static std::atomic<int> counter{0};
#if defined(_WIN32)
  const int process = _getpid();
#else
  const int process = static_cast<int>(getpid());
#endif
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string owner =
      test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "none";
  return testing::TempDir() + owner + "." + std::to_string(process) + "." + stem + std::to_string(counter++);
}

}  // namespace unique_path
