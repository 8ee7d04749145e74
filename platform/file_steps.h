// The steps of ReplacingFile that each system takes its own way. Only the
// platform library uses them.
#pragma once

#include <cstdio>
#include <string>

namespace platform::file_steps {

// Opens a file for writing, created or emptied; binary unless `text`.
std::FILE* OpenNewFile(const std::string& path, bool text);

// Flushes the stream's bytes to the disk (not only to the system).
bool SyncToDisk(std::FILE* stream);

// Renames `from` to `to` in one step, replacing a file at `to`. On failure
// both are as they were.
bool RenameOver(const std::string& from, const std::string& to);

// A second name `link_path` for the file at `path`; false where the file
// system has none (or `link_path` exists).
bool HardLink(const std::string& path, const std::string& link_path);

}  // namespace platform::file_steps
