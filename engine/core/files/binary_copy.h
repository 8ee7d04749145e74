// The binary copy that a loader writes beside a model it has read from its
// text form, so that the next start reads the binary form instead.
#pragma once

#include "engine/core/files/messages.h"

namespace vok {

// Prints "\nSaving to %s ..." and calls write(path); " Done.\n" follows only
// when it returned 0, otherwise a warning names the file (the next start
// reads the text form again). Returns write's result.
template <class Write>
int SaveBinaryCopy(const char* path, Write&& write) {
  LogPrint("\nSaving to %s ...", path);
  const int result = write(path);
  if (result != 0) {
    WarningMessage("Cannot write the binary copy [%s]", path);
    return result;
  }
  LogPrint(" Done.\n");
  return 0;
}

}  // namespace vok
