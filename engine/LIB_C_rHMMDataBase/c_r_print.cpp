/*
 * Formats like printf onto the engine's message stream and returns vfprintf's character count,
 * which is negative on error.
 */
#include "engine/LIB_C_rHMMDataBase/c_r_print.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/files/messages.h"

int C_rPrintf(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const int written = std::vfprintf(vok::MessageOutput(), format, arguments);
  va_end(arguments);
  return written;
}
