// The hierarchy's numbering answers "is B an ancestor of a" as the ancestor
// sets do, on chains, trees, diamonds and random acyclic hierarchies with
// parents outside the store; and a store past its bound on kept ancestor
// sets answers `in` as one that keeps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/internal/reachability.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"

namespace halvern::cedar::internal {
namespace {

EntityUid group(std::size_t i) { return *EntityUid::make("Group", "g" + std::to_string(i)); }
EntityUid outside(std::size_t i) { return *EntityUid::make("Outside", "o" + std::to_string(i)); }

// A hierarchy as parents per group index; a parent index past the groups
// names a parent outside the store.
struct Shape {
  const char* name;
  std::size_t groups;
  std::vector<std::vector<std::size_t>> parents;
};

EntityUid parent_uid(const Shape& shape, std::size_t index) {
  return index < shape.groups ? group(index) : outside(index - shape.groups);
}

Shape chain(std::size_t groups) {
  Shape shape{"chain", groups, std::vector<std::vector<std::size_t>>(groups)};
  for (std::size_t i = 0; i + 1 < groups; ++i) shape.parents[i] = {i + 1};
  return shape;
}

// Levels of two groups, each group in both groups of the level above.
Shape diamonds(std::size_t levels) {
  Shape shape{"diamonds", 2 * levels, std::vector<std::vector<std::size_t>>(2 * levels)};
  for (std::size_t i = 0; i + 2 < 2 * levels; ++i) shape.parents[i] = {i - i % 2 + 2, i - i % 2 + 3};
  return shape;
}

// A chain whose every member also sits in groups beside it: in `shared`
// groups outside the store that all members share, or (shared 0) each in
// its own outside group, which makes the ancestors' total grow as the
// chain's length squared.
Shape chain_in_groups(const char* name, std::size_t groups, std::size_t shared) {
  Shape shape = chain(groups);
  shape.name = name;
  for (std::size_t i = 0; i < groups; ++i) {
    if (shared == 0) shape.parents[i].push_back(groups + i);
    for (std::size_t k = 0; k < shared; ++k) shape.parents[i].push_back(groups + k);
  }
  return shape;
}

// Levels of `width` groups, each group in `each_in` groups of the level above.
Shape layered(std::size_t levels, std::size_t width, std::size_t each_in) {
  Shape shape{"layered", levels * width, std::vector<std::vector<std::size_t>>(levels * width)};
  for (std::size_t i = 0; i + width < levels * width; ++i) {
    const std::size_t above = (i / width + 1) * width;
    for (std::size_t k = 0; k < each_in; ++k) shape.parents[i].push_back(above + (i + 3 * k) % width);
  }
  return shape;
}

// Each group in up to `most_parents` later groups, or in one of three
// parents outside the store; most_parents 1 gives a forest.
Shape random_shape(const char* name, std::mt19937& random, std::size_t groups, unsigned most_parents) {
  Shape shape{name, groups, std::vector<std::vector<std::size_t>>(groups)};
  for (std::size_t i = 0; i < groups; ++i) {
    for (unsigned k = random() % (most_parents + 1); k > 0; --k) {
      const bool outside_store = random() % 6 == 0 || i + 1 == groups;
      const std::size_t parent = outside_store ? groups + random() % 3 : i + 1 + random() % (groups - i - 1);
      if (std::ranges::find(shape.parents[i], parent) == shape.parents[i].end()) shape.parents[i].push_back(parent);
    }
  }
  return shape;
}

// Every group's ancestors, by walking the parents.
std::vector<std::set<std::size_t>> ancestor_sets(const Shape& shape) {
  std::vector<std::set<std::size_t>> sets(shape.groups);
  for (std::size_t i = 0; i < shape.groups; ++i) {
    std::vector<std::size_t> pending = {i};
    while (!pending.empty()) {
      const std::size_t at = pending.back();
      pending.pop_back();
      if (at >= shape.groups) continue;
      for (const std::size_t parent : shape.parents[at]) {
        if (sets[i].insert(parent).second) pending.push_back(parent);
      }
    }
  }
  return sets;
}

// The store's entities, in a shuffled order so that positions differ from
// the groups' indexes, and the positions of their parents.
struct Store {
  std::vector<Entity> entities;
  std::vector<std::uint32_t> parent_positions;
  std::map<std::size_t, std::uint32_t> position_of;  // group index -> position
};

Store store_of(const Shape& shape, std::mt19937& random) {
  std::vector<std::size_t> order(shape.groups);
  for (std::size_t i = 0; i < shape.groups; ++i) order[i] = i;
  std::ranges::shuffle(order, random);
  Store store;
  for (std::size_t at = 0; at < order.size(); ++at) store.position_of[order[at]] = static_cast<std::uint32_t>(at);
  for (const std::size_t index : order) {
    std::vector<EntityUid> parents;
    for (const std::size_t parent : shape.parents[index]) parents.push_back(parent_uid(shape, parent));
    store.entities.emplace_back(group(index), Record(), std::move(parents), Record());
  }
  // Entity sorts its parents: take their positions in that order.
  for (const Entity& entity : store.entities) {
    for (const EntityUid& parent : entity.parents()) {
      const std::size_t index = std::stoul(std::string(parent.id().substr(1)));
      store.parent_positions.push_back(parent.type() == "Group" ? store.position_of[index] : Reachability::kNotInStore);
    }
  }
  return store;
}

TEST(Reachability, AnswersAsTheAncestorSets) {
  std::mt19937 random(20261214);
  std::vector<Shape> shapes = {chain(40),    diamonds(12), chain(1), chain_in_groups("chain_in_groups", 40, 2),
                               layered(6, 8, 3)};
  for (int seed = 0; seed < 6; ++seed) {
    shapes.push_back(random_shape("forest", random, 50, 1));
    shapes.push_back(random_shape("acyclic", random, 50, 3));
  }
  for (const Shape& shape : shapes) {
    const std::vector<std::set<std::size_t>> expected = ancestor_sets(shape);
    const Store store = store_of(shape, random);
    const bool every_parent_outside = std::ranges::all_of(
        store.parent_positions, [](std::uint32_t position) { return position == Reachability::kNotInStore; });
    const Reachability numbered(store.entities,
                                every_parent_outside ? std::span<const std::uint32_t>() : store.parent_positions);
    for (std::size_t member = 0; member < shape.groups; ++member) {
      const std::uint32_t position = store.position_of.at(member);
      // Every group, every outside parent, and a uid nobody names.
      for (std::size_t candidate = 0; candidate < shape.groups + 4; ++candidate) {
        const bool in_store = candidate < shape.groups;
        const std::uint32_t candidate_position = in_store ? store.position_of.at(candidate) : Reachability::kNotInStore;
        ASSERT_EQ(numbered.reaches(position, candidate_position, parent_uid(shape, candidate)),
                  expected[member].contains(candidate))
            << shape.name << ": g" << member << " in " << parent_uid(shape, candidate).to_string();
      }
    }
  }
}

// Members whose groups above them, together, pass what the index keeps: a
// question about them searches upward and must still answer as the sets do.
TEST(Reachability, LandingsPastTheirBoundAnswerAsTheSets) {
  std::mt19937 random(11);
  const Shape shape = chain_in_groups("chain_in_own_groups", 1200, 0);
  const std::vector<std::set<std::size_t>> expected = ancestor_sets(shape);
  const Store store = store_of(shape, random);
  const Reachability numbered(store.entities, store.parent_positions);
  for (std::size_t member = 0; member < shape.groups; member += 7) {
    for (std::size_t candidate = 0; candidate < 2 * shape.groups; candidate += 1 + member % 13) {
      const bool in_store = candidate < shape.groups;
      const std::uint32_t candidate_position = in_store ? store.position_of.at(candidate) : Reachability::kNotInStore;
      ASSERT_EQ(numbered.reaches(store.position_of.at(member), candidate_position, parent_uid(shape, candidate)),
                expected[member].contains(candidate))
          << shape.name << ": g" << member << " in " << parent_uid(shape, candidate).to_string();
    }
  }
}

// The shape's groups as a store, in index order.
std::expected<Entities, Error> entities_of(const Shape& shape) {
  std::vector<Entity> entities;
  for (std::size_t i = 0; i < shape.groups; ++i) {
    std::vector<EntityUid> parents;
    for (const std::size_t parent : shape.parents[i]) parents.push_back(parent_uid(shape, parent));
    entities.emplace_back(group(i), Record(), std::move(parents), Record());
  }
  return Entities::make(std::move(entities));
}

// Entities whose ancestor sets together exceed what a store keeps, asked
// about in an order that spends the bound early (the deepest first): the
// later answers come from the numbering and must match the full sets.
TEST(Reachability, StorePastItsBoundAnswersAsTheSets) {
  std::mt19937 random(7);
  for (const Shape& shape : {chain(600), diamonds(300), random_shape("acyclic", random, 600, 3)}) {
    auto store = entities_of(shape);
    ASSERT_TRUE(store) << store.error().to_string();
    const std::vector<std::set<std::size_t>> expected = ancestor_sets(shape);
    for (std::size_t member = 0; member < shape.groups; ++member) {
      for (std::size_t candidate = 0; candidate < shape.groups + 3; candidate += 1 + member % 5) {
        ASSERT_EQ(store->is_descendant_of(group(member), parent_uid(shape, candidate)),
                  expected[member].contains(candidate))
            << shape.name << ": g" << member << " in " << parent_uid(shape, candidate).to_string();
      }
    }
  }
}

// `in` through the authorizer with one store reused across requests, once
// the store keeps no more sets: an entity, a set on the right-hand side,
// an entity in itself, and a group in its own member.
TEST(Reachability, InPastTheBoundDecidesAsTheSetsDo) {
  const Shape shape = diamonds(300);
  auto store = entities_of(shape);
  ASSERT_TRUE(store) << store.error().to_string();
  const std::vector<std::set<std::size_t>> expected = ancestor_sets(shape);
  struct Question {
    std::string condition;
    bool holds;
  };
  std::vector<Question> questions;
  for (std::size_t i = 0; i < 200; ++i) {
    const std::size_t member = i * 3 % shape.groups;
    const std::size_t top = shape.groups - 1 - i % 2;
    const std::size_t beside = member ^ 1;  // the other group of its level: never an ancestor
    const std::string m = group(member).to_string();
    questions.push_back({m + " in " + group(top).to_string(), expected[member].contains(top)});
    questions.push_back({m + " in [" + group(beside).to_string() + ", " + group(top).to_string() + "]",
                         expected[member].contains(top)});
    questions.push_back({m + " in " + m, true});
    questions.push_back({group(top).to_string() + " in " + m, false});
  }
  std::string text;
  for (const Question& question : questions) {
    text += "permit(principal, action, resource) when { " + question.condition + " };\n";
  }
  auto policies = PolicySet::parse(text);
  ASSERT_TRUE(policies) << policies.error().to_string();
  auto request = Request::make(*EntityUid::make("User", "u"), *EntityUid::make("Action", "a"),
                               *EntityUid::make("Resource", "r"), Value::of_record(Record()));
  ASSERT_TRUE(request);
  std::vector<std::string> holding;
  for (std::size_t i = 0; i < questions.size(); ++i) {
    if (questions[i].holds) holding.push_back("policy" + std::to_string(i));
  }
  for (int round = 0; round < 2; ++round) {
    const Response response = is_authorized(*request, *policies, *store);
    EXPECT_TRUE(response.errors.empty());
    std::vector<std::string> reasons = response.reasons;
    std::ranges::sort(reasons);
    std::ranges::sort(holding);
    EXPECT_EQ(reasons, holding) << "round " << round;
  }
}

}  // namespace
}  // namespace halvern::cedar::internal
