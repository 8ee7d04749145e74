/*
 * Reads a parse tree back through its tokens. A token points into a tree of labelled nodes and
 * carries the word and unit tables. Its name, its words and its children are found by walking that
 * tree and looking labels up in the right table. All text reaches the caller through one
 * size-bounded copy, and every failure leaves an empty string and returns -1.
 */
#include <cstring>
#include <string>

#include "engine/core/containers/label_tree.h"
#include "engine/core/containers/symbol_table.h"

namespace vok {

namespace {

constexpr uint16_t kWordValue = 1;

// A node counts as a word only when it has no child; a node with the word value and children is
// walked as a unit.
bool IsWordNode(const LabelNode* node) { return node->value == kWordValue && !node->child; }

void CollectWords(const LabelNode* node, const SymbolTable& words, std::string* text, bool* missing) {
  if (IsWordNode(node)) {
    const char* word = words.GetName(node->label);
    if (word) {
      text->append(word);
    } else {
      *missing = true;
    }
    return;
  }
  // Children are visited first to last, so words join in reading order with no separator: "qu"
  // then "beij" give "qubeij".
  for (const LabelNode* c = node->child; c; c = c->sibling) CollectWords(c, words, text, missing);
}

// The text into the buffer, cut before a byte that would not fit and never
// inside a double-byte character; -1 when it had to be cut.
int CopyOut(const std::string& text, char* buffer, int size) {
  if (!buffer || size < 1) return -1;
  std::size_t kept = 0;
  while (kept < text.size()) {
    const std::size_t step = static_cast<unsigned char>(text[kept]) >= 0x80 && kept + 1 < text.size() ? 2 : 1;
    // Room is kept for the terminator: with size 4 and "qubeij", a byte is kept while kept + step
    // + 1 <= 4, which gives "qub" and a result of -1.
    if (kept + step + 1 > static_cast<std::size_t>(size)) break;
    kept += step;
  }
  std::memcpy(buffer, text.data(), kept);
  buffer[kept] = '\0';
  return kept == text.size() ? 0 : -1;
}

}  // namespace

bool CParseToken::IsWord() const { return node ? IsWordNode(node) : child_count == 0; }

int CParseToken::GetName(char* buffer, int size) const {
  if (buffer && size > 0) buffer[0] = '\0';
  // The table follows word-ness; a negative label, as on the token after the last one, gives -1
  // before any lookup.
  const SymbolTable* table = IsWord() ? words : units;
  if (!table || label < 0) return -1;
  const char* name = table->GetName(label);
  if (!name) return -1;
  return CopyOut(name, buffer, size);
}

int CParseToken::GetText(char* buffer, int size) const {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!words || !units || !node) return -1;
  std::string text;
  bool missing = false;
  CollectWords(node, *words, &text, &missing);
  if (missing) return -1;
  return CopyOut(text, buffer, size);
}

int CParseToken::GetChild(int n, CParseToken* child, int* position) const {
  if (!node || !child || n < 0) return 0;
  int at = 1;
  const LabelNode* c = node->child;
  // The token itself is position 0, so the nth child sits at 1 plus the subtree sizes of the
  // children before it; for <TOP> over "qu" (size 1) and <CITY>, child 1 is at 2.
  for (int i = 0; c && i < n; ++i, c = c->sibling) at += ParseNodePool::SubtreeSize(c);
  if (!c) return 0;
  child->label = c->label;
  const int children = c->ChildCount();
  // child_count is 16-bit, so larger counts are clamped to 32767.
  child->child_count = static_cast<int16_t>(children > 32767 ? 32767 : children);
  child->subtree_size = ParseNodePool::SubtreeSize(c);
  child->node = static_cast<const ParseNode*>(c);
  child->words = words;
  child->units = units;
  if (position) *position = at;
  return 1;
}

}  // namespace vok
