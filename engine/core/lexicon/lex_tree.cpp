// The pronunciation tree in memory: nodes and entry links, pronunciations
// added and removed, look-ups of children, entries and pronunciations, and the
// text form. The binary form is in lex_tree_binary.cpp.
#include "engine/core/lexicon/lex_tree.h"

#include <algorithm>
#include <cstring>

#include "engine/core/containers/revision.h"
#include "engine/core/files/file_io.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/text.h"
#include "engine/core/files/token_scan.h"
#include "engine/core/lexicon/syllable_table.h"

namespace vok {

namespace {

// Cuts at every `cut` and keeps empty pieces, so "a//b" gives {"a", "", "b"}, and an empty text
// gives one empty piece that later parses to no syllables.
std::vector<std::string> SplitAt(const std::string& text, char cut) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(cut, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Pieces cut at any character of `cuts`, empty ones skipped.
std::vector<std::string> PiecesOf(const std::string& text, const std::string& cuts) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // The `<=` lets a text that ends in a cut character still reach the final find, which then
  // returns npos and ends the loop; "ka-ri " with cuts " -" gives {"ka", "ri"}.
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of(cuts, start);
    const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!piece.empty()) pieces.push_back(piece);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

// Copies a result into this thread's buffer; null when it does not fit.
const char* ThreadResult(char* buffer, const std::string& text) {
  // Room for the terminator is needed too, so a 4095-character text fits the 4096-byte buffer and
  // a 4096-character one gives null.
  if (text.size() + 1 > static_cast<std::size_t>(CLexTree::kPronBuffer)) return nullptr;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

}  // namespace

void EntryLinkArray::Init(int capacity) {
  links_.clear();
  // The capacity is only a starting reservation: Append grows the vector past it.
  links_.reserve(static_cast<std::size_t>(std::max(capacity, 16)));
}

int EntryLinkArray::Append(uint16_t entry, int32_t next) {
  // The count stays below INT32_MAX - 1, so each index fits an `int32_t` next field and never
  // meets -1, the end-of-list mark.
  if (links_.size() >= static_cast<std::size_t>(INT32_MAX - 1)) return -1;
  links_.push_back(EntryLink{entry, next});
  return static_cast<int>(links_.size() - 1);
}

CLexTree::CLexTree() = default;

// The syllable table starts empty with room for run-time names, and the InitNodes result becomes
// status().
CLexTree::CLexTree(int n, const char* separator, bool backward) : backward_(backward ? 1 : 0) {
  SetSeparator(separator);
  syllables_ = std::make_unique<SymbolTable>(kRunTimeSyllables);
  status_ = InitNodes(n);
}

// Rebuilds from text: each entry's pronunciations are rendered through PathText in spoken order,
// joined with "/", and parsed again by the copy, which reverses them itself when it is backward.
std::unique_ptr<CLexTree> CLexTree::CopyInDirection(bool backward) const {
  if (!pool_ || !syllables_) return nullptr;
  auto copy = std::make_unique<CLexTree>();
  copy->backward_ = backward ? 1 : 0;
  std::memcpy(copy->separator_, separator_, sizeof separator_);
  // Copying keeps every syllable id, so the copy's parsing finds each name and never needs to add
  // one.
  copy->syllables_ = syllables_->Copy(syllables_->GetCount() + kRunTimeSyllables);
  if (!copy->syllables_ || copy->InitNodes(entry_count_) != 0) return nullptr;
  // Each entry's pronunciations, its leaf's first as in this tree.
  std::vector<std::vector<std::string>> prons(leaves_.size());
  // Scans node ids 1 up to node_count(); a link of removed entries carries 65535, which is beyond
  // prons.size() (leaves_ never grows past 65500), so the check below skips it.
  for (int id = 1; id < node_count(); ++id) {
    for (int link = GetNode(id)->links; link != -1; link = GetNextLink(link)) {
      const uint16_t entry = GetLinkEntry(link);
      if (entry >= prons.size()) continue;
      auto& list = prons[entry];
      // The leaf's pronunciation goes to the front so AddPronsAt makes it the copy's leaf too.
      list.insert(id == GetLeaf(entry) ? list.begin() : list.end(), PathText(id));
    }
  }
  for (std::size_t entry = 0; entry < prons.size(); ++entry) {
    std::string joined;
    for (const std::string& pron : prons[entry]) joined += (joined.empty() ? "" : "/") + pron;
    if (!joined.empty()) copy->AddPronsAt(static_cast<int>(entry), joined.c_str(), false);
  }
  // Set after the rebuild so that trailing entries without pronunciations still count.
  copy->entry_count_ = entry_count_;
  return copy;
}

CLexTree::CLexTree(const char* path, const SymbolTable& syllables, const char* separator, bool backward)
    : backward_(backward ? 1 : 0) {
  SetSeparator(separator);
  syllables_ = syllables.Copy(syllables.GetCount() + kRunTimeSyllables);
  // A failed copy of the names leaves status -1 without reading.
  status_ = syllables_ ? ReadText(path) : -1;
}

CLexTree::CLexTree(const char* path, CSyllableTable* table, const char* separator, bool backward, int n)
    : backward_(backward ? 1 : 0), syllable_table_(table) {
  SetSeparator(separator);
  // The linked table gets every new syllable AddSyllable accepts, and its capacity bounds this
  // copy's size.
  if (table && table->syllables()) syllables_ = table->syllables()->Copy(table->capacity());
  status_ = syllables_ ? ReadTextWithUnits(path, n) : -1;
}

CLexTree::CLexTree(const char* path, const char* separator) { status_ = Load(path, separator); }

CLexTree::~CLexTree() = default;

// A change of shape also changes the entries revision, since word lists cached per node depend on
// the shape.
void CLexTree::ChangeShape() {
  shape_revision_ = NewRevision();
  entries_revision_ = shape_revision_;
}

void CLexTree::ChangeEntries() { entries_revision_ = NewRevision(); }

// Direction, separator and syllable names survive; only nodes, links, leaves and the root table
// go.
void CLexTree::Clear() {
  ChangeShape();
  entry_count_ = 0;
  leaves_.clear();
  pool_.reset();
  links_.Clear();
  root_table_.clear();
}

void CLexTree::SetSeparator(const char* separator) {
  std::memset(separator_, 0, sizeof separator_);
  // At most three characters are copied; the memset and the array's fourth byte keep the result
  // terminated, so "abcd" becomes "abc".
  if (separator) std::strncpy(separator_, separator, kMaxSeparator);
}

int CLexTree::InitNodes(int n) {
  Clear();
  // n = 70000 is clamped to 65500, and a negative n becomes 0.
  n = std::clamp(n, 0, kMaxEntries);
  pool_ = std::make_unique<ObjectMemMgr<LexTreeNode>>(kNodeBlock, kNodeBytes, true, kMaxNodeBlocks);
  if (!pool_->ok()) {
    pool_.reset();
    return ErrorSet("ObjectMemMgr()", -1, "errCannotAllocateMemory");
  }
  links_.Init(2 * n);
  LexTreeNode* root = nullptr;
  // The first node of the fresh pool is the root; Insert, FindChild and Prune treat id 0 as the
  // root.
  NewNode(&root);
  // For n = 1000 this makes 16000 slots, all -1; SetLeaf grows it further for larger entry ids.
  leaves_.assign(static_cast<std::size_t>(std::min(n + kExtraEntries, kMaxEntries)), -1);
  // One slot per syllable id below 65534, holding the root's child for that syllable or -1.
  root_table_.assign(kRootSlots, -1);
  return 0;
}

int CLexTree::NewNode(LexTreeNode** node) {
  *node = nullptr;
  // A missing pool is treated like a full one.
  const int id = pool_ ? pool_->New(node) : -1;
  if (id < 0) {
    *node = nullptr;
    ErrorMessage("CLexTree::NewNode .. nodeID reached maximum (%d)", kMaxNodes);
    return -1;
  }
  (*node)->Reset();
  return id;
}

int CLexTree::AddSyllable(const char* name) {
  if (!syllables_ || !name) return -1;
  // A known name returns its id without touching the linked table.
  const int known = syllables_->Find(name);
  if (known >= 0) return known;
  // The count check keeps ids 65534 and 65535 unused.
  if (syllables_->GetCount() >= kMaxSyllables) return -1;
  // The linked table is asked first, so a refusal there leaves this table unchanged.
  if (syllable_table_ && syllable_table_->AddSyllable(name) == -1) return -1;
  return syllables_->Add(name);
}

uint16_t CLexTree::FindSyllable(const char* name) const {
  const int id = syllables_ && name ? syllables_->Find(name) : -1;
  // Both a name not found and an id outside the syllable range come back as kNone.
  return id < 0 || id >= kMaxSyllables ? kNone : static_cast<uint16_t>(id);
}

const char* CLexTree::GetSyllableName(int id) const {
  const char* name = (syllables_ && id != kNone) ? syllables_->GetName(id) : nullptr;
  return name ? name : "??";
}

// With no separator each character is one syllable and the first unknown one stops the parse; with
// one, tokens are cut by it, unknown ones pushed as kNone and the parse goes on, returning -1 at
// the end.
int CLexTree::ParsePron(const char* text, bool add_unknown, std::vector<uint16_t>* ids) {
  ids->clear();
  if (!text) return -1;
  auto lookup = [&](const char* name) -> uint16_t {
    uint16_t id = FindSyllable(name);
    if (id == kNone && add_unknown) {
      const int added = AddSyllable(name);
      if (added >= 0 && added < kMaxSyllables) id = static_cast<uint16_t>(added);
    }
    return id;
  };
  if (separator_[0] == '\0') {
    for (const char* p = text; *p; ++p) {
      const char name[2] = {*p, '\0'};
      const uint16_t id = lookup(name);
      if (id == kNone) return -1;
      ids->push_back(id);
    }
    return 0;
  }
  int result = 0;
  // The tokenizer works on a mutable buffer, so a local copy is scanned and the caller's text
  // stays unchanged.
  std::string copy = text;
  for (char* name = TokenScanFirst(copy.data(), separator_); name; name = TokenScanNext(separator_)) {
    const uint16_t id = lookup(name);
    if (id == kNone) result = -1;
    ids->push_back(id);
  }
  return result;
}

int CLexTree::FindChild(int parent, int syllable) const {
  // Root children of syllables below 65534 come from root_table_ in one step; others, such as
  // kNone labels of unknown syllables, are found by walking the root's sibling list.
  if (parent == 0 && syllable >= 0 && syllable < kRootSlots && !root_table_.empty()) {
    return root_table_[static_cast<std::size_t>(syllable)];
  }
  const LexTreeNode* node = GetNode(parent);
  for (int child = node ? node->child : -1; child != -1;) {
    const LexTreeNode* c = GetNode(child);
    if (!c) return -1;
    if (c->label == syllable) return child;
    child = c->sibling;
  }
  return -1;
}

void CLexTree::UnlinkChild(LexTreeNode* parent, int child) {
  ChangeShape();
  // Walking a pointer to the link field handles the parent's first-child field and each sibling
  // field alike; a child not found leaves the list unchanged.
  int32_t* link = &parent->child;
  while (*link != -1) {
    LexTreeNode* node = pool_->Get(*link);
    if (!node) return;
    if (*link == child) {
      *link = node->sibling;
      return;
    }
    link = &node->sibling;
  }
}

// Climbs from the node, freeing each node that lists no entry and has no child, and stops at the
// root or at the first node still in use; for root→A→B→C where only C listed the entry, C, B and A
// go unless B or A hold other children or links.
void CLexTree::Prune(int id) {
  while (id > 0) {
    LexTreeNode* node = pool_->Get(id);
    if (!node || node->links != -1 || node->child != -1) return;
    const int parent = node->parent;
    LexTreeNode* up = pool_->Get(parent);
    if (up) UnlinkChild(up, id);
    // Labels of 65534 and up have no root slot; the equality check avoids clearing a slot that
    // points elsewhere.
    if (parent == 0 && node->label < kRootSlots && root_table_[node->label] == id)
      root_table_[node->label] = -1;
    node->Reset();
    pool_->Delete(id);
    id = parent;
  }
}

// Follows the ids from the root, adding missing children at the head of their parent's child list,
// then lists the entry at the last node; returns that node id.
int CLexTree::Insert(const std::vector<uint16_t>& ids, int entry) {
  int node = 0;
  int created = -1;
  for (const uint16_t s : ids) {
    int child = FindChild(node, s);
    if (child < 0) {
      LexTreeNode* fresh = nullptr;
      child = NewNode(&fresh);
      if (child < 0) {
        // After the first new node every later node is new too, so pruning from the last reached
        // node frees what this call made and stops at older nodes still in use.
        if (created >= 0) Prune(node);
        return -1;
      }
      LexTreeNode* parent = pool_->Get(node);
      ChangeShape();
      fresh->label = s;
      fresh->sibling = parent->child;
      fresh->parent = node;
      parent->child = child;
      if (node == 0 && s < kRootSlots) root_table_[s] = child;
      if (created < 0) created = child;
    }
    node = child;
  }
  LexTreeNode* last = pool_->Get(node);
  // The new link goes to the head of the node's list, so the latest entry comes first; a repeated
  // pronunciation of the same entry gains a second link.
  const int link = links_.Append(static_cast<uint16_t>(entry), last->links);
  if (link < 0) {
    // Pruning frees the node only if it lists nothing and has no children, so a node that existed
    // before stays.
    Prune(node);
    return -1;
  }
  last->links = link;
  ChangeEntries();
  // Inserting at entry 500 into a tree of 10 entries makes entry_count_ 501.
  entry_count_ = std::max(entry_count_, entry + 1);
  return node;
}

void CLexTree::SetLeaf(int entry, int node) {
  if (static_cast<std::size_t>(entry) >= leaves_.size())
    leaves_.resize(static_cast<std::size_t>(entry) + 1, -1);
  leaves_[static_cast<std::size_t>(entry)] = node;
}

int CLexTree::GetLeaf(int entry) const {
  return entry >= 0 && static_cast<std::size_t>(entry) < leaves_.size()
             ? leaves_[static_cast<std::size_t>(entry)]
             : -1;
}

int CLexTree::AddPron(const char* text, bool add_unknown, bool further) {
  if (!pool_) return -1;
  // A further pronunciation joins the last entry; otherwise the next id, entry_count_, is made.
  const int entry = further ? entry_count_ - 1 : entry_count_;
  if (entry < 0 || entry >= kMaxEntries) return -1;
  std::vector<uint16_t> ids;
  const int parsed = ParsePron(text, add_unknown, &ids);
  if (ids.empty()) return -1;
  // A backward tree stores syllables last-first, so "ka-ta" becomes the path root→ta→ka.
  if (backward_) std::reverse(ids.begin(), ids.end());
  const int node = Insert(ids, entry);
  if (node < 0) return -1;
  // Only a new entry's first pronunciation becomes its leaf.
  if (!further) SetLeaf(entry, node);
  return parsed < 0 ? -1 : entry;
}

int CLexTree::AddProns(const char* text, bool add_unknown) {
  if (!text) return -1;
  int added = 0;
  bool failed = false;
  const std::vector<std::string> prons = SplitAt(text, '/');
  for (std::size_t i = 0; i < prons.size(); ++i) {
    // entry_count_ before the call tells whether AddPron made an entry, which its -1 alone cannot
    // show, since an unknown syllable still inserts.
    const int before = entry_count_;
    const int result = AddPron(prons[i].c_str(), add_unknown, i > 0);
    // Without the first pronunciation the others would join another entry.
    if (i == 0 && entry_count_ == before) return -1;
    if (result < 0) {
      failed = true;
    } else {
      ++added;
    }
  }
  return failed ? -1 : added;
}

int CLexTree::AddPronsAt(int entry, const char* text, bool add_unknown) {
  // Unlike AddProns, later pronunciations here go to the given entry even after a failed one, as
  // the entry id is fixed.
  if (!pool_ || !text || entry < 0 || entry >= kMaxEntries) return -1;
  int added = 0;
  bool failed = false;
  const std::vector<std::string> prons = SplitAt(text, '/');
  for (std::size_t i = 0; i < prons.size(); ++i) {
    std::vector<uint16_t> ids;
    const int parsed = ParsePron(prons[i].c_str(), add_unknown, &ids);
    if (backward_) std::reverse(ids.begin(), ids.end());
    // Empty parses are refused before Insert, so no link goes on the root.
    const int node = ids.empty() ? -1 : Insert(ids, entry);
    if (node < 0) {
      if (i == 0) return -1;
      failed = true;
      continue;
    }
    // The leaf is set even when a syllable was unknown, since the path was inserted.
    if (i == 0) SetLeaf(entry, node);
    if (parsed < 0)
      failed = true;
    else
      ++added;
  }
  return failed ? -1 : added;
}

int CLexTree::RemoveEntry(int entry) {
  // The entry is taken off its leaf, the end of its first pronunciation;
  // further pronunciations stay listed where they end.
  const int leaf = GetLeaf(entry);
  if (leaf < 0) return -1;
  // The slot is cleared before the walk, so a -1 return for an entry not listed at its leaf still
  // drops that leaf.
  leaves_[static_cast<std::size_t>(entry)] = -1;
  LexTreeNode* node = pool_->Get(leaf);
  bool held = false;
  int others = 0;
  for (int link = node->links; link != -1;) {
    EntryLink* l = links_.Get(link);
    if (!l) break;
    if (l->entry == entry) {
      // Links are never freed, so removal is marked with 65535 in place; every link of this entry
      // at the leaf is marked.
      l->entry = kNone;
      held = true;
    } else {
      ++others;  // removed links of other entries count too
    }
    link = l->next;
  }
  if (!held) return -1;
  ChangeEntries();
  // With entries 7 and 9 at one leaf, removing 7 keeps the node; removing 9 later still counts 7's
  // marked link, so the branch stays.
  if (others == 0) {
    // Prune frees only nodes whose link list is empty, so the list is dropped first.
    node->links = -1;
    Prune(leaf);
  }
  return 0;
}

// An index outside the array gives kNone, and GetNextLink gives -1, so link walks end there.
uint16_t CLexTree::GetLinkEntry(int link) const {
  const EntryLink* l = links_.Get(link);
  return l ? l->entry : kNone;
}

int CLexTree::GetNextLink(int link) const {
  const EntryLink* l = links_.Get(link);
  return l ? l->next : -1;
}

// Only the head link is read: the entry added there last, which may be a removed one (65535).
uint16_t CLexTree::GetNodeEntry(int node) const {
  const LexTreeNode* n = GetNode(node);
  return n ? GetLinkEntry(n->links) : kNone;
}

bool CLexTree::CollectPath(int node, std::vector<uint16_t>* labels) const {
  labels->clear();
  const int limit = node_count();
  // The root itself gives an empty path.
  for (int id = node; id > 0;) {
    const LexTreeNode* n = GetNode(id);
    // No real path is longer than the node count, so reaching that limit means the parent chain
    // loops, and the walk fails.
    if (!n || static_cast<int>(labels->size()) >= limit) return false;
    labels->push_back(n->label);
    id = n->parent;
  }
  // Labels are gathered leaf to root; a forward tree reverses them to spoken order, while a
  // backward tree stored them reversed, so that order is already spoken order.
  if (!backward_) std::reverse(labels->begin(), labels->end());
  return true;
}

int CLexTree::GetPathSyllables(int node, uint16_t* list, int capacity) const {
  std::vector<uint16_t> labels;
  // The count takes the first slot, so a three-syllable path needs a capacity of at least 4.
  if (!list || !CollectPath(node, &labels) || static_cast<int>(labels.size()) + 1 > capacity) return -1;
  list[0] = static_cast<uint16_t>(labels.size());
  std::copy(labels.begin(), labels.end(), list + 1);
  return 0;
}

int CLexTree::GetEntriesBelow(int node, uint16_t* entries, int capacity) const {
  if (!GetNode(node)) return -1;
  int n = 0;
  // Depth-first with an explicit stack, so deep trees use no recursion; an entry listed at several
  // nodes appears once per link.
  std::vector<int> stack = {node};
  while (!stack.empty()) {
    const LexTreeNode* current = GetNode(stack.back());
    stack.pop_back();
    for (int link = current->links; link != -1; link = GetNextLink(link)) {
      const uint16_t entry = GetLinkEntry(link);
      if (entry == kNone) continue;
      // Overflow fails the whole call instead of returning a partial list.
      if (n >= capacity) return -1;
      entries[n++] = entry;
    }
    for (int child = current->child; child != -1; child = GetNode(child)->sibling) stack.push_back(child);
  }
  return n;
}

std::string CLexTree::PathText(int node) const {
  std::vector<uint16_t> labels;
  std::string text;
  // A broken path gives an empty string.
  if (!CollectPath(node, &labels)) return text;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) text += separator_;
    text += GetSyllableName(labels[i]);
  }
  return text;
}

