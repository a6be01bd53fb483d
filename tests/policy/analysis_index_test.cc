// The pre-filter's index, changed entry by entry in any order, selects what
// an index loaded afresh with the same analyses selects, and what the
// selection rule says: by complexity, then id, the entries whose reference
// lists admit the texts and, for a permit, whose context attributes are all
// keys of the context.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/json_value.h"
#include "policy/entity_ref.h"
#include "policy/internal/analysis_index.h"

namespace halvern::policy_internal {
namespace {

using Texts = std::vector<std::string>;

constexpr int kAttributeNames = 90;  // more than one 64-bit word of key bits

std::string attribute_name(std::size_t i) { return "k" + std::to_string(i); }

// A random analysis: any complexity, a permit or a forbid, up to four
// context attributes (repeats included), and principal references that
// admit every text, name one principal, or name nobody.
PolicyAnalysis random_analysis(std::mt19937& random, std::string id) {
  static const Texts kPrincipalRefs[] = {{}, {"principal.department"}, {R"(User::"alice")"}, {"principal::x"}};
  PolicyAnalysis analysis;
  analysis.policy_id = std::move(id);
  analysis.complexity = static_cast<std::uint8_t>(1 + random() % 10);
  analysis.is_forbid = random() % 4 == 0;
  for (unsigned i = random() % 5; i > 0; --i) {
    analysis.context_attributes.push_back(attribute_name(random() % kAttributeNames));
  }
  analysis.principal_refs = kPrincipalRefs[random() % std::size(kPrincipalRefs)];
  return analysis;
}

// A context with a random half of the attribute names, and keys no policy reads.
json::Value random_context(std::mt19937& random) {
  json::Object context;
  for (int i = 0; i < kAttributeNames; ++i) {
    if (random() % 2 == 0) context.set(attribute_name(static_cast<std::size_t>(i)), json::Value(true));
  }
  context.set("unread", json::Value(1));
  return json::Value(std::move(context));
}

Texts select(const AnalysisIndex& index, const SelectionTexts& texts, const json::Value& context) {
  Texts selected;
  index.select(texts, index.context_keys(context), [&](const AnalysisIndex::Entry& entry) {
    selected.push_back(entry.analysis.policy_id);
    return true;
  });
  return selected;
}

// The selection rule itself, over the analyses by id.
Texts select_by_rule(const std::map<std::string, PolicyAnalysis>& analyses, const SelectionTexts& texts,
                     const json::Value& context) {
  std::vector<const PolicyAnalysis*> kept;
  for (const auto& [id, analysis] : analyses) {
    if (!matches_reference_list(texts.principal, analysis.principal_refs) ||
        !matches_reference_list(texts.action, analysis.action_refs) ||
        !matches_reference_list(texts.resource, analysis.resource_refs)) {
      continue;
    }
    const bool context_fits =
        analysis.is_forbid || analysis.context_attributes.empty() ||
        (context.is_object() && std::ranges::all_of(analysis.context_attributes, [&](const std::string& name) {
           return context.as_object().find(name) != nullptr;
         }));
    if (context_fits) kept.push_back(&analysis);
  }
  std::ranges::sort(kept, [](const PolicyAnalysis* a, const PolicyAnalysis* b) {
    return std::pair(a->complexity, a->policy_id) < std::pair(b->complexity, b->policy_id);
  });
  Texts ids;
  for (const PolicyAnalysis* analysis : kept) ids.push_back(analysis->policy_id);
  return ids;
}

TEST(AnalysisIndexTest, ChangedInAnyOrderSelectsAsAFreshLoad) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 4; ++round) {
    AnalysisIndex changed;
    std::map<std::string, PolicyAnalysis> loaded;  // what `changed` should hold
    // Enough entries for the ranking to split chunks, and erasures to empty some.
    for (int step = 0; step < 1'500; ++step) {
      const std::string id = "p" + std::to_string(random() % 700);
      if (random() % 3 == 0) {
        changed.erase(id);  // an id that is not loaded is ignored
        loaded.erase(id);
        continue;
      }
      PolicyAnalysis analysis = random_analysis(random, id);
      loaded.insert_or_assign(id, analysis);
      changed.insert(std::move(analysis), "name of " + id);  // replaces a loaded id
    }
    AnalysisIndex fresh;
    for (const auto& [id, analysis] : loaded) fresh.insert(analysis, "name of " + id);
    ASSERT_EQ(changed.size(), loaded.size());

    const json::Value not_an_object(std::string("text"));
    for (int request = 0; request < 20; ++request) {
      const json::Value context = request == 0 ? not_an_object : random_context(random);
      for (const SelectionTexts& texts : {SelectionTexts{"alice", "read", "doc"}, SelectionTexts{"bob", "a", "r"}}) {
        const Texts expected = select_by_rule(loaded, texts, context);
        ASSERT_EQ(select(changed, texts, context), expected) << "round " << round << ", request " << request;
        ASSERT_EQ(select(fresh, texts, context), expected) << "round " << round << ", request " << request;
      }
    }
    for (const auto& [id, analysis] : loaded) {
      const AnalysisIndex::Entry* entry = changed.find(id);
      ASSERT_NE(entry, nullptr) << id;
      EXPECT_EQ(entry->analysis.complexity, analysis.complexity) << id;
    }
  }
}

// A policy that reads one attribute many times needs it once.
TEST(AnalysisIndexTest, RepeatedAttributeIsRequiredOnce) {
  AnalysisIndex index;
  PolicyAnalysis analysis;
  analysis.policy_id = "p";
  analysis.context_attributes.assign(1'000, "x");
  analysis.context_attributes.push_back("y");
  index.insert(std::move(analysis), "P");
  EXPECT_EQ(index.find("p")->required_attributes.size(), 2u);
  const json::Value context(json::Object{});
  EXPECT_TRUE(select(index, {"p", "a", "r"}, context).empty());
}

}  // namespace
}  // namespace halvern::policy_internal
