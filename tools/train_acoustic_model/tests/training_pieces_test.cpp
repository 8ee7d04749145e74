/*
 * Tests for the pieces of acoustic-model training, mostly on small inputs built in memory. They
 * cover wave parsing, byte quantisation, k-means code books, corpus-list parsing, unit labelling,
 * and the keys written into a model folder's "Resources". Three tests work on a temporary folder
 * named after the process id, so concurrent test processes do not collide, and each removes its
 * folder at the end. The folder-training and k-means tests run the same input under several job
 * counts and require identical results, so parallel work must not change output or message order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <span>

#include <unistd.h>

#include "engine/NetSearchEngine/search_parameters.h"
#include "engine/core/files/resources.h"
#include "tools/train_acoustic_model/acoustic_training.h"
#include "tools/train_acoustic_model/byte_quantiser.h"
#include "tools/train_acoustic_model/code_book.h"
#include "tools/train_acoustic_model/corpus_list.h"
#include "tools/train_acoustic_model/units.h"
#include "tools/train_acoustic_model/wave_file.h"

namespace {

using namespace train_acoustic_model;

// Wave images with one header field changed.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> image, std::size_t at, std::uint32_t value,
                                  int bytes) {
  // Writes value little-endian, lowest byte first, into `bytes` bytes starting at `at`. For
  // example, 22050 (0x5622) over 4 bytes becomes 0x22, 0x56, 0x00, 0x00. The image is taken by
  // value, so each case patches its own copy of the good image.
  for (int i = 0; i < bytes; ++i) image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return image;
}

TEST(WaveFile, ReadsOnlySixteenBitMonoAtTheFrontEndRate) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
  // A well-formed image of six samples at the front-end rate must parse back to exactly the same
  // samples, including both 16-bit extremes.
  const std::vector<std::uint8_t> good = WaveImage(samples, kSamplingRate);
  std::string error;
  const auto read = ParseWave(good, kSamplingRate, &error);
  ASSERT_TRUE(read.has_value()) << error;
  EXPECT_EQ(*read, samples);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
    const char* message;
  };
  // Each case changes one header field at its place in the canonical wave header: sample rate at
  // 24, channel count at 22, bits per sample at 34, format tag at 20, the first four bytes at 0,
  // and the data size at 40. The last case keeps only the first 36 bytes, leaving no data chunk.
  const Case cases[] = {
      {"22050 Hz", Patched(good, 24, 22050, 4), "22050 Hz, 11025 Hz expected"},
      {"stereo", Patched(good, 22, 2, 2), "2 channels, mono expected"},
      {"8-bit", Patched(good, 34, 8, 2), "8-bit samples, 16-bit expected"},
      {"float", Patched(good, 20, 3, 2), "not PCM (format 3)"},
      {"not RIFF", Patched(good, 0, 0x46464952u + 1, 4), "not a RIFF wave file"},
      {"data past the end", Patched(good, 40, 1000, 4), "a chunk runs past the end of the file"},
      {"no data", std::vector<std::uint8_t>(good.begin(), good.begin() + 36), "no data chunk"},
  };
  // `reason` is fresh for every case, so a message left over from an earlier case cannot make a
  // later one pass.
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(ParseWave(c.image, kSamplingRate, &reason).has_value()) << c.what;
    EXPECT_EQ(reason, c.message) << c.what;
  }
}

TEST(ByteQuantiser, CodesFewValuesExactlyAndManyClosely) {
  // Three distinct finite values, one of them repeated, sit beside a NaN and an infinity. The
  // non-finite inputs must not stop the finite ones from decoding to exactly themselves.
  const std::vector<float> few = {-3.0f, 0.5f, 0.5f, 2.25f, std::nanf(""), INFINITY};
  const ByteQuantiser exact = ByteQuantiser::Fit(few);
  for (float v : {-3.0f, 0.5f, 2.25f}) EXPECT_EQ(exact.Decode(exact.Encode(v)), v);
  EXPECT_TRUE(std::is_sorted(exact.Levels().begin(), exact.Levels().end()));

  // The fixed seed makes the 20000 normal samples (standard deviation 2) the same on every run, so
  // the error bounds are deterministic.
  std::mt19937 random(7);
  std::normal_distribution<float> normal(0.0f, 2.0f);
  std::vector<float> many(20000);
  for (float& v : many) v = normal(random);
  const ByteQuantiser fitted = ByteQuantiser::Fit(many);
  double worst = 0.0;
  for (float v : many)
    worst = std::max(worst, std::fabs(static_cast<double>(fitted.Decode(fitted.Encode(v))) - v));
  // 256 levels over a few standard deviations: errors of a few hundredths
  // in the body, larger only in the sparse tails.
  double squared = 0.0;
  // The root-mean-square coding error must stay under 0.02, while the single worst error may reach
  // 0.5 in the tails.
  for (float v : many) squared += std::pow(fitted.Decode(fitted.Encode(v)) - v, 2);
  EXPECT_LT(std::sqrt(squared / many.size()), 0.02);
  EXPECT_LT(worst, 0.5);
  // Values far outside the fitted range clamp to the end codes 0 and 255 instead of wrapping.
  EXPECT_EQ(fitted.Encode(-1e30f), 0);
  EXPECT_EQ(fitted.Encode(1e30f), 255);
  // Fitting no values still yields a full table of levels, all zero.
  const ByteQuantiser empty = ByteQuantiser::Fit({});
  for (float level : empty.Levels()) EXPECT_EQ(level, 0.0f);
}

// Point i belongs to centre i % 3, so each of the three clusters gets 300 points with noise of
// standard deviation 0.3, that is a variance of 0.09.
TEST(CodeBook, KMeansFindsSeparatedClustersForAnyNumberOfJobs) {
  const float centres[3][2] = {{-5.0f, 0.0f}, {5.0f, 1.0f}, {0.0f, 8.0f}};
  std::mt19937 random(3);
  std::normal_distribution<float> noise(0.0f, 0.3f);
  std::vector<float> data;
  for (int i = 0; i < 900; ++i)
    for (int d = 0; d < 2; ++d) data.push_back(centres[i % 3][d] + noise(random));
  KMeansOptions options;
  options.size = 3;
  const CodeBook one = TrainCodeBook(data, 2, options);
  options.jobs = 3;
  const CodeBook three = TrainCodeBook(data, 2, options);
  // Training with the default job count and with three jobs must give bit-identical centres.
  EXPECT_EQ(one.centres, three.centres);
  ASSERT_EQ(one.size(), 3u);
  std::set<std::size_t> found;
  for (const auto& c : centres) {
    // The nearest trained centre to each true centre must lie within 0.1 of it. The set must end
    // up with three distinct indices, so no trained centre covers two clusters.
    const std::size_t g = NearestCentre(one, c);
    found.insert(g);
    EXPECT_NEAR(one.Centre(g)[0], c[0], 0.1);
    EXPECT_NEAR(one.Centre(g)[1], c[1], 0.1);
    // Variances are stored per centre, dimension after dimension, so g * 2 is the first dimension
    // of centre g in this two-dimensional data.
    EXPECT_NEAR(one.variances[g * 2], 0.09, 0.03);
  }
  EXPECT_EQ(found.size(), 3u);
}

TEST(CodeBook, IdenticalVectorsGiveFiniteFlooredGaussians) {
  // More clusters than distinct vectors: clusters stay empty or hold one
  // value; nothing may turn into NaN or a zero variance.
  std::vector<float> data;
  // 50 copies of each of two three-dimensional vectors, so only two distinct points exist for
  // eight clusters.
  for (int i = 0; i < 50; ++i) data.insert(data.end(), {1.0f, 2.0f, 3.0f});
  for (int i = 0; i < 50; ++i) data.insert(data.end(), {1.0f, 2.0f, 4.0f});
  KMeansOptions options;
  options.size = 8;
  const CodeBook book = TrainCodeBook(data, 3, options);
  ASSERT_EQ(book.size(), 8u);
  for (float c : book.centres) EXPECT_TRUE(std::isfinite(c));
  // Every variance must be at least the option's floor, so a cluster holding a single value cannot
  // produce a zero variance.
  for (float v : book.variances) EXPECT_GE(v, options.varianceFloor);
  // data.data() + 150 is the first vector of the second group (50 vectors × 3 floats), so its
  // nearest centre must have 4 as its third coordinate.
  EXPECT_NEAR(book.Centre(NearestCentre(book, data.data() + 150))[2], 4.0f, 1e-3);
}

TEST(CodeBook, GaussianScoreIsMinusTheScaledSquaredDistance) {
  const float centre[3] = {1.0f, -2.0f, 0.5f};
  const float x[3] = {0.0f, 1.0f, 0.5f};
  // The differences are (-1, 3, 0), whose squares sum to 10. Scaled by 0.25 and negated, the score
  // is -2.5.
  EXPECT_NEAR(GaussianScore(centre, x, 3, 0.25f), -0.25f * (1.0f + 9.0f), 1e-5);
  EXPECT_EQ(GaussianScore(centre, centre, 3, 4.0f), 0.0f);
}

TEST(CorpusList, SkipsAndReportsWhatCannotBeTrained) {
  const std::set<std::string> inventory = {"NI3", "HAO3", "MA5"};
  // The list has one good relative entry (a.wav, lower case, which gets upper-cased) and one good
  // absolute entry with a CRLF ending (b.wav), followed by four bad lines. Those are an unknown
  // syllable, gender X, a missing syllable field, and a blank syllable field. Line numbers count
  // from 1, including the comment line.
  const std::string text =
      "# corpus\n"
      "wav/a.wav\tm1\tM\tni3 hao3 ma5\n"
      "/data/b.wav\tf1\tF\tNI3 HAO3\r\n"
      "wav/c.wav\tf1\tF\tni3 xyz9 hao3\n"
      "wav/d.wav\tf1\tX\tni3\n"
      "wav/e.wav\tm1\tM\n"
      "wav/f.wav\tm1\t-\t \n"
      "\n";
  std::vector<std::string> problems;
  // Relative wave paths are joined to the folder "/corpus"; the absolute "/data/b.wav" stays as
  // written.
  const std::vector<CorpusEntry> entries = ParseCorpusList(text, "/corpus", inventory, &problems);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].wave, "/corpus/wav/a.wav");
  EXPECT_EQ(entries[0].syllables, (std::vector<std::string>{"NI3", "HAO3", "MA5"}));
  EXPECT_EQ(entries[0].gender, 'M');
  EXPECT_EQ(entries[1].wave, "/data/b.wav");
  EXPECT_EQ(entries[1].speaker, "f1");
  // Only the first and last of the four problems are checked; problems appear in list order, each
  // naming its line and wave.
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0], "line 4 (wav/c.wav): syllables outside the inventory: XYZ9");
  EXPECT_EQ(problems[3], "line 7 (wav/f.wav): no syllables");
}

TEST(TrainDialectFolder, ReportsTheCorpusProblemsInListOrderOnAnyNumberOfJobs) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(testing::TempDir()) / ("corpus_problems_" + std::to_string(::getpid()));
  fs::create_directories(folder / "wav");
  // A syllable inventory of HAO3 and NI3, so the test's transcripts stay inside it.
  std::ofstream(folder / "Syllable") << "%BEGIN <SYLLABLE>\nHAO3 h ao3\nNI3 n i3\n%END\n";
  // second_of_hum holds kSamplingRate samples, one second at the front-end rate. blip holds only
  // 10 samples.
  const std::vector<std::int16_t> second_of_hum(kSamplingRate, 1000), blip(10, 1000);
  const auto write = [&](const char* name, std::span<const std::int16_t> samples, int rate) {
    const std::vector<std::uint8_t> image = WaveImage(samples, rate);
    std::ofstream(folder / "wav" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  };
  for (const char* name : {"a.wav", "c.wav", "e.wav", "g.wav"}) write(name, second_of_hum, kSamplingRate);
  write("b.wav", blip, kSamplingRate);   // too short for a frame: left out
  write("d.wav", second_of_hum, 16000);  // the first wave the trainer cannot read: the run ends
  write("f.wav", second_of_hum, 22050);  // after it: never reported
  std::ofstream(folder / "train.list") << "wav/a.wav\tm1\tM\tni3 hao3\nwav/b.wav\tm1\tM\tni3\n"
                                       << "wav/c.wav\tf1\tF\thao3\nwav/d.wav\tf1\tF\tni3\n"
                                       << "wav/e.wav\tm2\tM\tni3\nwav/f.wav\tm2\tM\thao3\n"
                                       << "wav/g.wav\tm2\tM\tni3\n";
  // b.wav is only reported and skipped. d.wav ends the run with the trainer's prefix and a
  // conversion hint, so f.wav, although also at a wrong rate, must never appear.
  const std::string expected = (folder / "wav/b.wav").string() + ": too short for a frame (skipped)\n" +
                               "train_acoustic_model: " + (folder / "wav/d.wav").string() +
                               ": 16000 Hz, 11025 Hz expected (convert the corpus first)\n";
  // The same messages, in the same order, must come from 1, 3 and 8 jobs, and every run must
  // return 1.
  for (unsigned jobs : {1u, 3u, 8u}) {
    TrainingOptions options;
    options.jobs = jobs;
    std::ostringstream log, errors;
    EXPECT_EQ(TrainDialectFolder(folder.string(), (folder / "Syllable").string(), (folder / "out").string(),
                                 "", options, log, errors),
              1);
    EXPECT_EQ(errors.str(), expected) << jobs << " jobs";
  }
  // A specification the front end refuses ends the run, said once, before
  // any wave is read.
  TrainingOptions refused;
  refused.jobs = 3;
  // A front-end specification file that does not exist makes set-up fail before any list or wave
  // is read. The refusal must appear exactly once even with three jobs.
  refused.frontEndSpec = (folder / "missing.ini").string();
  std::ostringstream log, errors;
  EXPECT_EQ(TrainDialectFolder(folder.string(), (folder / "Syllable").string(), (folder / "out").string(), "",
                               refused, log, errors),
            1);
  EXPECT_EQ(errors.str(), "train_acoustic_model: the front end refuses its set-up\n");
  fs::remove_all(folder);
}

TEST(Units, SpellTranscriptsAsTheVocabularyStageSpellsSyllables) {
  // Each transcript is framed by SIL at both ends, and every syllable splits into its phones. A
  // context name marks a syllable boundary with #, so context never crosses syllables: the
  // one-phone A1 becomes a1(#,#).
  const UnitLabels labels = LabelSyllables({"ZHONG1", "A1", "NV3"});
  EXPECT_EQ(labels.phones, (std::vector<std::string>{"SIL", "zh", "ong1", "a1", "n", "v3", "SIL"}));
  EXPECT_EQ(labels.contexts, (std::vector<std::string>{"SIL", "zh(#,ong1)", "ong1(zh,#)", "a1(#,#)",
                                                       "n(#,v3)", "v3(n,#)", "SIL"}));
  EXPECT_EQ(CenterPhone("ong1(zh,#)"), "ong1");
  EXPECT_EQ(CenterPhone("SIL"), "SIL");
  // Only the first word of each line between "%BEGIN <SYLLABLE>" and "%END" counts. Comment lines
  // are skipped and other sections, such as FANOUT, are ignored.
  const std::string syllable_text =
      "# comment\n%BEGIN <SYLLABLE>\nA1 a1\nZHONG1 zh ong1\n# inside\n%END\n%BEGIN <FANOUT>\nx y\n%END\n";
  EXPECT_EQ(ReadSyllableInventory(syllable_text), (std::vector<std::string>{"A1", "ZHONG1"}));
}

// The decoder scores a syllable with the models its "Syllable" line names:
// the in-context models where they exist, and no syllable may drop out, or
// the pronunciations' syllable numbers would point at other syllables.
TEST(Units, SyllableTableNamesTheContextModelsAndKeepsEverySyllable) {
  AcousticModel model;
  // Only zh(#,ong1) and a1(#,#) exist as context models, so each syllable tests a different
  // fallback. ZHONG1 mixes a context model with the plain ong1, A1 uses a tied model, and NV3 has
  // no models at all yet must still be spelled.
  for (const char* phone : {"SIL", "zh", "ong1", "a1"}) model.AddHmm(phone);
  model.CloneHmm("zh(#,ong1)", model.HmmIndex("zh"));
  model.TieHmm("a1(#,#)", model.HmmIndex("a1"));
  const std::vector<std::string> inventory = {"ZHONG1", "A1", "NV3"};
  const std::string text = SyllableSpelling(model, inventory);
  EXPECT_EQ(text,
            "# Toned syllables (tone 5 neutral) and the HMM names that spell them.\n"
            "%BEGIN <SYLLABLE>\n"
            "ZHONG1 zh(#,ong1) ong1\n"
            "A1 a1(#,#)\n"
            "NV3 n v3\n"
            "%END\n");
  // Reading the written table back must return the inventory in its original order, so syllable
  // numbers keep their meaning.
  EXPECT_EQ(ReadSyllableInventory(text), inventory);
}

// The decoder must see the features the models were trained on: a model
// trained with a front-end specification (or an LDA matrix) names the
// folder's copy of it, and one trained again without leaves no such name
// behind, while the folder's other keys stay.
TEST(ResourceKeys, NameTheFrontEndAndTheLdaMatrixTheModelsWereTrainedWith) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(testing::TempDir()) / ("resource_keys_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // A pre-existing search key that every rewrite of the keys must keep.
  std::ofstream(folder / "Resources") << "Search.PhoneBeam\t400\n";
  std::ofstream(folder / "spec.ini")
      << "[FrontEnd]\nSamplingRate = 11025;\n[MelFilter]\nNoiseSpectrumFilter = 1;\n";
  // Merges the folder's "Resources" file into the given object; true when Merge returns 0.
  const auto read = [&](vok::Resources* resources) {
    return resources->Merge((folder / "Resources").string().c_str()) == 0;
  };

  TrainingOptions options;
  options.frontEndSpec = (folder / "spec.ini").string();
  // With a specification, the key names the absolute path of the folder's "FrontEnd" file, whose
  // contents must be a byte-for-byte copy of spec.ini.
  ASSERT_TRUE(WriteResourceKeys(folder.string(), options));
  vok::Resources with_spec;
  ASSERT_TRUE(read(&with_spec));
  std::string value;
  ASSERT_EQ(with_spec.Get("FrontEnd", "FrontEndSpecFile", &value), 0);
  EXPECT_EQ(fs::path(value), fs::absolute(folder / "FrontEnd"));
  std::ifstream copy(value);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}),
            "[FrontEnd]\nSamplingRate = 11025;\n[MelFilter]\nNoiseSpectrumFilter = 1;\n");
  int beam = 0;
  EXPECT_EQ(with_spec.GetInt("Search", "PhoneBeam", &beam), 0);
  EXPECT_EQ(beam, 400);

  options.frontEndSpec.clear();
  ASSERT_TRUE(WriteResourceKeys(folder.string(), options));
  vok::Resources defaults;
  // The key is put before the merge and must be gone after it. Trained without a specification,
  // the written file therefore has to take the name away, not just leave it out.
  defaults.Put("FrontEnd", "FrontEndSpecFile", "set by someone else");
  ASSERT_TRUE(read(&defaults));
  EXPECT_NE(defaults.Get("FrontEnd", "FrontEndSpecFile", &value), 0) << value;
  EXPECT_EQ(defaults.GetInt("Search", "PhoneBeam", &beam), 0);

  // Models with a discriminant projection name the folder's LDA matrix
  // file; trained again without one, the name goes.
  options.discriminantDims = 50;
  ASSERT_TRUE(WriteResourceKeys(folder.string(), options));
  vok::Resources with_lda;
  ASSERT_TRUE(read(&with_lda));
  ASSERT_EQ(with_lda.Get("Vastel", "LDA_MatrixFileName", &value), 0);
  EXPECT_EQ(fs::path(value), fs::absolute(folder / "LDA"));
  options.discriminantDims = 0;
  ASSERT_TRUE(WriteResourceKeys(folder.string(), options));
  vok::Resources without_lda;
  ASSERT_TRUE(read(&without_lda));
  EXPECT_NE(without_lda.Get("Vastel", "LDA_MatrixFileName", &value), 0) << value;

  options.frontEndSpec = (folder / "missing.ini").string();
  // An unreadable specification makes WriteResourceKeys fail instead of naming a file it could not
  // copy.
  EXPECT_FALSE(WriteResourceKeys(folder.string(), options));
  fs::remove_all(folder);
}

TEST(ResourceKeys, GiveTheSearchASyllableInsertionPenaltyOnlyWhenOneIsSet) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(testing::TempDir()) / ("search_keys_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The folder starts with a penalty of -300 from some earlier training.
  std::ofstream(folder / "Resources") << "Search.SyllableInsertionPenalty\t-300\n";
  // The penalty as the engine's search reads it over its default of -50.
  const auto penalty = [&] {
    vok::Resources resources;
    EXPECT_EQ(resources.Merge((folder / "Resources").string().c_str()), 0);
    vok::SearchParameters parameters;
    parameters[vok::SearchParameters::kSyllableInsertionPenalty] = -50;
    parameters.ReadKept(resources, vok::SearchParameters::kBeamKeys);
    return parameters[vok::SearchParameters::kSyllableInsertionPenalty];
  };

  TrainingOptions options;
  options.syllableInsertionPenalty = 0;
  ASSERT_TRUE(WriteResourceKeys(folder.string(), options));
  // A penalty of 0 is written as a real value rather than treated as unset, so the search reads 0,
  // not its default.
  EXPECT_EQ(penalty(), 0);
  options.syllableInsertionPenalty = -120;
  ASSERT_TRUE(WriteResourceKeys(folder.string(), options));
  EXPECT_EQ(penalty(), -120);
  // Trained again without one, an earlier models' penalty goes.
  options.syllableInsertionPenalty.reset();
  ASSERT_TRUE(WriteResourceKeys(folder.string(), options));
  // With the option reset, neither -120 nor the original -300 may remain, so the search falls back
  // to -50.
  EXPECT_EQ(penalty(), -50);
  fs::remove_all(folder);
}

}  // namespace
