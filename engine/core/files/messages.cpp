/*
 * Keeps one process-wide message state behind a mutex. That state holds a fixed table of recorded
 * errors, the log stream, verbosity and the output and error streams. ErrorSet fills the table,
 * which ErrorPrint, ErrorAt and ErrorRecorded read until ErrorClear empties it. ErrorMessage and
 * WarningMessage print to the error stream at once. LogPrint writes only to a log stream set by
 * SetLogStream that is not stdout, and only while verbosity is not negative; LogPrintEcho also
 * copies the text to the output stream. A verbosity given by SetLogVerbosity replaces the
 * Resources value until SetLogResources is called again.
 */
#include "engine/core/files/messages.h"

#include <array>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "engine/core/files/resources.h"

namespace vok {
namespace {

struct MessageState {
  std::mutex lock;
  std::array<ErrorRecord, kErrorSlots> errors;
  int error_count = 0;
  std::FILE* log_stream = nullptr;  // null: the standard output
  const Resources* log_resources = nullptr;
  // A verbosity that a system's options gave, in place of the store's.
  bool verbosity_given = false;
  int verbosity = 0;
  std::FILE* output = nullptr;        // null: stdout
  std::FILE* error_stream = nullptr;  // null: stderr
};

MessageState& State() {
  // A function-local static is built on first use, so any function here can be called before any
  // setter.
  static MessageState state;
  return state;
}

// vsnprintf into a fixed buffer of `size` bytes, like the engine's fixed message buffers.
std::string FormatBounded(std::size_t size, const char* format, std::va_list args) {
  // Example: with size 256 and a 300-byte result, vsnprintf returns 300 and the text is cut to 255
  // bytes. A formatting error gives an empty string.
  std::string text(size, '\0');
  const int n = std::vsnprintf(text.data(), size, format, args);
  if (n < 0) return std::string();
  text.resize(static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1);
  return text;
}

std::FILE* OutputLocked(MessageState& s) { return s.output ? s.output : stdout; }
std::FILE* ErrorStreamLocked(MessageState& s) { return s.error_stream ? s.error_stream : stderr; }

int VerbosityOf(const Resources* resources) {
  if (!resources) return 0;
  int verbosity = 0;
  // A nonzero GetInt result is taken as "no value" and gives verbosity 0.
  if (resources->GetInt("System", "Verbosity", &verbosity) != 0) return 0;
  return verbosity;
}

int VerbosityLocked(const MessageState& s) {
  return s.verbosity_given ? s.verbosity : VerbosityOf(s.log_resources);
}

void LogWriteLocked(MessageState& s, const char* text) {
  // With no log stream, or with stdout as the log stream, nothing is written here, so LogPrint
  // output appears only through LogPrintEcho's echo.
  if (!s.log_stream || s.log_stream == stdout) return;
  if (VerbosityLocked(s) < 0) return;
  std::fputs(text, s.log_stream);
  std::fflush(s.log_stream);
}

}  // namespace

int ErrorSet(const char* place, int code, const char* format, ...) {
  ErrorRecord record;
  record.code = code;
  if (place) {
    record.has_place = true;
    record.place = place;
  }
  if (format) {
    std::va_list args;
    va_start(args, format);
    // The message is formatted before the lock is taken, limited to 1023 bytes.
    record.message = FormatBounded(1024, format, args);
    va_end(args);
    record.has_message = true;
  }
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.error_count < kErrorSlots) {
    s.errors[static_cast<std::size_t>(s.error_count++)] = std::move(record);
  } else {
    // When the table is full, each new error replaces the last slot. error_count stays at
    // kErrorSlots and the earlier records are kept.
    s.errors[kErrorSlots - 1] = std::move(record);
  }
  return code;
}

void ErrorPrint() {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::FILE* out = OutputLocked(s);
  for (int i = 0; i < s.error_count; ++i) {
    const ErrorRecord& e = s.errors[static_cast<std::size_t>(i)];
    if (e.has_message) {
      std::fprintf(out, "ERROR %d: %s: %s\n", e.code, e.place.c_str(), e.message.c_str());
    } else {
      std::fprintf(out, "ERROR %d: %s\n", e.code, e.place.c_str());
    }
  }
  std::fflush(out);
}

