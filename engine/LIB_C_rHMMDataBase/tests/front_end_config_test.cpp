/*
 * Checks the front end's spec-file path and its parameter lookups. A front end configured from
 * text must write back compact values and produce the same feature vectors as the built-in set-up.
 * The lookup tests cover stored values first, then the file, then the default, plus buffer limits,
 * long lines, and the file being read only once. A table of broken configurations must each fail
 * with its own message and leave the front end empty, ready for the built-in set-up. A second
 * set-up of the same front end is refused.
 */
#include <gtest/gtest.h>

#include "engine/LIB_C_rHMMDataBase/c_r_front_end.h"
#include "engine/LIB_C_rHMMDataBase/c_r_parameter_set.h"
#include "engine/LIB_C_rHMMDataBase/tests/spec_file.h"
#include "engine/LIB_C_rHMMDataBase/tests/test_signals.h"
#include "engine/LIB_C_rHMMDataBase/tests/unique_path.h"

namespace {

TEST(FrontEndSpecFile, WrittenOutBuiltInSetUpGivesTheSameFeatures) {
  // The text exercises the parser with a ';' comment line, inline ';' comments, a tab after '=',
  // blanks inside a stream list, single and double quotes, and a CRLF ending.
  const std::string text =
      "; front end of the test\n"
      "[FrontEnd]\n"
      "SamplingRate = 11025 ; Hz\n"
      "NumSamplesFrameAdvance =\t110;\n"
      "NumSamplesPerFrame = 165\n"
      "MaxNumFrame = 1500\n"
      "NumStreams = 2\n"
      "Stream-0 = "
      "1,13,2,3,0,14,4,26,5,15,16,27,17,18,6,28,29,30,7,31,19,20,8,9,32,33,21,34,35,22,10,11,23,12,36,"
      "24,37,25,38\n"
      "Stream-1 = 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49;\n"
      "BasicFeature = \"Cepstrum[13],Pitch[11]\"\n"
      "DeriveFeature = Cepstrum::DeltaCepstrum[13],  Cepstrum::DeltaDeltaCepstrum[13]\n"
      "SingleOpVector = Cepstrum[13], Cepstrum::DeltaCepstrum[13], Cepstrum::DeltaDeltaCepstrum[13], "
      "Pitch[11]\n"
      "SingleOpVectorDim = 50\n"
      "Window = 'Hamming'\n"
      "[MelFilter]\n"
      "FftSize = 256\n"
      "NumMelFilters = 40\r\n";
  C_rFrontEnd fromFile;
  std::string output;
  ASSERT_EQ(spec_file::ConfigureText(fromFile, text, &output), 0) << output;
  C_rFrontEnd standard;
  ASSERT_EQ(standard.setup_Std(1), 0);
  // Written-back values are compacted and end in ';', whatever spacing the input had.
  EXPECT_NE(
      fromFile.get_SpecText().find("[FrontEnd]\nSamplingRate = 11025;\nNumSamplesFrameAdvance = 110;\n"),
      std::string::npos);
  // In the built-in set-up's spec text, sections are separated by blank lines.
  EXPECT_NE(standard.get_SpecText().find(";\n\n\n[MelFilter]\nFftSize = 256;\n"), std::string::npos);

  const auto samples = test_signals::Speech();
  // 11025 samples at 11025 Hz is one second of speech; both front ends must yield the same number
  // of frames.
  const int frames = fromFile.generate_Feature_Buffer(0, samples.data(), 11025);
  ASSERT_EQ(standard.generate_Feature_Buffer(0, samples.data(), 11025), frames);
  for (int t = 0; t < frames; ++t) {
    // 50 values per frame, matching SingleOpVectorDim.
    const std::vector<float> a(fromFile.get_SingleOpVector(0, t), fromFile.get_SingleOpVector(0, t) + 50);
    const std::vector<float> b(standard.get_SingleOpVector(0, t), standard.get_SingleOpVector(0, t) + 50);
    ASSERT_EQ(a, b) << t;
  }
}

TEST(FrontEndSpecFile, ParameterSetPrefersStoredValuesThenFileThenDefault) {
  const std::string path = unique_path::Make("parameter_set") + ".ini";
  {
    std::ofstream out(path);
    // The first "Key" line starts with ';' and is skipped. "Other" is in section B, so a lookup in
    // A falls to the default.
    out << "[A]\n;Key = commented\nKey   = from file\n[B]\nOther = 2\n";
  }
  C_rParameterSet parameters(path);
  // Captured because the messages go to standard output unless the host routes them.
  testing::internal::CaptureStdout();
  EXPECT_EQ(parameters.GetString("A", "Key", "default"), "from file");
  EXPECT_EQ(parameters.GetString("A", "Other", "default"), "default");
  // "2" from the file is parsed by GetInt, so the default 7 is not used.
  EXPECT_EQ(parameters.GetInt("B", "Other", 7), 2);
  char small[8];
  EXPECT_EQ(parameters.GetString("A", "Key", "", small, sizeof small), 0);
  // Seven characters and the terminator fill the 8-byte buffer.
  EXPECT_STREQ(small, "from fi");
  char big[2048];
  // 2048 bytes is above the limit, so the call returns -1 and prints the error.
  EXPECT_EQ(parameters.GetString("A", "Key", "", big, sizeof big), -1);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("Cannot find [A, Other] using default default"), std::string::npos);
  EXPECT_NE(output.find("Error at readEntry 1024 char only."), std::string::npos);
  // Put replaces the value already cached from the file.
  parameters.Put("A", "Key", "stored");
  EXPECT_EQ(parameters.GetString("A", "Key", "default"), "stored");
  std::remove(path.c_str());
}

