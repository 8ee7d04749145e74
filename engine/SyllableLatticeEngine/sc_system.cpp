/*
 * Builds a lattice system around a confusion-lattice engine: options are read first, including the
 * confusion file name, then Load makes the table and the engine and points the base's engine at
 * it.
 */
#include "engine/SyllableLatticeEngine/sc_system.h"

#include <cstring>
#include <string>

#include "engine/SyllableLatticeEngine/confusion_lattice_engine.h"
#include "engine/SyllableLatticeEngine/file_name_option.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"

namespace vok {

CSCSystem::CSCSystem(const Resources& resources, CLMBackendEngine* back_end) : CLatticeSystem(back_end) {
  CSCSystem::ReadOptions(resources, false);
  Load(resources);
}

CSCSystem::~CSCSystem() = default;

int CSCSystem::ReadOptions(const Resources& resources, bool reload) {
  const int result = CSystem::ReadOptions(resources, reload);
  const std::string name =
      ReadFileName(resources, "CSCSystem", "ConfusionFile", kConfusionFileBytes).value_or(std::string());
  // The terminator is copied too, so an absent name leaves the buffer empty, which Load passes on
  // as a null file.
  std::memcpy(confusion_file_, name.c_str(), name.size() + 1);
  return result;
}

void CSCSystem::Load(const Resources& resources) {
  // The table must exist first, because the engine is built over table_ and lexicon_.
  MakeTable();
  auto engine = std::make_unique<ConfusionLatticeEngine>(table_, lexicon_,
                                                         *confusion_file_ ? confusion_file_ : nullptr);
  confusion_ = engine.get();
  word_engine_ = std::move(engine);
  word_engine_->ReadOptions(resources);
  engine_ = word_engine_.get();
  word_engine_->PrintHeaderTo(LogReportStream());
}

int CSCSystem::AddConfusion(const char* key, const char* value, int score) {
  // A null key or value, or an Add the map refuses, gives -1.
  return key && value && confusion_->confusion_map()->Add(key, value, score) ? 0 : -1;
}

}  // namespace vok
