// A value nested deeper than any recursion could walk, and its compact
// text: for the tests that writing takes no thread stack per level.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/json_value.h"

namespace halvern::json::testing_support {

// 300,000 levels used to overflow the stack of a recursive writer.
inline constexpr std::size_t kDeepLevels = 300'000;

// {"k":[{"k":[ ... 7 ... ]}]}: arrays and one-key objects in turn, `levels`
// (even) of them around the number 7.
inline Value deep_value(std::size_t levels = kDeepLevels) {
  Value value(7);
  for (std::size_t level = 0; level < levels; ++level) {
    if (level % 2 == 0) {
      Array array;
      array.push_back(std::move(value));
      value = Value(std::move(array));
    } else {
      Object object;
      object.set("k", std::move(value));
      value = Value(std::move(object));
    }
  }
  return value;
}

inline std::string deep_value_text(std::size_t levels = kDeepLevels) {
  std::string text;
  for (std::size_t pair = 0; pair < levels / 2; ++pair) text += "{\"k\":[";
  text += '7';
  for (std::size_t pair = 0; pair < levels / 2; ++pair) text += "]}";
  return text;
}

}  // namespace halvern::json::testing_support
