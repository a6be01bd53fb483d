// duration("...") reading and writing.
//
// One pass over the text: an optional '-', then quantity-unit pairs. Each
// unit has a rank (d < h < m < s < ms) and must rank after the previous one,
// which enforces both order and "each unit at most once". The total is a
// magnitude accumulated in uint64 and bounded by 2^63 - 1 or 2^63 (for a
// leading '-') at every step, so "-9223372036854775808ms" is read exactly
// and nothing overflows. Covered by tests/cedar/extension_duration_test.cc.
#include "cedar/extensions/duration.h"

#include <array>
#include <limits>
#include <optional>

#include "cedar/extensions/internal/text_scan.h"

namespace halvern::cedar {
namespace {

using extensions::internal::digits_value_at_most;
using extensions::internal::invalid_text;
using extensions::internal::TextCursor;

constexpr std::string_view kTypeName = "duration";

struct Unit {
  std::string_view suffix;
  std::int64_t milliseconds;
};

// Largest first: the order units must appear in, and the order to_string
// writes them in.
constexpr std::array<Unit, 5> kUnits{{
    {"d", Duration::kMillisecondsPerDay},
    {"h", Duration::kMillisecondsPerHour},
    {"m", Duration::kMillisecondsPerMinute},
    {"s", Duration::kMillisecondsPerSecond},
    {"ms", 1},
}};

// The rank of the unit at the cursor, consumed; nullopt when none is there.
// "ms" is tried before "m" so that "5ms" is not read as minutes.
std::optional<std::size_t> read_unit(TextCursor& cursor) {
  switch (cursor.peek()) {
    case 'd': cursor.consume('d'); return 0;
    case 'h': cursor.consume('h'); return 1;
    case 'm':
      cursor.consume('m');
      return cursor.consume('s') ? 4 : 2;
    case 's': cursor.consume('s'); return 3;
    default: return std::nullopt;
  }
}

}  // namespace

std::expected<Duration, std::string> Duration::parse(std::string_view text) {
  TextCursor cursor(text);
  const bool negative = cursor.consume('-');
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  if (cursor.at_end()) return invalid_text(kTypeName, text, "expected a quantity and a unit");

  std::uint64_t magnitude = 0;
  std::size_t next_allowed_rank = 0;
  while (!cursor.at_end()) {
    const std::string_view digits = cursor.digit_run();
    if (digits.empty()) return invalid_text(kTypeName, text, "expected a quantity (digits) before each unit");
    const auto rank = read_unit(cursor);
    if (!rank) return invalid_text(kTypeName, text, "expected a unit d, h, m, s or ms after each quantity");
    if (*rank < next_allowed_rank) {
      return invalid_text(kTypeName, text, "units must appear at most once, in the order d, h, m, s, ms");
    }
    next_allowed_rank = *rank + 1;

    const auto unit_ms = static_cast<std::uint64_t>(kUnits[*rank].milliseconds);
    const auto quantity = digits_value_at_most(digits, (limit - magnitude) / unit_ms);
    if (!quantity) {
      return invalid_text(kTypeName, text,
                          "out of range -9223372036854775808ms to 9223372036854775807ms");
    }
    magnitude += *quantity * unit_ms;
  }
  const auto ms = negative ? static_cast<std::int64_t>(0 - magnitude)
                           : static_cast<std::int64_t>(magnitude);
  return Duration(ms);
}

std::string Duration::to_string() const {
  if (ms_ == 0) return "0ms";
  const bool negative = ms_ < 0;
  std::uint64_t rest = negative ? 0 - static_cast<std::uint64_t>(ms_) : static_cast<std::uint64_t>(ms_);
  std::string out = negative ? "-" : "";
  for (const Unit& unit : kUnits) {
    const auto unit_ms = static_cast<std::uint64_t>(unit.milliseconds);
    if (const std::uint64_t count = rest / unit_ms; count != 0) {
      out += std::to_string(count);
      out += unit.suffix;
    }
    rest %= unit_ms;
  }
  return out;
}

}  // namespace halvern::cedar

