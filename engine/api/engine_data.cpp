/*
 * Loads the data shared by the recognizers. The lexicon is required, while the pronunciation tree
 * and gesture model are optional. A user lexicon file, when one is readable, is applied over the
 * lexicon and tree. The folders and the Resources store are remembered for later lookups and
 * edits, so Load must run before SetSpeechModel.
 */
#include "engine/api/engine_data.h"

#include "engine/core/handwriting/hwr_gesture_model.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/lexicon/user_lexicon.h"
#include "platform/folder_listing.h"

namespace vok::api {

CEngineData::CEngineData() = default;

// The lexicon goes after the tree and the user lexicon that refer to it.
CEngineData::~CEngineData() {
  // The lexicon is unhooked from the tree first, since the tree is reset before it.
  if (lexicon_) lexicon_->set_tree(nullptr);
  user_lexicon_.reset();
  pronunciations_.reset();
  lexicon_.reset();
}

VokStatus CEngineData::Load(const std::string& user_folder, const std::string& data_folder,
                            vok::Resources& resources, vok::CoreLM* core, vok::PageLM* page) {
  user_folder_ = user_folder;
  data_folder_ = data_folder;
  resources_ = &resources;
  const char* lexicon = resources.GetValue("LMBackend", "BinaryLexiconFile");
  // A missing key or file leaves the data unusable.
  if (lexicon == nullptr || !platform::PathExists(lexicon)) return kVokFolderMissing;
  lexicon_ = std::make_unique<vok::CLexicon>(lexicon, core, page, 0);
  if (lexicon_->status() != 0) {
    // A lexicon that failed to load is freed, so none is kept.
    lexicon_.reset();
    return kVokFolderMissing;
  }
  const char* pron = resources_->GetValue("CRecognitionSystem", "BinaryPronunciationFile");
  if (pron != nullptr && platform::PathExists(pron)) {
    pronunciations_ = std::make_unique<vok::CLexTree>(pron, "-");
    // An unusable pronunciation file leaves the tree null, and the lexicon is then given a null
    // tree below.
    if (pronunciations_->status() != 0) pronunciations_.reset();
  }
  lexicon_->set_tree(pronunciations_.get());
  // Made even when no file exists, so it is never null after a successful Load.
  user_lexicon_ = std::make_unique<vok::CUserLexicon>(kUserLexiconWords);
  const std::string user_lexicon = UserLexiconPath();
  if (!user_lexicon.empty() && platform::PathExists(user_lexicon)) {
    if (user_lexicon_->Read(user_lexicon.c_str(), 0) == 0) {
      user_lexicon_->ApplyTo(lexicon_.get(), pronunciations_.get());
    } else {
      // An unreadable file is only flagged, and the lexicon is left as loaded.
      user_lexicon_unreadable_ = true;
    }
  }
  const char* gestures = resources_->GetValue("HWRSentence", "DataFileGesture");
  if (gestures != nullptr && platform::PathExists(gestures)) {
    auto model = std::make_shared<vok::CHWRGestureModel>();
    // The model is kept only when it loads.
    if (model->Load(gestures)) gesture_model_ = std::move(model);
  }
  return kVokOk;
}

void CEngineData::SetSpeechModel(const std::string& path) {
  // Overwrites the HMMResource value of the store set by Load.
  resources_->Put("Vastel", "HMMResource", path.c_str());
}

std::string CEngineData::UserLexiconPath() const {
  // Empty before Load has set the store, or when the key is absent.
  const char* path =
      resources_ != nullptr ? resources_->GetValue("LMBackend", "BinaryLexiconFilePI") : nullptr;
  return path != nullptr ? path : "";
}

}  // namespace vok::api
