/*
 * Keeps a set of gesture templates and matches new ink against them. Parse reads a little-endian
 * file of a five-value header followed by fixed-size records, and Serialise writes back only the
 * templates in use. MakeTemplate resamples and normalises every stroke, so input and templates
 * compare point for point. CHWRGestureModel owns one recognizer: Load creates it, the other calls
 * answer a failure value without one, and Save writes the file after a change, once more at
 * destruction.
 */
#include "engine/core/handwriting/hwr_gesture_model.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/checked_size.h"
#include "engine/core/files/byte_order.h"
#include "engine/core/files/messages.h"
#include "platform/file_access.h"

namespace vok {
namespace {

constexpr int kHeaderCount = 2;
constexpr int kHeaderPoints = 3;
constexpr int kHeaderVersion = 4;

// Compares at most kGestureNameBytes - 1 characters, the most a stored name holds.
bool SameName(const GestureTemplate& t, const char* name) {
  return std::strncmp(t.name.data(), name, kGestureNameBytes - 1) == 0;
}

// Record layout: in_use at 0, the name at 4, and the stroke count at 20. Then come all point slots
// of every stroke as 16-bit y and x, four bytes per point.
void ReadRecord(const uint8_t* b, GestureTemplate* t) {
  t->in_use = static_cast<int32_t>(LoadLittleEndian32(b));
  std::memcpy(t->name.data(), b + 4, kGestureNameBytes);
  t->name[kGestureNameBytes - 1] = 0;  // an unterminated name is cut
  t->strokes = static_cast<int32_t>(LoadLittleEndian32(b + 20));
  const uint8_t* p = b + 24;
  for (auto& stroke : t->points) {
    for (auto& point : stroke) {
      point.y = static_cast<int16_t>(LoadLittleEndian16(p));
      point.x = static_cast<int16_t>(LoadLittleEndian16(p + 2));
      p += 4;
    }
  }
}

void WriteRecord(const GestureTemplate& t, uint8_t* b) {
  StoreLittleEndian32(b, static_cast<uint32_t>(t.in_use));
  std::memcpy(b + 4, t.name.data(), kGestureNameBytes);
  StoreLittleEndian32(b + 20, static_cast<uint32_t>(t.strokes));
  uint8_t* p = b + 24;
  for (int s = 0; s < kGestureMaxStrokes; ++s) {
    for (const auto& point : t.points[s]) {
      // Points of strokes beyond the stroke count are written as zeros.
      const bool used = s < t.strokes;
      StoreLittleEndian16(p, static_cast<uint16_t>(used ? point.y : 0));
      StoreLittleEndian16(p + 2, static_cast<uint16_t>(used ? point.x : 0));
      p += 4;
    }
  }
}

}  // namespace

// Dynamic time warping: each cell adds the point distance to the cheapest of the three cells
// before it. The last cell then holds the least summed distance of any in-order alignment of the
// two point sequences.
int64_t GestureStrokeDistance(const InkPoint* input, const InkPoint* stored) {
  constexpr int n = kGesturePointsPerStroke;
  int64_t previous[n];
  int64_t current[n];
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int64_t d = IntegerDistance(input[i].y - stored[j].y, input[i].x - stored[j].x);
      if (i == 0 && j == 0) {
        current[j] = d;
      } else if (i == 0) {
        current[j] = current[j - 1] + d;
      } else if (j == 0) {
        current[j] = previous[0] + d;
      } else {
        current[j] = d + std::min({previous[j - 1], previous[j], current[j - 1]});
      }
    }
    // Only the previous row is kept, so memory stays at two rows.
    std::copy(current, current + n, previous);
  }
  return previous[n - 1];
}

CHWRGestureRecognizer::CHWRGestureRecognizer() : header_{0, 1, 0, kGesturePointsPerStroke, kGestureVersion} {}

