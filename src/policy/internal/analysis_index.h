// The evaluator's analyses, with what the selection pre-filter prepares from
// each when it is added, so that a request pays only cheap tests:
// - each reference list becomes "admits every text" or the few names it
//   admits (see matches_reference_list);
// - the context attributes a permit needs become small ids, tested against
//   the ids of the request context's keys;
// - the analyses are kept ranked by complexity, then id, so a selection is
//   one ordered pass with no sort;
// - so that a selection need not pass over the permits it cannot keep, the
//   ranked entries are also kept in two parts: those that need no context
//   attribute, and each permit that needs some in the bucket of one of them.
//   A selection against a context that holds few bucket attributes merges
//   the first part with those buckets alone (see select).
//
// Not thread-safe: the evaluator guards it with its state lock. Entry
// pointers stay valid until that entry is erased.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/context_reads.h"
#include "cedar/policy.h"
#include "platform/json_value.h"
#include "platform/prefetch.h"
#include "platform/text_map.h"
#include "policy/policy_analysis.h"
#include "policy/policy_label.h"

namespace halvern::policy::internal {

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
  // How many entries the buckets of the present attributes listed when the
  // keys were taken: what a selection weighs to choose how it goes.
  std::size_t bucket_entries = 0;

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
    // First what reporting the policy reads (with the analysis' id and
    // effects, which lead it), so that a result costs few cache lines.
    // The Cedar policy loaded with it, which the set's copies of that policy
    // share: how a policy Cedar names deciding is matched with its entry
    // without its id hashed (cedar::Response::deciding).
    cedar::PolicyRef cedar_policy;
    // The policy's id and the name of the record loaded with the analysis,
    // shared with the results that report it.
    PolicyLabel label;
    PolicyAnalysis analysis;
    std::array<ReferenceTest, 3> references;         // principal, action, resource
    std::vector<std::uint32_t> required_attributes;  // empty when the context is not consulted
    std::uint32_t bucket_attribute = 0;              // the required attribute whose bucket lists it, when any

