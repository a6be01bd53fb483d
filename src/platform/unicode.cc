// Unicode text services over UTF-8 that may be invalid.
//
// Lower-casing maps each character through generated tables (runs of equal
// delta, one multi-character expansion) and applies the final-sigma rule:
// capital sigma becomes final sigma when a cased letter precedes it and none
// follows it, skipping case-ignorable characters on both sides. Bytes that do
// not form a character are copied unchanged and count as neither cased nor
// case-ignorable. The tables come from tools/unicode/generate_tables.py;
// tests/platform/unicode_test.cc checks every code point against the
// generator's digests.
#include "platform/unicode.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/internal/simd.h"
#include "platform/utf8.h"

namespace halvern::unicode {
namespace {

struct LowerRun {
  char32_t first;
  std::uint16_t count;
  std::uint8_t stride;
  std::int32_t delta;
};

struct LowerExpansion {
  char32_t code_point;
  std::string_view utf8;
};

struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "platform/unicode_tables.inc"

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr std::string_view kSmallSigma = "\xCF\x83";
constexpr std::string_view kFinalSigma = "\xCF\x82";

// The White_Space property: a short list fixed since Unicode 6.3.
constexpr CodeRange kWhiteSpace[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The character ending just before `end`, with its start in `length` terms.
std::optional<DecodedChar> decode_before(std::string_view text, std::size_t end) {
  for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
    if (is_continuation(static_cast<unsigned char>(text[end - back]))) continue;
    const auto decoded = decode_utf8(text, end - back);
    if (decoded && decoded->length == back) return decoded;
    return std::nullopt;
  }
  return std::nullopt;
}

bool in_ranges(std::span<const CodeRange> ranges, char32_t cp) {
  const auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                                   [](char32_t value, const CodeRange& r) { return value < r.first; });
  return it != ranges.begin() && cp <= std::prev(it)->last;
}

bool is_case_ignorable(char32_t cp) { return in_ranges(kCaseIgnorable, cp); }
// Meaningful only for characters that are not case-ignorable.
bool is_cased_letter(char32_t cp) { return in_ranges(kCasedNotCaseIgnorable, cp); }

char32_t simple_lower(char32_t cp) {
  const auto it = std::upper_bound(std::begin(kLowerRuns), std::end(kLowerRuns), cp,
                                   [](char32_t value, const LowerRun& run) { return value < run.first; });
  if (it == std::begin(kLowerRuns)) return cp;
  const LowerRun& run = *std::prev(it);
  const char32_t offset = cp - run.first;
  if (offset % run.stride != 0 || offset / run.stride >= run.count) return cp;
  return static_cast<char32_t>(static_cast<std::int64_t>(cp) + run.delta);
}

void append_lower(std::string& out, char32_t cp) {
  for (const LowerExpansion& e : kLowerExpansions) {
    if (e.code_point == cp) {
      out.append(e.utf8);
      return;
    }
  }
  append_utf8(out, simple_lower(cp));
}

// Whether, skipping case-ignorable characters backwards from `pos`, the first
// other character is cased. Each scan stops at the first character that is
// not case-ignorable, so lower-casing stays linear overall.
bool cased_before(std::string_view text, std::size_t pos) {
  while (pos > 0) {
    const auto d = decode_before(text, pos);
    if (!d) return false;
    if (!is_case_ignorable(d->code_point)) return is_cased_letter(d->code_point);
    pos -= d->length;
  }
  return false;
}

bool cased_after(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const auto d = decode_utf8(text, pos);
    if (!d) return false;
    if (!is_case_ignorable(d->code_point)) return is_cased_letter(d->code_point);
    pos += d->length;
  }
  return false;
}

char ascii_lower_char(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

bool is_white_space(char32_t code_point) {
  // ASCII, nearly every character read, without the search of the ranges.
  if (code_point < 0x80) return is_ascii_white_space(code_point);
  return in_ranges(kWhiteSpace, code_point);
}

std::string_view trim(std::string_view text) {
  while (!text.empty()) {
    const auto d = decode_utf8(text, 0);
    if (!d || !is_white_space(d->code_point)) break;
    text.remove_prefix(d->length);
  }
  while (!text.empty()) {
    const auto d = decode_before(text, text.size());
    if (!d || !is_white_space(d->code_point)) break;
    text.remove_suffix(d->length);
  }
  return text;
}

std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
      out.push_back(ascii_lower_char(c));
      ++pos;
      continue;
    }
    const auto d = decode_utf8(text, pos);
    if (!d) {
      out.push_back(c);  // not a character: kept as it is
      ++pos;
      continue;
    }
    if (d->code_point == kCapitalSigma) {
      const bool final = cased_before(text, pos) && !cased_after(text, pos + d->length);
      out.append(final ? kFinalSigma : kSmallSigma);
    } else {
      append_lower(out, d->code_point);
    }
    pos += d->length;
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower_char(c);
  return out;
}

bool is_valid_utf8(std::string_view text) { return !first_invalid_utf8(text); }

std::optional<std::size_t> first_invalid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Eight ASCII bytes at a time.
    if (text.size() - pos >= 8) {
      if ((simd::load_word<std::uint64_t>(text.data() + pos) & 0x8080808080808080ULL) == 0) {
        pos += 8;
        continue;
      }
    }
    const auto d = decode_utf8(text, pos);
    if (!d) return pos;
    pos += d->length;
  }
  return std::nullopt;
}

std::string_view truncate_to_char_boundary(std::string_view text, std::size_t max_bytes) {
  if (max_bytes >= text.size()) return text;
  // Cut before the character that the cut would split, if any: a lead byte at
  // most three bytes back whose well-formed sequence reaches past the cut.
  // A stray continuation byte is a character of its own, so it cuts as is.
  for (std::size_t back = 0; back <= 3 && back <= max_bytes; ++back) {
    const std::size_t start = max_bytes - back;
    if (is_continuation(static_cast<unsigned char>(text[start]))) continue;
    const auto d = decode_utf8(text, start);
    const bool split = back > 0 && d && start + d->length > max_bytes;
    return text.substr(0, split ? start : max_bytes);
  }
  return text.substr(0, max_bytes);
}

}  // namespace halvern::unicode
