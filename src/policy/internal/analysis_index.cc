#include "policy/internal/analysis_index.h"

#include <algorithm>

#include "policy/entity_ref.h"

namespace halvern::policy_internal {
namespace {

// matches_reference_list, prepared once per reference list.
ReferenceTest prepare(const std::vector<std::string>& references) {
  ReferenceTest test;
  test.admits_every_text = references.empty();
  for (const std::string& reference : references) {
    if (reference_admits_every_text(reference)) test.admits_every_text = true;
    if (const auto name = reference_name(reference)) test.names.emplace_back(*name);
  }
  if (test.admits_every_text) test.names.clear();
  return test;
}

bool ranks_before(const PolicyAnalysis& a, const PolicyAnalysis& b) {
  if (a.complexity != b.complexity) return a.complexity < b.complexity;
  return a.policy_id < b.policy_id;
}

}  // namespace

bool ReferenceTest::admits(std::string_view text) const {
  return admits_every_text || std::ranges::find(names, text) != names.end();
}

bool AnalysisIndex::Entry::selected(const SelectionTexts& texts, const ContextKeys& keys) const {
  if (!references[0].admits(texts.principal) || !references[1].admits(texts.action) ||
      !references[2].admits(texts.resource)) {
    return false;
  }
  if (required_attributes.empty()) return true;
  return keys.is_object && std::ranges::all_of(required_attributes, [&](std::uint32_t id) { return keys.present(id); });
}

bool AnalysisIndex::Slot::kept(const SelectionTexts& texts, const ContextKeys& keys) const {
  if (!references_admit_every_text || attribute_count > 1) return entry->selected(texts, keys);
  return attribute_count == 0 || (keys.is_object && keys.present(first_attribute));
}

const AnalysisIndex::Entry* AnalysisIndex::find(std::string_view policy_id) const {
  const auto it = entries_.find(policy_id);
  return it == entries_.end() ? nullptr : &it->second;
}

std::uint32_t AnalysisIndex::intern(const std::string& attribute) {
  return static_cast<std::uint32_t>(attribute_ids_.add(attribute));
}

void AnalysisIndex::insert(PolicyAnalysis analysis, std::string policy_name) {
  erase(analysis.policy_id);
  Entry entry;
  entry.policy_name = std::make_shared<const std::string>(std::move(policy_name));
  entry.references = {prepare(analysis.principal_refs), prepare(analysis.action_refs),
                      prepare(analysis.resource_refs)};
  if (!analysis.is_forbid) {
    // Each name once, however often the text reads it.
    for (const std::string& attribute : analysis.context_attributes) {
      entry.required_attributes.push_back(intern(attribute));
    }
    std::ranges::sort(entry.required_attributes);
    const auto repeats = std::ranges::unique(entry.required_attributes);
    entry.required_attributes.erase(repeats.begin(), repeats.end());
  }
  entry.analysis = std::move(analysis);
  entry.id_hash = entries_.hash_function()(entry.analysis.policy_id);
  std::string key = entry.analysis.policy_id;
  const Entry& stored = entries_.emplace(std::move(key), std::move(entry)).first->second;
  insert_ranked(Slot{&stored, stored.required_attributes.empty() ? 0 : stored.required_attributes.front(),
                     static_cast<std::uint32_t>(stored.required_attributes.size()),
                     std::ranges::all_of(stored.references, &ReferenceTest::admits_every_text)});
}

void AnalysisIndex::erase(std::string_view policy_id) {
  const auto it = entries_.find(policy_id);
  if (it == entries_.end()) return;
  erase_ranked(it->second);
  entries_.erase(it);
}

const PolicyAnalysis& AnalysisIndex::Slot::analysis() const { return entry->analysis; }

const PolicyAnalysis& AnalysisIndex::last_analysis(const std::vector<Slot>& chunk) { return chunk.back().analysis(); }

void AnalysisIndex::insert_ranked(const Slot& slot) {
  const PolicyAnalysis& analysis = slot.analysis();
  if (ranked_.empty()) {
    ranked_.push_back({slot});
    return;
  }
  // The first chunk whose last slot ranks after the new one, else the last.
  auto chunk = std::ranges::upper_bound(ranked_, analysis, ranks_before, last_analysis);
  if (chunk == ranked_.end()) --chunk;
  chunk->insert(std::ranges::upper_bound(*chunk, analysis, ranks_before, &Slot::analysis), slot);
  if (chunk->size() < 2 * kChunkSlots) return;
  std::vector<Slot> upper_half(chunk->begin() + kChunkSlots, chunk->end());
  chunk->resize(kChunkSlots);
  ranked_.insert(chunk + 1, std::move(upper_half));
}

void AnalysisIndex::erase_ranked(const Entry& entry) {
  // Ids are unique: the first chunk whose last slot does not rank before
  // the entry holds it.
  const auto chunk = std::ranges::lower_bound(ranked_, entry.analysis, ranks_before, last_analysis);
  chunk->erase(std::ranges::lower_bound(*chunk, entry.analysis, ranks_before, &Slot::analysis));
  if (chunk->empty()) ranked_.erase(chunk);
}

ContextKeys AnalysisIndex::context_keys(const json::Value& context) const {
  ContextKeys keys;
  const std::size_t ids = attribute_ids_.end_position();
  keys.interned = ids;
  if (!context.is_object()) return keys;
  keys.is_object = true;
  if (ids > 64) keys.more_present.assign((ids - 1) / 64, 0);
  if (ids == 0) return keys;
  for (const auto& [key, value] : context.as_object()) {
    const std::size_t position = attribute_ids_.position(key);
    if (position == cedar::ContextReadTable::kNotRead) continue;
    const auto id = static_cast<std::uint32_t>(position);
    (id < 64 ? keys.first_present : keys.more_present[id / 64 - 1]) |= std::uint64_t{1} << (id % 64);
  }
  return keys;
}

}  // namespace halvern::policy_internal
