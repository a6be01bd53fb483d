// ip("...") reading, range tests and writing.
//
// The text is split at the first '/': the address part is IPv6 when it holds
// a ':' and IPv4 otherwise; the prefix part, if any, is a decimal number.
// An address is kept as a number (IPv4 in the low 32 bits), so a range test
// is one mask and one comparison. Each part is scanned once, left to right.
// Covered by tests/cedar/extension_ipaddr_test.cc.
#include "cedar/extensions/ipaddr.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>

#include "cedar/extensions/internal/text_scan.h"
#include "platform/str_cat.h"

namespace halvern::cedar {
namespace {

using extensions::internal::digits_value_at_most;
using extensions::internal::invalid_text;
using extensions::internal::is_ascii_digit;

// The same number type as IpAddr's own.
using Bits = unsigned __int128;

constexpr std::string_view kTypeName = "ip address";
constexpr unsigned kIpv4Width = 32;
constexpr unsigned kIpv6Width = 128;
constexpr std::size_t kIpv6Groups = 8;

std::optional<unsigned> hex_digit_value(char c) {
  if (is_ascii_digit(c)) return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// A decimal number 0..limit written without leading zeros ("0" itself is
// fine); nullopt otherwise.
std::optional<unsigned> canonical_decimal(std::string_view text, unsigned limit) {
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  for (const char c : text) {
    if (!is_ascii_digit(c)) return std::nullopt;
  }
  const auto value = digits_value_at_most(text, limit);
  if (!value) return std::nullopt;
  return static_cast<unsigned>(*value);
}

// "a.b.c.d", each 0-255 without leading zeros.
std::optional<std::uint32_t> parse_ipv4(std::string_view text) {
  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = text.find('.');
    const bool last = part == 3;
    if (last != (dot == std::string_view::npos)) return std::nullopt;  // too few or too many dots
    const auto octet = canonical_decimal(text.substr(0, dot), 255);
    if (!octet) return std::nullopt;
    address = (address << 8) | *octet;
    if (!last) text.remove_prefix(dot + 1);
  }
  return address;
}

// Groups of 1-4 hex digits separated by single ':' ("" is no group),
// appended to `groups` from `count` on. False on any other shape or when
// more than kIpv6Groups groups would result.
bool parse_hex_groups(std::string_view text, std::array<std::uint16_t, kIpv6Groups>& groups,
                      std::size_t& count) {
  if (text.empty()) return true;
  while (true) {
    const std::size_t colon = text.find(':');
    const std::string_view group = text.substr(0, colon);
    if (group.empty() || group.size() > 4 || count == kIpv6Groups) return false;
    unsigned value = 0;
    for (const char c : group) {
      const auto digit = hex_digit_value(c);
      if (!digit) return false;
      value = value * 16 + *digit;
    }
    groups[count++] = static_cast<std::uint16_t>(value);
    if (colon == std::string_view::npos) return true;
    text.remove_prefix(colon + 1);
  }
}

// Eight groups, or fewer with one "::" standing for the missing zero groups
// (at least one).
std::optional<Bits> parse_ipv6(std::string_view text) {
  std::array<std::uint16_t, kIpv6Groups> head{};
  std::array<std::uint16_t, kIpv6Groups> tail{};
  std::size_t head_count = 0;
  std::size_t tail_count = 0;
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    if (!parse_hex_groups(text, head, head_count) || head_count != kIpv6Groups) return std::nullopt;
  } else {
    const std::string_view after = text.substr(gap + 2);
    if (after.find("::") != std::string_view::npos) return std::nullopt;
    if (!parse_hex_groups(text.substr(0, gap), head, head_count)) return std::nullopt;
    if (!parse_hex_groups(after, tail, tail_count)) return std::nullopt;
    if (head_count + tail_count >= kIpv6Groups) return std::nullopt;
  }
  // The tail's groups end the address; the gap between is zeros.
  std::copy_n(tail.begin(), tail_count, head.end() - static_cast<std::ptrdiff_t>(tail_count));
  Bits address = 0;
  for (const std::uint16_t group : head) address = (address << 16) | group;
  return address;
}

constexpr unsigned width_of(bool v6) { return v6 ? kIpv6Width : kIpv4Width; }

// The low `host_bits` bits set.
Bits low_bits(unsigned host_bits) {
  return host_bits >= kIpv6Width ? ~Bits{0} : (Bits{1} << host_bits) - 1;
}

// `address` with every bit below the first `prefix` bits of a `v6` or IPv4
// address cleared.
Bits masked(Bits address, bool v6, unsigned prefix) {
  return address & ~low_bits(width_of(v6) - prefix);
}

std::string ipv4_text(std::uint32_t address) {
  char buffer[16];  // "255.255.255.255" and its terminator
  std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xff,
                (address >> 8) & 0xff, address & 0xff);
  return buffer;
}

