/*
 * Checks that MakeInstallTree lays out a tree the engine library can start on, and that bad
 * options are refused with messages that name the fault. The first test writes generator-like
 * output for two dialects into a temporary folder and runs the tool on it. It checks the copied
 * data, the registry script and the default user files, then points an in-memory registry at the
 * tree and starts the library once for each created user. The second test feeds bad dialect names,
 * a missing source folder, a missing converter folder and an empty output path, and checks each
 * error text.
 */
#include "tools/make_engine_install/install_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/SyllableLatticeEngine/p2h_system.h"
#include "engine/api/shared_section.h"
#include "engine/api/tests/engine_tree.h"
#include "engine/api/tests/scripted_windows.h"
#include "engine/api/utterance_set_file.h"
#include "engine/api/vok_library.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/files/resources.h"
#include "platform/registry_store.h"
#include "tests/support/temporary_directory.h"

namespace make_engine_install {
namespace {

// What the generators leave: a vocabulary folder and a model folder per
// dialect.
void WriteSources(const testing_support::TemporaryDirectory& folder) {
  // Each dialect gets the same vocabulary files, an HMap, a grammar under Grammars, and a stub
  // model file under hwr/.
  for (const char* dialect : {"China", "Hongkong"}) {
    const std::string base = std::string("lang/") + dialect;
    std::filesystem::create_directories(folder.path() / base / "Grammars");
    vok::api::testing::WriteLanguageFiles(folder.File(base));
    folder.Write(base + "/HMap", "1\nba \xB0\xCB\n");
    folder.Write(base + "/Grammars/CName", "%BIGRAM CNAME\n");
    std::filesystem::create_directories(folder.path() / "hwr" / dialect);
    folder.Write(std::string("hwr/") + dialect + "/HWRSC", "model");
  }
  // The keyboard map and the converter files are written once in lang/ and shared by both
  // dialects. The options below pass lang/Keyboard and lang for them.
  vok::api::testing::WriteKeyboardMap(folder.File("lang"));
  vok::api::testing::WriteScriptConverterFiles(folder.File("lang"));
  folder.Write("speech.bin", "speech model");
}

TEST(InstallTree, TheEngineStartsOnTheTree) {
  testing_support::TemporaryDirectory folder;
  WriteSources(folder);
  InstallOptions options;
  options.out = folder.File("tree");
  // Each dialect gets two sources, a vocabulary folder and a model folder. The checks below expect
  // both to land in Data/<dialect> (Data/China/HWRSC next to Data/China/Grammars/CName).
  for (const char* dialect : {"China", "Hongkong"}) {
    options.sources.push_back({dialect, folder.File(std::string("lang/") + dialect)});
    options.sources.push_back({dialect, folder.File(std::string("hwr/") + dialect)});
  }
  options.keyboard_map = folder.File("lang/Keyboard");
  options.converter_folder = folder.File("lang");
  options.user_speech = folder.File("speech.bin");
  options.windows_path = "C:\\VOK";
  ASSERT_EQ(MakeInstallTree(options), "");
  // The expected users ChinaMale and HongkongMale are one per dialect, named after it.
  for (const char* file : {"Data/China/HWRSC", "Data/China/Grammars/CName", "Data/Hongkong/HMap",
                           "Data/Keyboard", "Users/ChinaMale/Speech", "Users/HongkongMale/Prefs"})
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "tree" / file)) << file;
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "tree" / "Code"));
  // The .reg text uses CRLF line ends and doubles each backslash inside the quoted value, so the
  // path C:\VOK is written as C:\\VOK.
  EXPECT_EQ(
      folder.Read("tree/InstallPath.reg"),
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\TVRN\\VOK-P]\r\n\"InstallPath\"=\"C:\\\\VOK\"\r\n");

  // The profiles are utterance sets the engine reads; the preferences hold
  // the default levels.
  vok::api::CUtteranceSetFile profile;
  ASSERT_EQ(profile.Open(folder.File("tree/Users/HongkongMale/enroll")), vok::api::kVokOk);
  // The Hongkong profile carries dialect 0x200, the same code that appears second in the installed
  // dialect list checked below.
  EXPECT_EQ(profile.header().dialect, 0x200u);
  vok::Resources prefs;
  ASSERT_GE(prefs.Merge(folder.File("tree/Users/ChinaMale/Prefs").c_str()), 0);
  int level = 0;
  ASSERT_GE(prefs.GetInt("Speech", "Level", &level), 0);
  // 2048 is the Speech Level the test expects in each user's default preferences.
  EXPECT_EQ(level, 2048);

  // The engine's own scan and start-up on the tree.
  platform::MemoryRegistryStore machine, user;
  vok::api::testing::ScriptedWindows windows;
  // Both registry stores are in memory and window calls are scripted. The string predicate answers
  // true to everything, and the uint32 callback does nothing.
  vok::api::VokLibrary library(vok::api::LibraryEnvironment{
      machine, user, windows, [](const std::string&) { return true; }, [](std::uint32_t) {}});
  // The shared instance counter is set to zero before the library starts, so each run begins from
  // a known count.
  vok::api::SharedSection().instance_count.store(0);
  // Writing InstallPath under the engine's key does here what importing the tree's .reg file would
  // do.
  machine.WriteText(vok::api::kEngineRegistryKey, "InstallPath", folder.File("tree"));
  ASSERT_EQ(library.UpdateUsers(), vok::api::kVokOk);
  for (const char* name : {"HongkongMale", "ChinaMale"}) {
    ASSERT_EQ(library.SetCurrentUser(name), vok::api::kVokOk) << name;
    ASSERT_EQ(library.InitializeEx(vok::api::kKeyboardRecognizerFlag), vok::api::kVokOk) << name;
    // The keyboard system reads the tree's keyboard map.
    EXPECT_GT(library.engine()->keyboard->system().keyboard_map()->key_count(), 0) << name;
    // The script converter reads the tree's files.
    const auto& [simplified, traditional] = vok::api::testing::ScriptConverterWords()[0];
    char converted[16] = {};
    // The converted buffer is zero-filled beforehand, so its contents can be read back as a C
    // string.
    EXPECT_EQ(library.ConvertScript(simplified.c_str(), 2, converted, 4), vok::api::kVokOk) << name;
    EXPECT_EQ(std::string(converted), traditional) << name;
    std::uint32_t count = 0;
    ASSERT_EQ(library.GetNumUsers(&count), vok::api::kVokOk);
    EXPECT_EQ(count, 2u);
    std::uint32_t dialects[8];
    count = 8;
    ASSERT_EQ(library.GetInstalledDialects(&count, dialects), vok::api::kVokOk);
    // Exactly two dialects are expected, 0x10 first and 0x200 second.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(dialects[0], 0x10u);
    EXPECT_EQ(dialects[1], 0x200u);
    // Destroy ends each start-up, so the next user is set and initialized from scratch.
    library.Destroy();
  }
}

