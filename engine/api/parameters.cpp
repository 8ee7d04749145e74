/*
 * Stores the speech, pen and keyboard parameters in atomics and checks each Set and Get by id. The
 * id's top nibble (kGroupMask) picks the group, and its low twelve bits give the index. The speed
 * level is not stored: Set turns it into dictation beam widths, and Get works it back from the
 * phone beam. Set and Get differ in the indices they accept and in which presence they check.
 */
#include "engine/api/parameters.h"

#include <algorithm>

#include "engine/api/shared_section.h"

namespace vok::api {
namespace {

constexpr std::uint32_t kGroupMask = 0xF000;
constexpr std::uint32_t kSpeechGroup = 0x1000;
constexpr std::uint32_t kPenGroup = 0x2000;
constexpr std::uint32_t kKeyboardGroup = 0x3000;
constexpr std::uint32_t kSpeedLevel = 0x1002;
constexpr std::uint32_t kSharedValue = 0x1003;
constexpr std::uint32_t kBeamBase = 300;
constexpr std::uint32_t kBeamStep = 10;
constexpr std::uint32_t kMaxSpeedLevel = 10;

// 0 or 1 as given; other values are refused.
bool IsSwitch(std::uint32_t value) { return value <= 1; }

template <std::size_t N>
void StoreAll(std::array<std::atomic<std::uint32_t>, N>& values, const std::array<std::uint32_t, N>& given) {
  for (std::size_t i = 0; i < N; ++i) values[i].store(given[i]);
}

}  // namespace

// Each bit of range adds its own mask bits, and several of them share 0x4. A range of 3 gives 0x24
// | 0x1 = 0x25.
std::uint32_t PenRangeMask(std::uint32_t range) {
  std::uint32_t mask = 0;
  if (range & 2) mask |= 0x1;
  if (range & 4) mask |= 0x2;
  if (range & 1) mask |= 0x24;
  if (range & 32) mask |= 0x44;
  if (range & 64) mask |= 0x84;
  if (range & 16) mask |= 0x14;
  if (range & 8) mask |= 0x8;
  if (range & 128) mask |= 0x100;
  return mask;
}

void EngineParameters::WriteDefaults() {
  StoreAll(speech_, {0, 0});
  StoreAll(pen_, {0, 1, 1, 6});
  StoreAll(keyboard_, {0, 1, 0, 1});
}

VokStatus EngineParameters::Set(std::uint32_t id, std::uint32_t value, const RecognizerPresence& presence,
                                DictationBeams* beams) {
  // Setting the shared value is accepted and ignored, even before start.
  if (id == kSharedValue) return kVokOk;
  if (!presence.started) return kVokNotStarted;
  const std::uint32_t index = id & 0xFFF;
  switch (id & kGroupMask) {
    case kSpeechGroup:
      // Set accepts speech indices 0 to 2, while Get also accepts 3.
      if (index > 2) return kVokBadArgument;
      if (id == kSpeedLevel) {
        if (value > kMaxSpeedLevel) return kVokBadArgument;
        if (!presence.speech) return kVokNoSpeechRecognizer;
        // Without beams or a dictation recognizer, a valid level is accepted and nothing changes.
        if (beams == nullptr || !presence.dictation) return kVokOk;
        // Level 5 sets all three beams to 300 + 10 * 5 = 350.
        const std::uint32_t beam = kBeamBase + kBeamStep * value;
        beams->SetBeams(beam, beam, beam);
        return kVokOk;
      }
      // Index 1 must be 0 or 1. Index 0 takes any value and stores it as 0 or 1.
      if (index == 1 && !IsSwitch(value)) return kVokBadArgument;
      if (!presence.speech) return kVokNoSpeechRecognizer;
      speech_[index].store(value != 0 ? 1 : 0);
      return kVokOk;
    case kPenGroup:
      if (index > 3) return kVokBadArgument;
      // Pen indices 0 and 1 must be 0 or 1; indices 2 and 3 are stored as given.
      if (index <= 1 && !IsSwitch(value)) return kVokBadArgument;
      pen_[index].store(value);
      return kVokOk;
    case kKeyboardGroup:
      if (index > 3) return kVokBadArgument;
      // Any keyboard value is stored as 0 or 1.
      keyboard_[index].store(value != 0 ? 1 : 0);
      return kVokOk;
    default:
      return kVokBadArgument;
  }
}

VokStatus EngineParameters::Get(std::uint32_t id, std::uint32_t* value, const RecognizerPresence& presence,
                                const DictationBeams* beams) const {
  if (!presence.started) return kVokNotStarted;
  const std::uint32_t index = id & 0xFFF;
  switch (id & kGroupMask) {
    case kSpeechGroup:
      if (index > 3) return kVokBadArgument;
      if (!presence.speech) return kVokNoSpeechRecognizer;
      if (value == nullptr) return kVokBadArgument;
      if (id == kSharedValue) {
        *value = SharedSection().parameter_1003.load();
      } else if (id == kSpeedLevel) {
        if (beams == nullptr || !presence.dictation) {
          *value = 0xFFFFFFFFu;
        } else {
          // The signed subtraction lets a beam below 300 clamp to 0 instead of wrapping. A beam of
          // 350 gives 5, 355 also gives 5, and 200 gives -10, which clamps to 0.
          const auto level = (static_cast<std::int64_t>(beams->PhoneBeam()) - kBeamBase) / kBeamStep;
          *value = static_cast<std::uint32_t>(std::clamp<std::int64_t>(level, 0, kMaxSpeedLevel));
        }
      } else {
        *value = speech_[index].load();
      }
      return kVokOk;
    case kPenGroup:
      if (index > 3) return kVokBadArgument;
      if (!presence.pen) return kVokNoPenOrKeyboardRecognizer;
      if (value == nullptr) return kVokBadArgument;
      *value = pen_[index].load();
      return kVokOk;
    case kKeyboardGroup:
      if (index > 3) return kVokBadArgument;
      if (!presence.keyboard) return kVokNoPenOrKeyboardRecognizer;
      if (value == nullptr) return kVokBadArgument;
      *value = keyboard_[index].load();
      return kVokOk;
    default:
      return kVokBadArgument;
  }
}

}  // namespace vok::api
