// The engine library where the dispatcher looks for it on a user's machine:
// "VOK-P.DLL" in the Windows folder, and "InstallPath" in the registry
// naming a small tree with the pen data of the China and Hongkong dialects
// and the users that the dispatcher selects. The module comes from the
// "engine" folder beside the test program; the tree lives as long as the
// object. Tests put the module in place and take it away again.
#pragma once

#include <filesystem>
#include <system_error>

#include "engine/api/tests/engine_tree.h"
#include "engine/api/tests/pen_tree.h"
#include "platform/registry_store.h"
#include "platform/system_info.h"
#include "tests/support/executable_directory.h"

namespace program_testing {

class InstalledEngine {
 public:
  InstalledEngine() {
    vok::api::testing::AddDispatcherPenData(tree_);
    platform::MakeMachineRegistryStore()->WriteText(kKey, "InstallPath", tree_.root());
    Place();
  }
  ~InstalledEngine() {
    Remove();
    platform::MakeMachineRegistryStore()->DeleteValue(kKey, "InstallPath");
  }
  InstalledEngine(const InstalledEngine&) = delete;
  InstalledEngine& operator=(const InstalledEngine&) = delete;

  // True when the module is in the Windows folder afterwards.
  static bool Place() {
    std::error_code ignored;
    std::filesystem::copy_file(testing_support::ExecutableDirectory() / "engine" / "VOK-P.DLL", Module(),
                               std::filesystem::copy_options::overwrite_existing, ignored);
    return std::filesystem::exists(Module(), ignored);
  }
  // A machine without the engine library.
  static void Remove() {
    std::error_code ignored;
    std::filesystem::remove(Module(), ignored);
  }
  // Where the dispatcher loads the engine from.
  static std::filesystem::path Module() {
    return std::filesystem::path(platform::WindowsDirectory()) / "VOK-P.DLL";
  }

 private:
  static constexpr char kKey[] = "Software\\TVRN\\VOK-P";
  vok::api::testing::EngineTree tree_;
};

}  // namespace program_testing
