// make_engine_install: lays out the engine's installation tree around the
// generated data folders.
//   make_engine_install --out DIR [--data DIALECT=FOLDER]... [--keyboard FILE]
//                       [--converter FOLDER] [--user-speech FILE] [--windows-path PATH]
#include <iostream>
#include <string>
#include <string_view>

#include "tools/make_engine_install/install_tree.h"

namespace {

void PrintUsage() {
  std::cerr << "usage: make_engine_install --out DIR [--data DIALECT=FOLDER]... [--keyboard FILE]\n"
               "                           [--converter FOLDER] [--user-speech FILE] [--windows-path PATH]\n";
}

}  // namespace

// argv[0] plus flag/value pairs makes argc odd, so an even argc means the last flag has no value.
// For example, argc 4 is the program, --out, DIR and a --data with nothing after it.
int main(int argc, char** argv) {
  make_engine_install::InstallOptions options;
  if (argc % 2 == 0) {
    PrintUsage();
    return 2;
  }
  // Arguments are read two at a time, so a value that begins with "--" is still taken as a value.
  // Repeating a single-valued flag overwrites the earlier value, while each --data adds another
  // source.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--out") {
      options.out = value;
    } else if (flag == "--data") {
      const std::size_t equals = value.find('=');
      // The dialect name before '=' must not be empty ("=lang" is refused), but the folder after
      // it may be, as in "China=".
      if (equals == std::string::npos || equals == 0) {
        PrintUsage();
        return 2;
      }
      // The value is split at the first '=', so "a=b=c" gives dialect "a" and folder "b=c".
      options.sources.push_back({value.substr(0, equals), value.substr(equals + 1)});
    } else if (flag == "--keyboard") {
      options.keyboard_map = value;
    } else if (flag == "--converter") {
      options.converter_folder = value;
    } else if (flag == "--user-speech") {
      options.user_speech = value;
    } else if (flag == "--windows-path") {
      options.windows_path = value;
    } else {
      PrintUsage();
      return 2;
    }
  }
  // An empty string means success and any other text is the failure message. Tree failures exit
  // with 1, usage errors with 2.
  const std::string error = make_engine_install::MakeInstallTree(options);
  if (!error.empty()) {
    std::cerr << "make_engine_install: " << error << "\n";
    return 1;
  }
  // This parser never fills options.users, so the count printed is whatever the list holds after
  // MakeInstallTree has run.
  std::cout << options.out << ": engine tree with " << options.sources.size() << " data folders and "
            << options.users.size() << " users\n";
  return 0;
}
