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
// keys skipped) or ["..."]. The first failing element fails the whole list.
[[nodiscard]] json::Result<std::vector<ResourceMatcher>> deserialize_resource_matchers(json::Reader& reader);

// Writes {"matcher": "..."}.
void write_resource_matcher(std::string& out, const ResourceMatcher& matcher);

}  // namespace halvern