const char* CLexTree::GetEntryPron(int entry) const {
  // Each call of this method in a thread overwrites the same buffer, so callers copy the text
  // before calling again.
  thread_local char buffer[kPronBuffer];
  const int leaf = GetLeaf(entry);
  if (leaf < 0) return nullptr;
  // Only the first pronunciation, the one ending at the leaf.
  return ThreadResult(buffer, PathText(leaf));
}

const char* CLexTree::GetEntryProns(int entry) const {
  thread_local char buffer[kPronBuffer];
  // Every node is scanned, so the cost grows with the whole tree; pronunciations come in node-id
  // order, separated by spaces rather than "/".
  if (entry < 0 || entry >= kNone) return nullptr;
  std::string text;
  bool any = false;
  for (int id = 1; id < node_count(); ++id) {
    const LexTreeNode* node = GetNode(id);
    for (int link = node->links; link != -1; link = GetNextLink(link)) {
      if (GetLinkEntry(link) != entry) continue;
      // A first pronunciation too long for the buffer gives null; later ones that do not fit are
      // dropped whole.
      const std::string pron = PathText(id);
      // Cut at a whole pronunciation.
      if (text.size() + pron.size() + 1 >= static_cast<std::size_t>(kPronBuffer))
        return any ? ThreadResult(buffer, text) : nullptr;
      if (any) text += ' ';
      text += pron;
      any = true;
    }
  }
  return any ? ThreadResult(buffer, text) : nullptr;
}

