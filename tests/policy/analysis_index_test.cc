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
#include "policy/policy_analysis.h"

namespace halvern::policy::internal {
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
      changed.insert(std::move(analysis), "name of " + id, {});  // replaces a loaded id
    }
    AnalysisIndex fresh;
    for (const auto& [id, analysis] : loaded) fresh.insert(analysis, "name of " + id, {});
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

// --- Selection through the attribute buckets ---------------------------------------

constexpr int kBucketAttributes = 300;  // several words of key bits

// A random policy text, analysed as the evaluator analyses it: its complexity
// comes from the text; a permit reads up to three context attributes
// (none with `unconditional_percent` percent chance, as a forbid is).
PolicyAnalysis random_policy(std::mt19937& random, const std::string& id, unsigned unconditional_percent) {
  static constexpr const char* kPrincipals[] = {"principal", R"(principal == User::"alice")",
                                                R"(principal == User::"bob")", R"(principal in Group::"g")"};
  static constexpr const char* kActions[] = {"action", R"(action == Action::"read")"};
  static constexpr const char* kExtras[] = {"", " && principal.level >= 2", " || !(resource is Doc)",
                                            " && action.kind == 1"};
  const bool forbid = random() % 100 < unconditional_percent / 2;
  const bool reads_context = !forbid && random() % 100 >= unconditional_percent / 2;
  std::string condition = "true";
  for (unsigned i = reads_context ? 1 + random() % 3 : 0; i > 0; --i) {
    condition += " && context." + attribute_name(random() % kBucketAttributes) + " == 1";
  }
  condition += kExtras[random() % std::size(kExtras)];
  const std::string code = std::string(forbid ? "forbid(" : "permit(") + kPrincipals[random() % 4] + ", " +
                           kActions[random() % 2] + ", resource) when { " + condition + " };";
  auto analysis = analyze_policy(Policy{.id = id, .name = "P", .code = code});
  EXPECT_TRUE(analysis.has_value()) << code;
  return analysis ? std::move(*analysis) : PolicyAnalysis{};
}

// A context with `count` random attribute names (repeats possible).
json::Value context_with(std::mt19937& random, unsigned count) {
  json::Object context;
  for (unsigned i = 0; i < count; ++i) context.set(attribute_name(random() % kBucketAttributes), json::Value(1));
  return json::Value(std::move(context));
}

// The selection as one ordered pass over every entry: the walk the index
// made before it had buckets.
Texts select_by_walk(const AnalysisIndex& index, const std::map<std::string, PolicyAnalysis>& loaded,
                     const SelectionTexts& texts, const ContextKeys& keys) {
  std::vector<const AnalysisIndex::Entry*> entries;
  for (const auto& [id, analysis] : loaded) entries.push_back(index.find(id));
  std::ranges::sort(entries, [](const AnalysisIndex::Entry* a, const AnalysisIndex::Entry* b) {
    return std::pair(a->analysis.complexity, a->analysis.policy_id) <
           std::pair(b->analysis.complexity, b->analysis.policy_id);
  });
  Texts kept;
  for (const AnalysisIndex::Entry* entry : entries) {
    if (entry->selected(texts, keys)) kept.push_back(entry->analysis.policy_id);
  }
  return kept;
}

// The first `limit` entries select visits before it is told to stop.
Texts select_until(const AnalysisIndex& index, const SelectionTexts& texts, const ContextKeys& keys,
                   std::size_t limit) {
  Texts visited;
  index.select(texts, keys, [&](const AnalysisIndex::Entry& entry) {
    visited.push_back(entry.analysis.policy_id);
    return visited.size() < limit;
  });
  return visited;
}

// Selects as select_by_walk, whole and stopped early after a few counts of visits.
void expect_walk_order(const AnalysisIndex& index, const std::map<std::string, PolicyAnalysis>& loaded,
                       const ContextKeys& keys, const std::string& where) {
  for (const SelectionTexts& texts : {SelectionTexts{"alice", "read", "doc"}, SelectionTexts{"bob", "a", "r"}}) {
    const Texts expected = select_by_walk(index, loaded, texts, keys);
    ASSERT_EQ(select_until(index, texts, keys, expected.size() + 1), expected) << where;
    for (const std::size_t limit : {1UL, 2UL, expected.size() / 2 + 1}) {
      const std::size_t visits = std::min(limit, expected.size());
      ASSERT_EQ(select_until(index, texts, keys, limit), Texts(expected.begin(), expected.begin() + visits))
          << where << ", stopped after " << limit;
    }
  }
}

TEST(AnalysisIndexTest, SelectsAsTheWalkOfEveryEntry) {
  std::mt19937 random(20261215);
  // From nearly every entry in a bucket to about half unconditional.
  for (const unsigned unconditional_percent : {2U, 10U, 30U, 60U}) {
    AnalysisIndex index;
    std::map<std::string, PolicyAnalysis> loaded;
    std::vector<ContextKeys> earlier_keys;  // taken before the last changes
    for (int step = 0; step < 3'000; ++step) {
      const std::string id = "p" + std::to_string(random() % 2'000);
      if (random() % 4 == 0) {
        index.erase(id);
        loaded.erase(id);
        continue;
      }
      PolicyAnalysis analysis = random_policy(random, id, unconditional_percent);
      loaded.insert_or_assign(id, analysis);
      index.insert(std::move(analysis), "name of " + id, {});

      if (step % 500 != 499) continue;
      const std::string where = std::to_string(unconditional_percent) + "% unconditional, step " + std::to_string(step);
      for (std::size_t i = 0; i < earlier_keys.size(); ++i) {
        expect_walk_order(index, loaded, earlier_keys[i], where + ", earlier keys " + std::to_string(i));
      }
      earlier_keys.clear();
      for (int request = 0; request < 30; ++request) {
        // No object, a few keys (merged buckets), then more and more (a walk).
        const json::Value context = request == 0 ? json::Value(std::string("text"))
                                                 : context_with(random, request < 20 ? random() % 12 : random() % 400);
        earlier_keys.push_back(index.context_keys(context));
        expect_walk_order(index, loaded, earlier_keys.back(), where + ", request " + std::to_string(request));
      }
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
  index.insert(std::move(analysis), "P", {});
  EXPECT_EQ(index.find("p")->required_attributes.size(), 2u);
  const json::Value context(json::Object{});
  EXPECT_TRUE(select(index, {"p", "a", "r"}, context).empty());
}

}  // namespace
}  // namespace halvern::policy::internal
