/*
 * Keeps policy analyses ranked by complexity and then id, and visits those that can apply to a
 * request in that order. insert files each entry in the full ranking and in one part: the
 * unconditional list, or the bucket of one attribute it requires. context_keys turns a request's
 * context into a bit set of attribute ids, and merged_select walks the buckets of those ids and
 * merges in the unconditional entries. Slots point at entries, so they must go before their entry
 * does. Keys hold ids of the current index, so they must not outlive a change to it.
 */
#include "policy/internal/analysis_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string_view>

#include "policy/entity_ref.h"

namespace halvern::policy::internal {
namespace {

// matches_reference_list, prepared once per reference list.
ReferenceTest prepare(const std::vector<std::string>& references) {
  ReferenceTest test;
  test.admits_every_text = references.empty();
  for (const std::string& reference : references) {
    if (reference_admits_every_text(reference)) test.admits_every_text = true;
    if (const auto name = reference_name(reference)) test.names.emplace_back(*name);
  }
  // Once every text is admitted the names cannot change the answer, and ReferenceTest::admits does
  // not reach them.
  if (test.admits_every_text) test.names.clear();
  return test;
}

// Where an analysis ranks: by complexity, then id (byte order).
struct Rank {
  std::uint8_t complexity;
  std::string_view id;

