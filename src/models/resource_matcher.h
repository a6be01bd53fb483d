// One entry of a scope's allowed_resources list.
#pragma once

#include <string>

namespace halvern {

struct ResourceMatcher {
  std::string matcher;  // one resource pattern; the scope check decides how it matches

  friend bool operator==(const ResourceMatcher&, const ResourceMatcher&) = default;
};

}  // namespace halvern
