/*
 * Loads several HMM databases, each named by a resource key, and presents them as one. merge
 * builds a single name table and a route list whose entry i gives the database and local index of
 * merged HMM i. read_file needs a memory pool set beforehand and no databases loaded; any failure
 * frees everything loaded so far. Score lookups follow the routes, and frame input goes to every
 * database.
 */
#include "engine/LIB_C_rHMMDataBase/c_r_multiple_hmm_data_base.h"

#include <cstdio>
#include <string>

#include "engine/LIB_C_rHMMDataBase/c_r_print.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/resources.h"

namespace {

// A route stores the database index in 16 bits, so at most 0xFFFF databases can be loaded.
constexpr int kMaxDataBases = 0xFFFF;

}  // namespace

C_rMultipleHMMDataBase::C_rMultipleHMMDataBase() = default;

C_rMultipleHMMDataBase::~C_rMultipleHMMDataBase() { free_all(); }

void C_rMultipleHMMDataBase::reset() {
  free_all();
  // After a reset, read_file refuses to load until a memory pool is set again.
  memory_ = nullptr;
}

void C_rMultipleHMMDataBase::free_all() {
  bases_.clear();
  names_.reset();
  routes_.clear();
}

int C_rMultipleHMMDataBase::read_file(int threads, const vok::Resources& resources) {
  if (!bases_.empty()) {
    C_rPrintf("apHMMDatBase[v_idx = %d] is already defined\n", 0);
    return -1;
  }
  int count = 0;
  if (resources.GetInt("Vastel", "Multiple_HMMResource", &count) != 0) {
    C_rPrintf("Missing Vastel::Multiple_HMMResource parameter\n");
    return -1;
  }
  if (count < 1 || count > kMaxDataBases) {
    C_rPrintf("Vastel::Multiple_HMMResource = %d out of range 1..%d\n", count, kMaxDataBases);
    return -1;
  }
  if (memory_ == nullptr) {
    C_rPrintf("Failed to load HMMDataBase. Out of memory\n");
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    // The first database uses key HMMResource and later ones HMMResource_1, HMMResource_2 and so
    // on, all in section Vastel.
    std::string key = i == 0 ? "HMMResource" : "HMMResource_" + std::to_string(i);
    std::string path;
    auto base = std::make_unique<C_rHMMDataBase>();
    base->set_Memory(memory_);
    base->set_KeepVariances(false);
    if (resources.Get("Vastel", key.c_str(), &path) != 0 ||
        base->read_file(path.c_str(), threads, resources) != 0) {
      C_rPrintf("Failed to load HMM DataBase\n");
      free_all();
      return -1;
    }
    bases_.push_back(std::move(base));
  }
  if (merge() != 0) {
    free_all();
    return -1;
  }
  return 0;
}

int C_rMultipleHMMDataBase::merge() {
  int total = 0;
  for (const auto& base : bases_) {
    // A route stores the local HMM index in 16 bits, so a database with more HMMs cannot be
    // routed.
    if (base->get_numHMM() > 0xFFFF) {
      C_rPrintf("Database of %d HMMs cannot be merged\n", base->get_numHMM());
      return -1;
    }
    total += base->get_numHMM();
  }
  names_ = std::make_unique<vok::SymbolTable>(total);
  for (std::size_t b = 0; b < bases_.size(); ++b) {
    const vok::SymbolTable* local = bases_[b]->get_HMMNameTable();
    for (int h = 0; h < bases_[b]->get_numHMM(); ++h) {
      // A missing name is treated as the empty string.
      std::string name = local->GetName(h) != nullptr ? local->GetName(h) : "";
      // A name taken by an earlier file gets the file's suffix; a suffixed
      // name that is taken as well gets the suffix again.
      while (names_->Find(name.c_str()) >= 0) name += "_ext" + std::to_string(b);
      if (names_->AddNew(name.c_str()) < 0) {
        C_rPrintf("Merged HMM name table is full at [%s]\n", name.c_str());
        return -1;
      }
      // One route is added per name, in database order and then local order, so routes_ has one
      // entry for each HMM counted in total.
      routes_.push_back({static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(h)});
    }
  }
  return 0;
}

float C_rMultipleHMMDataBase::get_StateScore(int hmm, int state, int thread) {
  // An out-of-range index returns the floor score rather than failing.
  if (hmm < 0 || hmm >= static_cast<int>(routes_.size())) {
    C_rPrintf("C_rMultipleHMMDataBase::get_StateScore( hmm=%d) out of range.\n", hmm);
    return C_rHMMDataBase::kFloorScore;
  }
  const Route route = routes_[hmm];
  return bases_[route.base]->get_StateScore(route.local, state, thread);
}

int C_rMultipleHMMDataBase::get_numState() const {
  int total = 0;
  for (const auto& base : bases_) total += base->get_numState();
  return total;
}

// Before a successful load there is no name table, so every lookup returns -1.
int C_rMultipleHMMDataBase::get_HMMIndex(const char* name) const { return names_ ? names_->Find(name) : -1; }

int C_rMultipleHMMDataBase::assign_ThreadInput(int thread, int frame, const C_rStreamVectors& input) {
  if (bases_.empty()) return -1;
  int status = 0;
  // Every database receives the frame even if an earlier one failed; the database at index 0 is
  // handled last, and the status is -1 if any of them failed.
  for (std::size_t b = 1; b < bases_.size(); ++b)
    if (bases_[b]->assign_ThreadInput(thread, frame, input) != 0) status = -1;
  if (bases_[0]->assign_ThreadInput(thread, frame, input) != 0) status = -1;
  return status;
}
