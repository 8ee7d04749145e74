// train_acoustic_model: the acoustic models of a dialect folder from a speech
// corpus: "Speech" (and "SpeechM", "SpeechF" when the corpus labels its
// speakers), the HMM names for the vocabulary stage, with --lda the LDA
// matrix "LDA" of stream 0, and the "Vastel" and "Search" keys of the
// folder's "Resources" (with --syllable-insertion-penalty the search's
// penalty for every syllable it adds).
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/whole_number.h"
#include "platform/file_access.h"
#include "tools/train_acoustic_model/acoustic_training.h"

namespace {

namespace tam = train_acoustic_model;

// Prints the synopsis to stderr; main calls it for any malformed, unknown or missing argument.
void PrintUsage() {
  std::cerr << "usage: train_acoustic_model --corpus DIR --syllables SYLLABLE-FILE --out DIR\n"
               "                            [--names FILE] [--front-end SPEC] [--gaussians N]\n"
               "                            [--phone-gaussians N] [--iterations N] [--min-context N]\n"
               "                            [--log-density-weight N] [--lda N]\n"
               "                            [--syllable-insertion-penalty N] [--jobs N]\n"
               "  DIR/train.list and DIR/heldout.list: wave<TAB>speaker<TAB>M|F|-<TAB>toned pinyin\n";
}

// Accepts only text that wrendle::WholeNumber turns into an int within [low, high], both ends
// inclusive; on failure *out is left untouched.
bool ParseCount(const std::string& text, int low, int high, int* out) {
  const std::optional<int> value = wrendle::WholeNumber<int>(text);
  if (!value || *value < low || *value > high) return false;
  *out = *value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tam::TrainingOptions options;
  std::string corpus, syllables, out, names;
  // After the program name the arguments must come in flag/value pairs, so argc must be odd. For
  // example, "prog --corpus c" gives argc 3, while a lone trailing flag fails at once.
  bool ok = argc % 2 == 1;
  // The loop stops at the first bad pair, so flags after it are not read.
  for (int i = 1; ok && i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--corpus") {
      corpus = value;
    } else if (flag == "--syllables") {
      syllables = value;
    } else if (flag == "--out") {
      out = value;
    } else if (flag == "--names") {
      names = value;
    } else if (flag == "--front-end") {
      options.frontEndSpec = value;
    } else if (flag == "--gaussians") {
      int n = 0;
      // Parsed through a temporary int because the option is a size_t; the range is 2 to 256.
      ok = ParseCount(value, 2, 256, &n);
      options.gaussians = static_cast<std::size_t>(n);
    } else if (flag == "--iterations") {
      ok = ParseCount(value, 0, 100, &options.iterations);
    } else if (flag == "--min-context") {
      ok = ParseCount(value, 1, 1000000, &options.minContextOccurrences);
    } else if (flag == "--log-density-weight") {
      int n = 0;
      // Taken as a whole number from 1 to 1000 and stored as a float.
      ok = ParseCount(value, 1, 1000, &n);
      options.logDensityWeight = static_cast<float>(n);
    } else if (flag == "--lda") {
      ok = ParseCount(value, 1, 255, &options.discriminantDims);
    } else if (flag == "--phone-gaussians") {
      ok = ParseCount(value, 1, 256, &options.phoneGaussians);
    } else if (flag == "--syllable-insertion-penalty") {
      int n = 0;
      // Any value of the signed 16-bit range is accepted.
      ok = ParseCount(value, -32768, 32767, &n);
      options.syllableInsertionPenalty = n;
    } else if (flag == "--jobs") {
      int n = 0;
      ok = ParseCount(value, 1, 64, &n);
      options.jobs = static_cast<unsigned>(n);
    } else {
      // An unknown flag ends parsing and leads to the usage text.
      ok = false;
    }
  }
  // Exit code 2 marks a usage error. The corpus, syllable file and output directory are required;
  // the other flags keep their defaults.
  if (!ok || corpus.empty() || syllables.empty() || out.empty()) {
    PrintUsage();
    return 2;
  }
  // Wall-clock time of training, printed only when it succeeds; the training's result becomes the
  // exit code.
  const auto started = std::chrono::steady_clock::now();
  const int result = tam::TrainDialectFolder(corpus, syllables, out, names, options, std::cout, std::cerr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (result == 0) std::printf("trained in %.1f s\n", seconds);
  return result;
}