  // The defaulted comparison follows declaration order, so complexity must stay the first member:
  // (2, "z") ranks before (3, "a").
  auto operator<=>(const Rank&) const = default;
};

// The rank views the analysis's own id, so it must not outlive that analysis.
Rank rank_of(const PolicyAnalysis& analysis) { return {analysis.complexity, analysis.policy_id}; }

bool analysis_ranks_before(const PolicyAnalysis& a, const PolicyAnalysis& b) { return rank_of(a) < rank_of(b); }

}  // namespace

bool ReferenceTest::admits(std::string_view text) const {
  return admits_every_text || std::ranges::find(names, text) != names.end();
}

bool AnalysisIndex::Entry::admits(const SelectionTexts& texts) const {
  // The positions are fixed by insert: principal, action, resource.
  return references[0].admits(texts.principal) && references[1].admits(texts.action) &&
         references[2].admits(texts.resource);
}

bool AnalysisIndex::Entry::attributes_present(const ContextKeys& keys) const {
  // An entry that requires nothing passes even when the context is not an object; any requirement
  // fails there.
  if (required_attributes.empty()) return true;
  return keys.is_object && std::ranges::all_of(required_attributes, [&](std::uint32_t id) { return keys.present(id); });
}

bool AnalysisIndex::Entry::selected(const SelectionTexts& texts, const ContextKeys& keys) const {
  return admits(texts) && attributes_present(keys);
}

// Gives the answer of Entry::attributes_present, but for up to two attributes it reads the slot
// alone and does not follow the entry pointer.
bool AnalysisIndex::Slot::attributes_present(const ContextKeys& keys) const {
  switch (attribute_count) {
    case 0: return true;
    case 1: return keys.is_object && keys.present(first_attribute);
    case 2: return keys.is_object && keys.present(first_attribute) && keys.present(second_attribute);
    default: return entry->attributes_present(keys);
  }
}

bool AnalysisIndex::Slot::kept(const SelectionTexts& texts, const ContextKeys& keys) const {
  // Decides the same as Entry::selected, with the tests that can be answered from the slot placed
  // first.
  return attributes_present(keys) && (references_admit_every_text || entry->admits(texts));
}

const AnalysisIndex::Entry* AnalysisIndex::find(std::string_view policy_id) const {
  const auto it = entries_.find(policy_id);
  return it == entries_.end() ? nullptr : &it->second;
}

std::uint32_t AnalysisIndex::intern(const std::string& attribute) {
  // Interning counts no use. insert calls use_ids after removing repeats, so a policy that reads a
  // name twice counts as one user.
  return static_cast<std::uint32_t>(attribute_ids_.add_reusing(attribute));
}

void AnalysisIndex::use_ids(const std::vector<std::uint32_t>& ids) {
  for (const std::uint32_t id : ids) {
    if (id >= id_users_.size()) id_users_.resize(id + 1, 0);
    ++id_users_[id];
  }
}

void AnalysisIndex::release_ids(const std::vector<std::uint32_t>& ids) {
  for (const std::uint32_t id : ids) {
    // The last user's release frees the name. The ids passed must be the very list use_ids
    // counted, or a name still required by another entry could be removed.
    if (--id_users_[id] > 0) continue;
    attribute_ids_.remove(attribute_ids_.name_at(id));
  }
}

void AnalysisIndex::insert(PolicyAnalysis analysis, std::string_view policy_name, cedar::PolicyRef cedar_policy) {
  // Makes insert a replacement. The old entry's slots and id counts have to go too, and emplace
  // below would keep an entry already stored under this id.
  erase(analysis.policy_id);
  Entry entry;
  entry.label = PolicyLabel::of(analysis.policy_id, policy_name);
  entry.references = {prepare(analysis.principal_refs), prepare(analysis.action_refs),
                      prepare(analysis.resource_refs)};
  // A forbid gets no required attributes, so it lands in the unconditional part and a missing
  // context attribute never leaves it out.
  if (!analysis.is_forbid) {
    // Each name once, however often the text reads it.
    for (const std::string& attribute : analysis.context_attributes) {
      entry.required_attributes.push_back(intern(attribute));
    }
    // Sorting brings equal ids together for unique: 5, 2, 5 becomes 2, 5.
    std::ranges::sort(entry.required_attributes);
    const auto repeats = std::ranges::unique(entry.required_attributes);
    entry.required_attributes.erase(repeats.begin(), repeats.end());
    use_ids(entry.required_attributes);
    // The choice is stored because bucket sizes change later, and erase must find the bucket the
    // entry was put in.
    if (!entry.required_attributes.empty()) entry.bucket_attribute = least_listed(entry.required_attributes);
  }
  entry.analysis = std::move(analysis);
  entry.cedar_policy = cedar_policy;
  // Copied first, since the entry that holds the id is moved in the same call.
  std::string key = entry.analysis.policy_id;
  // Slots must point at the stored entry, not the local one, and they rely on the map keeping it
  // in place.
  const Entry& stored = entries_.emplace(std::move(key), std::move(entry)).first->second;
  const Slot slot = slot_of(stored);
  ranked_.insert(slot);
  part_of(stored).insert(slot);
}

void AnalysisIndex::erase(std::string_view policy_id) {
  const auto it = entries_.find(policy_id);
  if (it == entries_.end()) return;
  // Both removals search by the entry's analysis, so the entry itself is erased last.
  ranked_.erase(it->second);
  part_of(it->second).erase(it->second);
  release_ids(it->second.required_attributes);
  entries_.erase(it);
}

AnalysisIndex::Slot AnalysisIndex::slot_of(const Entry& entry) {
  const std::vector<std::uint32_t>& attributes = entry.required_attributes;
  // Id 0 is a real id as well as the filler for an absent attribute; the count tells them apart.
  return Slot{&entry, attributes.size() > 0 ? attributes[0] : 0, attributes.size() > 1 ? attributes[1] : 0,
              static_cast<std::uint32_t>(attributes.size()),
              std::ranges::all_of(entry.references, &ReferenceTest::admits_every_text)};
}

AnalysisIndex::RankedSlots& AnalysisIndex::part_of(const Entry& entry) {
  if (entry.required_attributes.empty()) return unconditional_;
  if (entry.bucket_attribute >= buckets_.size()) buckets_.resize(entry.bucket_attribute + 1);
  return buckets_[entry.bucket_attribute];
}

// Of the attributes, the one whose bucket lists the fewest entries; the
// later-named on a tie, since the names most policies read tend to be
// named first.
std::uint32_t AnalysisIndex::least_listed(const std::vector<std::uint32_t>& attributes) const {
  // An id beyond the end of buckets_ has no bucket yet and counts as listing nothing.
  const auto listed = [&](std::uint32_t id) { return id < buckets_.size() ? buckets_[id].size() : 0; };
  std::uint32_t least = attributes.front();
  for (const std::uint32_t id : attributes) {
    // With 3, 1 and 1 entries listed for ids 4, 7 and 9, the equality lets 9 replace 7.
    if (listed(id) <= listed(least)) least = id;
  }
  return least;
}

const PolicyAnalysis& AnalysisIndex::Slot::analysis() const { return entry->analysis; }

// --- Ranked slots -------------------------------------------------------------------

const PolicyAnalysis& AnalysisIndex::RankedSlots::last_analysis(const std::vector<Slot>& chunk) {
  // Needs a non-empty chunk. insert never leaves an empty one, and erase drops a chunk with its
  // last slot.
  return chunk.back().analysis();
}

void AnalysisIndex::RankedSlots::insert(const Slot& slot) {
  ++size_;
  const PolicyAnalysis& analysis = slot.analysis();
  if (chunks_.empty()) {
    chunks_.push_back({slot});
    return;
  }
  // The first chunk whose last slot ranks after the new one, else the last.
  auto chunk = std::ranges::upper_bound(chunks_, analysis, analysis_ranks_before, last_analysis);
  // The new slot ranks after all others and goes at the end of the last chunk, which exists
  // because the empty case has returned.
  if (chunk == chunks_.end()) --chunk;
  chunk->insert(std::ranges::upper_bound(*chunk, analysis, analysis_ranks_before, &Slot::analysis), slot);
  // Splitting at twice kChunkSlots bounds how many slots one insertion shifts.
  if (chunk->size() < 2 * kChunkSlots) return;
  std::vector<Slot> upper_half(chunk->begin() + kChunkSlots, chunk->end());
  chunk->resize(kChunkSlots);
  // Done last, because inserting into chunks_ can invalidate the chunk iterator.
  chunks_.insert(chunk + 1, std::move(upper_half));
}

void AnalysisIndex::RankedSlots::erase(const Entry& entry) {
  // Ids are unique: the first chunk whose last slot does not rank before
  // the entry holds it.
  --size_;
  // The entry must be listed, with its rank unchanged since insertion: neither search result is
  // checked before use.
  const auto chunk = std::ranges::lower_bound(chunks_, entry.analysis, analysis_ranks_before, last_analysis);
  chunk->erase(std::ranges::lower_bound(*chunk, entry.analysis, analysis_ranks_before, &Slot::analysis));
  if (chunk->empty()) chunks_.erase(chunk);
}

// --- Sparse selection ---------------------------------------------------------------

namespace {

// Calls visit(id) for each attribute id the keys hold, in increasing order.
template <typename Visit>
void for_each_present(const ContextKeys& keys, Visit visit) {
  const auto visit_word = [&](std::uint64_t bits, std::uint32_t first_id) {
    // bits &= bits - 1 clears the lowest set bit, so binary 10100 visits offsets 2 and then 4.
    for (; bits != 0; bits &= bits - 1) visit(first_id + static_cast<std::uint32_t>(std::countr_zero(bits)));
  };
  visit_word(keys.first_present, 0);
  for (std::size_t word = 0; word < keys.more_present.size(); ++word) {
    visit_word(keys.more_present[word], static_cast<std::uint32_t>(64 * (word + 1)));
  }
}

// What one selection gathers: on the stack while it is little, as it is
// when a merged selection pays.
template <typename T>
class SmallList {
 public:
  void push_back(T item) {
    if (count_ < kInline) {
      inline_[count_++] = item;
      return;
    }
    // The 33rd item copies the 32 inline ones over, so that items() can always give one contiguous
    // span. A later push_back can make an earlier span stale.
    if (spilled_.empty()) spilled_.assign(inline_.begin(), inline_.end());
    spilled_.push_back(item);
    ++count_;
  }
  [[nodiscard]] std::span<T> items() { return count_ <= kInline ? std::span<T>(inline_.data(), count_) : spilled_; }