int CLexTree::WordIDsToSyllables(const uint16_t* ids, int n, uint16_t* list, int capacity) const {
  // Each word contributes its first pronunciation; words of 2 and 3 syllables give list[0] = 5 and
  // labels in list[1..5], and n <= 0 gives a count of 0.
  if (!ids || !list || capacity < 1) return -1;
  int count = 0;
  std::vector<uint16_t> labels;
  for (int i = 0; i < n; ++i) {
    // An id of 65535 or above is past leaves_, so it has no leaf and fails the call.
    const int leaf = GetLeaf(ids[i]);
    if (leaf < 0 || !CollectPath(leaf, &labels)) return -1;
    if (count + 1 + static_cast<int>(labels.size()) > capacity) return -1;
    std::copy(labels.begin(), labels.end(), list + 1 + count);
    count += static_cast<int>(labels.size());
  }
  list[0] = static_cast<uint16_t>(count);
  return 0;
}

int CLexTree::WordIDsToPron(const uint16_t* ids, int n, char* out, int size, const char* separator) const {
  if (!out || size < 1) return -1;
  out[0] = '\0';
  // 4096 slots hold the count and at most 4095 syllables.
  std::vector<uint16_t> list(static_cast<std::size_t>(kPronBuffer));
  if (WordIDsToSyllables(ids, n, list.data(), static_cast<int>(list.size())) != 0) return -1;
  // A null separator joins the pieces with nothing between them.
  const std::string cut = separator ? separator : "";
  std::string text;
  for (int i = 1; i <= list[0]; ++i) {
    // Syllable names are split further at spaces and hyphens; names "ka-ri" and "to" with
    // separator " " give "ka ri to".
    for (const std::string& piece : PiecesOf(GetSyllableName(list[static_cast<std::size_t>(i)]), " -")) {
      text += piece;
      text += cut;
    }
  }
  // Each piece was followed by the separator, so dropping one separator's length removes only the
  // trailing one.
  if (!text.empty()) text.resize(text.size() - cut.size());
  if (text.size() + 1 > static_cast<std::size_t>(size)) return -1;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 0;
}

