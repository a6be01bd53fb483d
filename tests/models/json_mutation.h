// Test support: seeded random edits of JSON texts, for the fuzz-style tests
// of the readers of untrusted input (records, requests, scopes).
#pragma once

#include <cstddef>
#include <random>
#include <span>
#include <string>
#include <string_view>

namespace halvern::testing_support {

// Tokens worth splicing into any JSON text: structure, literals, numbers at
// the edges, escapes, broken and valid UTF-8, deep nesting.
inline constexpr std::string_view kJsonTokens[] = {
    "{", "}", "[", "]", ",", ":", "\"", "null", "true", "-1", "4294967296", "1e400", "-0", "\\u0000",
    "\\ud800", "\xc3", "\xe2\x80\x94", "[[[[[[[[", "{\"a\":{\"a\":",
};

// One random edit: flip a bit, insert or delete bytes, or splice in one of
// `tokens` (kJsonTokens and the caller's own). The text is then cut to
// `max_bytes`.
inline void mutate_json_text(std::string& text, std::mt19937_64& random, std::size_t max_bytes,
                             std::span<const std::string_view> tokens = {}) {
  std::uniform_int_distribution<std::size_t> position(0, text.size());
  switch (random() % 4) {
    case 0:
      if (!text.empty()) text[position(random) % text.size()] ^= static_cast<char>(1 << (random() % 8));
      break;
    case 1: text.insert(position(random), 1, static_cast<char>(random() % 256)); break;
    case 2:
      if (!text.empty()) text.erase(position(random) % text.size(), 1 + random() % 4);
      break;
    default: {
      const std::size_t choice = random() % (std::size(kJsonTokens) + tokens.size());
      const std::string_view token =
          choice < std::size(kJsonTokens) ? kJsonTokens[choice] : tokens[choice - std::size(kJsonTokens)];
      text.insert(position(random), token);
      break;
    }
  }
  if (text.size() > max_bytes) text.resize(max_bytes);
}

}  // namespace halvern::testing_support
