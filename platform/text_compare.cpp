/*
 * Folds ASCII capitals to lower case, carrying a flag that marks the next byte as a double-byte
 * trail and leaves it unfolded; both functions share this rule, so their results agree.
 */
#include "platform/text_compare.h"

namespace platform {

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  bool trail = false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (!trail) {
      if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    }
    if (x != y) return false;
    // A byte counts as a lead only when it is not itself a trail: in B0 A1 5A, A1 is the trail, so
    // 5A folds.
    trail = !trail && x >= 0x81 && x <= 0xFE;
  }
  return true;
}

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  bool trail = false;
  for (char& c : folded) {
    const auto byte = static_cast<unsigned char>(c);
    if (!trail && byte >= 'A' && byte <= 'Z') c = static_cast<char>(byte - 'A' + 'a');
    trail = !trail && byte >= 0x81 && byte <= 0xFE;
  }
  return folded;
}

}  // namespace platform
