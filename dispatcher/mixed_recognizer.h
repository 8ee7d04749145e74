// The combined recognizer: the engine for short inputs, the kernel for
// inputs of more strokes than the threshold.
#pragma once

#include <memory>

#include "dispatcher/engine_recognizer.h"
#include "dispatcher/kernel_recognizer.h"

namespace wrendle {

class CMixedRecognizer final : public CCharRecognizer {
 public:
  CMixedRecognizer(DispatcherState& state, std::unique_ptr<CEngineRecognizer> engine,
                   std::unique_ptr<CKernelRecognizer> kernel)
      : CCharRecognizer(state), engine_(std::move(engine)), kernel_(std::move(kernel)) {}

  // Starts the engine part, then the kernel part; succeeds when either
  // starts. A part that did not start takes no cell (see Recognize).
  int Init() override {
    engine_started_ = engine_->Init() != 0;
    kernel_started_ = kernel_->Init() != 0;
    return engine_started_ || kernel_started_ ? 1 : 0;
  }
  int SetRange(int range_flags) override {
    kernel_->SetRange(range_flags);
    return engine_->SetRange(range_flags);
  }
  int AttachLearn(const char* features, const char* segments, const char* ink, const char* fourth) override {
    return kernel_->AttachLearn(features, segments, ink, fourth);
  }
  // Cells of more strokes than the threshold go to the kernel part, the
  // others to the engine part; with one part not started, every cell goes
  // to the other, rather than those of its stroke counts to nothing.
  int Recognize(const CellStrokes& strokes, std::uint16_t* candidates, int learn_code) override {
    const bool to_kernel =
        !engine_started_ || (kernel_started_ && static_cast<int>(strokes.view.stroke_count()) > threshold_);
    CCharRecognizer& part =
        to_kernel ? static_cast<CCharRecognizer&>(*kernel_) : static_cast<CCharRecognizer&>(*engine_);
    return part.Recognize(strokes, candidates, learn_code);
  }
  int LanguageId() const override { return kernel_->LanguageId(); }
  int Mode() const override { return 2; }

  // Returns the old threshold.
  int SetThreshold(int threshold) {
    const int old = threshold_;
    threshold_ = threshold;
    return old;
  }

 private:
  std::unique_ptr<CEngineRecognizer> engine_;
  std::unique_ptr<CKernelRecognizer> kernel_;
  int threshold_ = 3;
  bool engine_started_ = false;
  bool kernel_started_ = false;
};

}  // namespace wrendle
