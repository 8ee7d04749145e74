/*
 * Runs the recognizer's capture side. Start either opens the wave-input device, whose callback
 * only counts filled buffers that a capture thread then takes out, or starts a thread that paces
 * blocks out of the selected wave file, resampling when its rate differs from the engine's. Each
 * block passes through ProcessBlock under lock_, which copies it into the sample ring and hands it
 * frame by frame to an attached FrameConsumer or to the end-pointer, whose speech states open,
 * fill and close utterance files in the store. Readers take stored samples under the same lock and
 * wait on stored_ for more; control_ serialises start, stop and file selection.
 */
#include "engine/api/audio_session.h"

#include <algorithm>
#include <chrono>

#include "engine/core/files/messages.h"

namespace vok::api {
namespace {

// Clamping before the cast keeps out-of-range floats at -32768 or 32767, since converting an
// out-of-range float to an integer type is undefined.
std::int16_t Clip(float value) { return static_cast<std::int16_t>(std::clamp(value, -32768.0f, 32767.0f)); }

// A 22050 Hz file is read in pieces of two blocks' worth of samples.
constexpr std::size_t kDoubleRateRead = 2 * CAudioSession::kBlockSamples;
// A first block of more than 7 frames sets the threshold from its first 6.
constexpr std::size_t kThresholdFrames = 6;
constexpr std::size_t kThresholdMinimumSamples = 7 * kFrameSamples;

}  // namespace

AudioDevices SystemAudioDevices() {
  // Created once, on the first call, and shared by every AudioDevices returned; it lives until the
  // program exits.
  static const std::unique_ptr<platform::WaveOutput> output = platform::CreateSystemWaveOutput();
  AudioDevices devices;
  devices.open_input = [] { return platform::CreateSystemWaveInput(); };
  devices.output = output.get();
  devices.open_mixer = [] { return platform::OpenInputMixer(); };
  devices.sleep = [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  return devices;
}

CAudioSession::CAudioSession(AudioDevices devices) : devices_(std::move(devices)), ring_(kRingSamples) {
  // The mixer is optional; without open_mixer, mixer() stays null.
  if (devices_.open_mixer) mixer_ = devices_.open_mixer();
}

CAudioSession::~CAudioSession() {
  // Taking control_ keeps destruction from racing Start or Stop, and the capture thread is joined
  // before the members it uses are destroyed.
  std::lock_guard control(control_);
  StopLocked();
}

void CAudioSession::ResetCapture(CEndPointer::State state) {
  std::lock_guard lock(lock_);
  end_pointer_.Reset(state);
  // Frame n of the end-pointer lies at n mod 520 of the ring.
  ring_offset_ = 0;
}

bool CAudioSession::Start() {
  std::lock_guard control(control_);
  if (running_) return false;
  // A file run that ended by itself clears running_ but leaves its thread joinable; assigning a
  // new thread to a joinable std::thread would call std::terminate.
  if (capture_.joinable()) capture_.join();
  if (input_mode_ == InputMode::kFile) {
    if (!input_file_.is_open()) return false;
    running_ = true;
    capture_ = std::thread([this] { CaptureFromFile(); });
    return true;
  }
  // Only the device route resets the end-pointer here; the file route keeps the state and
  // threshold that SelectInputFile set.
  ResetCapture(CEndPointer::kWaitingForQuiet);
  device_ = devices_.open_input ? devices_.open_input() : nullptr;
  filled_ = 0;
  read_index_ = 0;
  const auto filled = [this] {
    if (!accepting_.load()) return;
    // Counts filled buffers; when this increment reaches kBuffers, every buffer is out of the
    // device, which counts as an overflow. For example, filled_ at 3 becomes 4, and 4 >= 4 adds
    // one overflow.
    if (filled_.fetch_add(1) + 1 >= kBuffers) overflows_.fetch_add(1);
  };
  // Set before Open, so buffers filled during Open are already counted.
  accepting_ = true;
  if (device_ == nullptr || !device_->Open(kEngineSampleRate, kBlockSamples, kBuffers, filled)) {
    accepting_ = false;
    device_.reset();
    return false;
  }
  // running_ is set and the thread started before the device starts, so buffers are taken out as
  // soon as they fill.
  running_ = true;
  capture_ = std::thread([this] { CaptureFromDevice(); });
  if (!device_->Start()) {
    // control_ is already held here, so the locked form joins the thread and closes the device.
    StopLocked();
    return false;
  }
  return true;
}

void CAudioSession::Stop() {
  std::lock_guard control(control_);
  StopLocked();
}

void CAudioSession::StopLocked() {
  running_ = false;
  // The join comes first, so the capture thread no longer touches device_ when it is closed.
  if (capture_.joinable()) capture_.join();
  accepting_ = false;
  if (device_) {
    device_->Close();
    device_.reset();
  }
  // Cleared so the next Start begins at buffer 0 with nothing counted.
  filled_ = 0;
  read_index_ = 0;
}

void CAudioSession::CaptureFromDevice() {
  std::vector<std::int16_t> block(kBlockSamples);
  while (running_) {
    // No filled buffer: wait one block period, about 389 ms, and check again.
    if (filled_.load() == 0) {
      devices_.sleep(kBlockMilliseconds);
      continue;
    }
    const bool taken = device_->Recycle(read_index_, block);
    // The index advances and filled_ drops even when Recycle returns false, so the index stays in
    // step with the count.
    read_index_ = (read_index_ + 1) % kBuffers;
    filled_.fetch_sub(1);
    if (!taken) continue;
    RemoveDirectCurrent(block);
    ProcessBlock(block);
  }
  // Closes an utterance still open when the loop stops.
  EndCapture();
}

void CAudioSession::CaptureFromFile() {
  std::vector<std::int16_t> block(kBlockSamples);
  while (running_) {
    std::size_t read = 0;
    {
      // file_lock_ is held across the read and the sleep, so SelectInputFile cannot close the file
      // in the middle of a read; the sleep paces file input at the block period.
      std::lock_guard file(file_lock_);
      if (!input_file_.is_open()) break;
      read = ReadFileBlock(&block);
      devices_.sleep(kBlockMilliseconds);
    }
    // Zero samples means the end of the file, which ReadFileBlock has already closed.
    if (read == 0) break;
    ProcessBlock(block);
  }
  EndCapture();
  // The thread clears running_ itself, so running() turns false when the file is used up.
  running_ = false;
}

std::size_t CAudioSession::ReadFileBlock(std::vector<std::int16_t>* block) {
  // Zeroed first, so a short last read leaves silence at the end of the block.
  std::fill(block->begin(), block->end(), std::int16_t{0});
  std::size_t count = 0;
  if (input_file_.sample_rate() == kEngineSampleRate) {
    count = input_file_.Read(*block);
  } else {
    // The converter's outputs beyond one block wait for the next.
    std::vector<std::int16_t> input(kDoubleRateRead);
    // Reads pieces of 8580 input samples until at least one block of output is waiting or the file
    // ends; each input sample may yield zero or more outputs, each scaled by 0.6.
    while (converted_.size() < kBlockSamples) {
      const std::size_t read = input_file_.Read(input);
      if (read == 0) break;
      for (std::size_t i = 0; i < read; ++i) {
        for (float value : converter_.do_ReSample(input[i])) converted_.push_back(value * kDoubleRateGain);
      }
    }
    count = std::min(kBlockSamples, converted_.size());
    std::transform(converted_.begin(), converted_.begin() + static_cast<std::ptrdiff_t>(count),
                   block->begin(), Clip);
    // Only the samples placed in the block are erased; the rest wait for the next call.
    converted_.erase(converted_.begin(), converted_.begin() + static_cast<std::ptrdiff_t>(count));
  }
  // Closing the file at zero samples is what CaptureFromFile and SelectInputFile check through
  // is_open().
  if (count == 0) input_file_.Close();
  return count;
}

void CAudioSession::RemoveDirectCurrent(std::span<std::int16_t> block) {
  for (std::int16_t& sample : block) {
    // A one-pole low-pass estimate of the offset, moved by 0.0002 of each sample's difference from
    // it. Under a constant input of 100 the estimate approaches 100 and the output approaches 0.
    direct_current_ = 0.9998 * direct_current_ + 0.0002 * sample;
    sample = Clip(static_cast<float>(sample - direct_current_));
  }
}

void CAudioSession::ProcessBlock(std::span<const std::int16_t> block) {
  std::lock_guard lock(lock_);
  // ring_offset_ is always a whole number of blocks, from 0 to 19 blocks, so the copy never runs
  // past the ring's end.
  std::copy(block.begin(), block.end(), ring_.begin() + static_cast<std::ptrdiff_t>(ring_offset_));
  // 26 frames per block, per the header.
  for (std::size_t f = 0; f < kBlockSamples / kFrameSamples; ++f) {
    const auto frame = block.subspan(f * kFrameSamples, kFrameSamples);
    // An attached consumer takes every frame instead of the end-pointer, so nothing is end-pointed
    // or stored while it is attached.
    if (consumer_ != nullptr) {
      consumer_->TakeFrame(frame);
      continue;
    }
    switch (end_pointer_.ProcessFrame(frame)) {
      case CEndPointer::kSpeechStarted:
        // When the utterance cannot be begun, end-pointing goes on, but writing() is false, so
        // StoreFrames only advances the cursor.
        if (!store_.BeginUtterance()) {
          WarningMessage("Utterance %u cannot be stored in %s; it is dropped",
                         static_cast<unsigned>(store_.next_number()), store_.folder().c_str());
        }
        // The state is moved on explicitly, so the next frame counts as continuing speech and not
        // as a new start.
        end_pointer_.set_state(CEndPointer::kInSpeech);
        StoreFrames(end_pointer_.write_cursor(), end_pointer_.end_mark());
        break;
      case CEndPointer::kInSpeech:
        StoreFrames(end_pointer_.write_cursor(), end_pointer_.end_mark());
        break;
      case CEndPointer::kSpeechEnded:
        StoreFrames(end_pointer_.write_cursor(), end_pointer_.end_mark());
        // The log line is written only when the utterance actually has a file.
        if (store_.writing()) {
          LogPrint("UttIndex = %d, StartFrame = %d, EndFrame= %d\n", static_cast<int>(store_.next_number()),
                   static_cast<int>(end_pointer_.start_frame()), static_cast<int>(end_pointer_.end_mark()));
        }
        store_.EndUtterance();
        break;
      default:
        break;
    }
  }
  ring_offset_ = (ring_offset_ + kBlockSamples) % kRingSamples;
  // Wakes readers blocked in ReadSamples.
  stored_.notify_all();
}

void CAudioSession::StoreFrames(std::int32_t from, std::int32_t to) {
  // The cursor advances even when nothing is written, so those frames are not offered again; max
  // keeps it from moving back when to is below from.
  end_pointer_.set_write_cursor(std::max(from, to));
  if (!store_.writing()) return;
  for (std::int32_t frame = from; frame < to; ++frame) {
    // A frame's place in the ring is its number modulo the 520 ring frames, times the frame
    // length. For example, frame 530 sits at ring frame 10, which is sample 1650.
    const std::size_t at = static_cast<std::size_t>(frame) % kRingFrames * kFrameSamples;
    if (!store_.WriteFrames(std::span<const std::int16_t>(ring_).subspan(at, kFrameSamples))) {
      // Frames lost (a full disk): the utterance is dropped, not handed on
      // without them. Its remaining frames find no file.
      WarningMessage("Utterance %u cannot be stored in %s; it is dropped",
                     static_cast<unsigned>(store_.next_number()), store_.folder().c_str());
      store_.AbandonUtterance();
      return;
    }
  }
}

void CAudioSession::EndCapture() {
  std::lock_guard lock(lock_);
  const auto state = end_pointer_.state();
  // Only an utterance in progress is closed; otherwise there is nothing to finish.
  if (state != CEndPointer::kSpeechStarted && state != CEndPointer::kInSpeech) return;
  // EndNow fixes the end mark, so the remaining frames are stored, the utterance is ended and
  // readers are woken.
  end_pointer_.EndNow();
  StoreFrames(end_pointer_.write_cursor(), end_pointer_.end_mark());
  store_.EndUtterance();
  stored_.notify_all();
}

VokStatus CAudioSession::SelectInputFile(const char* path) {
  std::lock_guard control(control_);
  // The lock order is control_, then file_lock_, then lock_; stopping first ensures no capture
  // thread holds the file.
  StopLocked();
  std::lock_guard file(file_lock_);
  input_file_.Close();
  // Device mode is set before anything is opened, so every failure below leaves the session on the
  // device.
  input_mode_ = InputMode::kDevice;
  if (path == nullptr) return kVokOk;
  if (!input_file_.OpenForReading(path)) return kVokFileMissing;
  if (input_file_.sample_rate() != kEngineSampleRate &&
      !converter_.init_ReSample(input_file_.sample_rate(), kEngineSampleRate)) {
    input_file_.Close();
    return kVokFileMissing;
  }
  converter_.reset_ReSample();
  converted_.clear();
  ResetCapture(CEndPointer::kQuiet);
  std::vector<std::int16_t> first(kBlockSamples);
  // The first block sets the end-pointer's threshold from its first 6 frames, but only when it
  // holds more than 7 frames.
  if (ReadFileBlock(&first) > kThresholdMinimumSamples) {
    std::lock_guard lock(lock_);
    end_pointer_.SetThresholdFromFrames(first, kThresholdFrames);
  }
  // ReadFileBlock closes the file when it yields nothing, so the file is reopened if needed.
  // Rewinding and clearing the converter make capture start from sample 0 with no pending output.
  if (!input_file_.is_open() && !input_file_.OpenForReading(path)) return kVokFileMissing;
  input_file_.SetReadPosition(0);
  converter_.reset_ReSample();
  converted_.clear();
  input_mode_ = InputMode::kFile;
  input_path_ = path;
  return kVokOk;
}

void CAudioSession::SetUtteranceFolder(const std::string& folder) {
  std::lock_guard lock(lock_);
  store_.SetFolder(folder);
}

void CAudioSession::AttachFrameConsumer(FrameConsumer* consumer) {
  std::lock_guard lock(lock_);
  consumer_ = consumer;
}

bool CAudioSession::SelectUtterance(int n) {
  // A negative number is refused before the cast, where it would become a large unsigned value.
  if (n < 0) return false;
  std::lock_guard lock(lock_);
  return store_.Select(static_cast<std::uint32_t>(n));
}

int CAudioSession::ReadSamples(std::int16_t* samples, int wanted, int* read, bool* finished) {
  if (samples == nullptr || wanted < 0 || read == nullptr || finished == nullptr) return -1;
  std::unique_lock lock(lock_);
  for (;;) {
    *read = static_cast<int>(store_.Read({samples, static_cast<std::size_t>(wanted)}));
    *finished = store_.AtEnd();
    // It returns on data, at the end of the utterance, or when nothing is wanted; without the last
    // case, a zero-length request would wait forever on an unfinished utterance.
    if (*read > 0 || *finished || wanted == 0) return 0;
    // The utterance is still being written: its next frames, or its end,
    // come from the capture thread.
    stored_.wait(lock);
  }
}

std::uint32_t CAudioSession::UnreadUtterances() {
  std::lock_guard lock(lock_);
  return store_.UnreadCount();
}

std::uint32_t CAudioSession::FirstUnread() {
  std::lock_guard lock(lock_);
  return store_.first_unread();
}

void CAudioSession::MarkRead(std::uint32_t number) {
  std::lock_guard lock(lock_);
  store_.MarkRead(number);
}

bool CAudioSession::Abandoned(std::uint32_t number) {
  std::lock_guard lock(lock_);
  return store_.abandoned(number);
}

std::uint32_t CAudioSession::next_utterance() {
  std::lock_guard lock(lock_);
  return store_.next_number();
}

void CAudioSession::Clear() {
  std::lock_guard lock(lock_);
  store_.SkipUnread();
}

bool CAudioSession::GetUtteranceData(std::uint32_t number, std::int16_t* buffer, std::uint32_t* count) {
  if (buffer == nullptr || count == nullptr) return false;
  std::lock_guard lock(lock_);
  std::size_t read = 0;
  // On entry *count is the buffer's capacity; on success it is replaced by the number of samples
  // read.
  if (!store_.ReadWhole(number, {buffer, *count}, &read)) return false;
  *count = static_cast<std::uint32_t>(read);
  return true;
}

VokStatus CAudioSession::DeleteUtterances(std::int32_t number) {
  std::lock_guard lock(lock_);
  return store_.Delete(number);
}

VokStatus CAudioSession::Playback(std::int32_t number, bool synchronous) {
  constexpr std::uint32_t kLargestNumber = 0x20000000;
  std::string path;
  {
    std::lock_guard lock(lock_);
    // The number is compared as unsigned, so a negative one fails the bound and, like any number
    // at or above it, gets no path.
    if (static_cast<std::uint32_t>(number) < kLargestNumber)
      path = store_.PathOf(static_cast<std::uint32_t>(number));
  }
  // Only a stored valid wave file is played as asked; every other case plays the nothing-recorded
  // sound asynchronously.
  if (!path.empty() && IsValidWaveFile(path)) {
    if (devices_.output != nullptr) devices_.output->PlaySoundFile(path.c_str(), synchronous);
    return kVokBadArgument;
  }
  if (devices_.output != nullptr) devices_.output->PlaySoundFile(kNothingRecordedSound, false);
  return kVokOk;
}

std::int32_t CAudioSession::InputLevel() {
  std::lock_guard lock(lock_);
  return end_pointer_.InputLevel();
}

}  // namespace vok::api
