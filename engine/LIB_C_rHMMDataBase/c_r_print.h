// The acoustic library's printer: what it prints goes to the engine's
// message output (standard output unless the host routes messages with
// vok::SetMessageStreams), as printf formats it.
#pragma once

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
int C_rPrintf(const char* format, ...);
