// The binary form of the pronunciation tree: its syllable table, then the
// entry count, the direction, the node and link counts, the node records, the
// root table, every entry's leaf and the entry links, all big-endian. Reading
// checks every field and the tree's structure before the tree takes them.
#include "engine/core/lexicon/lex_tree.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/files/byte_order.h"
#include "engine/core/files/file_io.h"
#include "engine/core/files/messages.h"
#include "platform/file_access.h"

namespace vok {

namespace {

// A node record is the 2-byte label followed by four 4-byte fields (child, sibling, parent,
// links): 2 + 16 = 18 bytes, in WriteBinary's order.
constexpr int kNodeRecordBytes = 18;
// A link record is the 2-byte entry followed by the 4-byte next index: 2 + 4 = 6 bytes.
constexpr int kLinkRecordBytes = 6;

// Big-endian fields of the rest of a stream through a small buffer; the
// caller checks its counts against left() before it reads them.
class BigEndianReader {
 public:
  // left_ starts at what FileRemainingBytes reports. Take lowers it by every requested count, even
  // when the stream has run dry.
  explicit BigEndianReader(std::FILE* stream) : stream_(stream), left_(FileRemainingBytes(stream)) {}
  long long left() const { return left_; }
  bool failed() const { return failed_; }
  int32_t Int32() {
    unsigned char b[4];
    Take(b, 4);
    return static_cast<int32_t>(LoadBigEndian32(b));
  }
  uint16_t UInt16() {
    unsigned char b[2];
    Take(b, 2);
    return LoadBigEndian16(b);
  }

 private:
  // Refills the 64 KiB buffer whenever it is used up. Bytes past the end of the stream read as 0
  // and set failed_, so ReadBody reads straight on and checks failed() once at the end.
  void Take(unsigned char* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (position_ == filled_) {
        filled_ = std::fread(buffer_, 1, sizeof buffer_, stream_);
        position_ = 0;
        if (filled_ == 0) {
          failed_ = true;
          out[i] = 0;
          continue;
        }
      }
      out[i] = buffer_[position_++];
    }
    left_ -= static_cast<long long>(n);
  }

