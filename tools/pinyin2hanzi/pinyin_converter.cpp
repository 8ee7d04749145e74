/*
 * Builds the keyboard system of one dialect folder and runs key strings through it to N-best
 * sentences. The constructor fills a resource store with defaults, points the back end at the
 * folder's lexicon and models, and merges the folder's own Resources last; it then builds the back
 * end and the P2H system on that store. Each Convert applies the controller's constants and any
 * overrides, feeds the keys one at a time, and stops at a refused key. Only after a clean run of
 * keys does it decode and collect distinct result texts.
 */
#include "tools/pinyin2hanzi/pinyin_converter.h"

#include <algorithm>
#include <filesystem>

#include "engine/SyllableLatticeEngine/keyboard_constants.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/p2h_system.h"
#include "engine/SyllableLatticeEngine/pl_engine.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/search/hypothesis.h"

namespace tools {

PinyinConverter::PinyinConverter(const std::string& folder) {
  // The engine's defaults for these keys.
  resources_.PutInt("System", "NBestChoices", 50);
  resources_.PutInt("System", "OutputNBestChoices", 10);
  resources_.PutInt("System", "Verbosity", 0);
  resources_.PutInt("Search", "StackSearchBeam", 300);
  vok::PutBackEndDefaults(&resources_);
  resources_.Put("LMBackend", "LexiconFile", (folder + "/Lexicon.txt").c_str());
  resources_.Put("LMBackend", "BinaryLexiconFile", (folder + "/Lexicon").c_str());
  resources_.Put("LMBackend", "CoreLMFile", (folder + "/LM1").c_str());
  const std::string page = folder + "/LM2";
  // LM2 is optional; without it, PageLMFile is left unset.
  if (std::filesystem::exists(page)) resources_.Put("LMBackend", "PageLMFile", page.c_str());
  const std::string folder_resources = folder + "/Resources";
  // The folder's Resources are merged after all the defaults and paths have been put.
  if (std::filesystem::exists(folder_resources)) resources_.Merge(folder_resources.c_str());
  // system_ keeps a raw pointer to back_end_. Because back_end_ is declared before system_,
  // system_ is destroyed first.
  back_end_ = std::make_unique<vok::CLMBackendEngine>(resources_);
  system_ = std::make_unique<vok::P2HSystem>(resources_, back_end_.get());
}

PinyinConverter::~PinyinConverter() = default;

bool PinyinConverter::ok() const {
  // A keyboard map that loads with zero keys still counts as not ok.
  return back_end_->lexicon() && back_end_->core() && system_->pronunciations() && system_->keyboard_map() &&
         system_->keyboard_map()->key_count() > 0;
}

PinyinConverter::Result PinyinConverter::Convert(std::string_view keys, int nbest) {
  std::string text(keys);
  for (char& c : text) {
    // Each "'" is replaced by the one-byte separator key, so a refused_at offset still indexes the
    // caller's own text.
    if (c == '\'') c = vok::CPLEngine::kSeparatorKey;
  }
  Result result;
  vok::ApplyKeyboardConstants(system_.get(), text.c_str());
  // These overrides come after ApplyKeyboardConstants, so for this call they replace the
  // controller's values.
  if (beam_ > 0) system_->set_stack_search_beam(beam_);
  if (nbest_ > 0) system_->set_n_best_choices(nbest_);
  system_->StartUtterance();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int taken = system_->ProcessKey(static_cast<uint8_t>(text[i]));
    // An unknown key records its offset and stops feeding. Other negative returns stop silently
    // and still lead to decoding of the keys taken so far.
    if (taken == vok::CPLEngine::kUnknownKey) {
      result.refused_at = static_cast<int>(i);
      break;
    }
    if (taken < 0) break;
  }
  // FinishUtterance runs even after a refusal, before the early return.
  system_->FinishUtterance();
  if (result.refused_at >= 0) return result;
  // If decoding fails, sentences stay empty, but statistics are updated in either case.
  const bool decoded = system_->RunBackEnd(true, false) == 0;
  system_->UpdateStatistics();
  if (!decoded) return result;
  // Word sequences that differ only in their segmentation read alike: each
  // text once.
  for (int n = 0; n < system_->nbest()->count() && static_cast<int>(result.sentences.size()) < nbest; ++n) {
    char sentence[1024];
    // A candidate whose text cannot be fetched is skipped rather than ending the loop.
    if (system_->GetResultText(n, sentence, sizeof sentence, "") == 0 &&
        std::find(result.sentences.begin(), result.sentences.end(), sentence) == result.sentences.end())
      result.sentences.emplace_back(sentence);
  }
  return result;
}

}  // namespace tools
