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
  return attribute_ids_.try_emplace(attribute, static_cast<std::uint32_t>(attribute_ids_.size())).first->second;
}

void AnalysisIndex::rebuild_attribute_table() {
  cedar::ContextReads names;
  names.attributes.reserve(attribute_ids_.size());
  for (const auto& [name, id] : attribute_ids_) names.attributes.push_back(name);
  std::ranges::sort(names.attributes);
  id_by_rank_.clear();
  for (const std::string& name : names.attributes) id_by_rank_.push_back(attribute_ids_.find(name)->second);
  attribute_table_ = cedar::ContextReadTable(names);
}

void AnalysisIndex::insert(PolicyAnalysis analysis, std::string policy_name) {
  erase(analysis.policy_id);
  Entry entry;
  entry.policy_name = std::make_shared<const std::string>(std::move(policy_name));
  entry.references = {prepare(analysis.principal_refs), prepare(analysis.action_refs),
                      prepare(analysis.resource_refs)};
  if (!analysis.is_forbid) {
    const std::size_t names_known = attribute_ids_.size();
    for (const std::string& attribute : analysis.context_attributes) {
      const std::uint32_t id = intern(attribute);
      if (std::ranges::find(entry.required_attributes, id) == entry.required_attributes.end()) {
        entry.required_attributes.push_back(id);
      }
    }
    if (attribute_ids_.size() != names_known) rebuild_attribute_table();
  }
  entry.analysis = std::move(analysis);
  std::string key = entry.analysis.policy_id;
  const Entry& stored = entries_.emplace(std::move(key), std::move(entry)).first->second;
  const Slot slot{&stored, stored.required_attributes.empty() ? 0 : stored.required_attributes.front(),
                  static_cast<std::uint32_t>(stored.required_attributes.size()),
                  std::ranges::all_of(stored.references, &ReferenceTest::admits_every_text)};
  const auto position = std::ranges::upper_bound(ranked_, stored.analysis, ranks_before,
                                                 [](const Slot& s) -> const PolicyAnalysis& { return s.entry->analysis; });
  ranked_.insert(position, slot);
}

void AnalysisIndex::erase(std::string_view policy_id) {
  const auto it = entries_.find(policy_id);
  if (it == entries_.end()) return;
  const Entry* stored = &it->second;
  ranked_.erase(std::ranges::find(ranked_, stored, &Slot::entry));
  entries_.erase(it);
}

ContextKeys AnalysisIndex::context_keys(const json::Value& context) const {
  ContextKeys keys;
  keys.interned = attribute_ids_.size();
  if (!context.is_object()) return keys;
  keys.is_object = true;
  if (attribute_ids_.size() > 64) keys.more_present.assign((attribute_ids_.size() - 1) / 64, 0);
  if (attribute_ids_.empty()) return keys;
  for (const auto& [key, value] : context.as_object()) {
    const std::size_t rank = attribute_table_.rank(key);
    if (rank == cedar::ContextReadTable::kNotRead) continue;
    const std::uint32_t id = id_by_rank_[rank];
    (id < 64 ? keys.first_present : keys.more_present[id / 64 - 1]) |= std::uint64_t{1} << (id % 64);
  }
  return keys;
}

}  // namespace halvern::policy_internal