bool CHWRGestureRecognizer::Parse(const uint8_t* data, std::size_t size) {
  if (size < kGestureHeaderBytes) return false;
  std::array<int32_t, 5> header{};
  for (int i = 0; i < 5; ++i) header[i] = static_cast<int32_t>(LoadLittleEndian32(data + 4 * i));
  // A wrong version or point count, or a negative count, refuses the data and leaves the state as
  // it was.
  if (header[kHeaderVersion] != kGestureVersion || header[kHeaderCount] < 0 ||
      header[kHeaderPoints] != kGesturePointsPerStroke)
    return false;
  header_ = header;
  templates_.clear();
  const std::optional<std::size_t> count = wrendle::CheckedSize(header[kHeaderCount]);
  const std::optional<std::size_t> bytes = wrendle::CheckedProduct(count, kGestureRecordBytes);
  // When the count's byte size overflows or exceeds the data, the header is kept with a count of 0
  // and no templates, and the data still counts as parsed.
  if (!bytes || size - kGestureHeaderBytes < *bytes) {
    header_[kHeaderCount] = 0;
    return true;
  }
  for (std::size_t r = 0; r < *count; ++r) {
    GestureTemplate t;
    ReadRecord(data + kGestureHeaderBytes + r * kGestureRecordBytes, &t);
    // Dropped records leave templates_ shorter than the header's count; Serialise recounts anyway.
    if (t.strokes < 1 || t.strokes > kGestureMaxStrokes) continue;  // unusable record
    templates_.push_back(t);
  }
  return true;
}

std::vector<uint8_t> CHWRGestureRecognizer::Serialise() const {
  std::vector<const GestureTemplate*> in_use;
  for (const auto& t : templates_) {
    if (t.in_use) in_use.push_back(&t);
  }
  std::vector<uint8_t> bytes(kGestureHeaderBytes + in_use.size() * kGestureRecordBytes, 0);
  std::array<int32_t, 5> header = header_;
  // The count is recomputed from the templates in use, while the other header values stay as
  // loaded.
  header[kHeaderCount] = static_cast<int32_t>(in_use.size());
  for (int i = 0; i < 5; ++i) StoreLittleEndian32(bytes.data() + 4 * i, static_cast<uint32_t>(header[i]));
  for (std::size_t r = 0; r < in_use.size(); ++r) {
    WriteRecord(*in_use[r], bytes.data() + kGestureHeaderBytes + r * kGestureRecordBytes);
  }
  return bytes;
}

bool CHWRGestureRecognizer::MakeTemplate(const char* name, int strokes, const int* point_counts,
                                         const InkPoint* points, GestureTemplate* result) {
  if (strokes < 1 || strokes > kGestureMaxStrokes) return false;
  *result = GestureTemplate{};
  result->in_use = 1;
  result->strokes = strokes;
  // The template was just zeroed, so copying at most kGestureNameBytes - 1 characters leaves the
  // name terminated.
  if (name) std::strncpy(result->name.data(), name, kGestureNameBytes - 1);
  const InkPoint* stroke = points;
  for (int s = 0; s < strokes; ++s) {
    // A bad point count fails the whole template, which may be left partly filled.
    if (point_counts[s] < 1 || point_counts[s] > kMaxInkPoints) return false;
    InkPoint* out = result->points[s].data();
    Resample(stroke, point_counts[s], out, kGesturePointsPerStroke);
    Normalise(out, kGesturePointsPerStroke, kGestureScale);
    // Strokes lie back to back in `points`, each starting after the previous stroke's point count.
    stroke += point_counts[s];
  }
  return true;
}

int CHWRGestureRecognizer::Match(const InkPoint* points, int strokes, const int* point_counts,
                                 std::string* name, int64_t* score) const {
  GestureTemplate input;
  if (!MakeTemplate(nullptr, strokes, point_counts, points, &input)) return 0;
  const GestureTemplate* best = nullptr;
  int64_t best_total = 0;
  for (const auto& t : templates_) {
    if (!t.in_use || t.strokes != strokes) continue;
    int64_t total = 0;
    for (int s = 0; s < strokes; ++s)
      total += GestureStrokeDistance(input.points[s].data(), t.points[s].data());
    // The limit grows with the stroke count: two strokes may total twice
    // kGestureMatchLimitPerStroke.
    if (total > kGestureMatchLimitPerStroke * strokes) continue;
    // The comparison is strictly smaller, so among equal totals the earliest template wins.
    if (!best || total < best_total) {
      best = &t;
      best_total = total;
    }
  }
  if (!best) return 0;
  if (name) *name = best->name.data();
  if (score) *score = best_total;
  return 1;
}

