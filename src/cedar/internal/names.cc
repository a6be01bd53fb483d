/*
 * Decides by plain ASCII scans, without state or allocation, whether text is an identifier, a
 * reserved word or a normalized name, the last by testing each piece between `::` separators as an
 * unreserved identifier.
 */
#include "cedar/internal/names.h"

#include <array>

namespace halvern::cedar::internal {

namespace {

bool is_identifier_start(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_identifier_char(char c) { return is_identifier_start(c) || (c >= '0' && c <= '9'); }

}  // namespace

bool is_any_identifier(std::string_view text) {
  if (text.empty() || !is_identifier_start(text.front())) return false;
  for (char c : text.substr(1)) {
    if (!is_identifier_char(c)) return false;
  }
  return true;
}

bool is_reserved_word(std::string_view text) {
  static constexpr std::array<std::string_view, 10> kReserved = {
      "true", "false", "if", "then", "else", "in", "like", "has", "is", "__cedar"};
  for (std::string_view word : kReserved) {
    if (text == word) return true;
  }
  return false;
}

bool is_normalized_name(std::string_view text) {
  while (true) {
    std::size_t separator = text.find("::");
    // Without a separator, substr(0, npos) is the whole rest. `A::` and `::A` fail because their
    // empty piece is no identifier.
    if (!is_identifier(text.substr(0, separator))) return false;
    if (separator == std::string_view::npos) return true;
    text.remove_prefix(separator + 2);
  }
}

}  // namespace halvern::cedar::internal
