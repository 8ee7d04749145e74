// Helpers of the engine core tests: captured message streams, environment
// variables, byte strings.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include "engine/core/files/messages.h"

namespace vok_test {

// A stream on a new file of this process's own in the test folder, for
// reading and writing, gone once it is closed. ScratchStream() is not used:
// the Windows runtime makes its files in the root of the current drive and
// now and then gives none, and a capture then went elsewhere unnoticed.
inline std::FILE* ScratchStream() {
  static std::atomic<unsigned> count{0};
#if defined(_WIN32)
  const int process = _getpid();
#else
  const int process = static_cast<int>(getpid());
#endif
  const std::string path = ::testing::TempDir() + "scratch_" + std::to_string(process) + "_" +
                           std::to_string(count++);
#if defined(_WIN32)
  return std::fopen(path.c_str(), "w+bD");  // D: deleted when closed
#else
  std::FILE* stream = std::fopen(path.c_str(), "w+b");
  if (stream) std::remove(path.c_str());
  return stream;
#endif
}

// Everything written to the stream so far; its position stays where it was.
inline std::string ReadWholeStream(std::FILE* stream) {
  if (!stream) return std::string();
  std::fflush(stream);
  const long here = std::ftell(stream);
  std::rewind(stream);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
  std::fseek(stream, here, SEEK_SET);
  return text;
}

// Sends the printers' standard output and error stream to temporary files for
// the life of the object.
class CapturedMessages {
 public:
  CapturedMessages() : out_(ScratchStream()), err_(ScratchStream()) { vok::SetMessageStreams(out_, err_); }
  ~CapturedMessages() {
    vok::SetMessageStreams(nullptr, nullptr);
    if (out_) std::fclose(out_);
    if (err_) std::fclose(err_);
  }
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  std::string Output() const { return ReadWholeStream(out_); }
  std::string Errors() const { return ReadWholeStream(err_); }

 private:
  std::FILE* out_;
  std::FILE* err_;
};

// Sends the log stream to a temporary file for the life of the object.
class CapturedLogStream {
 public:
  CapturedLogStream() : file_(ScratchStream()) { vok::SetLogStream(file_); }
  ~CapturedLogStream() {
    vok::SetLogStream(nullptr);
    if (file_) std::fclose(file_);
  }
  CapturedLogStream(const CapturedLogStream&) = delete;
  CapturedLogStream& operator=(const CapturedLogStream&) = delete;

  std::string Text() const { return ReadWholeStream(file_); }

 private:
  std::FILE* file_;
};

inline void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value ? value : "");
#else
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

// Number of times `needle` occurs in `text`.
inline int Occurrences(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1)) ++n;
  return n;
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace vok_test
