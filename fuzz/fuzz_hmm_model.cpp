// The HMM acoustic model file from the input: loaded for one input thread,
// every HMM found under its own name, then every state of every HMM scored
// on one frame.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/LIB_C_rHMMDataBase/c_r_hmm_data_base.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz_support::ScratchFile("model.bin");
  fuzz_support::WriteFile(path, {data, size});
  vok::Resources resources;
  resources.Put("Vastel", "StreamWeights", "1.0 1.0");
  resources.Put("Vastel", "LogDensityWeight", "1.0");
  resources.Put("Vastel", "HMMBailOut", "1e30");
  C_rMemory memory;
  C_rHMMDataBase database;
  database.set_Memory(&memory);
  if (database.read_file(path.c_str(), 1, resources) == 0) {
    // Every HMM answers to its own name in the name table (names are taken
    // as C strings, up to a NUL byte).
    const vok::SymbolTable* names = database.get_HMMNameTable();
    if (names == nullptr || names->GetCount() != database.get_numHMM()) std::abort();
    for (int h = 0; h < database.get_numHMM(); ++h) {
      const char* name = names->GetName(h);
      if (std::strcmp(database.get_HMM(h)->name.c_str(), name != nullptr ? name : "") != 0) std::abort();
    }
    std::vector<std::vector<float>> vectors;
    std::vector<int> dims;
    std::vector<const float*> pointers;
    for (int s = 0; s < database.get_NumStreams(); ++s) {
      const int dim = database.get_StreamDim(s);
      vectors.emplace_back(static_cast<std::size_t>(dim > 0 ? dim : 0), 0.5f);
      dims.push_back(dim);
    }
    for (const std::vector<float>& vector : vectors) pointers.push_back(vector.data());
    const C_rStreamVectors frame{static_cast<int>(dims.size()), dims.data(), pointers.data()};
    if (database.assign_ThreadInput(0, 0, frame) == 0) {
      for (int h = 0; h < database.get_numHMM(); ++h) {
        for (int state = 0; state < 3; ++state) database.get_StateScore(h, state, 0);
      }
    }
  }
  vok::ErrorClear();
  return 0;
}
