/*
 * Sets up a P2H system that turns typed keys into decoder input. It takes or loads a backward
 * pronunciation tree with its syllable table, loads a keyboard map, and builds a CPLEngine over a
 * fresh back-trace table. Binary files are preferred; when only the text sources load, a binary
 * copy is written for the next load. ProcessKey counts each key and passes it to the engine.
 */
#include "engine/SyllableLatticeEngine/p2h_system.h"

#include <string>

#include "engine/SyllableLatticeEngine/file_name_option.h"
#include "engine/SyllableLatticeEngine/pl_engine.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/files/binary_copy.h"
#include "engine/core/files/file_io.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/syllable_table.h"
#include "engine/core/search/back_trace_table.h"

namespace vok {

namespace {

constexpr const char* kSection = "P2HSystem";
constexpr const char* kSyllableSeparator = "-";

// A file-name option that is empty when the key is absent or gives no name.
struct FileNameOption {
  std::string name;
  FileNameOption(const Resources& resources, const char* section, const char* key)
      : name(ReadFileName(resources, section, key, P2HSystem::kFileNameBytes).value_or(std::string())) {}
  bool set() const { return !name.empty(); }
  bool exists() const { return set() && FileExists(name.c_str()); }
};

}  // namespace

P2HSystem::P2HSystem(const Resources& resources, CLMBackendEngine* back_end,
                     std::unique_ptr<CLexTree> pronunciations)
    : CSystem(back_end) {
  // A tree that is passed in is taken before Load, so Load skips loading pronunciations.
  if (pronunciations) TakePronunciations(std::move(pronunciations));
  // The call is qualified, so this class's ReadOptions is the one named explicitly.
  P2HSystem::ReadOptions(resources, false);
  Load(resources);
}

P2HSystem::P2HSystem(const Resources& resources, CLMBackendEngine* back_end)
    : P2HSystem(resources, back_end, nullptr) {}

P2HSystem::~P2HSystem() = default;

int P2HSystem::ReadOptions(const Resources& resources, bool reload) {
  const int result = CSystem::ReadOptions(resources, reload);
  // ProcessInput keeps its earlier value when the key is absent.
  resources.GetInt(kSection, "ProcessInput", &process_input_);
  return result;
}

void P2HSystem::TakePronunciations(std::unique_ptr<CLexTree> tree) {
  // A forward tree is refused and leaves pronunciations_ unset, which is why callers test
  // pronunciations_ afterward.
  if (!tree->backward()) {
    ErrorSet("P2HSystem", -1, "errForwardPronunciationTree");
    ErrorMessage("P2HSystem: the pronunciations are a forward tree; the decoder walks words backward");
    return;
  }
  // The syllable table is copied from the tree before the tree is moved in.
  own_syllables_ = std::make_unique<CSyllableTable>(*tree->syllables());
  own_pronunciations_ = std::move(tree);
  pronunciations_ = own_pronunciations_.get();
  syllables_ = own_syllables_.get();
}

void P2HSystem::LoadPronunciations(const Resources& resources) {
  const FileNameOption binary(resources, kSection, "BinaryPronunciationFile");
  // A forward tree in the binary file belongs to another system: it is not
  // overwritten.
  bool keep_binary = false;
  if (binary.exists()) {
    LogPrint("\nLoading from %s ...", binary.name.c_str());
    auto tree = std::make_unique<CLexTree>(binary.name.c_str(), kSyllableSeparator);
    LogPrint("Done.\n");
    if (tree->status() == 0) {
      // keep_binary marks a forward tree: TakePronunciations refuses it, and the binary file is
      // not overwritten below.
      keep_binary = !tree->backward();
      TakePronunciations(std::move(tree));
      // Returns only when the binary tree was accepted; otherwise the text files are tried.
      if (pronunciations_) return;
    }
  }
  const FileNameOption syllable_file(resources, kSection, "SyllableFile");
  if (syllable_file.set()) {
    LogPrint("\nReading syllable table ...");
    own_syllables_ = std::make_unique<CSyllableTable>(syllable_file.name.c_str());
    syllables_ = own_syllables_.get();
    LogPrint("Done.\n");
  }
  const FileNameOption pron_file(resources, kSection, "PronunciationFile");
  // The text tree is built over the syllable list, so without a loaded SyllableFile nothing is
  // read.
  if (!pron_file.set() || !own_syllables_ || !own_syllables_->syllables()) return;
  LogPrint("\nReading pronunciation file ...");
  auto tree = std::make_unique<CLexTree>(pron_file.name.c_str(), *own_syllables_->syllables(),
                                         kSyllableSeparator, true);
  LogPrint("Done.\n");
  if (tree->status() != 0) return;
  own_pronunciations_ = std::move(tree);
  pronunciations_ = own_pronunciations_.get();
  if (binary.set() && !keep_binary) {
    SaveBinaryCopy(binary.name.c_str(),
                   [this](const char* name) { return own_pronunciations_->WriteBinary(name); });
  }
}

void P2HSystem::LoadKeyboardMap(const Resources& resources) {
  const FileNameOption binary(resources, "Keyboard", "BinaryFrontendFile");
  if (binary.exists()) {
    LogPrint("\nLoading from %s ...", binary.name.c_str());
    keyboard_ = StringMap::FromBinaryFile(binary.name.c_str());
    LogPrint("Done.\n");
    // A binary map that fails to load falls back to the text FrontendFile.
    if (keyboard_) return;
  }
  const FileNameOption text(resources, "Keyboard", "FrontendFile");
  if (!text.exists()) return;
  LogPrint("\nReading from %s ...", text.name.c_str());
  keyboard_ = std::make_unique<StringMap>(text.name.c_str(), kFrontendCapacity);
  LogPrint("Done.\n");
  // A binary copy of the text map is saved only when a binary name is configured.
  if (binary.set()) {
    SaveBinaryCopy(binary.name.c_str(), [this](const char* name) { return keyboard_->WriteBinary(name, 0); });
  }
}

void P2HSystem::Load(const Resources& resources) {
  if (!pronunciations_) LoadPronunciations(resources);
  LoadKeyboardMap(resources);
  LogPrint("\nInstantiating engine ...");
  own_table_ = std::make_unique<BackTraceTable>(kTableBlock, kTableBranching, kTableMode);
  table_ = own_table_.get();
  // The engine may get a null syllable list or keyboard map when neither loaded.
  pl_engine_ =
      std::make_unique<CPLEngine>(syllables_ ? syllables_->syllables() : nullptr, keyboard_.get(), table_,
                                  CPLEngine::kDefaultFramePenalty, CPLEngine::kDefaultEntryPenalty);
  int short_hand = 1;
  // DoShortHand defaults to on when the key is absent.
  resources.GetInt(kSection, "DoShortHand", &short_hand);
  pl_engine_->set_short_hand(short_hand != 0);
  engine_ = pl_engine_.get();
  LogPrint(" Done.\n");
  pl_engine_->PrintHeader();
}

int P2HSystem::ProcessKey(uint8_t key) {
  ++input_count_;
  // pl_engine_ exists here because both constructors run Load, which creates it.
  return pl_engine_->ProcessKey(key);
}

}  // namespace vok
