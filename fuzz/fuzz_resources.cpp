// The engine's "Resources" text from the input: merged into a store, every
// value read back as text, number and resolved text, then written out.
#include <string>

#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz_support::ScratchFile("Resources");
  fuzz_support::WriteFile(path, {data, size});
  // The store starts empty, so only what the input defines is read back.
  vok::Resources resources;
  resources.Merge(path.c_str());
  for (int s = 0; s < resources.SectionCount(); ++s) {
    const vok::Resources::Section* section = resources.SectionAt(s);
    if (section == nullptr) continue;
    // The loop is bounded by both the section's count and its actual number of entries, so a count
    // larger than the vector never indexes past it.
    for (int e = 0; e < section->count && e < static_cast<int>(section->entries.size()); ++e) {
      const vok::Resources::Entry& entry = section->entries[static_cast<std::size_t>(e)];
      std::string text;
      resources.Get(section->name.c_str(), entry.key.c_str(), &text);
      char small[8];
      // The same value is read into a buffer of only 8 bytes, exercising the length-bounded form
      // of Get.
      resources.Get(section->name.c_str(), entry.key.c_str(), small, sizeof small);
      int number = 0;
      resources.GetInt(section->name.c_str(), entry.key.c_str(), &number);
      float real = 0.0f;
      resources.GetFloat(section->name.c_str(), entry.key.c_str(), &real);
      char resolved[vok::Resources::kValueBuffer];
      // Resolution works on the text read above, into a buffer of the store's own value size.
      vok::Resources::ResolveVariables(text.c_str(), resolved, sizeof resolved);
    }
  }
  // The output goes to its own scratch file, leaving the input file unchanged.
  resources.Write(fuzz_support::ScratchFile("Resources.out").c_str());
  // Clearing the error state keeps one input's errors from carrying into the next run.
  vok::ErrorClear();
  return 0;
}
