/*
 * Finds the start and end of speech from frame energies. ProcessFrame takes each frame's
 * mean-square energy and stores it in a ring indexed by frame number. It counts consecutive frames
 * below and above the threshold and steps a state machine from waiting through quiet, speech
 * started and in speech to speech ended, then back to quiet. The threshold is six times the mean
 * of the lowest held energies, renewed every kNoiseEstimateFrames frames and never below
 * kEnergyFloor. Reset sets the starting state. EndNow ends speech at once, and InputLevel reads
 * the same ring.
 */
#include "engine/api/end_pointer.h"

#include <algorithm>
#include <numeric>

#include "engine/core/files/messages.h"

namespace vok::api {

double CEndPointer::FrameEnergy(std::span<const std::int16_t> frame) {
  double sum = 0;
  for (std::int16_t sample : frame) sum += static_cast<double>(sample) * sample;
  // The sum is divided by kFrameSamples, not by the span's size, so a shorter span gives a
  // proportionally lower energy.
  return sum / static_cast<double>(kFrameSamples);
}

void CEndPointer::Reset(State state) {
  state_ = state;
  loud_run_ = quiet_run_ = 0;
  frame_count_ = 0;
  energies_.fill(0.0);
  start_frame_ = 0;
  end_mark_ = -1;
  write_cursor_ = 0;
  // The threshold stays at the floor until the first estimate or SetThresholdFromFrames.
  threshold_ = kEnergyFloor;
  low_energies_.clear();
  low_energies_.reserve(kLowEnergies);
}

void CEndPointer::EndNow() {
  // Has no effect outside speech.
  if (state_ != kSpeechStarted && state_ != kInSpeech) return;
  end_mark_ = frame_count_;
  state_ = kSpeechEnded;
}

void CEndPointer::SetThresholdFromFrames(std::span<const std::int16_t> samples, std::size_t frames) {
  double sum = 0;
  for (std::size_t f = 0; f < frames; ++f)
    sum += FrameEnergy(samples.subspan(f * kFrameSamples, kFrameSamples));
  // Six times the mean energy of the first `frames` frames, never below the floor; `samples` must
  // hold frames times kFrameSamples samples.
  threshold_ = std::max(kEnergyFloor, 6.0 * sum / static_cast<double>(frames));
}

CEndPointer::State CEndPointer::ProcessFrame(std::span<const std::int16_t> frame) {
  const std::int32_t current = frame_count_;
  const double energy = FrameEnergy(frame);
  // Each frame's energy lands in its slot of the ring, frame number modulo kLookBackFrames.
  energies_[static_cast<std::size_t>(current % kLookBackFrames)] = energy;
  if (energy < threshold_) {
    ++quiet_run_;
    loud_run_ = 0;
  } else {
    ++loud_run_;
    quiet_run_ = 0;
  }
  // A start reported on the last frame has been seen by the owner.
  if (state_ == kSpeechStarted) state_ = kInSpeech;
  if (state_ == kWaitingForQuiet) {
    // Arms only after kQuietFramesToArm consecutive quiet frames.
    if (quiet_run_ >= kQuietFramesToArm) state_ = kQuiet;
  } else if (state_ == kQuiet || state_ == kSpeechEnded) {
    // An ended utterance falls back to quiet on the next frame, so a new start can be found.
    state_ = kQuiet;
    if (loud_run_ >= kLoudFramesToStart) FindStart(current);
  }
  // Runs on the very frame the start was found, too.
  if (state_ == kSpeechStarted || state_ == kInSpeech) TestForEnd(current);
  EstimateNoise(energy);
  return state_;
}

void CEndPointer::FindStart(std::int32_t current) {
  // Only frames after the last utterance's end, and only frames that were
  // run since the reset, are looked at.
  const std::int32_t limit = std::min<std::int32_t>(kLookBackFrames, current - end_mark_ - 1);
  std::int32_t walked = 0;
  int quiet = 0;
  // Walks back from the current frame until kQuietFramesBeforeStart quiet frames in a row are
  // found or the limit is reached.
  while (walked < limit && quiet < kQuietFramesBeforeStart) {
    const std::int32_t frame = current - walked;
    quiet = energies_[static_cast<std::size_t>(frame % kLookBackFrames)] < threshold_ ? quiet + 1 : 0;
    ++walked;
  }
  state_ = kSpeechStarted;
  start_frame_ = current - walked;
  write_cursor_ = start_frame_;
  end_mark_ = -1;
}

void CEndPointer::TestForEnd(std::int32_t current) {
  const std::int32_t length = current - start_frame_;
  if (length >= kMaximumFrames) {
    end_mark_ = current;
    state_ = kSpeechEnded;
  } else if (length >= kLongSpeechFrames && quiet_run_ >= kLongSpeechQuietFrames) {
    end_mark_ = current - quiet_run_ / 2;
    state_ = kSpeechEnded;
  } else {
    // Otherwise the end mark trails kEndBackFrames behind the current frame, never before the
    // start, and becomes final after kQuietFramesToEnd quiet frames.
    end_mark_ = std::max(start_frame_, current - kEndBackFrames);
    if (quiet_run_ >= kQuietFramesToEnd) state_ = kSpeechEnded;
  }
}

void CEndPointer::EstimateNoise(double energy) {
  // The held energies stay in ascending order: each entry keeps the smaller
  // value and the larger moves on.
  double carried = energy;
  for (double& held : low_energies_) {
    if (carried < held) std::swap(carried, held);
  }
  // The held list keeps the smallest energies seen. Once it is full, the largest is dropped, and
  // an energy above the threshold is added only if a smaller held one pushed it down.
  if (low_energies_.size() < kLowEnergies && carried < threshold_) low_energies_.push_back(carried);
  // The frame count grows here, so ProcessFrame must call this last; until then `current` is the
  // frame being processed.
  ++frame_count_;
  if (frame_count_ % kNoiseEstimateFrames == 0) {
    const double mean = low_energies_.empty()
                            ? 0.0
                            : std::accumulate(low_energies_.begin(), low_energies_.end(), 0.0) /
                                  static_cast<double>(low_energies_.size());
    // With no low energy held the mean is 0, and the threshold returns to the floor.
    threshold_ = std::max(kEnergyFloor, 6.0 * mean);
    LogPrint("Noise Level =%g\n", threshold_);
    low_energies_.clear();
  }
}

std::int32_t CEndPointer::InputLevel() const {
  double loudest = 0;
  for (std::int32_t back = 0; back < 6 && back < frame_count_; ++back) {
    const std::int32_t frame = frame_count_ - 1 - back;
    loudest = std::max(loudest, energies_[static_cast<std::size_t>(frame % kLookBackFrames)]);
  }
  // The square root of the loudest of the last six frames' energies gives an amplitude, e.g. 10000
  // gives 100.
  return static_cast<std::int32_t>(std::sqrt(loudest));
}

}  // namespace vok::api
