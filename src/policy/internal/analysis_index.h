// The evaluator's analyses, with what the selection pre-filter prepares from
// each when it is added, so that a request pays only cheap tests:
// - each reference list becomes "admits every text" or the few names it
//   admits (see matches_reference_list);
// - the context attributes a permit needs become small ids, tested against
//   the ids of the request context's keys;
// - the analyses are kept ranked by complexity, then id, so a selection is
//   one ordered pass with no sort.
//
// Not thread-safe: the evaluator guards it with its `analyses` lock. Entry
// pointers stay valid until that entry is erased.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/context_reads.h"
#include "platform/json_value.h"
#include "platform/text_map.h"
#include "policy/policy_analysis.h"

namespace halvern::policy_internal {

// The reference-list test of one slot, prepared.
struct ReferenceTest {
  bool admits_every_text = true;
  std::vector<std::string> names;  // the texts admitted otherwise

  [[nodiscard]] bool admits(std::string_view text) const;
};

// Which of the interned context attribute names a request context holds.
struct ContextKeys {
  bool is_object = false;
  // A bit per attribute id: the first 64 held here, so that the usual
  // policy set's keys cost no allocation; the rest 64 to a word.
  std::uint64_t first_present = 0;
  std::vector<std::uint64_t> more_present;
  std::size_t interned = 0;  // how many names were interned when they were taken

  [[nodiscard]] bool present(std::uint32_t id) const {
    if (id < 64) return (first_present >> id & 1) != 0;
    const std::size_t word = id / 64 - 1;
    return word < more_present.size() && (more_present[word] >> (id % 64) & 1) != 0;
  }
};

// The three request texts a selection tests.
struct SelectionTexts {
  std::string_view principal;
  std::string_view action;
  std::string_view resource;
};

class AnalysisIndex {
 public:
  struct Entry {
    PolicyAnalysis analysis;
    // The name of the policy record loaded with the analysis, shared with
    // the results that report it.
    std::shared_ptr<const std::string> policy_name;
    std::array<ReferenceTest, 3> references;         // principal, action, resource
    std::vector<std::uint32_t> required_attributes;  // empty when the context is not consulted
    std::size_t id_hash = 0;                         // id_hasher()'s hash of analysis.policy_id

    [[nodiscard]] bool selected(const SelectionTexts& texts, const ContextKeys& keys) const;
  };

  [[nodiscard]] const Entry* find(std::string_view policy_id) const;
  // The keyed hash of policy ids that each entry's id_hash holds, so that a
  // table of ids hashed with it finds an entry without hashing its id again.
  [[nodiscard]] TextHash id_hasher() const { return entries_.hash_function(); }
  // Adds or replaces the entry under analysis.policy_id.
  void insert(PolicyAnalysis analysis, std::string policy_name);
  void erase(std::string_view policy_id);
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

  [[nodiscard]] ContextKeys context_keys(const json::Value& context) const;
  // Whether keys taken from a context earlier still say what context_keys
  // would: names are only ever added, each with a new id, so they do while
  // no name has been added since.
  [[nodiscard]] bool still_current(const ContextKeys& keys) const {
    return keys.interned == attribute_ids_.end_position();
  }

  // Calls visit(const Entry&) for each entry the selection keeps, by
  // complexity, then id (byte order); stops early when visit returns false.
  template <typename Visit>
  void select(const SelectionTexts& texts, const ContextKeys& keys, Visit visit) const {
    for (const std::vector<Slot>& chunk : ranked_) {
      for (const Slot& slot : chunk) {
        if (slot.kept(texts, keys) && !visit(*slot.entry)) return;
      }
    }
  }

 private:
  // One ranked entry with the tests that decide most selections, kept
  // dense so that a selection seldom touches the entry itself.
  struct Slot {
    const Entry* entry;
    std::uint32_t first_attribute;  // the first required attribute, when any
    std::uint32_t attribute_count;
    bool references_admit_every_text;

    [[nodiscard]] bool kept(const SelectionTexts& texts, const ContextKeys& keys) const;
    [[nodiscard]] const PolicyAnalysis& analysis() const;
  };

  [[nodiscard]] std::uint32_t intern(const std::string& attribute);
  [[nodiscard]] static const PolicyAnalysis& last_analysis(const std::vector<Slot>& chunk);
  void insert_ranked(const Slot& slot);
  void erase_ranked(const Entry& entry);

  // A chunk that reaches twice this many slots is split in two.
  static constexpr std::size_t kChunkSlots = 128;

  TextMap<Entry> entries_;
  // The slots by complexity, then id, in chunks of fewer than 2 *
  // kChunkSlots (none empty): adding or erasing an entry moves the slots of
  // one chunk, not all of them, and a selection still walks dense arrays.
  std::vector<std::vector<Slot>> ranked_;
  // Every context attribute name some analysis has needed, each at its id
  // (its position). context_keys looks up every key of every request's
  // context here: most keys are turned away by their length alone, the
  // others found with a cheap hash of their bytes. Names are never taken
  // out, so ids are never reused, and adding one costs the same however
  // many there are.
  cedar::ContextReadTable attribute_ids_;
};

}  // namespace halvern::policy_internal
