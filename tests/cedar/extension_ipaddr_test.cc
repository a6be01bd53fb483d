/*
 * Tables of address texts check parsing, canonical writing, range predicates and equality of IP
 * values that carry a prefix length. The parse tests inspect the result or its error directly,
 * while the later tests build their operands through a small helper that expects valid text. Host
 * bits below the prefix are the recurring theme: they are kept in the value, written back and
 * compared by equality, but ignored when ranges are tested. IPv4 and IPv6 values stay apart
 * throughout, even when all their bits are zero.
 */
#include "cedar/extensions/ipaddr.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unordered_set>

namespace halvern::cedar {
namespace {

// Dereferences without a check, so it is only for texts that are known to parse; refused texts
// belong in the table that inspects the error.
IpAddr ip(std::string_view text) { return *IpAddr::parse(text); }

TEST(IpAddrParse, AcceptsAddressesAndRanges) {
  struct Case {
    std::string_view text;
    bool ipv4;
    unsigned prefix;
    std::string_view canonical;
  };
  const Case cases[] = {
      {"127.0.0.1", true, 32, "127.0.0.1"},
      {"0.0.0.0", true, 32, "0.0.0.0"},
      {"255.255.255.255", true, 32, "255.255.255.255"},
      {"127.0.0.1/24", true, 24, "127.0.0.1/24"},
      {"1.2.3.4/0", true, 0, "1.2.3.4/0"},
      {"1.2.3.4/32", true, 32, "1.2.3.4"},
      {"::1", false, 128, "::1"},
      {"::", false, 128, "::"},
      {"::/0", false, 0, "::/0"},
      {"1::", false, 128, "1::"},
      {"ffee::/64", false, 64, "ffee::/64"},
      {"::FFFF", false, 128, "::ffff"},
      {"0:0:0:0:0:0:0:1", false, 128, "::1"},
      {"1:2:3:4:5:6:7:8", false, 128, "1:2:3:4:5:6:7:8"},
      {"1:2:3:4:5:6:7::", false, 128, "1:2:3:4:5:6:7:0"},
      {"::1:2:3:4:5:6:7", false, 128, "0:1:2:3:4:5:6:7"},
      {"1:2:3:4::5:6:7", false, 128, "1:2:3:4:0:5:6:7"},
      {"2001:0db8:0:0:1:0:0:1/64", false, 64, "2001:db8::1:0:0:1/64"},
      {"::/128", false, 128, "::"},
  };
  for (const auto& c : cases) {
    const auto parsed = IpAddr::parse(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed->is_ipv4(), c.ipv4) << c.text;
    EXPECT_EQ(parsed->is_ipv6(), !c.ipv4) << c.text;
    EXPECT_EQ(parsed->prefix_length(), c.prefix) << c.text;
    EXPECT_EQ(parsed->to_string(), c.canonical) << c.text;
    // Canonical text has to be a fixed point: reading it again must give the same version, bits
    // and prefix.
    EXPECT_EQ(IpAddr::parse(parsed->to_string()), parsed) << c.text;
  }
}

TEST(IpAddrParse, RefusesEverythingElse) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view message_part;
  };
  // Shared fragments tell which stage must refuse a text: the IPv4 shape, the IPv6 shape or the
  // prefix. A row with a literal fragment instead expects a more specific message, such as the
  // range 0 to 32.
  constexpr std::string_view kIpv4Shape = "4 numbers 0 to 255";
  constexpr std::string_view kIpv6Shape = "8 groups";
  constexpr std::string_view kPrefix = "the prefix after '/'";
  const Case cases[] = {
      {"empty", "", kIpv4Shape},
      {"octet_too_large", "380.0.0.1", kIpv4Shape},
      {"octet_256", "256.0.0.0", kIpv4Shape},
      {"letters", "ab.ab.ab.ab", kIpv4Shape},
      {"leading_zero", "08.111.111.0", kIpv4Shape},
      {"double_zero", "0.00.0.0", kIpv4Shape},
      {"four_digit_octet", "1.2.3.0255", kIpv4Shape},
      {"three_parts", "1.2.3", kIpv4Shape},
      {"five_parts", "1.2.3.4.5", kIpv4Shape},
      {"empty_part", "1..3.4", kIpv4Shape},
      {"leading_dot", ".1.2.3", kIpv4Shape},
      {"trailing_dot", "1.2.3.", kIpv4Shape},
      {"trailing_blank", "1.2.3.4 ", kIpv4Shape},
      {"bad_hex", "fzz::1", kIpv6Shape},
      {"two_gaps", "1::2::3", kIpv6Shape},
      {"triple_colon", ":::", kIpv6Shape},
      {"nine_groups", "1:2:3:4:5:6:7:8:9", kIpv6Shape},
      {"eight_groups_and_gap", "1:2:3:4:5:6:7:8::", kIpv6Shape},
      {"gap_and_eight_groups", "::1:2:3:4:5:6:7:8", kIpv6Shape},
      {"seven_groups", "1:2:3:4:5:6:7", kIpv6Shape},
      {"five_hex_digits", "00001::", kIpv6Shape},
      {"single_leading_colon", ":1::", kIpv6Shape},
      {"single_trailing_colon", "1::2:", kIpv6Shape},
      {"lone_colon_after_group", "1:", kIpv6Shape},
      {"zone_id", "fe80::1%eth0", kIpv6Shape},
      {"brackets", "[::1]", kIpv6Shape},
      {"port", "1.2.3.4:80", "embedded"},
      {"gap_after_prefix", "fee::/64::1", kPrefix},
      {"embedded_ipv4_mapped", "::ffff:1.2.3.4", "embedded"},
      {"embedded_ipv4_full", "1:2:3:4:5:6:1.2.3.4", "embedded"},
      {"two_prefixes", "127.0.0.1/8/24", kPrefix},
      {"empty_prefix", "1.2.3.4/", kPrefix},
      {"prefix_leading_zero", "1.2.3.4/08", kPrefix},
      {"prefix_zero_zero", "1.2.3.4/00", kPrefix},
      {"prefix_plus", "1.2.3.4/+3", kPrefix},
      {"prefix_minus_zero", "1.2.3.4/-0", kPrefix},
      {"prefix_blank", "1.2.3.4/ 3", kPrefix},
      {"prefix_letter", "1.2.3.4/3a", kPrefix},
      {"ipv4_prefix_33", "1.2.3.4/33", "0 to 32"},
      {"ipv6_prefix_129", "::/129", "0 to 128"},
      {"ipv6_prefix_leading_zero", "::/0128", kPrefix},
      {"prefix_beyond_uint64", "::/99999999999999999999999", kPrefix},
  };
  for (const auto& c : cases) {
    const auto parsed = IpAddr::parse(c.text);
    // Stops at the first text that is wrongly accepted, because the checks below read error(),
    // which exists only on a refusal.
    ASSERT_FALSE(parsed.has_value()) << c.name;
    EXPECT_NE(parsed.error().find(c.message_part), std::string::npos) << c.name << ": " << parsed.error();
    EXPECT_TRUE(parsed.error().starts_with("invalid ip address \"")) << c.name << ": " << parsed.error();
  }
}

