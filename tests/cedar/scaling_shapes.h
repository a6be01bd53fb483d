// Inputs of a given size in the shapes that would make a careless reader
// quadratic or worse, shared by tests/cedar/scaling_test.cc (answers at the
// sizes that once took minutes) and bench/cedar_scaling_bench.cc (growth).
// Texts are built by appending (str_cat), as g++ 12 at -O3 misreads
// prepending to a temporary string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/str_cat.h"

namespace halvern::cedar::shapes {

// item(0), item(1), ... item(count - 1) joined by separator.
template <typename Item>
std::string joined(std::size_t count, Item item, std::string_view separator = ", ") {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += separator;
    out += item(i);
  }
  return out;
}

inline std::string in_quotes(std::string_view text) { return str_cat("\"", text, "\""); }

// Entity JSON of count entities G::"0", G::"1", ...; entity i lists the
// entities parents(i) (indexes) as parents.
template <typename Parents>
std::string hierarchy_json(std::size_t count, Parents parents) {
  auto reference = [](std::size_t i) { return str_cat(R"({"type": "G", "id": ")", i, R"("})"); };
  auto entity = [&](std::size_t i) {
    std::vector<std::size_t> above = parents(i);
    return str_cat(R"({"uid": )", reference(i), R"(, "attrs": {}, "parents": [)",
                   joined(above.size(), [&](std::size_t k) { return reference(above[k]); }), "]}");
  };
  return str_cat("[", joined(count, entity), "]");
}

// G::"i" in G::"i+1", up to G::"count-1".
inline std::string chain_json(std::size_t count) {
  return hierarchy_json(count, [count](std::size_t i) {
    return i + 1 < count ? std::vector<std::size_t>{i + 1} : std::vector<std::size_t>{};
  });
}

// G::"i" in G::"i+1" and G::"i+2".
inline std::string two_parent_dag_json(std::size_t count) {
  return hierarchy_json(count, [count](std::size_t i) {
    std::vector<std::size_t> parents;
    for (std::size_t parent : {i + 1, i + 2}) {
      if (parent < count) parents.push_back(parent);
    }
    return parents;
  });
}

// Actions a0 ... a{count-1}, each a member of the next; all apply to U.
inline std::string action_chain_schema(std::size_t count) {
  auto action = [count](std::size_t i) {
    std::string member_of = i + 1 < count ? str_cat(R"([{"id": "a)", i + 1, R"("}])") : "[]";
    return str_cat(R"("a)", i, R"(": {"memberOf": )", member_of,
                   R"(, "appliesTo": {"principalTypes": ["U"], "resourceTypes": ["U"]}})");
  };
  return str_cat(R"({"": {"entityTypes": {"U": {}}, "actions": {)", joined(count, action), "}}}");
}

// Color, enumerated with count ids c0, c1, ... (and c7 once more); User has
// a color attribute.
inline std::string enum_schema(std::size_t count) {
  std::string ids = joined(count, [](std::size_t i) { return str_cat("\"c", i, "\""); });
  return str_cat(R"({"": {"entityTypes": {"Color": {"enum": [)", ids, R"(, "c7"]},
      "User": {"shape": {"type": "Record", "attributes": {"color": {"type": "Entity", "name": "Color"}}}}},
      "actions": {"view": {"appliesTo": {"principalTypes": ["User"], "resourceTypes": ["Color"]}}}}})");
}

// count entity types T0, T1, ... and one action `act` that applies to all of
// them (listing T0 twice as principal).
inline std::string principal_types_schema(std::size_t count) {
  std::string types = joined(count, [](std::size_t i) { return str_cat("\"T", i, "\": {}"); });
  std::string listed = joined(count, [](std::size_t i) { return str_cat("\"T", i, "\""); });
  return str_cat(R"({"": {"entityTypes": {)", types, R"(}, "actions": {"act": {"appliesTo":
      {"principalTypes": [)", listed, R"(, "T0"], "resourceTypes": [)", listed, "]}}}}}");
}

// count annotations @a0("v0") @a1("v1") ..., one per line.
inline std::string annotations(std::size_t count) {
  return joined(count, [](std::size_t i) { return str_cat("@a", i, "(\"v", i, "\")"); }, "\n");
}

// {k0: 0, k1: 1, ...}
inline std::string record_literal(std::size_t count) {
  return str_cat("{", joined(count, [](std::size_t i) { return str_cat("k", i, ": ", i); }), "}");
}

// Common types T0 ... T{depth-1}, each a record of two attributes of the
// next type, and T{depth} a Long: a type whose full rendering doubles with
// every level. Entities of type E have it as attribute `x`; the action
// `act` has it as context attribute `x`.
inline std::string doubling_schema(std::size_t depth) {
  std::string common;
  for (std::size_t i = 0; i < depth; ++i) {
    common += str_cat(R"("T)", i, R"(": {"type": "Record", "attributes": {"a": {"type": "T)", i + 1,
                      R"("}, "b": {"type": "T)", i + 1, R"("}}}, )");
  }
  common += str_cat(R"("T)", depth, R"(": {"type": "Long"})");
  return str_cat(R"({"": {"commonTypes": {)", common, R"(}, "entityTypes": {"E": {"shape": {"type": "Record",
      "attributes": {"x": {"type": "T0"}}}}}, "actions": {"act": {"appliesTo": {"principalTypes": ["E"],
      "resourceTypes": ["E"], "context": {"type": "Record", "attributes": {"x": {"type": "T0"}}}}}}}})");
}

}  // namespace halvern::cedar::shapes
