// The text by which a scope list entry is compared: a tool or intent name
// as it is, a resource matcher by its matcher text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "models/resource_matcher.h"
#include "platform/text_map.h"

namespace halvern::attenuation::internal {

inline std::string_view entry_text(const std::string& entry) { return entry; }
inline std::string_view entry_text(const ResourceMatcher& entry) { return entry.matcher; }

// The texts of a list, for membership tests in time proportional to the
// lists' lengths. The views point into `entries`.
template <typename Entry>
TextSet<std::string_view> entry_texts(const std::vector<Entry>& entries) {
  TextSet<std::string_view> texts;
  texts.reserve(entries.size());
  for (const Entry& entry : entries) texts.insert(entry_text(entry));
  return texts;
}

}  // namespace halvern::attenuation::internal
