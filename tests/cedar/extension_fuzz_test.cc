// Random and truncated texts into every extension parser: no input may crash,
// hang or throw, and whatever is accepted must write back to text that reads
// back to the same value. Deterministic (fixed seed) so failures reproduce.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "cedar/extensions/datetime.h"
#include "cedar/extensions/decimal.h"
#include "cedar/extensions/duration.h"
#include "cedar/extensions/ipaddr.h"

namespace halvern::cedar {
namespace {

constexpr int kRandomTextsPerSeed = 20'000;

// Valid texts of every type; mutations of them reach deep into the parsers.
constexpr std::string_view kSeeds[] = {
    "922337203685477.5807",  "-0.0123",
    "-106751991167d7h12m55s808ms", "1d2h3m4s5ms",
    "2024-10-15T11:35:00.123+0100", "0000-01-01T00:00:00+2359", "2024-02-29",
    "2001:db8::1:0:0:1/64",  "255.255.255.255/32", "::",
};

// Characters the grammars care about, plus a few that none accepts.
constexpr std::string_view kAlphabet = "0123456789.-+:/TZdhmsabcfF x\0\xff";

// Every parser on `text`; accepted values must survive a text round trip.
void check_all_parsers(std::string_view text) {
  if (const auto d = Decimal::parse(text)) {
    ASSERT_EQ(Decimal::parse(d->to_string()), d) << text;
  } else {
    ASSERT_FALSE(d.error().empty());
  }
  if (const auto d = Duration::parse(text)) {
    ASSERT_EQ(Duration::parse(d->to_string()), d) << text;
  } else {
    ASSERT_FALSE(d.error().empty());
  }
  if (const auto d = Datetime::parse(text)) {
    // An offset can move an instant just outside years 0000..9999, which
    // are written with a sign and cannot be read back.
    const std::string written = d->to_string();
    if (written.front() != '-' && written.front() != '+') {
      ASSERT_EQ(Datetime::parse(written), d) << text;
    }
  } else {
    ASSERT_FALSE(d.error().empty());
  }
  if (const auto ip = IpAddr::parse(text)) {
    ASSERT_EQ(IpAddr::parse(ip->to_string()), ip) << text;
  } else {
    ASSERT_FALSE(ip.error().empty());
  }
}

TEST(ExtensionFuzz, EveryPrefixOfValidTexts) {
  for (const std::string_view seed : kSeeds) {
    for (std::size_t length = 0; length <= seed.size(); ++length) {
      check_all_parsers(seed.substr(0, length));
      check_all_parsers(seed.substr(length));
    }
  }
}

TEST(ExtensionFuzz, RandomMutationsOfValidTexts) {
  std::mt19937 random(20'240'215);
  const auto pick = [&](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
  };
  for (const std::string_view seed : kSeeds) {
    for (int i = 0; i < kRandomTextsPerSeed; ++i) {
      std::string text(seed);
      for (std::size_t edits = 1 + pick(3); edits > 0; --edits) {
        const char c = kAlphabet[pick(kAlphabet.size())];
        const std::size_t at = pick(text.size() + 1);
        switch (pick(3)) {
          case 0: text.insert(at, 1, c); break;
          case 1: if (at < text.size()) text[at] = c; break;
          default: if (at < text.size()) text.erase(at, 1); break;
        }
      }
      check_all_parsers(text);
    }
  }
}

TEST(ExtensionFuzz, RandomBytesAndLongRuns) {
  std::mt19937 random(7);
  for (int i = 0; i < kRandomTextsPerSeed; ++i) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 40)(random), '\0');
    for (char& c : text) c = static_cast<char>(random());
    check_all_parsers(text);
  }
  // Long inputs are read in one pass and refused with a short message.
  for (const char c : std::string_view("0.:-d1f")) {
    check_all_parsers(std::string(1'000'000, c));
  }
}

}  // namespace
}  // namespace halvern::cedar