    // Whether a selection keeps it: its reference lists admit the texts
    // and the context holds every required attribute. A walk asks its slot
    // (Slot::kept), which answers the same mostly without reading the entry.
    [[nodiscard]] bool selected(const SelectionTexts& texts, const ContextKeys& keys) const;
    // Whether its reference lists admit the texts.
    [[nodiscard]] bool admits(const SelectionTexts& texts) const;
    // Whether the context holds every required attribute.
    [[nodiscard]] bool attributes_present(const ContextKeys& keys) const;
  };

  [[nodiscard]] const Entry* find(std::string_view policy_id) const;
  // Adds or replaces the entry under analysis.policy_id; `cedar_policy` is
  // the Cedar policy loaded with it.
  void insert(PolicyAnalysis analysis, std::string_view policy_name, cedar::PolicyRef cedar_policy);
  void erase(std::string_view policy_id);
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

  [[nodiscard]] ContextKeys context_keys(const json::Value& context) const;

  // Calls visit(const Entry&) for each entry the selection keeps, by
  // complexity, then id (byte order); stops early when visit returns false.
  // Against a context that holds few bucket attributes, it goes through the
  // entries that need no attribute and those buckets alone; otherwise it
  // walks every entry.
  template <typename Visit>
  void select(const SelectionTexts& texts, const ContextKeys& keys, Visit visit) const {
    if (keys.is_object && select_through_buckets(texts, keys, visit)) [[unlikely]] {
      return;
    }
    // Without context keys only the entries that need none can be kept.
    const RankedSlots& walked = keys.is_object ? ranked_ : unconditional_;
    for (const std::vector<Slot>& chunk : walked.chunks()) {
      const Slot* const end = chunk.data() + chunk.size();
      for (const Slot* slot = chunk.data(); slot != end; ++slot) {
        if (slot + kEntriesFetchedAhead < end) slot[kEntriesFetchedAhead].fetch();
        if (slot->kept(texts, keys) && !visit(*slot->entry)) return;
      }
    }
  }

 private:
  // One ranked entry with the tests that decide most selections, kept
  // dense so that a selection seldom touches the entry itself.
  struct Slot {
    const Entry* entry;
    // The first two required attributes, when any: most permits need at
    // most two, and their entries' lists lie an allocation apart.
    std::uint32_t first_attribute;
    std::uint32_t second_attribute;
    std::uint32_t attribute_count;
    bool references_admit_every_text;

    [[nodiscard]] bool kept(const SelectionTexts& texts, const ContextKeys& keys) const;
    [[nodiscard]] bool attributes_present(const ContextKeys& keys) const;
    // Starts loading what kept() and a kept entry's result read of the
    // entry: its head and, unless every text is admitted, its reference
    // tests, which lie lines further on.
    void fetch() const {
      prefetch(entry);
      if (!references_admit_every_text) prefetch(&entry->references);
    }
    [[nodiscard]] const PolicyAnalysis& analysis() const;
  };

  // Slots by complexity, then id, in chunks of fewer than 2 * kChunkSlots
  // (none empty): adding or erasing an entry moves the slots of one chunk,
  // not all of them, and a walk still goes through dense arrays.
  class RankedSlots {
   public:
    void insert(const Slot& slot);
    void erase(const Entry& entry);
    [[nodiscard]] std::size_t size() const { return size_; }

    [[nodiscard]] const std::vector<std::vector<Slot>>& chunks() const { return chunks_; }

   private:
    // A chunk that reaches twice this many slots is split in two.
    static constexpr std::size_t kChunkSlots = 128;
    [[nodiscard]] static const PolicyAnalysis& last_analysis(const std::vector<Slot>& chunk);

    std::vector<std::vector<Slot>> chunks_;
    std::size_t size_ = 0;
  };

  // A walk fetches the entry this many slots ahead (Slot::fetch): entries
  // lie apart on the heap, and each one read would otherwise wait for memory.
  static constexpr std::size_t kEntriesFetchedAhead = 8;
  // What a comparison of two ranks costs a merged selection, in slot tests
  // of the plain walk.
  static constexpr std::size_t kComparisonSteps = 3;

  // A selection's visit, called out of line.
  struct ErasedVisit {
    bool (*call)(void* visit, const Entry& entry);
    void* visit;
    bool operator()(const Entry& entry) const { return call(visit, entry); }
  };

  // Whether merging costs less than the walk, in slot tests of the walk: a
  // merged selection tests the entries that need no attribute, comparing
  // each with the next bucket entry kept, and the entries of the buckets of
  // the present attributes, then ranks what it keeps of them (counted as
  // all of them).
  [[nodiscard]] bool merging_pays(const ContextKeys& keys) const {
    const std::size_t listed = keys.bucket_entries;
    const std::size_t ranking = kComparisonSteps * listed * static_cast<std::size_t>(std::bit_width(listed));
    return 2 * unconditional_.size() + listed + ranking < ranked_.size();
  }
  // When merging pays, makes the selection from the entries that need no
  // attribute and the buckets of the present attributes alone, merged in
  // rank order; whether it did. Never inlined, and given a copy of visit, so
  // that select, where it is inlined, keeps its loops' registers.
  template <typename Visit>
  [[nodiscard, gnu::noinline]] bool select_through_buckets(const SelectionTexts& texts, const ContextKeys& keys,
                                                           Visit visit) const {
    if (!merging_pays(keys)) return false;
    const auto call = [](void* address, const Entry& entry) { return (*static_cast<Visit*>(address))(entry); };
    merged_select(texts, keys, ErasedVisit{call, &visit});
    return true;
  }
  void merged_select(const SelectionTexts& texts, const ContextKeys& keys, ErasedVisit visit) const;

  [[nodiscard]] std::uint32_t intern(const std::string& attribute);
  // Counts one more entry needing each id (ids without repeats).
  void use_ids(const std::vector<std::uint32_t>& ids);
  // Counts one entry fewer needing each id; takes out the names no entry
  // needs any more.
  void release_ids(const std::vector<std::uint32_t>& ids);
  [[nodiscard]] static Slot slot_of(const Entry& entry);
  // Where an entry is listed besides ranked_: unconditional_ or a bucket.
  [[nodiscard]] RankedSlots& part_of(const Entry& entry);
  [[nodiscard]] std::uint32_t least_listed(const std::vector<std::uint32_t>& attributes) const;

  TextMap<Entry> entries_;
  // Every entry, for a selection that would keep much of them.
  RankedSlots ranked_;
  // The entries that need no context attribute: forbids, and permits that
  // do not read the context.
  RankedSlots unconditional_;
  // At each attribute id, the permits listed under that attribute: each
  // permit that needs attributes is listed under one of them, the one with
  // the fewest entries when it was added (a rare attribute, most likely).
  // An entry in a bucket is never kept by a context without its attribute.
  std::vector<RankedSlots> buckets_;
  // Every context attribute name some analysis has needed, each at its id
  // (its position). context_keys looks up every key of every request's
  // context here: most keys are turned away by their length and last byte
  // alone, the others found through a probe-bounded table, keyed past its
  // bound (cedar::ContextReadTable). A name goes when the last entry
  // needing it goes, and a new name takes its id, so that ids (and the bits
  // a request's keys take) stay within the most names needed at once however
  // policies come and go; adding one costs the same however many there are.
  cedar::ContextReadTable attribute_ids_;
  std::vector<std::uint32_t> id_users_;  // at each id, the entries needing it
};

}  // namespace halvern::policy::internal
