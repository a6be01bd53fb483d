// Values nested deep around a value Cedar refuses, in the shapes that once
// made the JSON value reader read every level again: shared by the reader's
// tests (tests/cedar/json_values_test.cc) and the pipeline's
// (tests/authz/authorize_nesting_test.cc).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/json_reader.h"
#include "platform/json_value.h"

namespace halvern::cedar::nested {

struct FailingValue {
  std::string_view name;
  std::string_view json;
  std::string_view message;  // the reader's, after the place
};

inline constexpr FailingValue kFailingValues[] = {
    {"decimal with a bad argument", R"({"__extn": {"fn": "decimal", "arg": "bad"}})",
     "error while evaluating `decimal` extension function: invalid decimal \"bad\": expected a digit before the '.'"},
    {"refused extension", R"({"__extn": {"fn": "unknown", "arg": "x"}})",
     "the `unknown` extension value is not supported"},
    {"malformed entity escape", R"({"__entity": {"type": 1}})",
     "an entity reference needs a string `type` and a string `id`"},
    {"expression escape", R"({"__expr": "x"})", "the `__expr` escape is no longer supported"},
    {"null", "null", "found a `null`; JSON `null`s are not allowed in Cedar"},
};

// A value that reads, in the place of a failing one.
inline constexpr std::string_view kGoodValue = R"({"__extn": {"fn": "decimal", "arg": "1.5"}})";

// The depths at which each shape is read: all within what a request text can carry.
inline constexpr std::size_t kDepths[] = {24, 40, 100};

// One level of a shape: the text before and after the level below.
struct Level {
  std::string_view open;
  std::string_view close;
};

// Levels alternate, the outermost being `even`.
struct Shape {
  std::string_view name;
  Level even;
  Level odd;
  bool fails_anyway = false;  // whatever lies at the bottom
};

inline constexpr Level kRecord{R"({"a": )", "}"};

inline constexpr Shape kShapes[] = {
    {"single-key records", kRecord, kRecord},
    {"records and sets in turn", kRecord, {"[", "]"}},
    // Converted in name order, the nested member comes first; its sibling reads.
    {"records whose nested member sorts first", {R"({"z": 1, "a": )", "}"}, {R"({"z": 1, "a": )", "}"}},
    // The sibling fails too, but the nested member comes first in the text: its error is the one reported.
    {"records whose failing sibling sorts first",
     {R"({"z": )", R"(, "b": {"__expr": "sibling"}})"},
     {R"({"z": )", R"(, "b": {"__expr": "sibling"}})"},
     true},
};

// `inner` at the bottom of `depth` levels of the shape.
inline std::string wrap(const Shape& shape, std::string_view inner, std::size_t depth) {
  std::string out;
  for (std::size_t level = 0; level < depth; ++level) out += (level % 2 == 0 ? shape.even : shape.odd).open;
  out += inner;
  for (std::size_t level = depth; level > 0; --level) out += ((level - 1) % 2 == 0 ? shape.even : shape.odd).close;
  return out;
}

// The first failing value at the bottom of `depth` single-key records, built
// in code: as deep as memory allows, where a text stops at the parser's limit.
inline json::Value built_in_code(std::size_t depth) {
  json::Value value = *json::parse(kFailingValues[0].json);
  for (std::size_t level = 0; level < depth; ++level) {
    json::Object outer;
    outer.set("a", std::move(value));
    value = json::Value(std::move(outer));
  }
  return value;
}

}  // namespace halvern::cedar::nested
