/*
 * Turns the system's N-best list into the result records of a request whose back end has run.
 * Finish sets the order. First it sends the optional context notification, with no lock held. Next
 * the client's texts become word lists through a converter that takes the language lock itself.
 * Then, under `language`, it runs the optional rescoring and Build. Build refills the shared
 * hypotheses table, gathers the alternatives of each word of the best hypothesis and makes the two
 * word-id records. It hands both back together or neither.
 */
#include "engine/api/back_end_results.h"

#include <algorithm>
#include <cstring>

#include "engine/SyllableLatticeEngine/system.h"
#include "engine/core/search/hypothesis.h"

namespace vok::api {
namespace {

// The context send waits at most this many milliseconds for the client.
constexpr std::uint32_t kContextTimeoutMs = 2000;

// Count first, as the back end takes context and word lists.
std::vector<std::uint16_t> CountFirst(const std::vector<std::uint16_t>& ids) {
  // Prefixes the count, e.g. ids {7, 9} become {2, 7, 9}.
  std::vector<std::uint16_t> list{static_cast<std::uint16_t>(ids.size())};
  list.insert(list.end(), ids.begin(), ids.end());
  return list;
}

}  // namespace

void HypothesesTable::Fill(const vok::CSystem& system) {
  // Cleared first, so a system with no list leaves the table empty rather than holding the last
  // request's hypotheses.
  hypotheses_.clear();
  const vok::NBestList* list = system.nbest();
  if (list == nullptr) return;
  // At most kMaxHypotheses hypotheses, and below at most kMaxWords ids of each; the rest are
  // dropped.
  const int count = std::min(list->count(), kMaxHypotheses);
  for (int i = 0; i < count; ++i) {
    const vok::Hypothesis& h = list->Get(i);
    const int words = std::min<int>(h.count, kMaxWords);
    hypotheses_.emplace_back(h.ids, h.ids + words);
  }
}

VokContextRecord BackEndResults::AskContext(std::uint32_t sequence) {
  VokContextRecord context{};
  context.sequence = sequence;
  // The record's address goes out with the notification, and whatever the client writes into it is
  // read back once Send returns.
  if (notifier_.Send(kNotifyContext, reinterpret_cast<std::uintptr_t>(&context), 0, true,
                     kContextTimeoutMs) != kVokOk) {
    // On any failure the texts come back empty, whatever the client may already have written.
    return VokContextRecord{sequence, {}, {}};
  }
  // Forcing the last byte to zero keeps each text a string of at most 15 bytes, even when the
  // client filled all 16.
  context.first[VokContextRecord::kTextBytes - 1] = '\0';
  context.second[VokContextRecord::kTextBytes - 1] = '\0';
  return context;
}

ContextWords ContextWordsOf(const VokContextRecord& context, const TextToWordIds& to_word_ids) {
  ContextWords words;
  // Set whenever either text is non-empty, even if it yields no word ids; this alone can make
  // Rescore run.
  words.text_given = context.first[0] != '\0' || context.second[0] != '\0';
  const auto list = [&](const char* text) {
    const std::vector<std::uint16_t> ids =
        text[0] != '\0' && to_word_ids ? to_word_ids(text) : std::vector<std::uint16_t>{};
    // Only non-empty lists get the count prefix, so an empty list can still tell Rescore to pass
    // null.
    return ids.empty() ? ids : CountFirst(ids);
  };
  words.left = list(context.first);
  words.right = list(context.second);
  return words;
}

void BackEndResults::Rescore(vok::CSystem& system, const ContextWords& context) {
  const vok::NBestList* list = system.nbest();
  // True only when the best hypothesis holds two or more ids.
  const bool long_best = list != nullptr && list->count() > 0 && list->Get(0).count >= 2;
  // With no text and a best hypothesis of 0 or 1 word, the list is left as it is.
  if (!context.text_given && !long_best) return;
  system.RescoreNBest(context.left.empty() ? nullptr : context.left.data(),
                      context.right.empty() ? nullptr : context.right.data());
}

void BackEndResults::Finish(vok::CSystem& system, std::mutex& language, bool ask_context, bool rescore,
                            const TextToWordIds& to_word_ids, const ResultRequest& request,
                            VokResult** hypotheses, VokResult** alternatives) {
  // Empty texts keep the request's sequence when the client is not asked.
  VokContextRecord context{request.sequence, {}, {}};
  if (ask_context) context = AskContext(request.sequence);
  // The texts become word ids before the lock is taken, since the converter takes `language`
  // itself and a std::mutex is not recursive.
  const ContextWords words = rescore ? ContextWordsOf(context, to_word_ids) : ContextWords{};
  // Held over both the rescoring and Build, because both read or change the system.
  std::lock_guard<std::mutex> lock(language);
  if (rescore) Rescore(system, words);
  Build(system, request, hypotheses, alternatives);
}

void BackEndResults::Build(vok::CSystem& system, const ResultRequest& request, VokResult** hypotheses,
                           VokResult** alternatives) {
  // Filled after any rescoring, so the table holds the rescored order.
  table_.Fill(system);
  std::vector<std::vector<std::uint16_t>> positions;
  if (!table_.hypotheses().empty() && !table_.hypotheses().front().empty()) {
    // GetAlternatives takes the count-first form; `lists` gets one slot per element of that form.
    const std::vector<std::uint16_t> best = CountFirst(table_.hypotheses().front());
    std::vector<vok::CAlternativeList> lists(best.size());
    // Positions are filled only when GetAlternatives returns 0. Otherwise the alternatives record
    // is made from an empty list.
    if (system.GetAlternatives(best.data(), lists.data()) == 0) {
      // One position per word of the best hypothesis, e.g. best {3, a, b, c} gives positions 0 to
      // 2, one per word.
      for (std::size_t p = 0; p + 1 < best.size(); ++p) {
        std::vector<std::uint16_t>& words = positions.emplace_back();
        for (int a = 0; a < lists[p].count(); ++a) words.push_back(lists[p].Get(a).word);
      }
    }
  }
  *hypotheses = records_.MakeWordIds(kKindWordIdHypotheses | request.kind_bits, request.sequence,
                                     request.second_word, table_.hypotheses());
  *alternatives = records_.MakeWordIds(kKindWordIdAlternatives | request.kind_bits, request.sequence,
                                       request.second_word, positions);
  // If either record could not be made, both are deleted and both outputs cleared, so a caller
  // never gets one without the other.
  if (*hypotheses == nullptr || *alternatives == nullptr) {
    records_.Delete(*hypotheses);
    records_.Delete(*alternatives);
    *hypotheses = *alternatives = nullptr;
  }
}

}  // namespace vok::api
