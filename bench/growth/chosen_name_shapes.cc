// Growth shapes of the tables keyed by names a policy author chooses: a
// policy set's ids, the scope index's buckets by `principal is T` type and by
// `principal == Agent::"id"` uid, and a policy's annotation names. Each comes
// in twins of one size: plain names, and names crafted (before the timing) to
// share one home slot of the table under keyed_hash_testing::kTestingKey
// (the uids: as a uid is hashed when made, under that key). The tables draw
// keys of their own, so the crafted names cost what the plain ones do.
// Crafting a size's names takes about 2 * size^2 hashes (134M at 8,192, seconds
// under SipHash), so they are crafted once per size, in the harness's process
// (Shape::shared_setup), and kept for every pass and both shapes of a kind. With
// HALVERN_GROWTH_FIXED_KEYS set in the environment a third shape of each runs
// with every table given the testing key, to show that the crafted names do
// collide there: those grow quadratically and fail.
//
// Each kind runs on the Cedar engine (parse each policy and add it to a
// fresh PolicySet) and through AuthzService::add_policy, the path of the
// Python module's add_policy.
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cedar/policy.h"
#include "cedar/policy_set.h"
#include "growth/shapes.h"
#include "platform/keyed_hash.h"
#include "platform/keyed_hash_testing.h"
#include "platform/short_text.h"

