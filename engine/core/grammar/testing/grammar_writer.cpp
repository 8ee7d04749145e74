/*
 * Builds binary grammar files by hand from a plain description: fixed magic text, the word and
 * unit-name tables, then each unit's name, node count, arc count and per-node records. While
 * writing, it records the byte offsets of chosen fields so tests can overwrite them with
 * PatchInt32. DescribeGrammar turns a loaded grammar back into such a description, so a file can
 * be written, read and written again, and the two byte strings compared.
 */
#include "engine/core/grammar/testing/grammar_writer.h"

#include "engine/core/containers/symbol_table.h"
#include "engine/core/grammar/grammar.h"

namespace vok_testing {

namespace {

void Put32(std::string* out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  // Most significant byte first: 0x01020304 becomes the bytes 01 02 03 04.
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Put16(std::string* out, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  out->push_back(static_cast<char>(v >> 8));
  out->push_back(static_cast<char>(v & 0xFF));
}

void PutString(std::string* out, const std::string& text) {
  // Strings carry a 16-bit length and no terminator.
  Put16(out, static_cast<int16_t>(text.size()));
  out->append(text);
}

void PutTable(std::string* out, const std::vector<std::string>& names) {
  Put32(out, static_cast<int32_t>(names.size()));
  Put32(out, static_cast<int32_t>(names.size()));  // bucket count, not used by readers
  for (const std::string& name : names) PutString(out, name);
}

}  // namespace

std::string WriteBinaryGrammar(const BinaryGrammar& grammar, BinaryGrammarOffsets* offsets) {
  BinaryGrammarOffsets local;
  BinaryGrammarOffsets& at = offsets ? *offsets : local;
  // Reset so that a reused offsets record does not keep the vectors of an earlier call.
  at = BinaryGrammarOffsets();
  std::string out = "Binary Grammar v1.0";
  // The magic text is 19 bytes, so the word count always starts at offset 19.
  at.word_count = out.size();
  PutTable(&out, grammar.words);
  at.unit_name_count = out.size();
  PutTable(&out, grammar.unit_names);
  at.unit_count = out.size();
  Put32(&out, static_cast<int32_t>(grammar.units.size()));
  for (const BinaryGrammarUnit& unit : grammar.units) {
    at.unit_name.push_back(out.size());
    PutString(&out, unit.name);
    at.node_count.push_back(out.size());
    Put32(&out, unit.node_count);
    Put32(&out, static_cast<int32_t>(unit.arcs.size()));
    at.first_node_id.push_back(out.size());
    at.first_arc_label.push_back(0);
    at.first_arc_target.push_back(0);
    for (int32_t node = 0; node < unit.node_count; ++node) {
      Put32(&out, node);
      int32_t outgoing = 0;
      // Arcs are written under the node whose id equals their source, in vector order. An arc
      // whose source is no id in 0..node_count-1 appears in no record.
      for (const BinaryGrammarArc& arc : unit.arcs) outgoing += arc.source == node ? 1 : 0;
      Put32(&out, outgoing);
      for (const BinaryGrammarArc& arc : unit.arcs) {
        if (arc.source != node) continue;
        // Offset 0 lies inside the magic, so it can mean that no arc of this unit has been written
        // yet.
        if (at.first_arc_label.back() == 0) {
          at.first_arc_label.back() = out.size();
          // An arc record is label (4), weight (2), source (4), target (4). The target therefore
          // lies 10 bytes after the label, and the source 6 bytes after it.
          at.first_arc_target.back() = out.size() + 10;
        }
        Put32(&out, arc.label);
        Put16(&out, arc.weight);
        Put32(&out, arc.source);
        Put32(&out, arc.target);
      }
    }
  }
  return out;
}

BinaryGrammar DescribeGrammar(const vok::CGrammar& grammar) {
  BinaryGrammar description;
  for (int id = 0; id < grammar.words().GetCount(); ++id) {
    const char* name = grammar.words().GetName(id);
    description.words.push_back(name ? name : "");
  }
  for (int id = 0; id < grammar.unit_names().GetCount(); ++id) {
    const char* name = grammar.unit_names().GetName(id);
    description.unit_names.push_back(name ? name : "");
  }
  for (int u = 0; u < grammar.unit_count(); ++u) {
    const vok::GrammarUnit* unit = grammar.unit(u);
    BinaryGrammarUnit record;
    record.name = unit ? unit->name() : "";
    // A missing unit is described as the empty two-node unit.
    record.node_count = unit ? unit->NodeCount() : 2;
    for (int i = 0; unit && i < unit->TransitionCount(); ++i) {
      const vok::UnitTransition* t = unit->Transition(i);
      // Deleted slots stay in the pool until compaction and have no ends, so their ids cannot be
      // read.
      if (t->label == vok::kDeletedRecord) continue;
      record.arcs.push_back(BinaryGrammarArc{t->label, t->weight, t->source->id, t->target->id});
    }
    description.units.push_back(record);
  }
  return description;
}

void PatchInt32(std::string* bytes, std::size_t offset, int32_t value) {
  std::string field;
  Put32(&field, value);
  // An offset with fewer than four bytes after it leaves the bytes unchanged.
  if (offset + 4 <= bytes->size()) bytes->replace(offset, 4, field);
}

}  // namespace vok_testing
