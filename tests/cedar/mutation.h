// Seeded edits of a seed text, for the fuzz-style tests: a few of erasing
// bytes, inserting a fragment, repeating a piece of the text elsewhere and,
// unless only the structure is to change, replacing a byte or cutting the
// text short.
#pragma once

#include <cstddef>
#include <random>
#include <span>
#include <string>
#include <string_view>

namespace halvern::cedar::testing {

enum class Edits { Structure, Anything };

inline std::string mutate(std::string_view seed, std::mt19937& random, std::span<const std::string_view> fragments,
                          Edits edits = Edits::Anything) {
  std::string text(seed);
  const int count = 1 + static_cast<int>(random() % 4);
  const unsigned kinds = edits == Edits::Anything ? 5 : 3;
  for (int i = 0; i < count && !text.empty(); ++i) {
    const std::size_t at = random() % text.size();
    switch (random() % kinds) {
      case 0: text.erase(at, 1 + random() % 8); break;
      case 1: text.insert(at, fragments[random() % fragments.size()]); break;
      case 2: text.insert(at, text.substr(random() % text.size(), random() % 24)); break;
      case 3: text[at] = static_cast<char>(random() % 256); break;
      default: text.resize(at); break;  // truncation
    }
  }
  return text;
}

}  // namespace halvern::cedar::testing
