// RFC 3339 reading and writing, and the civil-calendar arithmetic behind it.
//
// The reader walks the text once, left to right, checking each field as it
// is read; only after the whole text is consumed does it ask whether the day
// exists in its month (so "2025-02-30T00:00:00Zx" reports the trailing input,
// not the day). The writer prints whole seconds and a 0/3/6/9-digit
// fraction. Calendar conversion is the days-from-civil era algorithm, exact
// over the full 64-bit range used here. Covered by tests/platform/time_test.cc.
#include "platform/time.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace halvern {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::uint32_t kNanosPerSecond = 1'000'000'000;

enum class ParseFailure : std::uint8_t { Invalid, TooShort, OutOfRange, TooLong };

std::string failure_message(ParseFailure failure) {
  switch (failure) {
    case ParseFailure::Invalid:
      return "input contains invalid characters";
    case ParseFailure::TooShort:
      return "premature end of input";
    case ParseFailure::OutOfRange:
      return "input is out of range";
    case ParseFailure::TooLong:
      return "trailing input";
  }
  return "input contains invalid characters";
}

// The fields of a date-time as written, before conversion to UTC.
struct LocalDateTime {
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;  // 0..60
  std::uint32_t nanos = 0;
  std::int64_t offset_seconds = 0;  // local time minus UTC
};

// Reads fields in order. The first failure sticks: later steps do nothing, so
// read() can list the grammar as a plain sequence.
class Rfc3339Reader {
 public:
  explicit Rfc3339Reader(std::string_view text) : text_(text) {}

  std::expected<LocalDateTime, ParseFailure> read() {
    LocalDateTime t;
    t.year = number(4, 0, 9999);
    literal('-');
    t.month = field(1, 12);
    literal('-');
    t.day = field(1, 31);
    date_time_separator();
    t.hour = field(0, 23);
    literal(':');
    t.minute = field(0, 59);
    literal(':');
    t.second = field(0, 60);
    t.nanos = fraction();
    t.offset_seconds = offset();
    if (!failure_ && pos_ != text_.size()) fail(ParseFailure::TooLong);
    if (!failure_ && t.day > days_in_month(t.year, t.month)) fail(ParseFailure::OutOfRange);
    if (failure_) return std::unexpected(*failure_);
    return t;
  }

 private:
  [[nodiscard]] bool usable() const { return !failure_ && pos_ < text_.size(); }
  [[nodiscard]] bool next_is_digit() const { return usable() && text_[pos_] >= '0' && text_[pos_] <= '9'; }

  void fail(ParseFailure failure) {
    if (!failure_) failure_ = failure;
  }

  // Fails as the text ends early or holds something else here.
  void fail_here() { fail(pos_ >= text_.size() ? ParseFailure::TooShort : ParseFailure::Invalid); }

  void literal(char expected) {
    if (usable() && text_[pos_] == expected) {
      ++pos_;
    } else {
      fail_here();
    }
  }

  unsigned digit() {
    if (failure_) return 0;
    if (!next_is_digit()) {
      fail_here();
      return 0;
    }
    return static_cast<unsigned>(text_[pos_++] - '0');
  }

  // Exactly `width` digits, then a range check.
  std::int64_t number(int width, std::int64_t min, std::int64_t max) {
    std::int64_t value = 0;
    for (int i = 0; i < width; ++i) value = value * 10 + digit();
    if (!failure_ && (value < min || value > max)) fail(ParseFailure::OutOfRange);
    return value;
  }

  unsigned field(unsigned min, unsigned max) { return static_cast<unsigned>(number(2, min, max)); }

  void date_time_separator() {
    if (usable() && (text_[pos_] == 'T' || text_[pos_] == 't' || text_[pos_] == ' ')) {
      ++pos_;
    } else {
      fail_here();
    }
  }

  // Optional ".digits"; digits beyond the ninth are read and dropped.
  std::uint32_t fraction() {
    if (!usable() || text_[pos_] != '.') return 0;
    ++pos_;
    std::uint32_t value = 0;
    std::uint32_t scale = kNanosPerSecond;
    unsigned d = digit();
    while (!failure_) {
      if (scale > 1) {
        scale /= 10;
        value += d * scale;
      }
      if (!next_is_digit()) break;
      d = digit();
    }
    return value;
  }

