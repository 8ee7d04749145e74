/*
 * Loads a VastelSystem in three stages, each of which must succeed before the next: the HMM
 * database, then the front end, then the syllable table built over the database's HMM names. Load
 * takes the multiple-file database when Vastel.Multiple_HMMResource reads as an integer, and the
 * single one otherwise. Both routes check path lengths before building anything and hand the
 * database the system's memory manager. Each part is stored only after it loaded, so a failure
 * leaves earlier parts set and later ones null.
 */
#include "engine/Vastel/vastel_system.h"

#include <cstdio>
#include <string>

#include "engine/LIB_C_rHMMDataBase/c_r_hmm_data_base.h"
#include "engine/LIB_C_rHMMDataBase/c_r_multiple_hmm_data_base.h"
#include "engine/core/files/messages.h"

namespace {

constexpr const char* kSection = "Vastel";
// The input threads the loader asks for.
constexpr int kInputThreads = 1;

// An HMM resource path given under `key`, refused when longer than the
// loader takes.
bool FitsTheLoader(const std::string& key, const std::string& path) {
  // A path of exactly 255 characters is accepted; one of 256 is refused.
  if (path.size() <= static_cast<std::size_t>(VastelSystem::kMaxPath)) return true;
  vok::LogPrint("Failed : %s path longer than %d characters\n", key.c_str(), VastelSystem::kMaxPath);
  return false;
}

// The HMM resource path, refused when absent or longer than the loader takes.
bool HMMResourcePath(const vok::Resources& resources, std::string* path) {
  // Get returns nonzero when the key is absent.
  if (resources.Get(kSection, "HMMResource", path) != 0) {
    vok::LogPrint("Failed : Required File HMMResource (?) for Vastel System\n");
    return false;
  }
  return FitsTheLoader("HMMResource", *path);
}

// The further files of the multiple path, "HMMResource_1" to "_<count-1>",
// each refused when longer than the loader takes (the database reports
// those that are absent).
bool FurtherPathsFit(const vok::Resources& resources, int count) {
  for (int i = 1; i < count; ++i) {
    const std::string key = "HMMResource_" + std::to_string(i);
    std::string path;
    // An absent further key is passed over here and left to the database; only present paths are
    // length-checked. With count 3, keys _1 and _2 are checked; with count 1 the loop does
    // nothing.
    if (resources.Get(kSection, key.c_str(), &path) == 0 && !FitsTheLoader(key, path)) return false;
  }
  return true;
}

}  // namespace

VastelSystem::VastelSystem() : memory_(std::make_unique<C_rMemory>()) {}

VastelSystem::~VastelSystem() {
  // The database, front end and table are released first because the database was given memory_'s
  // raw pointer; ReportStatus then sees the state after their release.
  ReleaseDataBase();
  front_end_.reset();
  syllable_table_.reset();
  if (memory_) memory_->ReportStatus();
  memory_.reset();
}

void VastelSystem::ReleaseDataBase() {
  if (!database_) return;
  database_->free_all();
  database_.reset();
}

int VastelSystem::Load(const vok::Resources& resources) {
  if (load_called_) {
    vok::LogPrint("Failed : Vastel System is already loaded\n");
    return -1;
  }
  // Set before loading, so a failed load also refuses every later call.
  load_called_ = true;
  int count = 0;
  // Only whether the key parses decides the route; count is not used here, and LoadMultiple reads
  // it again.
  const int result = resources.GetInt(kSection, "Multiple_HMMResource", &count) == 0 ? LoadMultiple(resources)
                                                                                     : LoadSingle(resources);
  // The memory report is written only when the log goes somewhere other than stdout.
  if (vok::GetLogStream() != stdout && memory_) memory_->ReportStatus();
  return result;
}

