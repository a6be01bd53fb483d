// Cedar `ipaddr`: an IPv4 or IPv6 address with a prefix length, which makes
// it a range (CIDR). An address written without a prefix is the one-address
// range (/32 or /128).
//
// Values are immutable, trivially copyable and safe to share between threads.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace halvern::cedar {

class IpAddr {
 public:
  // Cedar's `ip("...")`: an IPv4 dotted quad (four decimal numbers 0-255,
  // no leading zeros) or an IPv6 address (eight groups of 1-4 hex digits in
  // either case, or fewer with one "::" standing for one or more zero
  // groups), then optionally '/' and a prefix length in decimal with no
  // leading zeros, at most 32 (IPv4) or 128 (IPv6). Refused like Cedar does:
  // IPv4 embedded in IPv6 ("::ffff:1.2.3.4"), blanks, zone ids, brackets.
  // Fails with a message naming the text. Linear time.
  [[nodiscard]] static std::expected<IpAddr, std::string> parse(std::string_view text);

  [[nodiscard]] bool is_ipv4() const noexcept { return !v6_; }
  [[nodiscard]] bool is_ipv6() const noexcept { return v6_; }

  // The prefix length: 0..32 for IPv4, 0..128 for IPv6.
  [[nodiscard]] unsigned prefix_length() const noexcept { return prefix_; }

  // Cedar's isLoopback and isMulticast: the whole range lies in 127.0.0.0/8
  // or ::1/128 (loopback), 224.0.0.0/4 or ff00::/8 (multicast).
  [[nodiscard]] bool is_loopback() const noexcept;
  [[nodiscard]] bool is_multicast() const noexcept;

  // Cedar's isInRange: every address of this range lies in `range`; always
  // false across IP versions. Host bits below a prefix are ignored here.
  [[nodiscard]] bool is_in_range(const IpAddr& range) const noexcept;

  // The address in canonical form (dotted quad; RFC 5952 for IPv6), then
  // '/' and the prefix length unless it is the full 32 or 128; parse()
  // reads it back to an equal value.
  [[nodiscard]] std::string to_string() const;

  // Cedar's `==`: same version, same address bits (host bits included) and
  // same prefix length. The ordering exists only so values can be kept in
  // sorted containers; Cedar has no ordering on ipaddr.
  friend auto operator<=>(const IpAddr&, const IpAddr&) = default;
  friend bool operator==(const IpAddr&, const IpAddr&) = default;

  [[nodiscard]] std::size_t hash() const noexcept;

 private:
  // Addresses are numbers: IPv4 in the low 32 bits, IPv6 in all 128.
  using Bits = unsigned __int128;

  IpAddr(bool v6, Bits address, unsigned prefix) noexcept
      : v6_(v6), address_(address), prefix_(prefix) {}

  // The first address of the range (host bits cleared).
  [[nodiscard]] Bits network() const noexcept;

  bool v6_ = false;
  Bits address_ = 0;
  unsigned prefix_ = 0;
};

}  // namespace halvern::cedar

template <>
struct std::hash<halvern::cedar::IpAddr> {
  std::size_t operator()(const halvern::cedar::IpAddr& ip) const noexcept { return ip.hash(); }
};
