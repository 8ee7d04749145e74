/*
 * Keeps a fixed-size ring of recently added word ids and turns how often each id appears in it
 * into a per-word score byte. AddWords only writes ids into the ring and advances the position and
 * fill count. Counts and bytes change only in Update and Clear, so GetScoreByte and GetCount
 * reflect the ring as of the last of those calls. The constructor reads the history and weight
 * from the resource store before it sizes the ring, so the history stays fixed for the object's
 * life.
 */
#include "engine/core/language_model/cache_lm.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "engine/core/language_model/log_score.h"

namespace vok {

CacheLM::CacheLM(const Resources* resources, int word_count, int32_t bias, int32_t shift)
    : word_count_(std::clamp(word_count, 0, 65535)), bias_(bias), shift_(shift) {
  if (resources) {
    int history = history_;
    // A return of 0 is taken to mean the key was present; any other return leaves the current
    // value in place.
    if (resources->GetInt("LMBackend", "CacheLMHistory", &history) == 0) {
      if (history >= 1)
        history_ = history;
      else
        WarningMessage("CacheLM: history %d refused, %d kept", history, history_);
    }
    float weight = weight_;
    if (resources->GetFloat("LMBackend", "CacheLMWeight", &weight) == 0 && !std::isnan(weight))
      weight_ = weight;
  }
  // The ring is sized only after the history option is read, because AddWords wraps the position
  // at history_.
  ring_.resize(static_cast<std::size_t>(history_));
  counts_.resize(static_cast<std::size_t>(word_count_));
  bytes_.resize(static_cast<std::size_t>(word_count_));
  // Clear also sets every ring slot to kNoWord, which Update's id check then skips.
  Clear();
}

void CacheLM::Clear() {
  std::fill(bytes_.begin(), bytes_.end(), uint8_t{255});
  std::fill(counts_.begin(), counts_.end(), 0);
  std::fill(ring_.begin(), ring_.end(), kNoWord);
  position_ = 0;
  fill_ = 0;
  fill_reciprocal_ = 0;
}

void CacheLM::AddWords(const uint16_t* list) {
  if (!list) return;
  // Once the ring is full, each new id overwrites the oldest one. With history 3 and ids
  // a,b,c,d,e, the slots end as d,e,c with position 2 and fill 3.
  for (int k = 1; k <= list[0]; ++k) {
    const uint16_t id = list[k];
    if (id >= word_count_) continue;
    ring_[static_cast<std::size_t>(position_)] = id;
    position_ = (position_ + 1) % history_;
    fill_ = std::min(fill_ + 1, history_);
  }
}

int CacheLM::Update() {
  std::fill(bytes_.begin(), bytes_.end(), uint8_t{255});
  std::fill(counts_.begin(), counts_.end(), 0);
  // Counts and bytes are cleared before this check, so an empty ring leaves every byte at 255.
  if (fill_ == 0) return -1;
  fill_reciprocal_ = 1.0f / static_cast<float>(fill_);
  // Slots still holding kNoWord are skipped, so a partly filled ring counts only the ids written.
  // The divisor is fill_, not the history: with fill 4, an id seen twice gets ScoreByte(0.5,
  // shift_, bias_).
  for (uint16_t id : ring_)
    if (id < word_count_) ++counts_[id];
  for (int w = 0; w < word_count_; ++w) {
    if (counts_[static_cast<std::size_t>(w)] > 0)
      bytes_[static_cast<std::size_t>(w)] =
          ScoreByte(counts_[static_cast<std::size_t>(w)] * double{fill_reciprocal_}, shift_, bias_);
  }
  return 0;
}

uint8_t CacheLM::GetScoreByte(int id) const {
  return id >= 0 && id < word_count_ ? bytes_[static_cast<std::size_t>(id)] : uint8_t{255};
}

int32_t CacheLM::GetCount(int id) const {
  return id >= 0 && id < word_count_ ? counts_[static_cast<std::size_t>(id)] : 0;
}

// The estimate grows with both sizes: history 200 and 1000 words give (200 + 2000 + 22) * 2 =
// 4444.
int64_t CacheLM::GetMemoryUsage() const { return (int64_t{history_} + 2 * int64_t{word_count_} + 22) * 2; }

void CacheLM::PrintReport() const {
  LogPrint("\nCacheLM Report:\n");
  LogPrint("%s\n", std::string(30, '-').c_str());
  LogPrint("History window size: %d\n", history_);
  LogPrint("Cache LM weight: %f\n", static_cast<double>(weight_));
  LogPrint("Memory usage: %d\n", static_cast<int>(GetMemoryUsage()));
  LogPrint("%s\n", std::string(30, '-').c_str());
}

}  // namespace vok
