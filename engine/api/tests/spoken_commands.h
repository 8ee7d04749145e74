// The bundled spoken commands (data/samples/commands) as words of a lexicon
// (GB2312) with their pronunciations and a held-out speaker's wave, and the
// characters of the phrase outside their grammar, "radio".
#pragma once

namespace vok::api::testing {

struct SpokenCommand {
  const char* word;
  const char* pron;
  const char* wave;  // relative to the corpus folder; none for a character
};

inline constexpr SpokenCommand kOpenCommand{"\xb4\xf2\xbf\xaa", "DA3-KAI1", "wav/dakai-m4.wav"};
inline constexpr SpokenCommand kCloseCommand{"\xb9\xd8\xb1\xd5", "GUAN1-BI4", "wav/guanbi-m4.wav"};
inline constexpr SpokenCommand kNextPageCommand{"\xcf\xc2\xd2\xbb\xd2\xb3", "XIA4-YI2-YE4",
                                                "wav/xiayiye-m4.wav"};
inline constexpr SpokenCommand kRadioCharacters[] = {
    {"\xca\xd5", "SHOU1", nullptr}, {"\xd2\xf4", "YIN1", nullptr}, {"\xbb\xfa", "JI1", nullptr}};
inline constexpr const char* kRadioWave = "wav/shouyinji-m4.wav";

}  // namespace vok::api::testing
