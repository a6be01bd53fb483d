// The growth shapes, by the part of the engine they drive, and what they
// share: failing leaves, trial builders.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "growth/harness.h"
#include "growth/texts.h"
#include "models/policy.h"

namespace halvern::growth {

// Add/remove churn keeps no memory: a cycle that adds a policy, decides a
// request that reads it and takes it out again leaves the heap as it was,
// give or take what the tables' growth rounds to.
inline constexpr double kMostBytesKeptPerCycle = 8;

// Runs cycle(0), ..., cycle(count - 1): the first half to settle the tables,
// the second measured. Throws (failing the size) when the measured cycles
// kept more than kMostBytesKeptPerCycle each on the heap.
inline void churn(std::size_t count, const std::function<void(std::size_t)>& cycle) {
  const std::size_t settled = count / 2;
  for (std::size_t i = 0; i < settled; ++i) cycle(i);
  const auto before = static_cast<double>(mallinfo2().uordblks);
  for (std::size_t i = settled; i < count; ++i) cycle(i);
  const double kept = (static_cast<double>(mallinfo2().uordblks) - before) / static_cast<double>(count - settled);
  if (kept > kMostBytesKeptPerCycle) {
    char message[120];
    std::snprintf(message, sizeof message, "each add/remove cycle kept %.0f bytes on the heap", kept);
    throw std::runtime_error(message);
  }
}

// A standing request's cost after ever more cycles must not grow at all:
// a shape's limit per doubling of the cycles.
inline constexpr double kChurnGrowth = 1.3;

// The authorization request, intent, scope and policy JSON readers.
[[nodiscard]] std::vector<Shape> record_reader_shapes();
// The Cedar engine: context, entities (without and with a schema), schema and
// policy text readers; `in` over hierarchies; evaluation.
[[nodiscard]] std::vector<Shape> cedar_shapes();
// AuthzService: add_policy, authorize, the text route of the Python module,
// and a revoke's sweep of run handles.
[[nodiscard]] std::vector<Shape> service_shapes();
// Tables keyed by names a policy author chooses (ids, scope types and uids,
// annotation names): plain names against names crafted to collide.
[[nodiscard]] std::vector<Shape> chosen_name_shapes();

// "service_add_policy.<name>": loads policies_of(size) one by one into a
// fresh service (made before the timing); accepted when every one loads.
[[nodiscard]] Shape loading_shape(const std::string& name, std::string unit, std::vector<std::size_t> sizes,
                                  std::function<std::vector<Policy>(std::size_t)> policies_of_size);

// The largest sizes. The judgement is about the code's growth, not the
// caches': once a working set outgrows a cache, each of its random accesses
// costs more, which on its own makes a linear cost grow 2.5-3x per doubling.
// Texts read front to back are little affected, yet a text of a few MiB and
// the copies a reader makes of it outgrow a core's share of the caches on a
// shared machine (seen: a linear scope reader at 3.2x from 4 to 8 MiB; with
// other work running, a request's long principal at 2.8x and a `like` over a
// long text at 3.5-4.9x from 1 to 4 MiB, each at 2x below 1 MiB), so texts
// stop at 1 MiB, where a quadratic reader still shows 4x per doubling; stores
// asked in random order (entities, policies, hashed keys) suffer the most.
inline constexpr std::size_t kMostBytes = std::size_t{1} << 20;    // the length of one text
inline constexpr std::size_t kMostItems = std::size_t{1} << 16;    // keys, elements, annotations of one text
inline constexpr std::size_t kMostEntries = std::size_t{1} << 13;  // entities, policies, groups of a store

// Depth shapes pad their one nest to this many (texts.h, nests): a linear
// reader then takes milliseconds at the judged depths.
inline constexpr std::size_t kNestCopies = 256;
// The deepest nest of the JSON shapes: the JSON readers refuse nesting past
// 127 levels, and a nest's wrapping and leaf take some.
inline constexpr std::size_t kDeepestJson = 96;

// A Cedar JSON value that fails to read, put at the bottom of a nest.
struct BadLeaf {
  std::string_view name;
  std::string_view json;
};
inline constexpr BadLeaf kBadCedarLeaves[] = {
    {"bad_decimal", R"({"__extn":{"fn":"decimal","arg":"1.2.3"}})"},
    {"unknown_extension", R"({"__extn":{"fn":"unknown","arg":"x"}})"},
    {"bad_entity", R"({"__entity":{"type":"User"}})"},
};
inline constexpr std::string_view kGoodCedarLeaf = R"({"__extn":{"fn":"decimal","arg":"1.5"}})";

// An authorization request's text: agent-7 invokes the search tool, with
// more members (their text).
inline std::string request_with_members(std::string_view members) {
  return R"({"principal":"Agent::\"agent-7\"","action":"Action::\"invoke\"","resource":"Tool::\"search\"",)" +
         std::string(members) + "}";
}

// The same with one more member, `name` set to value (JSON).
inline std::string request_text(std::string_view name, std::string_view value) {
  return request_with_members("\"" + std::string(name) + "\":" + std::string(value));
}

// The same with value(size).
inline TextOf request_with(std::string name, TextOf value) {
  return [name = std::move(name), value = std::move(value)](std::size_t size) {
    return request_text(name, value(size));
  };
}

// Reads a text; true when the reader accepted it, false when it refused it.
using Reader = std::function<bool(const std::string& text)>;

// A reader from a function that returns a std::expected.
template <typename Read>
Reader accepting(Read read) {
  return [read](const std::string& text) { return read(text).has_value(); };
}

// Makes the shapes of one reader, named "<reader>.<shape>": each trial reads
// text_of(size) with read (the text is made before the timing).
struct ReaderShapes {
  std::string reader;
  Reader read;

  [[nodiscard]] Shape operator()(const std::string& shape, std::string size_unit, Outcome expected,
                                 std::vector<std::size_t> sizes, TextOf text_of) const {
    return Shape{.name = reader + "." + shape,
                 .size_unit = std::move(size_unit),
                 .expected = expected,
                 .sizes = std::move(sizes),
                 .make = [text_of = std::move(text_of), read = read](std::size_t size) {
                   auto text = std::make_shared<const std::string>(text_of(size));
                   return Trial{.prepare = {}, .run = [text, read] { return read(*text); }};
                 }};
  }
};

}  // namespace halvern::growth