TEST(FrontEndSpecFile, LongLinesStayWholeAndTheFileIsReadOnce) {
  const std::string path = unique_path::Make("parameter_set_long") + ".ini";
  const std::string long_value(3000, 'v');
  {
    std::ofstream out(path);
    // A comment longer than any line buffer, whose tail looks like a key.
    out << "[FrontEnd]\n;" << std::string(1012, 'c') << "Window = Rectangular\n"
        << "Long = " << long_value << "\n"
        << "[" << std::string(300, 's') << "]\nKey = in the long section\n";
  }
  C_rParameterSet parameters(path);
  testing::internal::CaptureStdout();
  // This first lookup reads the whole file. The long comment line starts with ';', so its tail is
  // never taken as a key and the default is returned.
  EXPECT_EQ(parameters.GetString("FrontEnd", "Window", "Hamming"), "Hamming");
  std::remove(path.c_str());
  // The 3000-character value survives the read whole and is cut to 1023 characters only when it is
  // cached.
  EXPECT_EQ(parameters.GetString("FrontEnd", "Long", ""), long_value.substr(0, 1023))
      << "read from the lines read before the file went";
  // A 300-character section name is matched in full.
  EXPECT_EQ(parameters.GetString(std::string(300, 's').c_str(), "Key", ""), "in the long section");
  testing::internal::GetCapturedStdout();
}

struct RefusedCase {
  const char* name;
  std::vector<spec_file::Line> changes;
  const char* message;
};

