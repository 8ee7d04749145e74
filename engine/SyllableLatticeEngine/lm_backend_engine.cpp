/*
 * Loads and runs the language model back end. It reads file names and weights from the LMBackend
 * section and loads or borrows a core model, an optional pageable model, a lexicon and a cache
 * model. It then builds a stack decoder over them. Decode turns a back-trace table into decoder
 * stacks, and GetNBest and GetAlternatives read the results. PrepareNBest, RescoreNBest and
 * RescoreWordGraph adjust n-best scores with the pageable model. Both models hold the cache model
 * by pointer, so it is detached from them before it is replaced or destroyed.
 */
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/SyllableLatticeEngine/file_name_option.h"
#include "engine/SyllableLatticeEngine/required_option.h"
#include "engine/core/files/binary_copy.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "engine/core/language_model/cache_lm.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/language_model/log_score.h"
#include "engine/core/language_model/page_lm.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/search/back_trace_table.h"
#include "engine/core/search/hypothesis.h"

namespace vok {

namespace {

constexpr const char* kSection = "LMBackend";

// Null, empty or non-regular paths give false; the error_code overload keeps filesystem errors
// from throwing.
bool FileExists(const char* path) {
  std::error_code error;
  return path && *path && std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
}

}  // namespace

// Writes the default LMBackend weights, penalties and cache settings into resources before they
// are read.
void PutBackEndDefaults(Resources* resources) {
  resources->Put(kSection, "ClassBigramWeight", "1.0");
  resources->Put(kSection, "ClassTrigramWeight", "2.0");
  resources->Put(kSection, "WordProbWeight", "0.5");
  resources->PutInt(kSection, "WordInsertionPenalty", -50);
  resources->Put(kSection, "WordProbFloorRate", "0.85");
  resources->PutInt(kSection, "ClassTrigramWordPenalty", 0);
  resources->Put(kSection, "ClassBigramProbFloorRate", "0.3");
  resources->PutInt(kSection, "CacheLMHistory", 100);
  resources->Put(kSection, "CacheLMWeight", "0.8");
}

CLMBackendEngine::CLMBackendEngine() = default;

CLMBackendEngine::CLMBackendEngine(const Resources& resources) { Load(resources); }

// The lexicon and models are borrowed from the caller: the owned_ pointers stay empty, so the
// destructor frees none of them.
CLMBackendEngine::CLMBackendEngine(const Resources& resources, CLexicon* lexicon, CoreLM* core, PageLM* page)
    : lexicon_(lexicon), core_(core), page_(page) {
  decoder_ = std::make_unique<StackDecoder>(&resources, core_);
  decoder_->set_lexicon(lexicon_);
}

// The models let go of the cache model and the lexicon's word list before
// those go.
CLMBackendEngine::~CLMBackendEngine() {
  if (core_) core_->SetCacheLM(nullptr);
  if (page_) page_->SetCacheLM(nullptr);
  // The decoder goes before the lexicon and models it points at.
  decoder_.reset();
  owned_lexicon_.reset();
  owned_core_.reset();
  owned_page_.reset();
  cache_.reset();
}

void CLMBackendEngine::SetLexicon(CLexicon* lexicon) {
  lexicon_ = lexicon;
  if (decoder_) decoder_->set_lexicon(lexicon_);
  // An owned lexicon is freed once a different lexicon replaces it; passing the same one keeps it.
  if (owned_lexicon_.get() != lexicon) owned_lexicon_.reset();
}

bool CLMBackendEngine::ReadFileName(const Resources& resources, const char* section, const char* key,
                                    char* out) {
  *out = '\0';
  // A missing key leaves out empty and returns false; a present key whose value yields no file
  // name still returns true with out empty.
  if (resources.GetValue(section, key) == nullptr) return false;
  const std::optional<std::string> fitting = vok::ReadFileName(resources, section, key, kFileNameBytes);
  if (fitting) std::memcpy(out, fitting->c_str(), fitting->size() + 1);
  return true;
}

int CLMBackendEngine::ReadOptions(const Resources& resources, bool reload) {
  int result = 0;
  // A missing LexiconFile is an error only when this engine loads its own lexicon; a missing
  // CoreLMFile is always one.
  if (!ReadFileName(resources, kSection, "LexiconFile", lexicon_file_) && own_lexicon_) {
    ErrorSet(kSection, -1, "Parameter \"LexiconFile\" not set!\n");
    result = -1;
  }
  if (!ReadFileName(resources, kSection, "CoreLMFile", core_lm_file_)) {
    ErrorSet(kSection, -1, "Parameter \"CoreLMFile\" not set!\n");
    result = -1;
  }
  ReadFileName(resources, kSection, "PageLMFile", page_lm_file_);
  ReadFileName(resources, kSection, "CacheLMFile", cache_lm_file_);
  int beam = 0;
  // GetInt returns 0 on success, so the beam changes only when the key is present.
  if (resources.GetInt(kSection, "PageLMWordGramBeam", &beam) == 0) page_lm_word_gram_beam_ = beam;
  // On reload, models that are already loaded take the new weights in place; a first load sets
  // them in Load instead.
  if (reload) {
    float weight = 0;
    if (page_ && resources.GetFloat(kSection, "ClassTrigramWeight", &weight) == 0) page_->SetWeight(weight);
    if (page_ && resources.GetFloat(kSection, "ClassTrigramWeight2", &weight) == 0)
      page_->SetSecondWeight(weight);
    if (decoder_ && decoder_->ReadOptions(resources, true) != 0) result = -1;
    int print_scores = 0;
    if (lexicon_ && resources.GetInt(kSection, "PrintLMScores", &print_scores) == 0)
      lexicon_->set_print_lm_scores(print_scores);
    if (core_) core_->ReadOptions(resources);
    // The cache model's weight; its history keeps the size its ring was made
    // with.
    if (cache_ && resources.GetFloat(kSection, "CacheLMWeight", &weight) == 0) cache_->set_weight(weight);
  }
  FlushOptionErrors(reload);
  return result;
}

int CLMBackendEngine::Load(const Resources& resources) { return Load(resources, true); }

int CLMBackendEngine::LoadModels(const Resources& resources) { return Load(resources, false); }

int CLMBackendEngine::Load(const Resources& resources, bool own_lexicon) {
  own_lexicon_ = own_lexicon;
  ReadOptions(resources, false);
  // Without a core file, core_ keeps its value; a core model with nonzero status is dropped and
  // core_ becomes null.
  if (FileExists(core_lm_file_)) {
    LogPrint("\nLoading core language model ... ");
    owned_core_ = std::make_unique<CoreLM>(&resources, core_lm_file_);
    if (owned_core_->status() != 0) owned_core_.reset();
    core_ = owned_core_.get();
    LogPrint("Done.\n");
  }
  if (FileExists(page_lm_file_)) {
    LogPrint("\nInitializing pageable language model ...");
    owned_page_ = std::make_unique<PageLM>(page_lm_file_, PageLM::kOrder, 1.0f, PageLM::kDefaultCacheSize);
    if (owned_page_->status() != 0) owned_page_.reset();
    page_ = owned_page_.get();
    LogPrint("Done.\n");
    char cache_file[kFileNameBytes] = {};
    // The pageable cache file name is read from the System section, not LMBackend.
    if (page_ && ReadFileName(resources, "System", "PLMCacheFile", cache_file) && *cache_file) {
      LogPrint("\nLoading PageLM Cache file %s...\n", cache_file);
      page_->LoadCache(cache_file);
      LogPrint("Done.\n");
    }
  }
  // The lexicon is loaded after the models because it is built with core_ and page_.
  if (own_lexicon_) LoadLexicon(resources);
  if (page_) {
    float weight = 0;
    // Here one ClassTrigramWeight sets both weights; ClassTrigramWeight2 is read only on reload.
    if (resources.GetFloat(kSection, "ClassTrigramWeight", &weight) == 0) {
      page_->SetWeight(weight);
      page_->SetSecondWeight(weight);
    }
    int penalty = 0;
    if (resources.GetInt(kSection, "ClassTrigramWordPenalty", &penalty) == 0) page_->SetWordPenalty(penalty);
  }
  // A cache model is made only over a core model that has words.
  if (core_ && core_->word_count() > 0) InitCacheLM(resources);
  decoder_ = std::make_unique<StackDecoder>(&resources, core_);
  decoder_->set_lexicon(lexicon_);
  // Success needs a core model and, when the lexicon is owned, a lexicon: LoadModels with a core
  // model returns 0 even without a lexicon.
  return (lexicon_ || !own_lexicon_) && core_ ? 0 : -1;
}

void CLMBackendEngine::LoadLexicon(const Resources& resources) {
  char binary[kFileNameBytes] = {};
  ReadFileName(resources, kSection, "BinaryLexiconFile", binary);
  // A readable binary lexicon is preferred. Otherwise the text LexiconFile is read, and a binary
  // copy is saved when a binary name was given and reading succeeded.
  if (*binary && FileExists(binary)) {
    LogPrint("\nLoading lexicon from %s ...", binary);
    owned_lexicon_ = std::make_unique<CLexicon>(binary, core_, page_, 0);
    LogPrint("Done.\n");
  } else if (*lexicon_file_) {
    LogPrint("\nReading lexicon ...");
    owned_lexicon_ = std::make_unique<CLexicon>(&resources, lexicon_file_, core_, page_);
    LogPrint("Done.\n");
    if (*binary && owned_lexicon_->status() == 0) {
      SaveBinaryCopy(binary, [this](const char* name) { return owned_lexicon_->WriteBinary(name, 0, 0); });
    }
  }
  // A lexicon with nonzero status is dropped, leaving lexicon_ null.
  if (owned_lexicon_ && owned_lexicon_->status() != 0) owned_lexicon_.reset();
  lexicon_ = owned_lexicon_.get();
}

int CLMBackendEngine::InitCacheLM(const Resources& resources) {
  // Without a CacheLMHistory entry the current cache model stays as it is.
  if (!resources.FindEntry(kSection, "CacheLMHistory")) return -1;
  // Both models let go of the old cache before it is freed, so neither keeps a dangling pointer.
  if (core_) core_->SetCacheLM(nullptr);
  if (page_) page_->SetCacheLM(nullptr);
  cache_.reset();
  if (!core_) return -1;
  LogPrint("\nInitializing cache language model ...");
  cache_ = std::make_unique<CacheLM>(&resources, CoreLM::kWordCapacity, core_->in_class_bias(),
                                     core_->in_class_shift());
  LogPrint("Done.\n");
  // The new cache is cleared before either model is given it.
  cache_->Clear();
  cache_->PrintReport();
  core_->SetCacheLM(cache_.get());
  if (page_) page_->SetCacheLM(cache_.get());
  return 0;
}

int CLMBackendEngine::ResetCacheLM() {
  if (!cache_) return -1;
  cache_->Clear();
  return 0;
}

int CLMBackendEngine::UpdateCacheLM(const uint16_t* word_ids) {
  if (!cache_ || !word_ids) return -1;
  cache_->AddWords(word_ids);
  // The ids are added first; the result is that of Update.
  return cache_->Update();
}

void CLMBackendEngine::UseClassTrigram(bool use) {
  // Turning the class trigram off clears the decoder's pageable model; turning it on restores
  // page_, which may be null.
  if (decoder_) decoder_->set_page(use ? page_ : nullptr);
}

int CLMBackendEngine::PrepareNBest(NBestList* list) {
  if (!list) return -1;
  const int penalty = decoder_ ? decoder_->word_insertion_penalty() : 0;
  for (int i = 0; i < list->count(); ++i) {
    Hypothesis& h = list->Mutable(i);
    // Each hypothesis loses its word count times the insertion penalty, computed in 64 bits before
    // Saturate16: score 1000, count 3, penalty -50 gives 1150.
    h.score = Saturate16(int64_t{h.score} - int64_t{h.count} * penalty);
  }
  if (core_) core_->RemoveScoresFromNBest(list, true);
  // The second removal pass runs only when there is a pageable model and it wants unigrams
  // removed.
  if (core_ && page_ && page_->WantsUnigramsRemoved()) core_->RemoveScoresFromNBest(list, false);
  return 0;
}

int CLMBackendEngine::RescoreNBest(NBestList* list, const uint16_t* left_context,
                                   const uint16_t* right_context) {
  // Rescoring needs a pageable model with positive weight; the negated comparison also rejects a
  // NaN weight.
  if (!list || !page_ || !(page_->weight() > 0)) return -1;
  // A context that does not fit is refused before anything is rescored.
  if (!list->ContextFits(left_context, right_context)) return -1;
  PrepareNBest(list);
  // Without context the list is rescored as it is; with context, the context is added for
  // rescoring and removed afterward.
  if (!left_context && !right_context) {
    page_->RescoreNBest(list, 0);
    return 0;
  }
  if (list->AddContext(left_context, right_context) != 0) return -1;
  page_->RescoreNBest(list, 0);
  // RemoveContext gets only the first id of each context, or 0 for an absent one.
  list->RemoveContext(left_context ? left_context[0] : 0, right_context ? right_context[0] : 0);
  return 0;
}

int CLMBackendEngine::RescoreWordGraph(NBestList* list) {
  if (!list || !page_ || !(page_->weight() > 0) || !decoder_) return -1;
  list->Reset(0, 1);
  PageLM* previous = decoder_->page();
  // The pageable model is swapped in for this decode and the previous one restored, so the choice
  // made by UseClassTrigram survives.
  decoder_->set_page(page_);
  const int result = decoder_->DecodeWithPageLM(list, page_lm_word_gram_beam_);
  decoder_->set_page(previous);
  // Insertion penalties and score removal apply only after a successful graph decode.
  if (result == 0) PrepareNBest(list);
  return result;
}

int CLMBackendEngine::Decode(BackTraceTable* table, const CLexTree* constraint, int beam, int max_extend) {
  if (!decoder_) {
    ErrorSet("CLMBackendEngine::Decode", -1, "errNoLanguageModel");
    return -1;
  }
  // An absent or empty table also clears the decoder's stacks before failing.
  if (!table || table->frames_completed() <= 0) {
    decoder_->ClearStacks(-1);
    return -1;
  }
  decoder_->set_lexicon(lexicon_);
  return decoder_->Decode(table, constraint, beam, max_extend);
}

int CLMBackendEngine::GetNBest(NBestList* list, int mode) {
  if (!list) return -1;
  // The list is reset before the decoder is checked, so even a failed call has reset it.
  list->Reset(0, mode);
  if (!decoder_) return -1;
  return decoder_->GetNBest(list, kNBestFloor);
}

int CLMBackendEngine::GetAlternatives(const uint16_t* word_ids, CAlternativeList* records) {
  if (!word_ids || word_ids[0] == 0 || !decoder_) return -1;
  return decoder_->GetAlternatives(word_ids, records);
}

int CLMBackendEngine::GetCorePersonClass() const {
  // Each class getter returns kNoClass when its model is not loaded.
  return core_ ? core_->token_class(CoreLM::kPerson) : kNoClass;
}
int CLMBackendEngine::GetCorePlaceClass() const {
  return core_ ? core_->token_class(CoreLM::kPlace) : kNoClass;
}
int CLMBackendEngine::GetCoreIdiomClass() const {
  return core_ ? core_->token_class(CoreLM::kIdiom) : kNoClass;
}
int CLMBackendEngine::GetCoreUnknownClass() const {
  return core_ ? core_->token_class(CoreLM::kUnknown) : kNoClass;
}

int CLMBackendEngine::GetPagePersonClass() const {
  return page_ ? page_->token_class(PageLM::kPerson) : kNoClass;
}
int CLMBackendEngine::GetPagePlaceClass() const {
  return page_ ? page_->token_class(PageLM::kPlace) : kNoClass;
}
int CLMBackendEngine::GetPageIdiomClass() const {
  return page_ ? page_->token_class(PageLM::kIdiom) : kNoClass;
}
int CLMBackendEngine::GetPageUnknownClass() const {
  return page_ ? page_->token_class(PageLM::kUnknown) : kNoClass;
}

int64_t CLMBackendEngine::GetMemoryUsage() const {
  // Adds 4 bytes to the decoder's usage, then the usage of each loaded part.
  int64_t bytes = (decoder_ ? decoder_->GetMemoryUsage() : 0) + 4;
  if (lexicon_) bytes += lexicon_->GetMemoryUsage();
  if (core_) bytes += core_->GetMemoryUsage();
  if (cache_) bytes += cache_->GetMemoryUsage();
  if (page_) bytes += page_->GetMemoryUsage();
  return bytes;
}

void CLMBackendEngine::PrintSummary() const {
  if (decoder_) decoder_->PrintSummary();
  // The pageable model prints only while its weight is positive.
  if (page_ && page_->weight() > 0) page_->PrintSummary();
}

void CLMBackendEngine::PrintReport() const {
  if (decoder_) decoder_->PrintReport();
  if (page_ && page_->weight() > 0) page_->PrintReport();
}

}  // namespace vok