 private:
  static constexpr std::size_t kInline = 32;
  std::array<T, kInline> inline_;  // the first count_, while count_ <= kInline
  std::size_t count_ = 0;
  std::vector<T> spilled_;  // all of them, once there are more than kInline
};

// An entry a merged selection keeps from a bucket, with its rank at hand:
// ranking them compares these, not the entries they point to.
struct RankedEntry {
  Rank rank;
  const AnalysisIndex::Entry* entry;
};

}  // namespace

void AnalysisIndex::merged_select(const SelectionTexts& texts, const ContextKeys& keys, ErasedVisit visit) const {
  SmallList<RankedEntry> kept;
  // A conditional entry sits in one bucket only, so it is gathered once however many of its
  // attributes are present. If that bucket's attribute is absent the entry could not be selected,
  // so skipping the bucket loses nothing.
  for_each_present(keys, [&](std::uint32_t id) {
    if (id >= buckets_.size()) return;
    for (const std::vector<Slot>& chunk : buckets_[id].chunks()) {
      for (const Slot& slot : chunk) {
        if (slot.kept(texts, keys)) {
          kept.push_back({rank_of(slot.analysis()), slot.entry});
        }
      }
    }
  });
  const std::span<RankedEntry> gathered = kept.items();
  std::ranges::sort(gathered, {}, &RankedEntry::rank);

  auto next = gathered.begin();
  for (const std::vector<Slot>& chunk : unconditional_.chunks()) {
    for (const Slot& slot : chunk) {
      // Gathered entries that rank ahead of this slot go first: with (1, "b") and (3, "a")
      // gathered and (2, "c") unconditional, the visits run b, c, a. A false from visit ends the
      // whole selection.
      for (; next != gathered.end() && next->rank < rank_of(slot.analysis()); ++next) {
        if (!visit(*next->entry)) return;
      }
      if (slot.kept(texts, keys) && !visit(*slot.entry)) return;
    }
  }
  for (; next != gathered.end(); ++next) {
    if (!visit(*next->entry)) return;
  }
}

// Besides the bits, adds up the sizes of the present attributes' buckets, which is the number of
// bucket slots merged_select would examine for these keys.
ContextKeys AnalysisIndex::context_keys(const json::Value& context) const {
  ContextKeys keys;
  const std::size_t ids = attribute_ids_.end_position();
  if (!context.is_object()) return keys;
  keys.is_object = true;
  // The first 64 ids live in first_present; 65 to 128 ids need one more word, 129 need two.
  if (ids > 64) keys.more_present.assign((ids - 1) / 64, 0);
  if (ids == 0) return keys;
  for (const auto& [key, value] : context.as_object()) {
    const std::size_t position = attribute_ids_.position(key);
    if (position == cedar::ContextReadTable::kNotRead) continue;
    const auto id = static_cast<std::uint32_t>(position);
    // Id 70 goes to more_present[0], bit 6.
    std::uint64_t& word = id < 64 ? keys.first_present : keys.more_present[id / 64 - 1];
    const std::uint64_t bit = std::uint64_t{1} << (id % 64);
    // A key that repeats in the context (JSON objects may) is counted once.
    if ((word & bit) == 0 && id < buckets_.size()) keys.bucket_entries += buckets_[id].size();
    word |= bit;
  }
  return keys;
}

}  // namespace halvern::policy::internal