namespace halvern::growth {
namespace {

using keyed_hash_testing::kTestingKey;

enum class Names { Plain, Crafted, CraftedUnderFixedKeys };

// A policy's id and Cedar text.
struct PolicyText {
  std::string id;
  std::string code;
};

// Crafted names by their count.
using CraftedNames = std::map<std::size_t, std::vector<std::string>>;

struct Kind {
  std::string name;  // "policy_ids"
  std::string unit;  // what its sizes count
  // The table's hash of a name (under kTestingKey where it is keyed), to craft names against.
  std::function<std::uint64_t(std::string_view)> testing_hash;
  std::string prefix;  // of every name
  // The policies that carry the names.
  std::function<std::vector<PolicyText>(const std::vector<std::string>& names)> policies;
  std::shared_ptr<CraftedNames> crafted = std::make_shared<CraftedNames>();  // as craft_names keeps them
};

// Crafts count names of the kind that share one home slot of a table holding
// count of them, unless they are kept already.
void craft_names(const Kind& kind, std::size_t count) {
  if (kind.crafted->contains(count)) return;
  const int bits = std::countr_zero(std::bit_ceil(2 * count));  // a TextIndex of count keys has 2^bits slots
  kind.crafted->emplace(count, keyed_hash_testing::colliding_texts(kind.prefix, count, bits, kind.testing_hash));
}

// count names: prefix and a nine-digit number, or crafted names of about the
// same length (craft_names).
std::vector<std::string> names_of(const Kind& kind, std::size_t count, Names names) {
  if (names != Names::Plain) {
    craft_names(kind, count);
    return kind.crafted->at(count);
  }
  std::vector<std::string> plain;
  for (std::size_t i = 0; i < count; ++i) plain.push_back(kind.prefix + std::to_string(100'000'000 + i));
  return plain;
}

// One policy per name, with the code code_of(name); its id is the name, or
// "policy-<i>" for the i-th.
std::function<std::vector<PolicyText>(const std::vector<std::string>&)> one_per_name(
    std::function<std::string(const std::string&)> code_of, bool name_is_id) {
  return [code_of = std::move(code_of), name_is_id](const std::vector<std::string>& names) {
    std::vector<PolicyText> policies;
    for (std::size_t i = 0; i < names.size(); ++i) {
      policies.push_back({name_is_id ? names[i] : "policy-" + std::to_string(i), code_of(names[i])});
    }
    return policies;
  };
}

std::vector<Kind> kinds() {
  const auto text_hash = [](std::string_view text) { return keyed_hash(kTestingKey, text); };
  // As a short uid is hashed (its type, a zero byte, its id), under kTestingKey.
  const auto agent_hash = [](std::string_view id) {
    std::string text("Agent");
    text += '\0';
    text += id;
    return keyed_hash(kTestingKey, text);
  };
  const std::string kAny = "permit(principal, action, resource);";
  return {
      {"policy_ids", "policies", text_hash, "p", one_per_name([kAny](const std::string&) { return kAny; }, true)},
      {"principal_types", "policies", spread_text_hash, "T",
       one_per_name([](const std::string& type) { return "permit(principal is " + type + ", action, resource);"; },
                    false)},
      {"principal_uids", "policies", agent_hash, "agent-",
       one_per_name(
           [](const std::string& id) { return "permit(principal == Agent::\"" + id + "\", action, resource);"; },
           false)},
      {"annotation_names", "annotations", text_hash, "a",
       [kAny](const std::vector<std::string>& names) {
         std::string code;
         for (const std::string& name : names) code += "@" + name + "(\"\") ";
         return std::vector<PolicyText>{{"annotated", code + kAny}};
       }},
  };
}

std::string shape_suffix(Names names) {
  switch (names) {
    case Names::Plain: return "plain";
    case Names::Crafted: return "crafted";
    case Names::CraftedUnderFixedKeys: return "crafted_fixed_key";
  }
  return "";
}

// The texts of the kind's policies at one size; under fixed keys from here
// on, in this size's process, when asked.
std::vector<PolicyText> texts_of(const Kind& kind, std::size_t size, Names names) {
  if (names == Names::CraftedUnderFixedKeys) keyed_hash_testing::fix_hash_keys(kTestingKey);
  return kind.policies(names_of(kind, size, names));
}

// The shape, crafting its names in the harness's process first where it has crafted ones.
Shape with_names_crafted(Shape shape, const Kind& kind, Names names) {
  if (names != Names::Plain) shape.shared_setup = [kind](std::size_t size) { craft_names(kind, size); };
  return shape;
}

// Parses each policy and adds it to a fresh PolicySet.
Shape policy_set_shape(const Kind& kind, Names names) {
  return with_names_crafted(
      Shape{.name = "cedar_chosen_names." + kind.name + "_" + shape_suffix(names),
            .size_unit = kind.unit,
            .expected = Outcome::Accepted,
            .sizes = doubling(256, kMostEntries),
            .make = [kind, names](std::size_t size) {
              auto texts = std::make_shared<const std::vector<PolicyText>>(texts_of(kind, size, names));
              return Trial{.prepare = {}, .run = [texts] {
                             cedar::PolicySet set;
                             bool all_added = true;
                             for (const PolicyText& text : *texts) {
                               auto policy = cedar::parse_policy(text.id, text.code);
                               all_added &= policy.has_value() && set.add(std::move(*policy)).has_value();
                             }
                             return all_added;
                           }};
            }},
      kind, names);
}

// Loads the policies into a fresh service.
Shape service_shape(const Kind& kind, Names names) {
  return with_names_crafted(
      loading_shape("chosen_" + kind.name + "_" + shape_suffix(names), kind.unit, doubling(256, kMostEntries),
                    [kind, names](std::size_t size) {
                      std::vector<Policy> policies;
                      for (PolicyText& text : texts_of(kind, size, names)) {
                        policies.push_back(Policy{.id = text.id, .name = text.id, .code = std::move(text.code)});
                      }
                      return policies;
                    }),
      kind, names);
}

}  // namespace

std::vector<Shape> chosen_name_shapes() {
  std::vector<Names> variants = {Names::Plain, Names::Crafted};
  if (std::getenv("HALVERN_GROWTH_FIXED_KEYS") != nullptr) variants.push_back(Names::CraftedUnderFixedKeys);
  const std::vector<Kind> all_kinds = kinds();  // one CraftedNames per kind, for both of its shapes
  std::vector<Shape> shapes;
  for (const Kind& kind : all_kinds) {
    for (Names names : variants) shapes.push_back(policy_set_shape(kind, names));
  }
  for (const Kind& kind : all_kinds) {
    for (Names names : variants) shapes.push_back(service_shape(kind, names));
  }
  return shapes;
}

}  // namespace halvern::growth
