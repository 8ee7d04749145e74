/*
 * Reads options that must be present: a missing key records an error under its section, and the
 * call returns -1 instead of 0.
 */
#include "engine/SyllableLatticeEngine/required_option.h"

#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"

namespace vok {

int ReadRequiredInt(const Resources& resources, const char* section, const char* key, int* out) {
  if (resources.GetInt(section, key, out) == 0) return 0;
  ErrorSet(section, -1, "Parameter \"%s\" not set!\n", key);
  return -1;
}

int ReadRequiredFloat(const Resources& resources, const char* section, const char* key, float* out) {
  if (resources.GetFloat(section, key, out) == 0) return 0;
  ErrorSet(section, -1, "Parameter \"%s\" not set!\n", key);
  return -1;
}

// Errors are printed only on a first read, but a reload clears them too, so none carry over to the
// next read.
void FlushOptionErrors(bool reload) {
  if (!reload) ErrorPrint();
  ErrorClear();
}

}  // namespace vok
