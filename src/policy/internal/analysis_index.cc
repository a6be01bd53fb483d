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

bool ranks_before(const AnalysisIndex::Entry* a, const AnalysisIndex::Entry* b) {
  if (a->analysis.complexity != b->analysis.complexity) return a->analysis.complexity < b->analysis.complexity;
  return a->analysis.policy_id < b->analysis.policy_id;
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
  if (!keys.is_object) return false;
  return std::ranges::all_of(required_attributes, [&](std::uint32_t id) {
    return id / 64 < keys.present.size() && (keys.present[id / 64] >> (id % 64) & 1) != 0;
  });
}

const AnalysisIndex::Entry* AnalysisIndex::find(std::string_view policy_id) const {
  const auto it = entries_.find(policy_id);
  return it == entries_.end() ? nullptr : &it->second;
}

std::uint32_t AnalysisIndex::intern(const std::string& attribute) {
  const auto [it, added] = attribute_ids_.try_emplace(attribute, static_cast<std::uint32_t>(attribute_ids_.size()));
  return it->second;
}

void AnalysisIndex::insert(PolicyAnalysis analysis) {
  erase(analysis.policy_id);
  Entry entry;
  entry.references = {prepare(analysis.principal_refs), prepare(analysis.action_refs),
                      prepare(analysis.resource_refs)};
  if (!analysis.is_forbid) {
    for (const std::string& attribute : analysis.context_attributes) {
      const std::uint32_t id = intern(attribute);
      if (std::ranges::find(entry.required_attributes, id) == entry.required_attributes.end()) {
        entry.required_attributes.push_back(id);
      }
    }
  }
  entry.analysis = std::move(analysis);
  std::string key = entry.analysis.policy_id;
  const Entry* stored = &entries_.emplace(std::move(key), std::move(entry)).first->second;
  ranked_.insert(std::ranges::upper_bound(ranked_, stored, ranks_before), stored);
}

void AnalysisIndex::erase(std::string_view policy_id) {
  const auto it = entries_.find(policy_id);
  if (it == entries_.end()) return;
  const Entry* stored = &it->second;
  const auto [first, last] = std::ranges::equal_range(ranked_, stored, ranks_before);
  ranked_.erase(std::find(first, last, stored));
  entries_.erase(it);
}

ContextKeys AnalysisIndex::context_keys(const json::Value& context) const {
  ContextKeys keys;
  if (!context.is_object()) return keys;
  keys.is_object = true;
  keys.present.assign((attribute_ids_.size() + 63) / 64, 0);
  if (attribute_ids_.empty()) return keys;
  for (const auto& [key, value] : context.as_object()) {
    const auto it = attribute_ids_.find(key);
    if (it != attribute_ids_.end()) keys.present[it->second / 64] |= std::uint64_t{1} << (it->second % 64);
  }
  return keys;
}

}  // namespace halvern::policy_internal
