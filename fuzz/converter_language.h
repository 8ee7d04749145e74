// The back end of the script converter's fuzz targets: a class bigram model,
// a Traditional text lexicon (Big5 頭, 頭髮 and 發展) and its binary form,
// which the converter needs to make its back end.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/SyllableLatticeEngine/testing/language_fixture.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/lexicon/lexicon.h"

namespace fuzz_support {

struct ConverterLanguage {
  ConverterLanguage(std::string model_path, std::string text_path, std::string binary_path)
      : model(std::move(model_path)), text(std::move(text_path)), binary(std::move(binary_path)) {
    vok_testing::WriteClassBigramModel(model, 4, std::vector<uint8_t>(16, 10));
    vok_testing::WriteTextLexicon(text, 4,
                                  {{"<S>", 0, 9},
                                   {"</S>", 1, 9},
                                   {"<UNK>", 2, 9},
                                   {"\xC0\x59", 3, 5},
                                   {"\xC0\x59\xBE\x76", 3, 5},
                                   {"\xB5\x6F\xAE\x69", 3, 5}});
    vok::CoreLM core(nullptr, model.c_str());
    vok::CLexicon lexicon(nullptr, text.c_str(), &core, nullptr);
    lexicon.WriteBinary(binary.c_str(), 0, 0);
  }
  std::string model, text, binary;
};

}  // namespace fuzz_support