  std::FILE* stream_;
  long long left_;
  bool failed_ = false;
  unsigned char buffer_[65536];
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

void PutInt32(std::vector<unsigned char>* out, int32_t value) {
  unsigned char b[4];
  StoreBigEndian32(b, static_cast<uint32_t>(value));
  out->insert(out->end(), b, b + 4);
}

void PutUInt16(std::vector<unsigned char>* out, uint16_t value) {
  unsigned char b[2];
  StoreBigEndian16(b, value);
  out->insert(out->end(), b, b + 2);
}

}  // namespace

// The syllable table goes out first. The body is built whole in memory, then written in one call,
// and Commit is reached only if that write succeeded.
int CLexTree::WriteBinary(const char* path) const {
  if (!pool_ || !syllables_) return -1;
  platform::ReplacingFile file(path ? path : "");
  if (!file.stream() || syllables_->Write(file.stream(), 0, 0) != 0) return -1;
  const int nodes = node_count();
  std::vector<unsigned char> out;
  // Room for the node records, the root slots, one leaf per entry and the link records, plus 16
  // for the 14-byte header.
  out.reserve(static_cast<std::size_t>(nodes) * kNodeRecordBytes + 4u * kRootSlots +
              4u * static_cast<std::size_t>(entry_count_) +
              static_cast<std::size_t>(link_count()) * kLinkRecordBytes + 16);
  PutInt32(&out, entry_count_);
  PutUInt16(&out, backward_);
  PutInt32(&out, nodes);
  PutInt32(&out, link_count());
  for (int id = 0; id < nodes; ++id) {
    const LexTreeNode* node = GetNode(id);
    PutUInt16(&out, node->label);
    PutInt32(&out, node->child);
    PutInt32(&out, node->sibling);
    PutInt32(&out, node->parent);
    PutInt32(&out, node->links);
  }
  for (const int32_t slot : root_table_) PutInt32(&out, slot);
  for (int entry = 0; entry < entry_count_; ++entry) PutInt32(&out, GetLeaf(entry));
  for (int link = 0; link < link_count(); ++link) {
    PutUInt16(&out, links_.Get(link)->entry);
    PutInt32(&out, links_.Get(link)->next);
  }
  return file.Write(out) && file.Commit() ? 0 : -1;
}

// On any failure the tree is cleared and the syllable table dropped, so a failed load leaves an
// empty tree and returns the nonzero result.
int CLexTree::Load(const char* path, const char* separator) {
  Clear();
  SetSeparator(separator);
  syllable_table_ = nullptr;
  std::FILE* stream = path ? std::fopen(path, "rb") : nullptr;
  if (!stream) {
    ErrorMessage("Problem with reading [%s]\n", path ? path : "");
    return -1;
  }
  syllables_ = std::make_unique<SymbolTable>();
  int result = syllables_->Read(stream, 0);
  if (result == 0) {
    result = ReadBody(stream);
  }
  std::fclose(stream);
  if (result != 0) {
    Clear();
    syllables_.reset();
    ErrorMessage("Problem with reading [%s]\n", path);
  }
  return result;
}

int CLexTree::ReadBody(std::FILE* stream) {
  // Reads the header, checks it against the remaining bytes, then reads the nodes, root table,
  // leaves and links, checking each field as it goes. Leaves are applied only after CheckStructure
  // accepts the whole tree.
  ChangeShape();
  auto reader = std::make_unique<BigEndianReader>(stream);
  BigEndianReader& in = *reader;
  // 14 is the header: entries 4 bytes, direction 2, node count 4, link count 4.
  if (in.left() < 14) return -1;
  const int32_t entries = in.Int32();
  const uint16_t backward = in.UInt16();
  const int32_t nodes = in.Int32();
  const int32_t links = in.Int32();
  if (entries < 0 || entries > kMaxEntries || nodes < 1 || nodes > kMaxNodes || links < 0) return -1;
  const long long fixed = static_cast<long long>(nodes) * kNodeRecordBytes + 4LL * kRootSlots + 4LL * entries;
  // All fixed-size parts must fit before anything is allocated. The link test divides instead of
  // multiplying, so a huge link count cannot overflow.
  if (in.left() < fixed || (in.left() - fixed) / kLinkRecordBytes < links) return -1;
  if (InitNodes(entries) != 0) return -1;
  backward_ = backward ? 1 : 0;
  const int syllable_count = syllables_->GetCount();
  for (int32_t id = 0; id < nodes; ++id) {
    LexTreeNode* node = nullptr;
    // Node 0 is the root the pool already holds. Every other node must come from NewNode with an
    // id equal to its index, so stored ids stay valid as pool ids.
    if (id == 0) {
      node = pool_->Get(0);
    } else if (NewNode(&node) != id) {
      return -1;
    }
    node->label = in.UInt16();
    node->child = in.Int32();
    node->sibling = in.Int32();
    node->parent = in.Int32();
    node->links = in.Int32();
    // A node reference is -1 (none) or an index below the stored node count.
    const auto node_id = [&](int32_t v) { return v >= -1 && v < nodes; };
    if ((node->label != kNone && node->label >= syllable_count) || !node_id(node->child) ||
        !node_id(node->sibling) || !node_id(node->parent) || node->links < -1 || node->links >= links) {
      return -1;
    }
  }
  for (int32_t& slot : root_table_) {
    slot = in.Int32();
    // Slot 0 is refused because the root cannot be one of its own children.
    if (slot < -1 || slot == 0 || slot >= nodes) return -1;
  }
  std::vector<int32_t> leaves(static_cast<std::size_t>(entries));
  for (int32_t& leaf : leaves) {
    leaf = in.Int32();
    // A leaf outside the node range becomes -1 instead of failing the load.
    if (leaf < 0 || leaf >= nodes) leaf = -1;
  }
  links_.Init(links);
  for (int32_t i = 0; i < links; ++i) {
    const uint16_t entry = in.UInt16();
    const int32_t next = in.Int32();
    if ((entry != kNone && entry >= entries) || next < -1 || next >= links) return -1;
    links_.Append(entry, next);
  }
  // Checked once here: any field read past the end came back as zeros.
  if (in.failed()) return -1;
  entry_count_ = entries;
  if (!CheckStructure(leaves)) return -1;
  for (int32_t entry = 0; entry < entries; ++entry) SetLeaf(entry, leaves[static_cast<std::size_t>(entry)]);
  return 0;
}

// Walks the tree depth-first from node 0 along child and sibling chains, marking every node
// reached.
bool CLexTree::CheckStructure(const std::vector<int32_t>& leaves) {
  const int nodes = node_count();
  std::vector<char> reached(static_cast<std::size_t>(nodes), 0);
  if (GetNode(0)->parent != -1) return false;
  reached[0] = 1;
  std::vector<int> stack = {0};
  while (!stack.empty()) {
    const int id = stack.back();
    stack.pop_back();
    for (int child = GetNode(id)->child; child != -1;) {
      // A node reached twice means a shared child or a loop; refusing it also ends the walk on
      // cyclic sibling chains.
      if (reached[static_cast<std::size_t>(child)]) return false;
      reached[static_cast<std::size_t>(child)] = 1;
      const LexTreeNode* node = GetNode(child);
      if (node->parent != id) return false;
      // A root child whose label is below kRootSlots must be the node its root slot names.
      if (id == 0 && node->label < kRootSlots && root_table_[node->label] != child) return false;
      stack.push_back(child);
      child = node->sibling;
    }
  }
  // Conversely, every filled root slot must name a reached child of the root whose label is that
  // slot's index.
  for (int s = 0; s < kRootSlots; ++s) {
    const int id = root_table_[static_cast<std::size_t>(s)];
    if (id != -1 &&
        (!reached[static_cast<std::size_t>(id)] || GetNode(id)->parent != 0 || GetNode(id)->label != s)) {
      return false;
    }
  }
  std::vector<char> linked(static_cast<std::size_t>(link_count()), 0);
  for (int id = 0; id < nodes; ++id) {
    const LexTreeNode* node = GetNode(id);
    // Nodes outside the walk must be in the reset state; the existing comment calls them freed.
    if (!reached[static_cast<std::size_t>(id)]) {
      // Freed nodes are stored reset.
      if (node->label != kNone || node->child != -1 || node->sibling != -1 || node->parent != -1 ||
          node->links != -1) {
        return false;
      }
      continue;
    }
    // Each link may sit in only one reached node's chain, once. A repeat means two chains share a
    // link or one loops.
    for (int link = node->links; link != -1; link = links_.Get(link)->next) {
      if (linked[static_cast<std::size_t>(link)]) return false;
      linked[static_cast<std::size_t>(link)] = 1;
    }
  }
  // Every kept leaf must be a node that the walk reached.
  for (const int32_t leaf : leaves) {
    if (leaf >= 0 && !reached[static_cast<std::size_t>(leaf)]) return false;
  }
  return true;
}

}  // namespace vok