// Zero unit lines: no line gets whole-pronunciation units.
int CLexTree::ReadText(const char* path) { return ReadTextFile(path, 0); }

int CLexTree::ReadTextWithUnits(const char* path, int n) { return ReadTextFile(path, n); }

// The first line's second token is the entry count, a second line is skipped, then each line's
// first whitespace-free field holds pronunciations joined by "/"; only problems with the file or
// header give -1.
int CLexTree::ReadTextFile(const char* path, int unit_lines) {
  std::FILE* stream = path ? std::fopen(path, "r") : nullptr;
  if (!stream) {
    ErrorMessage("Problem with reading [%s]\n", path ? path : "");
    return -1;
  }
  std::string line;
  const bool has_header = FileReadLine(stream, &line) >= 0;
  const std::vector<std::string> header = SplitTokens(line);
  const int entries = header.size() >= 2 ? ParseLeadingInt(header[1].c_str()) : -1;
  if (!has_header || entries < 0 || entries > kMaxEntries || FileReadLine(stream, &line) < 0 ||
      InitNodes(entries) != 0) {
    std::fclose(stream);
    ErrorMessage("Problem with reading [%s]\n", path);
    return -1;
  }
  const std::string pron_cuts = std::string("/-") + separator_;
  std::vector<std::string> unknown;
  std::vector<uint16_t> ids;
  // Stops early at end of file, leaving fewer entries than the header said.
  for (int i = 0; i < entries && FileReadLine(stream, &line) >= 0; ++i) {
    const std::string field = line.substr(0, line.find_first_of(" \t\r\n"));
    bool failed = false;
    if (i < unit_lines) {
      const std::vector<std::string> prons = SplitAt(field, '/');
      for (std::size_t j = 0; j < prons.size(); ++j) {
        const int before = entry_count_;
        if (AddPron(prons[j].c_str(), false, j > 0) < 0) failed = true;
        // Without its first pronunciation the line made no entry: the others
        // would join the entry before.
        if (j == 0 && entry_count_ == before) break;
        // Parsed again only to count syllables; a pronunciation of two or more also gets its whole
        // text as one syllable, placed directly under the root.
        ParsePron(prons[j].c_str(), false, &ids);
        if (ids.size() < 2) continue;
        const int unit = AddSyllable(prons[j].c_str());
        // The unit path lists the entry just made, but the leaf stays at the full pronunciation;
        // "ka-ta" also yields a syllable named "ka-ta".
        if (unit >= 0 && unit < kMaxSyllables) Insert({static_cast<uint16_t>(unit)}, entry_count_ - 1);
      }
    } else {
      failed = AddProns(field.c_str(), false) < 0;
    }
    if (!failed) continue;
    // A failed line is cut at "/", "-" and the separator, and every piece not known as a syllable
    // is logged once after reading.
    for (const std::string& piece : PiecesOf(field, pron_cuts)) {
      if (FindSyllable(piece.c_str()) == kNone &&
          std::find(unknown.begin(), unknown.end(), piece) == unknown.end()) {
        unknown.push_back(piece);
      }
    }
  }
  std::fclose(stream);
  if (!unknown.empty()) {
    LogPrintEcho("\n");
    for (const std::string& piece : unknown) LogPrintEcho("Unknown pron: %s\n", piece.c_str());
  }
  return 0;
}

int64_t CLexTree::GetMemoryUsage() const {
  const int syllables = syllables_ ? syllables_->GetCount() : 0;
  // An estimate: syllable table and node pool, plus 4 bytes per entry and per syllable and 4 more.
  return (syllables_ ? syllables_->MemoryUse() : 0) + 4 + (pool_ ? pool_->PoolMemoryUse() : 0) +
         4 * int64_t{entry_count_} + 4 * int64_t{syllables};
}

void CLexTree::PrintHeader() const {
  const std::string rule(40, '-');
  LogPrint("\nLexical Tree Header\n");
  LogPrint("%s\n", rule.c_str());
  LogPrint("%-25s    %d\n", "# Syllables:", syllables_ ? syllables_->GetCount() : 0);
  LogPrint("%-25s    %d\n", "# Entries:", entry_count_);
  LogPrint("%-25s    %d\n", "# Nodes:", node_count());
  // The 64-bit usage is narrowed to int for printing.
  LogPrint("%-25s    %d\n", "Memory usage:", static_cast<int>(GetMemoryUsage()));
  LogPrint("%s\n", rule.c_str());
}

}  // namespace vok