TEST(InstallTree, BadSourcesAreNamed) {
  testing_support::TemporaryDirectory folder;
  InstallOptions options;
  options.out = folder.File("tree");
  // Refused names include the empty name, "." and "..", and any name with a forward or backward
  // slash.
  for (const char* name : {"", ".", "..", "../China", "Data/China", "a\\b"}) {
    options.sources = {{name, folder.path().string()}};
    EXPECT_EQ(MakeInstallTree(options), std::string("not a dialect folder name: ") + name);
  }
  // All of these refusals happen before the output folder is created.
  EXPECT_FALSE(std::filesystem::exists(folder.File("tree")));  // refused before anything was made
  options.sources = {{"China", folder.File("nowhere")}};
  EXPECT_EQ(MakeInstallTree(options), "no folder " + folder.File("nowhere"));
  options.sources.clear();
  options.converter_folder = folder.File("nowhere");
  // With no sources left, the converter folder is still copied, and the error names its first
  // missing file, G2bchar.tab. find is used because the message may carry more text.
  EXPECT_NE(MakeInstallTree(options).find("cannot copy " + folder.File("nowhere/G2bchar.tab")),
            std::string::npos);
  // The converter folder is still bad here, yet the exact text expected is "no output folder", so
  // the output path is checked before any copying.
  options.out.clear();
  EXPECT_EQ(MakeInstallTree(options), "no output folder");
}

}  // namespace
}  // namespace make_engine_install
