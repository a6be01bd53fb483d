// One entry of a scope's allowed_resources list, and the list reader.
#pragma once

#include <string>
#include <vector>

#include "platform/json_reader.h"

namespace halvern {

struct ResourceMatcher {
  std::string matcher;  // one resource pattern; the scope check decides how it matches

  friend bool operator==(const ResourceMatcher&, const ResourceMatcher&) = default;
};

// Reads a JSON array of matchers; each element is {"matcher": "..."} (other
// keys skipped) or ["..."]. The first failing element fails the whole list;
// nothing of it is returned. Errors (each with " at line {l} column {c}"):
//   not an array, null included: "invalid type: {found}, expected a sequence"
//   an element of another kind: "invalid type: {found}, expected struct ResourceMatcher"
//   []: "invalid length 0, expected struct ResourceMatcher with 1 element"
//   a second text in the array form: "trailing characters"
//   {} : "missing field `matcher`"; a second "matcher": "duplicate field `matcher`"
//   a matcher that is not a string: "invalid type: {found}, expected a string"
// Thread-safety: uses only the caller's reader.
[[nodiscard]] json::Result<std::vector<ResourceMatcher>> deserialize_resource_matchers(json::Reader& reader);

// Appends the compact object {"matcher":"..."} to `out`.
void write_resource_matcher(std::string& out, const ResourceMatcher& matcher);

}  // namespace halvern