int CHWRGestureRecognizer::Add(const char* name, int strokes, const int* point_counts,
                               const InkPoint* points) {
  GestureTemplate t;
  if (!name || !MakeTemplate(name, strokes, point_counts, points, &t)) return -3;
  // A removed template's record is reused before the list grows.
  const auto free_record =
      std::find_if(templates_.begin(), templates_.end(), [](const GestureTemplate& g) { return !g.in_use; });
  if (free_record != templates_.end()) {
    *free_record = t;
  } else {
    // The cap keeps the total record bytes within INT32_MAX; -2 reports a full list.
    if (templates_.size() >= static_cast<std::size_t>(INT32_MAX / kGestureRecordBytes)) return -2;
    templates_.push_back(t);
  }
  changed_ = true;
  return 0;
}

int CHWRGestureRecognizer::Remove(const char* name) {
  if (!name) return -1;
  for (auto& t : templates_) {
    if (t.in_use && SameName(t, name)) {
      // The record stays in the list, free for Add, until Serialise leaves it out.
      t.in_use = 0;
      changed_ = true;
      return 0;
    }
  }
  return -1;
}

const GestureTemplate* CHWRGestureRecognizer::InUse(int n) const {
  int seen = 0;
  for (const auto& t : templates_) {
    // n counts only templates in use, starting from 0, because seen grows only for those.
    if (t.in_use && seen++ == n) return &t;
  }
  return nullptr;
}

int CHWRGestureRecognizer::Enumerate(int n, std::string* name) const {
  const GestureTemplate* t = InUse(n);
  // Returns -2 once n passes the last template in use.
  if (t == nullptr) return -2;
  if (name) *name = t->name.data();
  return 0;
}

// Save can fail only when a recognizer is present, so its file name is there to report.
CHWRGestureModel::~CHWRGestureModel() {
  // Nothing can take the failure back from here: it is reported, so that
  // templates added since the load are not lost without a word.
  if (!Save()) ErrorMessage("Cannot write the gesture templates [%s]", recognizer_->file_name.c_str());
}

bool CHWRGestureModel::Load(const char* file_name) {
  // The previous recognizer is dropped first, so a failed load leaves none and the other calls
  // answer their failure values.
  recognizer_.reset();
  if (!file_name || std::strlen(file_name) >= kGestureFileNameBytes) return false;
  auto recognizer = std::make_unique<CHWRGestureRecognizer>();
  recognizer->file_name = file_name;
  // A missing file is not an error: the recognizer starts empty, and the file is written at the
  // first save after a change.
  if (platform::FileExists(file_name)) {
    const auto bytes = platform::ReadWholeFile(file_name);
    if (!bytes || !recognizer->Parse(bytes->data(), bytes->size())) return false;
  }
  recognizer_ = std::move(recognizer);
  return true;
}

bool CHWRGestureModel::Save() {
  if (!recognizer_ || !recognizer_->changed()) return true;
  if (!platform::WriteWholeFile(recognizer_->file_name, recognizer_->Serialise())) return false;
  // MarkSaved is reached only after the write succeeded.
  recognizer_->MarkSaved();
  return true;
}

int CHWRGestureModel::AddGesture(const char* name, int strokes, const int* point_counts,
                                 const InkPoint* points) {
  return recognizer_ ? recognizer_->Add(name, strokes, point_counts, points) : -1;
}

int CHWRGestureModel::RemoveGesture(const char* name) { return recognizer_ ? recognizer_->Remove(name) : -1; }

int CHWRGestureModel::EnumGesture(int n, std::string* name) const {
  return recognizer_ ? recognizer_->Enumerate(n, name) : -1;
}

const GestureTemplate* CHWRGestureModel::TemplateInUse(int n) const {
  return recognizer_ ? recognizer_->InUse(n) : nullptr;
}

int CHWRGestureModel::Match(const InkPoint* points, int strokes, const int* point_counts, std::string* name,
                            int64_t* score) const {
  return recognizer_ ? recognizer_->Match(points, strokes, point_counts, name, score) : 0;
}

}  // namespace vok