  std::int64_t offset() {
    if (!usable()) {
      fail_here();
      return 0;
    }
    const char c = text_[pos_];
    if (c == 'Z' || c == 'z') {
      ++pos_;
      return 0;
    }
    if (c == 'U' || c == 'u') {
      utc_word();
      return 0;
    }
    std::int64_t sign = 0;
    if (c == '+' || c == '-') {
      sign = c == '+' ? 1 : -1;
      ++pos_;
    } else if (text_.substr(pos_).starts_with(kUnicodeMinus)) {
      sign = -1;
      pos_ += kUnicodeMinus.size();
    } else {
      fail(ParseFailure::Invalid);
      return 0;
    }
    const std::int64_t hours = field(0, 23);
    literal(':');
    const std::int64_t minutes = field(0, 59);
    return sign * (hours * 3600 + minutes * 60);
  }

  // "UTC" in any letter case; a cut-off word is a wrong word, not a short text.
  void utc_word() {
    for (char expected : std::string_view("utc")) {
      if (!usable() || (text_[pos_] | 0x20) != expected) {
        fail(ParseFailure::Invalid);
        return;
      }
      ++pos_;
    }
  }

  static constexpr std::string_view kUnicodeMinus = "\xE2\x88\x92";  // U+2212
  std::string_view text_;
  std::size_t pos_ = 0;
  std::optional<ParseFailure> failure_;
};

UtcTime to_utc(const LocalDateTime& t) {
  // Second 60 is held as second 59 plus a whole extra second of nanoseconds.
  const bool leap = t.second == 60;
  const std::int64_t second_of_day = t.hour * 3600 + t.minute * 60 + (leap ? 59 : t.second);
  const std::int64_t local = days_from_civil(t.year, t.month, t.day) * kSecondsPerDay + second_of_day;
  return UtcTime{local - t.offset_seconds, t.nanos + (leap ? kNanosPerSecond : 0)};
}

