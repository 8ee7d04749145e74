/*
 * Holds the beam widths and insertion penalties of the command network search as int16 values
 * indexed by Index, together with one pruning threshold per value. The constructor sets the
 * defaults and empties the thresholds. Read then overrides values from the resources, and
 * SetBeamLevel or CopyRecord can replace them later. ComputeThresholds turns the values into
 * thresholds against the best score of a frame, and ResetThresholds clears them again.
 */
#include "engine/NetSearchEngine/command_search_settings.h"

#include <algorithm>

#include "engine/SyllableLatticeEngine/required_option.h"
#include "engine/core/files/resources.h"
#include "engine/core/language_model/log_score.h"
#include "engine/core/search/hypothesis.h"

namespace vok {

namespace {

constexpr const char* kSearch = "Search";
constexpr const char* kVaSearch = "VA_Search";
constexpr int kBeamLevelBase = 300;
constexpr int kBeamLevelStep = 10;

}  // namespace

CommandSearchSettings::CommandSearchSettings() {
  values_[kPhoneBeam] = 400;
  values_[kPhoneTransBeam] = 400;
  values_[kPhoneExitBeam] = 100;
  values_[kSyllableTransBeam] = 400;
  values_[kFastMatchBeam] = 1000;
  values_[kGarbageInsertionPenalty] = -200;
  values_[kWordInsertionPenalty] = 0;
  values_[kPhoneInsertionPenalty] = -35;
  // Until ComputeThresholds runs, every threshold is the empty score, which lies below any real
  // score.
  ResetThresholds(kEmptyScore);
}

int CommandSearchSettings::Read(const Resources& resources) {
  int result = 0;
  // A missing required key marks the result as failed, but reading continues so that the optional
  // keys are still applied.
  if (ReadRequiredFloat(resources, kSearch, "LogProbMultiple", &log_prob_multiple_) != 0) result = -1;
  if (ReadRequiredInt(resources, kSearch, "HMMSkipState", &hmm_skip_state_) != 0) result = -1;
  struct Key {
    const char* section;
    const char* key;
    Index index;
  };
  // VA_Search entries come after Search entries that write the same index, so a VA_Search value
  // wins when both sections are present; an absent key leaves the current value untouched.
  static constexpr Key kKeys[] = {
      {kSearch, "FastMatchBeam", kFastMatchBeam},
      {kSearch, "WordInsertionPenalty", kWordInsertionPenalty},
      {kSearch, "PhoneInsertionPenalty", kPhoneInsertionPenalty},
      {kSearch, "PhoneBeam", kPhoneBeam},
      {kSearch, "PhoneTransBeam", kPhoneTransBeam},
      {kSearch, "PhoneExitBeam", kPhoneExitBeam},
      {kSearch, "SyllableTransBeam", kSyllableTransBeam},
      {kVaSearch, "PhoneBeam", kPhoneBeam},
      {kVaSearch, "PhoneTransBeam", kPhoneTransBeam},
      {kVaSearch, "PhoneExitBeam", kPhoneExitBeam},
      {kVaSearch, "WordTransBeam", kSyllableTransBeam},
      {kVaSearch, "GarbageInsertionPenalty", kGarbageInsertionPenalty},
  };
  for (const Key& key : kKeys) {
    int value = 0;
    if (resources.GetInt(key.section, key.key, &value) == 0) set_value(key.index, value);
  }
  // GrammarWeight is optional and its status is ignored; when absent, grammar_weight_ keeps its
  // value.
  resources.GetFloat(kVaSearch, "GrammarWeight", &grammar_weight_);
  return result;
}

void CommandSearchSettings::CopyRecord(const int16_t* record) {
  // Copies kCount raw values with no saturation; a null record leaves the settings unchanged.
  if (record) std::copy(record, record + kCount, values_);
}

void CommandSearchSettings::SetBeamLevel(int level) {
  // The level is clamped to 0..kMaxBeamLevel; level 10 gives 300 + 10 x 10 = 400, the default
  // phone beam. PhoneExitBeam is not touched.
  const int beam = kBeamLevelBase + kBeamLevelStep * std::clamp(level, 0, kMaxBeamLevel);
  for (Index i : {kPhoneBeam, kPhoneTransBeam, kSyllableTransBeam}) set_value(i, beam);
}

int CommandSearchSettings::BeamLevel() const {
  // Read back from PhoneBeam alone; 400 gives (400 - 300) / 10 = 10 (within the clamp), and a beam
  // below 300 gives 0.
  return std::clamp((values_[kPhoneBeam] - kBeamLevelBase) / kBeamLevelStep, 0, kMaxBeamLevel);
}

void CommandSearchSettings::ComputeThresholds(int32_t best) {
  // The loop stops at the first zero value, so that value's threshold and all later ones keep what
  // they held. The sum is taken in 64 bits before saturation, so best 1000 with a beam of 400
  // gives 600.
  for (int i = 0; i < kCount && values_[i] != 0; ++i) thresholds_[i] = Saturate16(int64_t{best} - values_[i]);
}

void CommandSearchSettings::ResetThresholds(int16_t value) {
  std::fill(thresholds_, thresholds_ + kCount, value);
}

void CommandSearchSettings::set_value(Index i, int32_t value) { values_[i] = Saturate16(value); }

}  // namespace vok
