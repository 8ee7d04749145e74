/*
 * Builds throwaway install trees and their data files for engine tests. EngineTree makes a
 * uniquely named folder under the system temp directory with "Code", "Data" and "Users", and
 * removes it on destruction; AddDialect and AddUser fill it. The free writers produce a dialect's
 * lexicon, core model, optional page model and pronunciation tree, as well as the script
 * converter's files and the keyboard map, mostly from the fixed list of TreeWords.
 * WriteLexiconAndModel is shared by them: it writes the text lexicon and core model, loads the
 * model back, and only then builds the binary lexicon from both.
 */
#include "engine/api/tests/engine_tree.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "engine/core/containers/string_map.h"
#include "engine/core/language_model/core_lm.h"
#include "engine/core/language_model/page_lm.h"
#include "engine/core/language_model/testing/lm_file_writers.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/lexicon.h"

namespace vok::api::testing {

EngineTree::EngineTree() {
  // The folder name joins a random number with this process-wide counter, so trees made one after
  // another in the same run get different names; the counter is atomic so concurrent constructors
  // still each take their own value.
  static std::atomic<int> serial{0};
  const auto folder = std::filesystem::temp_directory_path() /
                      ("vok_tree_" + std::to_string(std::random_device{}()) + "_" + std::to_string(serial++));
  // Clears anything left under the same name before the three subfolders are created.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "Code");
  std::filesystem::create_directories(folder / "Data");
  std::filesystem::create_directories(folder / "Users");
  root_ = folder.string();
}

// The error_code overload keeps a failed removal from throwing out of the destructor; such
// failures are ignored.
EngineTree::~EngineTree() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

// Missing parent folders are created first, so any relative path under the root can be written;
// binary mode writes the bytes unchanged, and the temporary stream is closed at the end of the
// statement.
void EngineTree::WriteFile(const std::string& relative, const std::string& bytes) const {
  const std::filesystem::path path = Path(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Built once and shared, and its order matters: WriteSpokenLanguageFiles gives word w the lexicon
// id w and attaches its pron at that id, and WriteKeyboardMap splits each pron at both '/' and
// '-'.
const std::vector<TreeWord>& TreeWords() {
  static const std::vector<TreeWord> words = {{"\xb0\xcb", "BA1", 50},
                                              {"\xb0\xd6", "BA4", 40},
                                              {"\xc2\xed", "MA3", 30},
                                              {"\xc2\xe8", "MA1", 20},
                                              {"\xd6\xd0", "ZHONG1/ZHONG4", 900},
                                              {"\xb9\xfa", "GUO2", 100},
                                              {"\xd6\xd0\xb9\xfa", "ZHONG1-GUO2", 1000}};
  return words;
}

// Writes the default language files with no extra characters and no page model, then deletes
// "Pron" if the dialect should lack one and adds "HMap" only when asked.
void EngineTree::AddDialect(const std::string& dialect, bool with_pron, bool with_map) {
  const std::string folder = Path("Data/" + dialect);
  std::filesystem::create_directories(folder);
  WriteLanguageFiles(folder);
  if (!with_pron) std::filesystem::remove(folder + "/Pron");
  if (with_map) WriteFile("Data/" + dialect + "/HMap", "2\nba \xb0\xcb\xb0\xd3\nma \xc2\xe8\n");
}

namespace {

using CountedWords = std::vector<std::pair<std::string, int>>;

// "<lexicon>.txt", the binary "<lexicon>" and the core model "<model>" in
// `folder`: the words, then the class tokens in classes of their own, then
// the words after them; all words in one class after the tokens'. With a
// page model, "LM2" too, and the words' page classes (the core class where
// `page_classes` names none).
void WriteLexiconAndModel(const std::string& folder, const CountedWords& words, const CountedWords& after,
                          const std::string& lexicon_name, const std::string& model_name,
                          const PageModel* page = nullptr) {
  static const char* const kTokens[] = {"<S>",     "</S>",           "<UNK>",  "<PERSON>", "<PLACE>",
                                        "<IDIOM>", "<ORGANIZATION>", "<DATE>", "<TIME>"};
  // Ids cover the given words, the nine class tokens, then the words after; e.g. 7 tree words and
  // 2 spoken words give 18.
  const int n = static_cast<int>(words.size() + 9 + after.size());
  std::string text = "Words " + std::to_string(n) + "\nClasses 10\n";
  int id = 0;
  // Each call takes the next id, so ids follow write order; the page class equals the core class
  // unless the page model names the word.
  const auto line = [&](const std::string& word, int word_class, int count) {
    int page_class = word_class;
    if (page != nullptr && page->classes.count(word) != 0) page_class = page->classes.at(word);
    text += std::to_string(id++) + " " + word + " " + std::to_string(word_class) + " " +
            std::to_string(count) + " " + std::to_string(page_class) + "\n";
  };
  // Ordinary words share class 9, the one after the nine tokens, whose index t is their class;
  // this is why the header says "Classes 10".
  for (const auto& [word, count] : words) line(word, 9, count);
  for (int t = 0; t < 9; ++t) line(kTokens[t], t, 5);
  for (const auto& [word, count] : after) line(word, 9, count);
  const std::string text_path = folder + "/" + lexicon_name + ".txt";
  const std::string model_path = folder + "/" + model_name;
  std::ofstream(text_path, std::ios::binary) << text;
  vok_testing::OlderClassBigramModel core;
  core.words = n;
  core.classes = 10;
  core.shift = 9;  // as the generated models: 255 steps span the useful costs
  core.person = 3;
  core.place = 4;
  // 100 entries, the classes squared, all set to the same value.
  core.table.assign(100, 40);
  vok_testing::WriteFileBytes(model_path, core.Write());
  // The model is read back from its file, so the lexicon is built against exactly what was
  // written.
  vok::CoreLM model(nullptr, model_path.c_str());
  std::unique_ptr<vok::PageLM> page_model;
  if (page != nullptr) {
    // Copied so the caller's model stays unchanged; its word count is forced to n to agree with
    // the lexicon.
    vok_testing::OlderPageModel written = page->model;
    written.words = n;
    const std::string page_path = folder + "/LM2";
    vok_testing::WriteFileBytes(page_path, written.Write());
    page_model = std::make_unique<vok::PageLM>(page_path.c_str(), vok::PageLM::kOrder, 1.0f,
                                               vok::PageLM::kDefaultCacheSize);
  }
  vok::CLexicon lexicon(nullptr, text_path.c_str(), &model, page_model.get());
  lexicon.WriteBinary((folder + "/" + lexicon_name).c_str(), 0, 0);
}

}  // namespace

// Characters become spoken words with empty prons: they enter the lexicon after the class tokens
// but get no entry in "Pron".
void WriteLanguageFiles(const std::string& folder, const std::vector<std::string>& characters,
                        const PageModel* page) {
  std::vector<SpokenWord> words;
  for (const std::string& character : characters) words.push_back({character, ""});
  WriteSpokenLanguageFiles(folder, words, page);
}

void WriteSpokenLanguageFiles(const std::string& folder, const std::vector<SpokenWord>& spoken,
                              const PageModel* page) {
  const auto& words = TreeWords();
  CountedWords before, after;
  for (const TreeWord& word : words) before.emplace_back(word.text, word.count);
  for (const SpokenWord& word : spoken) after.emplace_back(word.text, 1);
  WriteLexiconAndModel(folder, before, after, "Lexicon", "LM1", page);
  // Id of the first spoken word: 7 tree words plus 9 tokens give 16.
  const int first = static_cast<int>(words.size() + 9);
  vok::CLexTree tree(first + static_cast<int>(spoken.size()), "-", false);
  for (std::size_t w = 0; w < words.size(); ++w) tree.AddPronsAt(static_cast<int>(w), words[w].pron, true);
  for (std::size_t w = 0; w < spoken.size(); ++w) {
    // Empty prons are skipped, leaving that id without a pronunciation.
    if (!spoken[w].pron.empty()) tree.AddPronsAt(first + static_cast<int>(w), spoken[w].pron.c_str(), true);
  }
  tree.WriteBinary((folder + "/Pron").c_str());
}

const ConverterWords& ScriptConverterWords() {
  // The Simplified (GB2312) words "tou-fa" (hair) and "fa-zhan" (develop) and
  // their Traditional (Big5) forms, in which "fa" is "\xBE\x76" in the one and
  // "\xB5\x6F" in the other.
  static const ConverterWords words = {{"\xCD\xB7\xB7\xA2", "\xC0\x59\xBE\x76"},
                                       {"\xB7\xA2\xD5\xB9", "\xB5\x6F\xAE\x69"}};
  return words;
}

void WriteScriptConverterFiles(const std::string& data_folder) {
  // "tou", "fa" (develop, then hair: the develop form comes first) and "zhan".
  const std::string map =
      std::string("\xCD\xB7\xC0\x59\n") + "\xB7\xA2\xB5\x6F\xBE\x76\n" + "\xD5\xB9\xAE\x69\n";
  std::ofstream(data_folder + "/G2bchar.tab", std::ios::binary) << map;
  CountedWords words;
  // Only the Traditional forms go into the lexicon, each counted 20, with no words after the
  // tokens.
  for (const auto& [simplified, traditional] : ScriptConverterWords()) words.emplace_back(traditional, 20);
  WriteLexiconAndModel(data_folder, words, {}, "PCSysLex", "PCSysLM1");
}

void WriteKeyboardMap(const std::string& data_folder) {
  // A set, so each syllable is written once and in sorted order.
  std::set<std::string> syllables;
  for (const TreeWord& word : TreeWords()) {
    std::string prons = word.pron;
    // Alternatives and syllables both become space-separated; e.g. "ZHONG1/ZHONG4" yields ZHONG1
    // and ZHONG4.
    for (char& c : prons) c = c == '/' || c == '-' ? ' ' : c;
    std::istringstream words(prons);
    for (std::string syllable; words >> syllable;) syllables.insert(syllable);
  }
  std::string text;
  // Each line holds the syllable, the syllable without its last character (the tone digit), then
  // the syllable again; e.g. GUO2 gives "GUO2 GUO GUO2".
  for (const std::string& s : syllables) text += s + " " + s.substr(0, s.size() - 1) + " " + s + "\n";
  const std::string text_path = data_folder + "/Keyboard.txt";
  std::ofstream(text_path, std::ios::binary) << text;
  // The installation's map holds a few hundred keys in a table made for 2000.
  vok::StringMap map(text_path.c_str(), 2000);
  // The text form is removed after the binary map is written, so only "Keyboard" stays.
  map.WriteBinary((data_folder + "/Keyboard").c_str(), 0x4B);
  std::filesystem::remove(text_path);
}

void EngineTree::AddUser(const std::string& name, const UtteranceSetHeader& header,
                         std::size_t profile_bytes) {
  std::filesystem::create_directories(Path("Users/" + name));
  // A size of zero makes just the user folder with no profile.
  if (profile_bytes == 0) return;
  const auto bytes = EncodeUtteranceSetHeader(header);
  // The encoded header is cut to profile_bytes when that is shorter; a larger size writes the
  // whole header without padding.
  WriteFile("Users/" + name + "/enroll",
            std::string(reinterpret_cast<const char*>(bytes.data()), std::min(profile_bytes, bytes.size())));
}

// Only the dialect is set; every other field keeps its default.
UtteranceSetHeader ProfileHeader(std::uint32_t dialect) {
  UtteranceSetHeader header;
  header.dialect = dialect;
  return header;
}

}  // namespace vok::api::testing