void ErrorClear() {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Every slot is reset, not only the counted ones, so no old strings stay in memory.
  for (auto& e : s.errors) e = ErrorRecord();
  s.error_count = 0;
}

int ErrorCount() {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.error_count;
}

bool ErrorAt(int index, ErrorRecord* record) {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (index < 0 || index >= s.error_count || !record) return false;
  *record = s.errors[static_cast<std::size_t>(index)];
  return true;
}

bool ErrorRecorded(const char* message) {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  for (int i = 0; i < s.error_count; ++i) {
    const ErrorRecord& e = s.errors[static_cast<std::size_t>(i)];
    // The comparison is with the stored formatted text, so a message longer than 1023 bytes
    // matches only its truncated form.
    if (e.has_message && e.message == message) return true;
  }
  return false;
}

namespace {

// Prints a message to the error stream at once, framed by `layout`.
void PrintMessage(const char* layout, const char* format, std::va_list args) {
  const std::string text = FormatBounded(256, format, args);
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::fprintf(ErrorStreamLocked(s), layout, text.c_str());
  std::fflush(ErrorStreamLocked(s));
}

}  // namespace

void ErrorMessage(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  PrintMessage("\n%s\n", format, args);
  va_end(args);
}

void WarningMessage(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  PrintMessage("\nWARNING: %s\n", format, args);
  va_end(args);
}

void LogWrite(const char* text) {
  if (!text) return;
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  LogWriteLocked(s, text);
}

namespace {

// Writes the formatted report to the log stream, and with `echo` to the
// output stream too, unless the verbosity drops reports.
void LogReport(bool echo, const char* format, std::va_list args) {
  MessageState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Verbosity is checked first so that dropped reports skip the 10000-byte formatting, which
    // then runs outside the lock.
    if (VerbosityLocked(s) < 0) return;
  }
  const std::string text = FormatBounded(10000, format, args);
  std::lock_guard<std::mutex> guard(s.lock);
  LogWriteLocked(s, text.c_str());
  if (echo) {
    // The echo goes to the output stream even when LogWriteLocked wrote nothing.
    std::fputs(text.c_str(), OutputLocked(s));
    std::fflush(OutputLocked(s));
  }
}

}  // namespace

void LogPrint(const char* format, ...) {
  if (!format || !*format) return;
  std::va_list args;
  va_start(args, format);
  LogReport(false, format, args);
  va_end(args);
}

void LogPrintEcho(const char* format, ...) {
  if (!format || !*format) return;
  std::va_list args;
  va_start(args, format);
  LogReport(true, format, args);
  va_end(args);
}

int PrintAndExit(const char* text, int code) {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // The text is printed followed by a space, and the code is handed back to the caller.
  std::fprintf(OutputLocked(s), "%s ", text ? text : "");
  std::fflush(OutputLocked(s));
  return code;
}

void SetLogStream(std::FILE* stream) {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.log_stream = stream;
}

std::FILE* GetLogStream() {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // stdout is returned when no log stream is set, while LogReportStream returns null in that case.
  return s.log_stream ? s.log_stream : stdout;
}

std::FILE* LogReportStream() {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // A stream is returned only where LogPrint would actually write, so callers can write reports
  // straight to it.
  if (!s.log_stream || s.log_stream == stdout || VerbosityLocked(s) < 0) return nullptr;
  return s.log_stream;
}

void SetLogResources(const Resources* resources) {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.log_resources = resources;
  // Clears any verbosity given earlier, so the new store's System/Verbosity value applies.
  s.verbosity_given = false;
}

void SetLogVerbosity(int verbosity) {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.verbosity_given = true;
  s.verbosity = verbosity;
}

int LogVerbosity() {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return VerbosityLocked(s);
}

void SetMessageStreams(std::FILE* standard_output, std::FILE* error_stream) {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.output = standard_output;
  s.error_stream = error_stream;
}

std::FILE* MessageOutput() {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return OutputLocked(s);
}

std::FILE* MessageErrorStream() {
  MessageState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return ErrorStreamLocked(s);
}

}  // namespace vok