int VastelSystem::LoadSingle(const vok::Resources& resources) {
  vok::LogPrint("\nLoading Vastel\n");
  // Recorded first, so resources() answers even after a failed load; the store is only pointed to,
  // not owned.
  resources_ = &resources;
  std::string path;
  if (!HMMResourcePath(resources, &path)) return -1;
  if (!memory_) {
    vok::LogPrint("Out of memory");
    return -1;
  }
  auto database = std::make_unique<C_rHMMDataBase>();
  database->reset();
  database->set_Memory(memory_.get());
  std::fprintf(vok::MessageOutput(), "Reading HMM acoustic model database  [%s] \n", path.c_str());
  // On failure the half-read database is freed before the unique_ptr drops it, and database_ stays
  // null.
  if (database->read_file(path.c_str(), kInputThreads, resources) != 0) {
    database->free_all();
    vok::LogPrint("Failed to load HMM DataBase\n");
    return -1;
  }
  database_ = std::move(database);
  std::string spec;
  // An absent FrontEndSpecFile gives a null path, which selects the built-in set-up.
  const bool has_spec = resources.Get("FrontEnd", "FrontEndSpecFile", &spec) == 0;
  if (LoadFrontEnd(has_spec ? spec.c_str() : nullptr) != 0) return -1;
  return LoadSyllableTable(resources);
}

int VastelSystem::LoadMultiple(const vok::Resources& resources) {
  vok::LogPrint("\nLoading Vastel\n");
  resources_ = &resources;
  int count = 0;
  resources.GetInt(kSection, "Multiple_HMMResource", &count);
  // Zero or a negative count is refused before any path is looked at.
  if (count < 1) {
    vok::LogPrint("Failed : Vastel.Multiple_HMMResource = %d, at least 1 file is needed\n", count);
    return -1;
  }
  std::string path;
  if (!HMMResourcePath(resources, &path) || !FurtherPathsFit(resources, count)) return -1;
  if (!memory_) {
    vok::LogPrint("Out of memory");
    return -1;
  }
  auto database = std::make_unique<C_rMultipleHMMDataBase>();
  database->reset();
  database->set_Memory(memory_.get());
  std::fprintf(vok::MessageOutput(), "Reading HMM acoustic model database  [%s] \n", path.c_str());
  // Unlike the single route, read_file takes the store rather than a path and reads its files from
  // it.
  if (database->read_file(kInputThreads, resources) != 0) {
    database->free_all();
    vok::LogPrint("Failed to load HMM DataBase\n");
    return -1;
  }
  database_ = std::move(database);
  // This route always uses the built-in front end, whatever FrontEndSpecFile says.
  if (LoadFrontEnd(nullptr) != 0) return -1;
  return LoadSyllableTable(resources);
}

int VastelSystem::LoadFrontEnd(const char* spec_path) {
  auto front_end = std::make_unique<C_rFrontEnd>();
  int result;
  if (!spec_path) {
    vok::LogPrint("\nStd FrontEnd Setup USED");
    result = front_end->setup_Std(kInputThreads);
  } else {
    vok::LogPrint("\nFrontEnd Setup USED from %s", spec_path);
    result = front_end->readResourceFile(spec_path, kInputThreads);
  }
  if (result != 0) {
    vok::LogPrint("Failed to load FrontEnd resource\n");
    return -1;
  }
  front_end_ = std::move(front_end);
  return 0;
}

int VastelSystem::LoadSyllableTable(const vok::Resources& resources) {
  std::string path;
  if (resources.Get(kSection, "SyllableTable", &path) != 0) {
    vok::LogPrint("Required File VastelSyllableTable (?) for Vastel System\n");
    return -1;
  }
  // Both routes store database_ before calling here, so the name table comes from the database
  // just loaded.
  auto table = std::make_unique<vok::CSyllableTable>(path.c_str(), database_->get_HMMNameTable());
  // A nonzero status refuses the table, and syllable_table_ stays null.
  if (table->status() != 0) {
    vok::LogPrint("Failed to load syllable table [%s]\n", path.c_str());
    return -1;
  }
  syllable_table_ = std::move(table);
  return 0;
}
