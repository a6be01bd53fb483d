// The text by which a scope list entry is compared: a tool or intent name
// as it is, a resource matcher by its matcher text.
#pragma once

#include <string>
#include <string_view>

#include "models/resource_matcher.h"

namespace halvern::attenuation_internal {

inline std::string_view entry_text(const std::string& entry) { return entry; }
inline std::string_view entry_text(const ResourceMatcher& entry) { return entry.matcher; }

}  // namespace halvern::attenuation_internal
