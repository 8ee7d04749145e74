/*
 * Connects a front engine and a language-model back end around one N-best list: ReadOptions sets
 * the decode settings, RunBackEnd decodes the back-trace table and fills nbest_, and the result,
 * alternative and printing methods read from nbest_ afterwards. RescoreNBest and GetAlternatives
 * pass straight to the back end, and UpdateStatistics adds the timings of the engine, decoder and
 * page model into the system's timing. ReadResourceLine merges console arguments into the
 * resources and rereads the options of every part.
 */
#include "engine/SyllableLatticeEngine/system.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/SyllableLatticeEngine/lattice_engine.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/required_option.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "engine/core/language_model/page_lm.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/lexicon/syllable_table.h"
#include "engine/core/scoring/scoring.h"
#include "engine/core/search/back_trace_table.h"
#include "engine/core/search/hypothesis.h"

namespace vok {

namespace {

// Clamps the value into low..high and warns only when it changed; for example StackSearchBeam
// 40000 gives 32767 with a warning.
int ClampReported(const char* key, int value, int low, int high) {
  const int clamped = std::clamp(value, low, high);
  if (clamped != value)
    WarningMessage("%s = %d is outside %d to %d; %d is used", key, value, low, high, clamped);
  return clamped;
}

// The text of the words through the lexicon's character conversion.
std::string WordsText(const CLexicon& lexicon, const uint16_t* ids, int count, const char* separator) {
  // The ids are copied count first: list[0] holds the count and the words follow, so a count of 3
  // makes a list of 4 entries.
  std::vector<uint16_t> list(static_cast<std::size_t>(count) + 1);
  list[0] = static_cast<uint16_t>(count);
  std::copy(ids, ids + count, list.begin() + 1);
  std::string words;
  lexicon.WordIDsToText(list.data(), &words, " ");
  std::string text;
  // The words, joined by spaces, are split into characters with the separator between them; a null
  // separator means an empty one.
  SplitIntoCharacters(words.c_str(), &text, separator ? separator : "");
  return text;
}

}  // namespace

CSystem::CSystem(CLMBackendEngine* back_end)
    : back_end_(back_end), nbest_(std::make_unique<NBestList>(kNBestRecords, 1)) {}

CSystem::~CSystem() = default;

int CSystem::ProcessNextInput() { return 0; }

// Copies only the decode settings; the control file, the print and reset flags, the engine and the
// back end stay as they were.
void CSystem::DecodeLike(const CSystem& writer) {
  pronunciations_ = writer.pronunciations_;
  n_best_choices_ = writer.n_best_choices_;
  output_n_best_choices_ = writer.output_n_best_choices_;
  use_class_trigram_ = writer.use_class_trigram_;
  stack_search_beam_ = writer.stack_search_beam_;
  stack_max_extend_ = writer.stack_max_extend_;
}

void CSystem::set_stack_search_beam(int beam) {
  stack_search_beam_ = static_cast<int16_t>(ClampReported("StackSearchBeam", beam, 0, 32767));
}

// 0 becomes 1 and anything above kNBestRecords becomes kNBestRecords, each with a warning.
void CSystem::set_n_best_choices(int n) {
  n_best_choices_ = ClampReported("NBestChoices", n, 1, kNBestRecords);
}

// Reading goes on after a missing required option so that the other options still take effect; the
// result is -1 when NBestChoices or StackSearchBeam is missing.
int CSystem::ReadOptions(const Resources& resources, bool reload) {
  int result = 0;
  int value = 0;
  if (ReadRequiredInt(resources, "System", "NBestChoices", &value) == 0) {
    set_n_best_choices(value);
  } else {
    result = -1;
  }
  // This must follow NBestChoices, so that on a first read it defaults to the clamped choice
  // count; on a reload an absent option keeps the earlier value.
  if (resources.GetInt("System", "OutputNBestChoices", &value) == 0) {
    output_n_best_choices_ = value;
  } else if (!reload) {
    output_n_best_choices_ = n_best_choices_;
  }
  if (resources.Get("System", "ControlFile", control_file_, kControlFileBytes) != 0) control_file_[0] = '\0';
  // The engine-wide verbosity; absent, it stays as it was.
  if (resources.GetInt("System", "Verbosity", &value) == 0) SetLogVerbosity(value);
  print_lattice_ = 0;
  resources.GetInt("System", "PrintLattice", &print_lattice_);
  // The default is restored on every read, so a reload without StackMaxExtend goes back to
  // kDefaultStackMaxExtend rather than keeping an earlier setting.
  value = stack_max_extend_ = kDefaultStackMaxExtend;
  if (resources.GetInt("Search", "StackMaxExtend", &value) == 0) {
    stack_max_extend_ = static_cast<int16_t>(ClampReported("StackMaxExtend", value, 0, 32767));
  }
  if (ReadRequiredInt(resources, "Search", "StackSearchBeam", &value) == 0) {
    set_stack_search_beam(value);
  } else {
    result = -1;
  }
  // Like PrintLattice, this is 0 unless the option sets it, on a reload as well.
  use_class_trigram_ = 0;
  resources.GetInt("Search", "UseClassTrigram", &use_class_trigram_);
  stack_reset_word_ = 0;
  FlushOptionErrors(reload);
  return result;
}

int CSystem::StartUtterance() {
  if (engine_) engine_->StartUtterance();
  input_count_ = 0;
  return 0;
}

int CSystem::FinishUtterance() { return engine_ ? engine_->FinishUtterance() : 0; }

// The class-trigram choice is set before the decode; a null constraint is passed when
// no_lexicon_constraint is true, and without a table the hypothesis mode is 1. Returns -1 without
// a back end or when GetNBest fails, and rescores without context only on success.
int CSystem::RunBackEnd(bool rescore, bool no_lexicon_constraint) {
  if (!back_end_) return -1;
  back_end_->UseClassTrigram(use_class_trigram_ != 0);
  back_end_->Decode(table_, no_lexicon_constraint ? nullptr : pronunciations_, stack_search_beam_,
                    stack_max_extend_);
  nbest_->set_limit(n_best_choices_);
  const int32_t mode = table_ ? table_->hypothesis_mode() : 1;
  if (back_end_->GetNBest(nbest_.get(), mode) < 0) return -1;
  if (rescore) RescoreNBest(nullptr, nullptr);
  return 0;
}

int CSystem::GetAlternatives(const uint16_t* word_ids, CAlternativeList* records) {
  return back_end_ ? back_end_->GetAlternatives(word_ids, records) : -1;
}

int CSystem::RescoreNBest(const uint16_t* left_context, const uint16_t* right_context) {
  return back_end_ ? back_end_->RescoreNBest(nbest_.get(), left_context, right_context) : -1;
}

// Frames come only from the engine; the times are the sums over the engine, the decoder and the
// page model, and one utterance is counted.
int CSystem::UpdateStatistics() {
  float elapsed = 0, processor = 0;
  int frames = 0;
  if (engine_) {
    frames = engine_->timing().last_frames();
    elapsed = engine_->timing().last_elapsed_ms();
    processor = engine_->timing().last_processor_ms();
  }
  if (back_end_ && back_end_->decoder()) {
    elapsed += back_end_->decoder()->timing().last_elapsed_ms();
    processor += back_end_->decoder()->timing().last_processor_ms();
    if (const PageLM* page = back_end_->page()) {
      elapsed += page->timing_stats().last_elapsed_ms();
      processor += page->timing_stats().last_processor_ms();
    }
  }
  timing_.set_last_times(elapsed, processor);
  timing_.AddUtterance(frames);
  return 0;
}

int64_t CSystem::GetMemoryUsage() const {
  int64_t bytes = kBaseMemory;
  if (pronunciations_) bytes += pronunciations_->GetMemoryUsage();
  if (table_) bytes += table_->MemoryUse();
  if (engine_) bytes += engine_->GetMemoryUsage();
  if (back_end_) bytes += back_end_->GetMemoryUsage();
  return bytes;
}

// Verbosity 0 prints nothing, 1 only the system timing, and higher levels add the engine's and the
// back end's summaries.
void CSystem::PrintSummary() const {
  const int verbosity = LogVerbosity();
  if (verbosity == 0) return;
  LogPrint("\nSystem summary:\n");
  timing_.PrintUtterance();
  if (verbosity == 1) return;
  if (engine_) engine_->PrintSummary();
  if (back_end_) back_end_->PrintSummary();
}

void CSystem::PrintReport() const {
  static const char kRule[] = "========================================================\n";
  LogPrint("\nSystem Report\n");
  LogPrint("%s", kRule);
  const int utterances = timing_.utterances();
  // This return keeps the parsed percentage from dividing by zero; with 3 parsed out of 4
  // utterances it prints 75.0 percent.
  if (utterances == 0) return;
  timing_.PrintTotals();
  LogPrint("Number parsed in lattice = %d (%.1f percent)\n", parsed_count_,
           100.0 * parsed_count_ / utterances);
  if (engine_) engine_->PrintReport();
  if (back_end_) back_end_->PrintReport();
  LogPrint("%s", kRule);
}

// A null destination is ignored and still returns 0.
int CSystem::GetNBestList(NBestList* destination) const {
  if (destination) nbest_->CopyTo(destination);
  return 0;
}

// An n outside the list, or a missing back end or lexicon, leaves an empty buffer and returns 0
// rather than -1.
int CSystem::GetResultText(int n, char* buffer, int size, const char* separator) const {
  if (!buffer || size < 1) return -1;
  buffer[0] = '\0';
  if (n < 0 || n >= nbest_->count() || !back_end_ || !back_end_->lexicon()) return 0;
  const Hypothesis& h = nbest_->Get(n);
  // The longest run of leading words whose text fits.
  for (int words = h.count; words >= 0; --words) {
    const std::string text = WordsText(*back_end_->lexicon(), h.ids, words, separator);
    if (static_cast<int>(text.size()) < size) {
      std::memcpy(buffer, text.c_str(), text.size() + 1);
      return words == 0 && h.count > 0 ? -1 : 0;
    }
  }
  return -1;
}

int CSystem::GetResultWordIDs(int n, uint16_t* out, int capacity, const NBestList* list) const {
  if (!out || capacity < 1) return -1;
  // out[0] is zeroed first, so it is 0 when n is outside the list.
  out[0] = 0;
  const NBestList* source = list ? list : nbest_.get();
  if (n < 0 || n >= source->count()) return -1;
  const Hypothesis& h = source->Get(n);
  return h.GetIds(out, capacity) < 0 ? -1 : 0;
}

// Returns -1 at the end of input or for "-q", -2 for "-n", and 0 otherwise; any other line is
// merged into the resources as arguments, and the options of the system, engine and back end are
// reread as a reload.
int CSystem::ReadResourceLine(Resources* resources, std::FILE* input) {
  std::FILE* console = MessageOutput();
  std::fputs("\nResources> ", console);
  std::fflush(console);
  char line[kConsoleLineBytes];
  if (!input || !std::fgets(line, sizeof line, input)) return -1;
  // The rest of an overlong line is read and dropped.
  if (!std::strchr(line, '\n')) {
    int c;
    while ((c = std::fgetc(input)) != EOF && c != '\n') {
    }
  }
  std::vector<std::string> arguments;
  for (char* token = std::strtok(line, " \t\r\n"); token; token = std::strtok(nullptr, " \t\r\n")) {
    arguments.emplace_back(token);
  }
  if (arguments.empty()) return 0;
  if (arguments.size() == 1 && arguments[0] == "-q") return -1;
  if (arguments.size() == 1 && arguments[0] == "-n") return -2;
  if (!resources) return 0;
  std::vector<const char*> pointers;
  // The pointers are taken only after arguments is complete, since a later emplace_back could move
  // the strings they point into.
  for (const std::string& a : arguments) pointers.push_back(a.c_str());
  resources->Merge(static_cast<int>(pointers.size()), pointers.data());
  ReadOptions(*resources, true);
  if (engine_) engine_->ReadOptions(*resources);
  if (back_end_) back_end_->ReadOptions(*resources, true);
  return 0;
}

// Kind 0 prints the syllable text and absolute score of up to output_n_best_choices_ hypotheses
// and returns. Kinds 1 and 2 print the lexicon's N-best listing first. The other kinds print only
// the character and syllable comparisons of the top hypothesis, and kind 3 is passed on as the
// syllable comparison's flag. Each kind returns the number of hypotheses shown.
int CSystem::PrintResults(int kind, NBestList* list, Scoring* character_stats, Scoring* syllable_stats,
                          Scoring* reference_stats) {
  NBestList* source = list ? list : nbest_.get();
  const int shown = std::min(output_n_best_choices_, source->count());
  LogPrint("\nUtt:   score (  clm)\n");
  const CLexicon* lexicon = back_end_ ? back_end_->lexicon() : nullptr;
  if (kind == 0) {
    for (int i = 0; i < shown; ++i) {
      const Hypothesis& h = source->Get(i);
      std::string text;
      if (syllables_) {
        char syllables[kReferenceBytes * 2];
        std::vector<uint16_t> ids(h.ids, h.ids + h.count);
        // The count is put in front so that SyllablesToText receives a count-first sequence.
        ids.insert(ids.begin(), h.count);
        if (syllables_->SyllablesToText(ids.data(), syllables, sizeof syllables) >= 0) text = syllables;
      }
      // The list's best score is added to each hypothesis score to print an absolute score.
      LogPrint("%3d: %7d: %s\n", i + 1, source->best_score() + h.score, text.c_str());
    }
    return shown;
  }
  if ((kind == 1 || kind == 2) && lexicon) {
    // The reference's words, when the reference text is one of words.
    const uint16_t* reference = nullptr;
    std::vector<uint16_t> reference_ids;
    if (reference_words_[0] != '\0') {
      if (const uint16_t* ids = lexicon->TextToWordIDs(reference_words_))
        reference_ids.assign(ids, ids + ids[0] + 1);
      if (!reference_ids.empty()) reference = reference_ids.data();
    }
    lexicon->PrintNBest(reference, timing_.utterances(), source, reference_stats, output_n_best_choices_,
                        kind);
  }
  std::string hypothesis;
  if (source->count() > 0 && lexicon)
    hypothesis = WordsText(*lexicon, source->Get(0).ids, source->Get(0).count, " ");
  LogPrint("\nCharacter Results:\n");
  LogPrint("Reference:    %s\n", reference_words_);
  LogPrint("Hypothesized: %s\n", hypothesis.c_str());
  if (character_stats) character_stats->CompareSentences(reference_words_, hypothesis.c_str(), false);
  LogPrint("\nSyllable Result:\n");
  // It is zero-initialised so that it prints empty when there are no pronunciations or no
  // hypothesis.
  char hypothesis_syllables[kReferenceBytes] = {};
  if (pronunciations_ && source->count() > 0) {
    pronunciations_->WordIDsToPron(source->Get(0).ids, source->Get(0).count, hypothesis_syllables,
                                   sizeof hypothesis_syllables, " ");
  }
  LogPrint("Reference:    %s\n", reference_syllables_);
  LogPrint("Hypothesized: %s\n", hypothesis_syllables);
  if (syllable_stats) syllable_stats->CompareSentences(reference_syllables_, hypothesis_syllables, kind == 3);
  return shown;
}

}  // namespace vok
