/*
 * Builds the engine's installation tree under one output folder and writes the registry text that
 * points at it. MakeInstallTree checks every dialect name before touching the disk, then creates
 * Code, Data and Users. It copies the dialect folders, the keyboard map and the converter files
 * into Data, adds each user through AddUser, and writes InstallPath.reg last. It returns at the
 * first failure with a message, leaving whatever was already made in place; an empty string means
 * success.
 */
#include "tools/make_engine_install/install_tree.h"

#include <filesystem>

#include "engine/SyllableLatticeEngine/converter_files.h"
#include "engine/api/data_folders.h"
#include "engine/api/utterance_set_file.h"
#include "engine/core/files/resources.h"
#include "platform/file_access.h"

namespace make_engine_install {
namespace {

namespace fs = std::filesystem;

bool WriteText(const fs::path& path, const std::string& text) {
  return platform::WriteWholeFile(path.string(),
                                  {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Escapes backslash and double quote for a REGEDIT4 string value, so C:\vok becomes C:\\vok in the
// file.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Makes Users/<name> with an enroll file holding an empty utterance set stamped with the user's
// dialect and a Prefs file with two Speech values. When speech is given, it also copies that file
// as Speech. Returns the first failure text, or an empty string.
std::string AddUser(const fs::path& users, const InstallUser& user, const std::string& speech) {
  const fs::path folder = users / user.name;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return "cannot make " + folder.string();
  vok::api::UtteranceSetContents profile;
  profile.header.dialect = user.dialect;
  if (!platform::WriteWholeFile((folder / "enroll").string(),
                                vok::api::WriteUtteranceSet(profile, vok::api::kUtteranceSetVersion)))
    return "cannot write " + (folder / "enroll").string();
  vok::Resources prefs;
  prefs.PutInt("Speech", "BLevel", 100);
  prefs.PutInt("Speech", "Level", 2048);
  // Resources::Write reports failure with a negative result.
  if (prefs.Write((folder / "Prefs").string().c_str()) < 0)
    return "cannot write " + (folder / "Prefs").string();
  if (!speech.empty()) {
    fs::copy_file(speech, folder / "Speech", fs::copy_options::overwrite_existing, error);
    if (error) return "cannot copy " + speech + ": " + error.message();
  }
  return {};
}

}  // namespace

std::vector<InstallUser> DefaultUsers() { return {{"ChinaMale", 0x10}, {"HongkongMale", 0x200}}; }

// Each line ends in CRLF. The path is escaped because it sits inside a quoted value.
std::string InstallPathRegistryText(const std::string& windows_path) {
  return "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\" + std::string(vok::api::kEngineRegistryKey) +
         "]\r\n\"InstallPath\"=\"" + Escaped(windows_path) + "\"\r\n";
}

std::string MakeInstallTree(const InstallOptions& options) {
  if (options.out.empty()) return "no output folder";
  // A dialect is one folder of "Data", never a path out of it.
  for (const DialectSource& source : options.sources) {
    // Rejecting empty names, ".", ".." and any name with a slash or backslash keeps
    // root/Data/dialect exactly one level inside Data.
    if (source.dialect.empty() || source.dialect == "." || source.dialect == ".." ||
        source.dialect.find_first_of("/\\") != std::string::npos)
      return "not a dialect folder name: " + source.dialect;
  }
  // The root is made absolute so the default Windows path below is a full path.
  const fs::path root = fs::absolute(options.out);
  std::error_code error;
  for (const char* base : {"Code", "Data", "Users"}) {
    fs::create_directories(root / base, error);
    if (error) return "cannot make " + (root / base).string();
  }
  for (const DialectSource& source : options.sources) {
    if (!fs::is_directory(source.folder)) return "no folder " + source.folder;
    const fs::path target = root / "Data" / source.dialect;
    fs::create_directories(target, error);
    // A recursive copy with overwrite merges several sources into one dialect. A file present in
    // two sources ends up with the later source's copy.
    fs::copy(source.folder, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    if (error) return "cannot copy " + source.folder + ": " + error.message();
  }
  if (!options.keyboard_map.empty()) {
    fs::copy_file(options.keyboard_map, root / "Data" / "Keyboard", fs::copy_options::overwrite_existing,
                  error);
    if (error) return "cannot copy " + options.keyboard_map + ": " + error.message();
  }
  if (!options.converter_folder.empty()) {
    const fs::path source = options.converter_folder;
    for (const char* name : {vok::ConverterFiles::kCharacterMap, vok::ConverterFiles::kLexicon,
                             vok::ConverterFiles::kModel, vok::ConverterFiles::kTermMap}) {
      // Only the term map may be missing. The other three files must exist, or the copy fails.
      const bool optional = std::string(name) == vok::ConverterFiles::kTermMap;
      if (optional && !fs::exists(source / name)) continue;
      fs::copy_file(source / name, root / "Data" / name, fs::copy_options::overwrite_existing, error);
      if (error) return "cannot copy " + (source / name).string() + ": " + error.message();
    }
  }
  // Users are added in order, and the first failure stops the rest.
  for (const InstallUser& user : options.users) {
    const std::string failure = AddUser(root / "Users", user, options.user_speech);
    if (!failure.empty()) return failure;
  }
  std::string windows = options.windows_path;
  if (windows.empty()) {
    // For example, root /opt/vok gives Z:\opt\vok.
    windows = "Z:" + root.string();
    for (char& c : windows) c = c == '/' ? '\\' : c;
  }
  if (!WriteText(root / "InstallPath.reg", InstallPathRegistryText(windows)))
    return "cannot write " + (root / "InstallPath.reg").string();
  return {};
}

}  // namespace make_engine_install
