/*
 * Wraps up to three external pinyin converters behind `PinyinPeer`; each is compiled only when its
 * `WRENDLE_HAVE_` flag is set. `MakePinyinPeers` builds each one with its own subfolder of the
 * work folder and keeps only those whose `ok()` holds, so the result may be empty. Each `Convert`
 * clears the peer's composition, feeds it the whole pinyin string and returns its top sentence, or
 * an empty string when none comes back. The peers own their library handles and release them in
 * their destructors, so `Convert` must only be called on a peer that passed `ok()`.
 */
#include "bench/decoders/pinyin_peers.h"

#include <cstdlib>
#include <filesystem>

#include "common/utf8_encoding.h"

#if WRENDLE_HAVE_LIBPINYIN
#include <stdbool.h>
// The library's header needs stdbool.h first.
#include <pinyin.h>
#endif
#if WRENDLE_HAVE_SUNPINYIN
#include <sunpinyin.h>
#endif
#if WRENDLE_HAVE_RIME
#include <rime_api.h>
#endif

namespace bench {

namespace {

#if WRENDLE_HAVE_LIBPINYIN
class LibPinyinPeer : public PinyinPeer {
 public:
  // A failed `pinyin_init` leaves both handles null and `ok()` false; the instance is only
  // allocated on a live context.
  explicit LibPinyinPeer(const std::string& user_folder) {
    std::filesystem::create_directories(user_folder);
    context_ = pinyin_init(WRENDLE_LIBPINYIN_DATA_DIR, user_folder.c_str());
    if (context_) {
      pinyin_set_options(context_, IS_PINYIN | USE_DIVIDED_TABLE | USE_RESPLIT_TABLE);
      instance_ = pinyin_alloc_instance(context_);
    }
  }
  ~LibPinyinPeer() override {
    if (instance_) pinyin_free_instance(instance_);
    if (context_) pinyin_fini(context_);
  }
  bool ok() const { return instance_ != nullptr; }
  const char* name() const override { return "libpinyin"; }
  std::string Convert(std::string_view pinyin) override {
    // Reset first so the previous sentence's parse does not carry over; sentence index 0 is the
    // guessed best sentence.
    pinyin_reset(instance_);
    pinyin_parse_more_full_pinyins(instance_, std::string(pinyin).c_str());
    pinyin_guess_sentence(instance_);
    char* sentence = nullptr;
    std::string out;
    if (pinyin_get_sentence(instance_, 0, &sentence) && sentence) out = sentence;
    g_free(sentence);
    return out;
  }

 private:
  pinyin_context_t* context_ = nullptr;
  pinyin_instance_t* instance_ = nullptr;
};
#endif

#if WRENDLE_HAVE_SUNPINYIN
// The session's window: what it commits is the converted text.
class CommitCollector : public CIMIWinHandler {
 public:
  // Each wide character is appended as one code point; a null pointer appends nothing.
  void commit(const TWCHAR* text) override {
    for (; text && *text; ++text) wrendle::AppendUtf8(static_cast<char32_t>(*text), &committed_);
  }
  void updatePreedit(const IPreeditString*) override {}
  void updateCandidates(const ICandidateList*) override {}
  void updateStatus(int, int) override {}
  void throwBackKey(unsigned, unsigned, unsigned) override {}
  // `Convert` calls this once before typing, to drop anything left from earlier, and once after
  // the space key, to return the commit.
  std::string Take() { return std::move(committed_); }

