/*
 * Checks trimming, lower-casing and UTF-8 handling, on chosen texts and, for lower-casing and the
 * encode-decode round trip, on every Unicode scalar value. Trimming and lower-casing share one
 * kind of table row, input against expected text. The full lower-casing sweep keeps no expected
 * texts: it hashes all results in code point order and compares three digests with included
 * constants. Malformed UTF-8 appears throughout, since trimming and lower-casing must pass it
 * through unchanged while validation must locate it.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/utf8.h"

namespace halvern::unicode {
namespace {

#include "platform/unicode_digests.inc"

struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

std::string case_name(const testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class TrimTest : public testing::TestWithParam<TextCase> {};

TEST_P(TrimTest, RemovesWhiteSpaceAtBothEnds) { EXPECT_EQ(trim(GetParam().input), GetParam().expected); }

// White space of two and three bytes, such as U+0085 and U+3000, must go whole from either end. An
// invalid byte is not white space and ends the trimming: the lone \xC2 at the end keeps the blank
// before it.
INSTANTIATE_TEST_SUITE_P(
    WhiteSpace, TrimTest,
    testing::Values(TextCase{"Ascii", " \t\n a b \r\v\f", "a b"},
                    TextCase{"Empty", "", ""},
                    TextCase{"OnlySpace", " \u3000 ", ""},
                    TextCase{"NoBreakAndIdeographic", "\u00A0\u3000x\u2029\u0085", "x"},
                    TextCase{"ZeroWidthSpaceIsNotWhiteSpace", "\u200Bx\u200B", "\u200Bx\u200B"},
                    TextCase{"InformationSeparatorIsNotWhiteSpace", "\x1Cx\x1F", "\x1Cx\x1F"},
                    TextCase{"InvalidByteStops", " \xFF x \xC2", "\xFF x \xC2"}),
    case_name);

TEST(WhiteSpaceTest, IsTheWhiteSpaceProperty) {
  // Several of the values refused below are direct neighbours of ones accepted here: U+0008 and
  // U+000E surround tab to carriage return, '!' follows the blank, and U+200B follows U+200A.
  for (char32_t cp : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u200A',
                      U'\u2029', U'\u3000'}) {
    // Printed as a number, since C++20 deletes the output of char32_t to a narrow stream.
    EXPECT_TRUE(is_white_space(cp)) << static_cast<unsigned>(cp);
  }
  for (char32_t cp : {U'\0', U'\x08', U'\x0E', U'\x1C', U'\x1F', U'!', U'x', U'\x7F', U'\u0080', U'\u200B',
                      U'\u180E', U'\uFEFF', U'\u2060'}) {
    EXPECT_FALSE(is_white_space(cp)) << static_cast<unsigned>(cp);
  }
}

class LowerTest : public testing::TestWithParam<TextCase> {};

TEST_P(LowerTest, LowerCasesFully) { EXPECT_EQ(to_lower(GetParam().input), GetParam().expected); }

// A capital sigma becomes the final form U+03C2 when a cased letter stands before it and none
// after it, looking past ignorable characters on both sides. So the full stop before U+0392 does
// not end the word, and the accent U+0301 does not hide the letter before it, while a digit after
// the sigma leaves it final. With two sigmas alone, the first has no letter before it and only the
// second is final. Results may differ in length: U+0130 becomes two code points, the three-byte
// U+212A a single k.
INSTANTIATE_TEST_SUITE_P(
    Mapping, LowerTest,
    testing::Values(TextCase{"Ascii", "Enforce OBSERVE 42", "enforce observe 42"},
                    TextCase{"Latin1", "\u00C0\u00C9\u00DE\u00DF", "\u00E0\u00E9\u00FE\u00DF"},
                    TextCase{"DottedCapitalIExpands", "\u0130stanbul", "i\u0307stanbul"},
                    TextCase{"KelvinSign", "\u212A", "k"},
                    TextCase{"AlternatingPairs", "\u0100\u0101\u0102", "\u0101\u0101\u0103"},
                    TextCase{"Georgian", "\u10A0", "\u2D00"},
                    TextCase{"Deseret", "\U00010400", "\U00010428"},
                    TextCase{"SigmaAlone", "\u03A3", "\u03C3"},
                    TextCase{"SigmaWordFinal", "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},
                    TextCase{"SigmaWordInitialAndFinal", "\u03A3\u0391\u03A3", "\u03C3\u03B1\u03C2"},
                    TextCase{"SigmaBeforeLetter", "\u0391\u03A3\u0392", "\u03B1\u03C3\u03B2"},
                    TextCase{"SigmaBeforeIgnorableThenLetter", "\u0391\u03A3.\u0392", "\u03B1\u03C3.\u03B2"},
                    TextCase{"SigmaAfterIgnorable", "\u0391\u0301\u03A3 x", "\u03B1\u0301\u03C2 x"},
                    TextCase{"SigmaBeforeDigit", "\u0391\u03A31", "\u03B1\u03C21"},
                    TextCase{"TwoSigmas", "\u03A3\u03A3", "\u03C3\u03C2"},
                    TextCase{"InvalidBytesKept", "A\xFF\xC0\x80Z\xE2\x82", "a\xFF\xC0\x80z\xE2\x82"},
                    TextCase{"SigmaAfterInvalidByte", "\xFF\u03A3", "\xFF\u03C3"}),
    case_name);

// Must not be given a surrogate, which it would encode without complaint; the sweep below skips
// them. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
std::string encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
  } else if (cp < 0x10000) {
    out += {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
  } else {
    out += {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
  }
  return out;
}

struct Fnv1a {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  void add(std::string_view bytes) {
    // The bytes are read as unsigned, because a negative char would be sign-extended and flip the
    // upper bits of the hash too. The product wraps modulo 2^64.
    for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001B3ULL;
  }
};

// Every scalar value, alone and in both final-sigma contexts, lower-cases
// exactly as the generator's source data says.
TEST(LowerTables, AgreeWithTheGeneratorOnEveryCodePoint) {
  const std::string sigma = "\u03A3";
  Fnv1a alone, after_cased, sigma_after;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string c = encode(cp);
    alone.add(to_lower(c));
    // Here c stands between a cased letter and the sigma, which shows whether the search for that
    // letter looks past c; in the next line c itself is all that stands before the sigma.
    after_cased.add(to_lower("A" + c + sigma));
    sigma_after.add(to_lower(c + sigma));
  }
  // The digests depend on the order of the code points and on the exact strings built above, so a
  // change to either needs new constants. A mismatch does not tell which code point differs.
  EXPECT_EQ(alone.hash, kLowerDigest);
  EXPECT_EQ(after_cased.hash, kAfterCasedSigmaDigest);
  EXPECT_EQ(sigma_after.hash, kSigmaAfterDigest);
}

TEST(AsciiLower, TouchesOnlyAsciiLetters) { EXPECT_EQ(ascii_lower("ENFORCE \u00C0 Z"), "enforce \u00C0 z"); }

TEST(Utf8, Validates) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  // The bounds are tight: F4 8F BF BF is U+10FFFF and F4 90 80 80 would be U+110000. C0 AF and E0
  // 80 AF are longer spellings of '/', and ED A0 80 would be the surrogate U+D800.
  const Case cases[] = {
      {"Empty", "", true},
      {"LongAscii", "abcdefghijklmnopqrstuvwxyz", true},
      {"AllLengths", "a\u00E9\u20AC\U0001F600", true},
      {"MaxScalar", "\xF4\x8F\xBF\xBF", true},
      {"BeyondMax", "\xF4\x90\x80\x80", false},
      {"Overlong", "\xC0\xAF", false},
      {"OverlongThreeBytes", "\xE0\x80\xAF", false},
      {"Surrogate", "\xED\xA0\x80", false},
      {"StrayContinuation", "abcdefgh\x80", false},
      {"TruncatedAtEnd", "abc\xE2\x82", false},
      {"BadContinuation", "\xE2\x28\xA1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.name;
  EXPECT_EQ(first_invalid_utf8("a\u00E9bcdefghij"), std::nullopt);
  // Offsets count bytes: ten letters and a two-byte character put \xFF at 12. A character cut
  // short is reported at its first byte, hence 3 below.
  EXPECT_EQ(first_invalid_utf8("abcdefghij\u00E9\xFF"), 12u);
  EXPECT_EQ(first_invalid_utf8("abc\xE2\x82"), 3u);
}

TEST(Utf8, EncodesAndDecodesEveryScalarValue) {
  std::string encoded;
  for (const char32_t c : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}) append_utf8(encoded, c);
  EXPECT_EQ(encoded, "a\u00E9\u20AC\U0001F600");
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text;
    append_utf8(text, c);
    const auto decoded = decode_utf8(text, 0);
    ASSERT_TRUE(decoded && decoded->code_point == c && decoded->length == text.size())
        << std::hex << static_cast<unsigned>(c);
  }
}

TEST(Utf8, TruncatesOnCharacterBoundaries) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t max;
    std::string expected;
  };
  const std::string euro = "\u20AC";  // three bytes
  // A cut inside a character moves back to its start: "a" and two of the euro sign's three bytes
  // give "a", while a limit of 4 keeps the sign whole. In the last row no lead byte stands within
  // three bytes before the cut, so it stays at 4.
  const Case cases[] = {
      {"Shorter", "abc", 10, "abc"},
      {"Exact", "abc", 3, "abc"},
      {"AsciiCut", "abc", 2, "ab"},
      {"Zero", "abc", 0, ""},
      {"BeforeMultiByte", "a" + euro, 1, "a"},
      {"InsideMultiByte", "a" + euro, 2, "a"},
      {"InsideMultiByteLate", "a" + euro, 3, "a"},
      {"AfterMultiByte", "a" + euro + "b", 4, "a" + euro},
      {"FourByteCut", "\U0001F600", 3, ""},
      {"StrayContinuationsCutAsIs", "a\x80\x80\x80\x80\x80", 4, "a\x80\x80\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(truncate_to_char_boundary(c.text, c.max), c.expected) << c.name;
}

}  // namespace
}  // namespace halvern::unicode