// "00" "01" ... "99": two digits per division, half the steps of one
// digit at a time (a time has some two dozen digits).
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the last `width` decimal digits of `value` (all of them when
// value < 10^width) and returns the end.
char* write_digits(char* to, std::uint64_t value, int width) {
  int i = width;
  for (; i >= 2; i -= 2) {
    std::memcpy(to + i - 2, &kDigitPairs[2 * (value % 100)], 2);
    value /= 100;
  }
  if (i == 1) to[0] = static_cast<char>('0' + value % 10);
  return to + width;
}

// The two digits of a field below 100 (month, day, hour, minute, second),
// with no division.
char* write_two_digits(char* to, unsigned value) {
  std::memcpy(to, &kDigitPairs[2 * value], 2);
  return to + 2;
}

// Four digits within 0000..9999; otherwise a sign and at least four digits.
char* write_year(char* to, std::int64_t year) {
  if (year >= 0 && year <= 9999) return write_digits(to, static_cast<std::uint64_t>(year), 4);
  *to++ = year < 0 ? '-' : '+';
  const std::uint64_t magnitude = year < 0 ? 0 - static_cast<std::uint64_t>(year) : static_cast<std::uint64_t>(year);
  int width = 4;
  for (std::uint64_t limit = 10'000; width < 19 && magnitude >= limit; limit *= 10) ++width;
  return write_digits(to, magnitude, width);
}

// Nothing for 0, else ".mmm", ".uuuuuu" or ".nnnnnnnnn": the shortest of the
// three that holds the value exactly.
char* write_fraction(char* to, std::uint32_t nanos) {
  if (nanos == 0) return to;
  *to++ = '.';
  if (nanos % 1'000'000 == 0) return write_digits(to, nanos / 1'000'000, 3);
  if (nanos % 1'000 == 0) return write_digits(to, nanos / 1'000, 6);
  return write_digits(to, nanos, 9);
}

// The date and time without the offset: at most
// Rfc3339Text::kCapacity - 1 bytes. Written through a raw pointer into a
// fixed buffer, so a time costs its digit arithmetic and nothing else.
char* write_date_time(char* to, UtcTime t) {
  const bool leap = t.nanos >= kNanosPerSecond;
  const std::int64_t days = floor_div(t.seconds, kSecondsPerDay);
  const auto second_of_day = static_cast<unsigned>(t.seconds - days * kSecondsPerDay);
  const CivilDate date = civil_from_days(days);
  to = write_year(to, date.year);
  *to++ = '-';
  to = write_two_digits(to, date.month);
  *to++ = '-';
  to = write_two_digits(to, date.day);
  *to++ = 'T';
  to = write_two_digits(to, second_of_day / 3600);
  *to++ = ':';
  to = write_two_digits(to, second_of_day / 60 % 60);
  *to++ = ':';
  to = write_two_digits(to, second_of_day % 60 + (leap ? 1 : 0));
  return write_fraction(to, leap ? t.nanos - kNanosPerSecond : t.nanos);
}

}  // namespace

std::expected<UtcTime, std::string> parse_rfc3339(std::string_view text) {
  auto local = Rfc3339Reader(text).read();
  if (!local) return std::unexpected(failure_message(local.error()));
  return to_utc(*local);
}

Rfc3339Text format_rfc3339_z_text(UtcTime t) {
  Rfc3339Text text;
  char* end = write_date_time(text.bytes.data(), t);
  *end++ = 'Z';
  text.size = static_cast<std::uint8_t>(end - text.bytes.data());
  return text;
}

std::string format_rfc3339_z(UtcTime t) { return std::string(format_rfc3339_z_text(t).view()); }

std::expected<void, std::string> check_writable_time(UtcTime t) {
  constexpr std::int64_t kEarliestYear = -262'143;
  constexpr std::int64_t kLatestYear = 262'142;
  static const std::int64_t earliest = days_from_civil(kEarliestYear, 1, 1) * kSecondsPerDay;
  static const std::int64_t latest = (days_from_civil(kLatestYear + 1, 1, 1) * kSecondsPerDay) - 1;
  if (t.nanos >= 2 * kNanosPerSecond) {
    return std::unexpected("cannot write time: nanoseconds " + std::to_string(t.nanos) +
                           " exceed one second plus a leap second");
  }
  if (t.nanos >= kNanosPerSecond && floor_mod(t.seconds, 60) != 59) {
    return std::unexpected("cannot write time: a leap second must follow second 59, not at " +
                           std::to_string(t.seconds) + "s");
  }
  if (t.seconds < earliest || t.seconds > latest) {
    return std::unexpected("cannot write time: " + std::to_string(t.seconds) +
                           "s lies outside the years -262143..262142");
  }
  return {};
}

std::string format_rfc3339_offset(UtcTime t) {
  constexpr std::string_view kSuffix = "+00:00";
  char text[Rfc3339Text::kCapacity - 1 + kSuffix.size()];
  char* end = write_date_time(text, t);
  end = std::copy(kSuffix.begin(), kSuffix.end(), end);
  return std::string(text, end);
}

std::optional<UtcTime> add_seconds(UtcTime t, std::int64_t seconds) {
  if (seconds == 0) return t;
  std::int64_t base = t.seconds;
  std::uint32_t nanos = t.nanos;
  if (nanos >= kNanosPerSecond) {
    // Leaving a leap second: it has no length of its own (see the header).
    nanos -= kNanosPerSecond;
    if (seconds < 0) ++base;
  }
  std::int64_t result = 0;
  if (__builtin_add_overflow(base, seconds, &result)) return std::nullopt;
  if (result < kMinSupportedSeconds || result > kMaxSupportedSeconds) return std::nullopt;
  return UtcTime{result, nanos};
}

std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  // Years counted from March, so the leap day ends the year.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t month_from_march = month > 2 ? month - 3 : month + 9;
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146'097 + day_of_era - 719'468;
}

CivilDate civil_from_days(std::int64_t days_since_epoch) {
  const std::int64_t z = days_since_epoch + 719'468;
  const std::int64_t era = floor_div(z, 146'097);
  const std::int64_t day_of_era = z - era * 146'097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{year, month, day};
}

unsigned days_in_month(std::int64_t year, unsigned month) {
  static constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[(month - 1) % 12];
}

}  // namespace halvern