TEST(FrontEndSpecFile, RefusedConfigurations) {
  // At 1000 Hz the pitch lag band holds 6 lags, too few for the shifts of Pitch[11].
  const std::vector<spec_file::Line> pitchOnly = {{"FrontEnd", "SamplingRate", "1000"},
                                                  {"FrontEnd", "BasicFeature", "Pitch[11]"},
                                                  {"FrontEnd", "DeriveFeature", ""},
                                                  {"FrontEnd", "SingleOpVector", "Pitch[11]"},
                                                  {"FrontEnd", "SingleOpVectorDim", "11"},
                                                  {"FrontEnd", "NumStreams", "1"},
                                                  {"FrontEnd", "Stream-0", "0,1,2,3,4,5,6,7,8,9,10"}};
  // 13 x 330382100 values: 17 GB, which a 32-bit size_t wraps to 4 values.
  const std::vector<spec_file::Line> framesBeyondMemory = {
      {"FrontEnd", "BasicFeature", "Cepstrum[13]"},
      {"FrontEnd", "DeriveFeature", ""},
      {"FrontEnd", "SingleOpVector", "Cepstrum[13]"},
      {"FrontEnd", "SingleOpVectorDim", "13"},
      {"FrontEnd", "NumStreams", "1"},
      {"FrontEnd", "Stream-0", "0,1,2,3,4,5,6,7,8,9,10,11,12"},
      {"FrontEnd", "MaxNumFrame", "330382100"}};
  // Each case names the lines it changes and the text its refusal must print.
  const RefusedCase cases[] = {
      {"check sum", {{"FrontEnd", "SingleOpVectorDim", "49"}}, "Check sum of SingleOpVector dim"},
      {"window", {{"FrontEnd", "Window", "Blackman"}}, "Window [Blackman] not suppported."},
      {"no rate", {{"FrontEnd", "SamplingRate", ""}}, "SamplingRate not set."},
      {"no frame", {{"FrontEnd", "NumSamplesPerFrame", ""}}, "NumSamplesPerFramee not set."},
      {"stream index",
       {{"FrontEnd", "Stream-1", "39,50"}},
       " Stream-1, entry 1 = 50 idx out of range. Valid range is 0..49"},
      {"no stream", {{"FrontEnd", "NumStreams", "3"}}, "Expecting Stream-2 assignment."},
      {"feature",
       {{"FrontEnd", "BasicFeature", "Cepstrum[13],Formant[11]"}},
       "Error : Basic Feature [1] = Formant, (feature not supported)"},
      {"zero dim", {{"FrontEnd", "BasicFeature", "Cepstrum[13],Pitch[0]"}}, "dim = 0 (dimension error)"},
      {"fft shorter than frame", {{"MelFilter", "FftSize", "128"}}, "FftSize = 128"},
      {"fft not a power of two", {{"MelFilter", "FftSize", "300"}}, "FftSize = 300"},
      {"no filters", {{"MelFilter", "NumMelFilters", "0"}}, "NumMelFilters = 0"},
      {"shift beyond frame",
       {{"FrontEnd", "NumSamplesFrameAdvance", "200"}},
       "NumSamplesFrameAdvance exceeds"},
      {"empty lag range", pitchOnly, "too few for Pitch[11]"},
      {"frames beyond memory", framesBeyondMemory, "MaxNumFrame = 330382100 too large for Cepstrum[13]"},
      {"delta of another size",
       {{"FrontEnd", "DeriveFeature", "Cepstrum::DeltaCepstrum[12]"}},
       "dimension error"},
      {"noise band",
       {{"MelFilter", "NoiseSpectrumFilter", "1"}, {"MelFilter", "fMaxSpectralPercentage", "100"}},
       "fMaxSpectralPercentage"},
  };
  C_rFrontEnd standard;
  ASSERT_EQ(standard.setup_Std(1), 0);
  using Feature = C_rFrontEnd::Feature;
  for (const RefusedCase& c : cases) {
    C_rFrontEnd frontEnd;
    std::string output;
    EXPECT_EQ(spec_file::Configure(frontEnd, c.changes, &output), -1) << c.name;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ":\n" << output;
    // Nothing of a refused set-up stays behind: the built-in one follows.
    EXPECT_EQ(frontEnd.get_NumStreams(), 0) << c.name;
    ASSERT_EQ(frontEnd.setup_Std(1), 0) << c.name;
    ASSERT_EQ(frontEnd.get_NumStreams(), standard.get_NumStreams()) << c.name;
    for (int s = 0; s < standard.get_NumStreams(); ++s)
      EXPECT_EQ(frontEnd.get_StreamDim(s), standard.get_StreamDim(s)) << c.name;
    for (Feature f :
         {Feature::kCepstrum, Feature::kDeltaCepstrum, Feature::kDeltaDeltaCepstrum, Feature::kPitch})
      EXPECT_EQ(frontEnd.get_FeaturePosition(f), standard.get_FeaturePosition(f)) << c.name;
    EXPECT_EQ(frontEnd.get_HoldBack(), standard.get_HoldBack()) << c.name;
    EXPECT_EQ(frontEnd.get_NumInputs(), 1) << c.name;
  }
}

TEST(FrontEndSpecFile, SecondSetUpIsRefused) {
  C_rFrontEnd frontEnd;
  ASSERT_EQ(frontEnd.setup_Std(1), 0);
  testing::internal::CaptureStdout();
  // Once set up, a front end refuses another set-up and reports "Re-assignment error".
  EXPECT_EQ(frontEnd.setup_Std(1), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Re-assignment error"), std::string::npos);
}

}  // namespace
