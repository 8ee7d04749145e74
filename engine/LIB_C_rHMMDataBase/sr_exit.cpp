/*
 * Error helpers that print to the message stream and report failure through their return values;
 * none of them stops the process.
 */
#include "engine/LIB_C_rHMMDataBase/sr_exit.h"

#include <cstdio>

#include "engine/LIB_C_rHMMDataBase/c_r_print.h"
#include "engine/core/files/messages.h"

int SR_Exit(const char* text) {
  C_rPrintf("[%s]. Exiting.\n", text);
  std::fflush(vok::MessageOutput());
  // Returns -1 so that callers can write return SR_Exit(...).
  return -1;
}

int SR_MCheck(const void* pointer) {
  if (pointer != nullptr) return 0;
  C_rPrintf("SR_MCheck : memory = NULL. error.\n");
  return -1;
}

bool SR_CheckInputIndex(int idx, int count, const char* function) {
  if (idx >= 0 && idx < count) return true;
  // An idx of 1 with a count of 1 prints "valid range = 0..0". A negative idx skips the
  // uninitialised-thread line.
  C_rPrintf("Error in idx = %d, valid range = 0..%d\n", idx, count - 1);
  C_rPrintf("Error in function : %s\n", function);
  if (idx >= 0) C_rPrintf("Input Thread idx [%d] is unitialised\n", idx);
  SR_Exit("Error");
  return false;
}
