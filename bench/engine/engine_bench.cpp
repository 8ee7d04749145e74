// Start-up and shut-down of the engine over an install tree (the data files
// of the first argument's dialect folder when given, else a small tree; the
// script converter's files of the second argument's folder when given), the
// conversion of a Simplified text to Traditional on that tree, and the time
// from inserting a request to the post of its result.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>

#include "engine/api/result_queue.h"
#include "engine/api/utterance_set_header.h"
#include "engine/api/vok_library.h"

namespace {

// main sets these from the first two arguments before any benchmark runs; an empty path means the
// folder was not given.
std::filesystem::path g_dialect_source;
std::filesystem::path g_converter_source;
// FolderProblem checks that each of these is a regular file, and BenchTree copies each into the
// tree's Data folder.
constexpr const char* kConverterFiles[] = {"G2bchar.tab", "G2bterm.tab", "PCSysLex", "PCSysLM1"};

// What is wrong with the `folders` arguments left to the bench, or nothing
// when they are at most two and hold what the bench tree copies.
std::string FolderProblem(int folders) {
  // `folders` is argc - 1, counted after benchmark::Initialize has removed its own flags, so only
  // folder arguments remain.
  if (folders > 2) return "too many folders";
  // The error_code overloads return false for missing or unreadable paths instead of throwing.
  std::error_code error;
  if (!g_dialect_source.empty() && !std::filesystem::is_directory(g_dialect_source, error))
    return "no dialect folder " + g_dialect_source.string();
  if (!g_converter_source.empty()) {
    for (const char* file : kConverterFiles) {
      if (!std::filesystem::is_regular_file(g_converter_source / file, error))
        return "no " + (g_converter_source / file).string();
    }
  }
  // The empty string means no problem; main treats any other text as a usage error.
  return {};
}

// Counts posts and wakes the benchmark at each result.
class CountingWindows : public platform::WindowNotifier {
 public:
  // Only handle 1 counts as a window, which matches the SetWindow(1) call in
  // QueueInsertToDelivery.
  bool IsWindow(platform::WindowHandle window) override { return window == 1; }
  bool Post(platform::WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t) override {
    // Other messages are accepted but not counted, so `results` counts result posts alone.
    if (message == vok::api::kNotifyResult) {
      // `results` is read by the waiting benchmark loop, so it is updated under the same mutex
      // that the wait uses.
      std::lock_guard<std::mutex> lock(mutex);
      ++results;
      posted.notify_all();
    }
    return true;
  }
  std::optional<std::uintptr_t> Send(platform::WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t,
                                     std::uint32_t) override {
    return 0;
  }
  std::mutex mutex;
  std::condition_variable posted;
  std::uint64_t results = 0;
};

// A recognizer whose Recognize does nothing, so the timing covers the queue's handling and the
// post, with no recognition work.
class EmptyOwner : public vok::api::CRecognizer {
 public:
  EmptyOwner() : CRecognizer(vok::api::kPenKind) {}
  void Recognize(vok::api::VokRequest&) override {}
};

void QueueInsertToDelivery(benchmark::State& state) {
  CountingWindows windows;
  vok::api::CNotifier notifier(windows, [](std::uint32_t) {});
  notifier.SetWindow(1);
  vok::api::ResultRecords records;
  vok::api::CResultQueue queue(notifier, records);
  EmptyOwner owner;
  queue.Start();
  // Each iteration waits until the results count reaches the number of requests inserted, so every
  // iteration times one insert-to-post round trip and no two requests overlap.
  std::uint64_t expected = 0;
  for (auto _ : state) {
    auto* request = new vok::api::VokRequest;
    request->owner = &owner;
    queue.Insert(request);
    ++expected;
    std::unique_lock<std::mutex> lock(windows.mutex);
    windows.posted.wait(lock, [&] { return windows.results >= expected; });
  }
  // Stopped only after the loop; every request has been answered by then, because each iteration
  // waited for its post.
  queue.Stop();
}
BENCHMARK(QueueInsertToDelivery);

class BenchTree {
 public:
  // A random suffix gives separate runs separate trees under the temp directory.
  BenchTree()
      : root_(std::filesystem::temp_directory_path() /
              ("vok_bench_" + std::to_string(std::random_device{}()))) {
    const auto china = root_ / "Data" / "China";
    std::filesystem::create_directories(china);
    // The user folder name matches the "User" value that BenchLibrary writes to the registry
    // store.
    std::filesystem::create_directories(root_ / "Users" / "ChinaMale");
    if (!g_dialect_source.empty()) {
      // The recursive copy puts the dialect folder's contents directly into Data/China.
      std::filesystem::copy(g_dialect_source, china, std::filesystem::copy_options::recursive);
    }
    if (!g_converter_source.empty()) {
      for (const char* file : kConverterFiles)
        std::filesystem::copy_file(g_converter_source / file, root_ / "Data" / file);
    }
    // A one-line placeholder is written only where the copy left no such file, so these three
    // files always exist; with no dialect folder, the tree holds placeholders alone.
    for (const char* file : {"Lexicon", "Pron", "HMap"}) {
      if (!std::filesystem::exists(china / file)) std::ofstream(china / file) << "ba x\n";
    }
    // The enroll file holds only the encoded header, written as raw bytes.
    vok::api::UtteranceSetHeader header;
    header.dialect = 0x10;
    const auto bytes = vok::api::EncodeUtteranceSetHeader(header);
    std::ofstream(root_ / "Users" / "ChinaMale" / "enroll", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The whole tree is removed when the object is destroyed, including copied and generated files.
  ~BenchTree() { std::filesystem::remove_all(root_); }
  std::string root() const { return root_.string(); }

 private:
  std::filesystem::path root_;
};

// The engine library over a bench tree whose user is current.
class BenchLibrary {
 public:
  // tree_, machine_, user_ and windows_ are declared before library_, so they already exist when
  // library_ is built from references to them; the registry values are written in the body, after
  // library_ exists and before any benchmark calls InitializeEx.
  BenchLibrary()
      : library_(
            {machine_, user_, windows_, [](const std::string&) { return false; }, [](std::uint32_t) {}}) {
    machine_.WriteText(vok::api::kEngineRegistryKey, "InstallPath", tree_.root());
    machine_.WriteText(vok::api::kEngineRegistryKey, "User", "ChinaMale");
  }
  vok::api::VokLibrary& operator*() { return library_; }
  vok::api::VokLibrary* operator->() { return &library_; }

 private:
  BenchTree tree_;
  platform::MemoryRegistryStore machine_, user_;
  CountingWindows windows_;
  vok::api::VokLibrary library_;
};

void StartUpAndShutDown(benchmark::State& state) {
  BenchLibrary library;
  for (auto _ : state) {
    // Every iteration is a full start and Destroy; a failed start ends the run with an error
    // instead of timing a failure path.
    if (library->InitializeEx(0) != vok::api::kVokOk) {
      state.SkipWithError("the engine did not start");
      break;
    }
    library->Destroy();
  }
}
BENCHMARK(StartUpAndShutDown)->Unit(benchmark::kMillisecond);

// A sentence of 20 Simplified characters (GB2312) to Traditional.
void ConvertToTraditional(benchmark::State& state) {
  static const char kText[] =
      "\xce\xd2\xc3\xc7\xd4\xda\xd1\xa7\xd0\xa3\xc0\xef\xb7\xa2\xd5\xb9\xd0\xc2\xb5\xc4"
      "\xbc\xbc\xca\xf5\xa3\xac\xcd\xb7\xb7\xa2\xb6\xbc\xb0\xd7\xc1\xcb\xd2\xbb\xb0\xeb";
  BenchLibrary library;
  if (library->InitializeEx(0) != vok::api::kVokOk) {
    state.SkipWithError("the engine did not start");
    return;
  }
  // The output buffer has the same size as the input, terminator included.
  char out[sizeof kText];
  for (auto _ : state) {
    // A failure ends the run with an error; its likely cause is a missing converter folder, so its
    // files were never copied into the tree.
    if (library->ConvertScript(kText, 2, out, 4) != vok::api::kVokOk) {
      state.SkipWithError("no conversion (no converter files given?)");
      break;
    }
  }
  // Called after the loop whether or not the conversion failed, because the start-up above
  // succeeded.
  library->Destroy();
}
BENCHMARK(ConvertToTraditional)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Initialize runs first so it removes its own flags from argv, leaving only the folder
  // arguments.
  benchmark::Initialize(&argc, argv);
  if (argc > 1) g_dialect_source = argv[1];
  if (argc > 2) g_converter_source = argv[2];
  if (const std::string problem = FolderProblem(argc - 1); !problem.empty()) {
    std::fprintf(
        stderr,
        "engine_bench: %s\nusage: engine_bench [benchmark options] [DIALECT-FOLDER [CONVERTER-FOLDER]]\n",
        problem.c_str());
    // Exit status 2 for bad arguments; no benchmark runs.
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
