// Random short texts over a four-byte alphabet ('a', 'b', NUL and 0xFF), up
// to 20 bytes: they share prefixes, end bytes and lengths often, which is
// where word-at-a-time compares and hashes go wrong.
#pragma once

#include <random>
#include <string>

namespace halvern::testing_support {

inline std::string random_text(std::mt19937& random) {
  static constexpr char kAlphabet[] = {'a', 'b', '\0', '\xff'};
  std::string text(random() % 21, 'a');
  for (char& c : text) c = kAlphabet[random() % 4];
  return text;
}

}  // namespace halvern::testing_support