// RFC 5952: lower-case hex without leading zeros; the longest run of two or
// more zero groups (the first one on a tie) becomes "::".
std::string ipv6_text(Bits address) {
  std::array<unsigned, kIpv6Groups> groups{};
  for (std::size_t i = 0; i < kIpv6Groups; ++i) {
    groups[i] = static_cast<unsigned>(address >> (16 * (kIpv6Groups - 1 - i))) & 0xffff;
  }
  std::size_t best_start = kIpv6Groups;
  std::size_t best_length = 1;  // a single zero group is not compressed
  for (std::size_t start = 0; start < kIpv6Groups;) {
    std::size_t end = start;
    while (end < kIpv6Groups && groups[end] == 0) ++end;
    if (end - start > best_length) {
      best_start = start;
      best_length = end - start;
    }
    start = end == start ? start + 1 : end;
  }

  std::string out;
  for (std::size_t i = 0; i < kIpv6Groups; ++i) {
    if (i == best_start) {
      out += "::";
      i += best_length - 1;
      continue;
    }
    if (!out.empty() && out.back() != ':') out += ':';
    char buffer[5];
    std::snprintf(buffer, sizeof buffer, "%x", groups[i]);
    out += buffer;
  }
  return out;
}

}  // namespace

std::expected<IpAddr, std::string> IpAddr::parse(std::string_view text) {
  const std::size_t slash = text.find('/');
  const std::string_view address_text = text.substr(0, slash);
  const bool v6 = address_text.find(':') != std::string_view::npos;
  Bits address = 0;
  if (v6) {
    if (address_text.find('.') != std::string_view::npos) {
      return invalid_text(kTypeName, text, "IPv4 addresses embedded in IPv6 are not accepted");
    }
    const auto parsed = parse_ipv6(address_text);
    if (!parsed) {
      return invalid_text(kTypeName, text,
                          "expected 8 groups of 1 to 4 hex digits separated by ':', "
                          "or fewer with one '::'");
    }
    address = *parsed;
  } else {
    const auto parsed = parse_ipv4(address_text);
    if (!parsed) {
      return invalid_text(kTypeName, text,
                          "expected 4 numbers 0 to 255 separated by '.', without leading zeros");
    }
    address = *parsed;
  }

  const unsigned width = width_of(v6);
  unsigned prefix = width;
  if (slash != std::string_view::npos) {
    const auto parsed = canonical_decimal(text.substr(slash + 1), width);
    if (!parsed) {
      return invalid_text(kTypeName, text,
                          v6 ? "the prefix after '/' must be a number 0 to 128 without leading zeros"
                             : "the prefix after '/' must be a number 0 to 32 without leading zeros");
    }
    prefix = *parsed;
  }
  return IpAddr(v6, address, prefix);
}

IpAddr::Bits IpAddr::network() const noexcept { return masked(address_, v6_, prefix_); }

bool IpAddr::is_in_range(const IpAddr& range) const noexcept {
  // Inside when no wider than `range` and equal to it on its prefix bits.
  return v6_ == range.v6_ && prefix_ >= range.prefix_ &&
         masked(address_, v6_, range.prefix_) == range.network();
}

bool IpAddr::is_loopback() const noexcept {
  return is_in_range(v6_ ? IpAddr(true, 1, 128) : IpAddr(false, 0x7f00'0000, 8));
}

bool IpAddr::is_multicast() const noexcept {
  return is_in_range(v6_ ? IpAddr(true, Bits{0xff} << 120, 8) : IpAddr(false, 0xe000'0000, 4));
}

std::string IpAddr::to_string() const {
  std::string out = v6_ ? ipv6_text(address_) : ipv4_text(static_cast<std::uint32_t>(address_));
  if (prefix_ != width_of(v6_)) out += str_cat("/", prefix_);
  return out;
}

std::size_t IpAddr::hash() const noexcept {
  const std::hash<std::uint64_t> hash_word;
  std::size_t seed = hash_word(static_cast<std::uint64_t>(address_ >> 64));
  seed ^= hash_word(static_cast<std::uint64_t>(address_)) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed ^ (prefix_ << 1) ^ (v6_ ? 1U : 0U);
}

}  // namespace halvern::cedar