// A range counts as loopback or multicast only when all of it is.
TEST(IpAddrPredicates, LoopbackAndMulticast) {
  struct Case {
    std::string_view text;
    bool loopback;
    bool multicast;
  };
  const Case cases[] = {
      {"127.0.0.1", true, false},        {"127.0.0.2", true, false},
      {"127.255.255.255", true, false},  {"127.0.0.1/8", true, false},
      {"127.0.0.1/7", false, false},     {"128.0.0.1", false, false},
      {"::1", true, false},              {"::1/127", false, false},
      {"::2", false, false},             {"224.0.0.1", false, true},
      {"239.255.255.255", false, true},  {"224.0.0.1/4", false, true},
      {"224.0.0.1/3", false, false},     {"ff00::2", false, true},
      {"ff0f::/16", false, true},        {"ff00::/8", false, true},
      {"ff00::/7", false, false},        {"0.0.0.0/0", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ip(c.text).is_loopback(), c.loopback) << c.text;
    EXPECT_EQ(ip(c.text).is_multicast(), c.multicast) << c.text;
  }
}

TEST(IpAddrPredicates, IsInRange) {
  struct Case {
    std::string_view address;
    std::string_view range;
    bool expected;
  };
  const Case cases[] = {
      {"192.168.0.1", "192.168.0.1/24", true},
      {"192.168.0.1", "192.168.0.1/28", true},
      {"192.168.0.75", "192.168.0.1/24", true},
      {"192.168.0.75", "192.168.0.1/28", false},
      {"1:2:3:4::", "1:2:3:4::/48", true},
      {"192.168.0.1", "1:2:3:4::", false},
      {"0.0.0.0/0", "::/0", false},
      {"::1", "::/0", true},
      {"10.0.0.0/8", "10.0.0.0/8", true},
      {"10.0.0.0/8", "10.0.0.0/9", false},
      {"10.128.0.0/9", "10.0.0.0/8", true},
      {"192.168.0.1/24", "192.168.0.7/24", true},
      {"192.168.0.1/16", "192.168.0.7/24", false},
      {"1.2.3.4/32", "1.2.3.4", true},
      {"255.255.255.255", "0.0.0.0/0", true},
      {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "::/0", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ip(c.address).is_in_range(ip(c.range)), c.expected) << c.address << " in " << c.range;
  }
}

// Cedar's == compares version, every address bit and the prefix length.
TEST(IpAddrEquality, ComparesVersionBitsAndPrefix) {
  struct Case {
    std::string_view left;
    std::string_view right;
    bool equal;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "127.0.0.1/32", true},
      {"::1", "0:0::1/128", true},
      {"192.168.0.1", "8.8.8.8", false},
      {"192.168.0.1/24", "192.168.0.8/24", false},
      {"1.2.3.4/24", "1.2.3.0/24", false},
      {"127.0.0.1", "::1", false},
      {"0.0.0.0", "::", false},
      {"127.0.0.1", "192.168.0.1/24", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ip(c.left) == ip(c.right), c.equal) << c.left << " == " << c.right;
    if (c.equal) {
      // Equal values must hash alike or unordered containers would store both. Nothing is checked
      // for unequal pairs, since collisions are allowed.
      EXPECT_EQ(std::hash<IpAddr>{}(ip(c.left)), std::hash<IpAddr>{}(ip(c.right)));
    }
  }
  // All four have only zero bits and differ just in version or prefix, so an equality that skipped
  // either one would shrink the set.
  const std::unordered_set<IpAddr> distinct{ip("0.0.0.0"), ip("::"), ip("0.0.0.0/0"), ip("::/0")};
  EXPECT_EQ(distinct.size(), 4u);
}

}  // namespace
}  // namespace halvern::cedar