 private:
  std::string committed_;
};

// Its user data (the history it learns from what it commits, and its user
// dictionary) goes to a folder of the run's own instead of the user's home,
// and the history is forgotten before each sentence: every sentence is
// converted from the same state, as the other converters convert it, without
// learning from the held-out sentences before it (or from earlier runs).
class SunPinyinPeer : public PinyinPeer {
 public:
  // Wiping the folder drops data left by earlier runs. The user-data folder is set on the policy
  // before the factory creates the session, so the session uses it.
  explicit SunPinyinPeer(const std::string& user_folder) {
    std::filesystem::remove_all(user_folder);
    std::filesystem::create_directories(user_folder);
    ASimplifiedChinesePolicy::instance().setUserDataDir(user_folder);
    CSunpinyinSessionFactory& factory = CSunpinyinSessionFactory::getFactory();
    factory.setPinyinScheme(CSunpinyinSessionFactory::QUANPIN);
    view_ = factory.createSession();
    // Without the attached collector, the session's commits would not reach `committed_`.
    if (view_) view_->attachWinHandler(&collector_);
  }
  ~SunPinyinPeer() override {
    if (view_) CSunpinyinSessionFactory::getFactory().destroySession(view_);
  }
  bool ok() const { return view_ != nullptr; }
  const char* name() const override { return "sunpinyin"; }
  // Each character is sent as a key event. The final space commits the composed sentence through
  // `CommitCollector::commit`.
  std::string Convert(std::string_view pinyin) override {
    view_->clearIC();
    if (CICHistory* history = view_->getIC()->getHistoryMemory()) history->clear();
    collector_.Take();
    for (char key : pinyin)
      view_->onKeyEvent(CKeyEvent(static_cast<unsigned>(key), static_cast<unsigned>(key), 0));
    view_->onKeyEvent(CKeyEvent(IM_VK_SPACE, ' ', 0));
    return collector_.Take();
  }

 private:
  CommitCollector collector_;
  CIMIView* view_ = nullptr;
};
#endif

#if WRENDLE_HAVE_RIME
class RimePeer : public PinyinPeer {
 public:
  // Call order: `setup`, `initialize`, then maintenance. Joining the maintenance thread makes the
  // dictionaries exist before the session is created.
  explicit RimePeer(const std::string& user_folder) {
    std::filesystem::create_directories(user_folder);
    api_ = rime_get_api();
    RIME_STRUCT(RimeTraits, traits);
    traits.shared_data_dir = WRENDLE_RIME_DATA_DIR;
    traits.user_data_dir = user_folder.c_str();
    traits.app_name = "rime.keyboard_bench";
    api_->setup(&traits);
    api_->initialize(&traits);
    // Builds the schema's dictionaries in the user folder the first time.
    if (api_->start_maintenance(False)) api_->join_maintenance_thread();
    session_ = api_->create_session();
    // If the schema cannot be selected, `session_` is set to 0, so `ok()` fails and
    // `MakePinyinPeers` drops this peer.
    if (session_ && !api_->select_schema(session_, "luna_pinyin_simp")) session_ = 0;
  }
  ~RimePeer() override {
    if (session_) api_->destroy_session(session_);
    api_->finalize();
  }
  bool ok() const { return session_ != 0; }
  const char* name() const override { return "librime"; }
  // The preview is the text a commit would produce; no context or no preview gives an empty
  // string.
  std::string Convert(std::string_view pinyin) override {
    api_->clear_composition(session_);
    api_->simulate_key_sequence(session_, std::string(pinyin).c_str());
    RIME_STRUCT(RimeContext, context);
    std::string out;
    if (api_->get_context(session_, &context)) {
      if (context.commit_text_preview) out = context.commit_text_preview;
      api_->free_context(&context);
    }
    return out;
  }

 private:
  RimeApi* api_ = nullptr;
  RimeSessionId session_ = 0;
};
#endif

}  // namespace

// The folder is unused when no converter is compiled in. Each peer that fails `ok()` is destroyed
// at once, cleaning up its own handles.
std::vector<std::unique_ptr<PinyinPeer>> MakePinyinPeers([[maybe_unused]] const std::string& work_folder) {
  std::vector<std::unique_ptr<PinyinPeer>> peers;
#if WRENDLE_HAVE_LIBPINYIN
  if (auto peer = std::make_unique<LibPinyinPeer>(work_folder + "/libpinyin"); peer->ok())
    peers.push_back(std::move(peer));
#endif
#if WRENDLE_HAVE_SUNPINYIN
  if (auto peer = std::make_unique<SunPinyinPeer>(work_folder + "/sunpinyin"); peer->ok())
    peers.push_back(std::move(peer));
#endif
#if WRENDLE_HAVE_RIME
  if (auto peer = std::make_unique<RimePeer>(work_folder + "/rime"); peer->ok())
    peers.push_back(std::move(peer));
#endif
  return peers;
}

}  // namespace bench
