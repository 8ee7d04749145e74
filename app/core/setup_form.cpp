/*
 * Pure rules of the setup dialog, expressed as functions of settings values and control ids.
 * Range-box visibility feeds ShownRangeBits. The scroll helpers map a setting onto a bar position
 * and back through a ScrollSetting.
 */
#include "app/core/setup_form.h"

#include <algorithm>

namespace wrendle::app {

// The boxes 1034 to 1036 and any unknown id take the default and are always shown.
bool RangeBoxShown(int control, int recognizer_language, int cursive) {
  switch (control) {
    case 1051:
      return cursive != 0 && recognizer_language == kLanguageTraditionalChinese;
    case 1052:
      return cursive != 0 && recognizer_language == kLanguageJapanese;
    case 1087:
      return cursive != 0 && recognizer_language == kLanguageKorean;
    case 1131:
      return cursive != 0;
    default:
      return true;
  }
}

// For Traditional Chinese with cursive 2 this gives 0x1|0x2|0x4|0x8|0x40 = 0x4F; with cursive 0 it
// gives 0x7.
int ShownRangeBits(int recognizer_language, int cursive) {
  int bits = 0;
  for (const RangeBox& box : kRangeBoxes) {
    if (RangeBoxShown(box.control, recognizer_language, cursive)) bits |= box.bit;
  }
  return bits;
}

OptionBoxes OptionBoxesShown(int system_language, int recognizer_language) {
  OptionBoxes shown;
  // The IME box and the Unicode box are never shown together.
  shown.use_ime = system_language != kNoSystemLanguage;
  shown.unicode = system_language == kNoSystemLanguage;
  shown.append_space =
      recognizer_language == kLanguageTraditionalChinese || recognizer_language == kLanguageSimplifiedChinese;
  return shown;
}

bool OkAllowed(int ticked_bits) { return ticked_bits != 0; }

// For ticked boxes 0x1 and 0x4 this stores 0x8005.
int RangeAfterOk(int ticked_bits) { return kRangeMarker | ticked_bits; }

// Width 5 selects index 4; widths below 1 select 0, and widths above 20 select 19.
int WidthSelection(int width) { return std::clamp(width, 1, kWidthItems) - 1; }

// Delay 100 maps to -100; delay 10 maps to -10, is clamped to -30, and reads back through ValueAt
// as 30.
int ScrollSetting::PositionOf(int value) const {
  return std::clamp(sign * (value - offset), minimum, maximum);
}

// Every result is clamped, so a line left at the delay minimum -200 stays at -200.
int Scroll(const ScrollSetting& bar, int position, ScrollRequest request, int thumb) {
  int next = position;
  switch (request) {
    case ScrollRequest::kLineLeft:
      next = position - kScrollLine;
      break;
    case ScrollRequest::kLineRight:
      next = position + kScrollLine;
      break;
    case ScrollRequest::kPageLeft:
      next = position - kScrollPage;
      break;
    case ScrollRequest::kPageRight:
      next = position + kScrollPage;
      break;
    case ScrollRequest::kThumbPosition:
    case ScrollRequest::kThumbTrack:
      next = thumb;
      break;
    case ScrollRequest::kLeft:
      next = bar.minimum;
      break;
    case ScrollRequest::kRight:
      next = bar.maximum;
      break;
    case ScrollRequest::kEnd:
      break;
  }
  return std::clamp(next, bar.minimum, bar.maximum);
}

}  // namespace wrendle::app
