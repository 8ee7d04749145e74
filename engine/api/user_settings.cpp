/*
 * Reads and writes the two audio levels, keeping a preferences file and the engine registry in
 * step. Reading prefers the file's Speech section, then the registry's packed number, then the
 * defaults, which are stored for next time; writing goes to the registry first and fails only when
 * that write fails.
 */
#include "engine/api/user_settings.h"

#include "engine/core/files/resources.h"
#include "platform/file_access.h"

namespace vok::api {
namespace {

constexpr char kSection[] = "Speech";

std::uint32_t Packed(AudioLevels levels) {
  // First level in the high 16 bits, second in the low: levels {100, 2048} pack to 0x00640800.
  return static_cast<std::uint32_t>(levels.first) << 16 | levels.second;
}

}  // namespace

AudioLevels ReadAudioLevels(EngineRegistry& registry, const std::string& prefs_path) {
  if (!prefs_path.empty() && platform::FileExists(prefs_path)) {
    vok::Resources prefs;
    int first = 0, second = 0;
    // Both keys must read, or the registry is used instead.
    if (prefs.Merge(prefs_path.c_str()) >= 0 && prefs.GetInt(kSection, "BLevel", &first) >= 0 &&
        prefs.GetInt(kSection, "Level", &second) >= 0) {
      return {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second)};
    }
  }
  if (const auto stored = registry.AudioLevels()) {
    return {static_cast<std::uint16_t>(*stored >> 16), static_cast<std::uint16_t>(*stored & 0xFFFF)};
  }
  const AudioLevels defaults;
  registry.WriteAudioLevels(Packed(defaults));
  return defaults;
}

bool WriteAudioLevels(EngineRegistry& registry, const std::string& prefs_path, AudioLevels levels) {
  if (!registry.WriteAudioLevels(Packed(levels))) return false;
  vok::Resources prefs;
  if (!prefs_path.empty() && platform::FileExists(prefs_path) && prefs.Merge(prefs_path.c_str()) >= 0) {
    prefs.PutInt(kSection, "BLevel", levels.first);
    prefs.PutInt(kSection, "Level", levels.second);
    prefs.Write(prefs_path.c_str());
  }
  return true;
}

}  // namespace vok::api
