// parse() reads whole texts on a fast path (simdjson validates, the value is
// built from its tape) and falls back to the pull reader for whatever that
// path does not settle. The two must never be told apart: for every text,
// parse() gives exactly what Reader::read_value() + finish() give, the same
// kinds, bits, key order and the same error at the same position. A text
// that read_view() shows (the same tape, read in place) shows that value too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal/json_fast_read.h"
#include "platform/internal/json_keys.h"
#include "platform/internal/json_scan.h"
#include "platform/json_reader.h"
#include "platform/json_view.h"
#include "platform/json_writer.h"
#include "platform/str_cat.h"

namespace halvern::json {
namespace {

// The pull reader alone, as parse() read every text before the fast path.
Result<Value> read_slowly(std::string_view text, std::size_t max_depth = kDefaultMaxDepth) {
  Reader reader(text, max_depth);
  auto value = reader.read_value();
  if (!value) return value;
  if (auto end = reader.finish(); !end) return std::unexpected(end.error());
  return value;
}

// Equality that also tells Int from UInt, 0.0 from -0.0 and key orders apart.
bool identical(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Null: return true;
    case Kind::Bool: return a.as_bool() == b.as_bool();
    case Kind::Int: return a.as_int() == b.as_int();
    case Kind::UInt: return a.as_uint() == b.as_uint();
    case Kind::Double: return std::bit_cast<std::uint64_t>(a.as_double()) == std::bit_cast<std::uint64_t>(b.as_double());
    case Kind::String: return a.as_string() == b.as_string();
    case Kind::Array: {
      const Array& x = a.as_array();
      const Array& y = b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!identical(x[i], y[i])) return false;
      }
      return true;
    }
    case Kind::Object: {
      const auto& x = a.as_object().entries();
      const auto& y = b.as_object().entries();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].first != y[i].first || !identical(x[i].second, y[i].second)) return false;
      }
      // Lookup (through the index, when there is one) finds every member.
      for (const auto& [key, value] : x) {
        if (a.as_object().find(key) != &value) return false;
      }
      return true;
    }
  }
  return false;
}

// The value a view shows, built as a Value.
Value value_of(View view) {
  switch (view.kind()) {
    case Kind::Null: return Value();
    case Kind::Bool: return Value(view.as_bool());
    case Kind::Int: return Value(view.as_int());
    case Kind::UInt: return Value(view.as_uint());
    case Kind::Double: return Value(view.as_double());
    case Kind::String: return Value(view.as_string());
    case Kind::Array: {
      Array array;
      for (View element : view.as_array()) array.push_back(value_of(element));
      EXPECT_EQ(array.size(), view.as_array().size());
      return array;
    }
    case Kind::Object: {
      Object object;
      for (const auto& [key, member] : view.as_object()) {
        EXPECT_TRUE(object.find(key) == nullptr) << "a repeated key is shown: " << key;
        object.set(std::string(key), value_of(member));
        EXPECT_TRUE(view.find(key).has_value());
      }
      EXPECT_EQ(object.size(), view.as_object().size());
      return object;
    }
  }
  return Value();
}

// What read_view() shows of the text, as a Value; nullopt when it declines.
std::optional<Value> read_through_view(std::string_view text, std::size_t max_depth = kDefaultMaxDepth) {
  std::optional<Value> shown;
  const bool read = read_view(text, max_depth, [&](View root) { shown = value_of(root); });
  EXPECT_EQ(read, shown.has_value());
  return shown;
}

// Checks parse() against the pull reader; returns whether the fast path
// settled the text by itself.
bool expect_same_outcome(std::string_view text, std::size_t max_depth = kDefaultMaxDepth) {
  const Result<Value> parsed = parse(text, max_depth);
  const Result<Value> slow = read_slowly(text, max_depth);
  EXPECT_EQ(parsed.has_value(), slow.has_value()) << text;
  if (parsed && slow) {
    EXPECT_TRUE(identical(*parsed, *slow)) << text << "\n parse: " << to_string(*parsed) << "\n read: " << to_string(*slow);
  } else if (!parsed && !slow) {
    EXPECT_EQ(parsed.error().to_string(), slow.error().to_string()) << text;
  }
  const std::optional<Value> fast = internal::read_validated(text, std::min(max_depth, kMaxSupportedDepth));
  if (const std::optional<Value> shown = read_through_view(text, max_depth)) {
    EXPECT_TRUE(fast && identical(*shown, *fast)) << text;
  }
  if (!fast) return false;
  EXPECT_TRUE(slow && identical(*fast, *slow)) << text;
  return true;
}

TEST(JsonFastRead, AgreesWithThePullReaderOnEdgeCases) {
  const std::vector<std::string> texts = {
      // numbers: kinds, limits, signed zero, range
      "0", "-0", "[-0]", "{\"a\":-0}", "-0.0", "-0e0", "[-0 ]", "-0,", "1", "-1", "18446744073709551615",
      "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "9223372036854775808",
      "123456789012345678901234567890", "-123456789012345678901234567890", "1e400", "-1e400", "1e-400", "-1e-400",
      "0e99999999999", "0e-99999999999", "1e99999999999", "1e-99999999999", "1.7976931348623157e308",
      "1.7976931348623159e308", "2.2250738585072011e-308", "4.9e-324", "2e-324", "0.1", "1E5", "1e+5", "1.5e-7",
      "9007199254740993", "0.30000000000000004", "1e0000000000000000000001", "01", "1.", "-", "+1", ".5", "1e",
      "1e+", "--1", "0x10", "[1,2,3.25,-4e2]", "[\"-0\"]", "\"a-0\"",
      // strings: escapes, surrogates, UTF-8, control characters
      "\"\"", "\"plain\"", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\u00e9\\ud83d\\ude00\"", "\"\\ud800\"", "\"\\udc00\"",
      "\"\\ud800\\u0041\"", "\"\\ud800x\"", "\"\\u12\"", "\"\\x\"", "\"\\u0000\"", "\"a\x01\"", "\"\xff\"",
      "\"\xc3\xa9\"", "\"\xc3\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe0\x80\xaf\"", "\"unterminated",
      "\"a very long string that needs more than the sixteen bytes of a short one\"",
      // structure
      "", " ", "\t\r\n", "null", "true", "false", "nul", "tru", "fals", "[]", "{}", "[ ]", "{ }", "[1,]", "{\"a\":1,}",
      "[1 2]", "{\"a\" 1}", "{\"a\":}", "{a:1}", "{\"a\":1", "[1", "[", "{", "]", "}", "[]x", "[] ", " [] ", "1 2",
      "{\"a\":1}{}", "\xef\xbb\xbf[]", "[1]\0", "{\"a\":[{\"b\":null}],\"c\":{\"d\":[true,false]}}",
      // repeated keys: first position, last value
      "{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":{\"x\":1},\"a\":[2]}", "{\"\":1,\"\":2}", "{\"ab\":1,\"ba\":2,\"ab\":3}",
  };
  for (const std::string& text : texts) expect_same_outcome(text);
  // What the fast path settles by itself, and what it leaves to the reader.
  EXPECT_TRUE(expect_same_outcome("{\"a\":[1,-2,3.25,-4e2,\"\\u00e9\",true,null,0]}"));
  EXPECT_TRUE(expect_same_outcome("[\"-0\",-0.0,1]"));
  EXPECT_FALSE(expect_same_outcome("[-0]"));
  EXPECT_FALSE(expect_same_outcome("[\"-0\",0]"));  // an integer zero, and "-0" somewhere
  EXPECT_FALSE(expect_same_outcome("18446744073709551616"));
  EXPECT_FALSE(expect_same_outcome("[1,]"));
}

TEST(JsonFastRead, AgreesOnLargeObjectsAndRepeatedKeys) {
  std::string text = "{";
  for (int i = 0; i < 100; ++i) text += str_cat("\"k", i % 70, "\":", i, ",");
  text += "\"last\":[]}";
  expect_same_outcome(text);
  const Value value = parse(text).value();
  ASSERT_EQ(value.as_object().size(), 71U);
  EXPECT_EQ(*value.find("k5"), Value(75));
  EXPECT_EQ(value.as_object().entries()[5].first, "k5");
}

TEST(JsonFastRead, AgreesOnTheNestingLimit) {
  const auto nested = [](std::size_t levels, std::string_view open, std::string_view inner, std::string_view close) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < levels; ++i) text += close;
    return text;
  };
  for (const std::size_t levels : {1U, 2U, 126U, 127U, 128U, 129U, 1023U, 1024U, 1025U, 3000U}) {
    expect_same_outcome(nested(levels, "[", "", "]"));
    expect_same_outcome(nested(levels, "[", "1", "]"));
    expect_same_outcome(nested(levels, "{\"k\":", "{}", "}"));
    expect_same_outcome(nested(levels, "[", "", "]"), 5000);
  }
  for (const std::size_t max_depth : {0U, 1U, 2U, 3U}) {
    for (const std::string text : {"1", "[]", "[[]]", "{\"a\":{}}", "[1,[2]]"}) expect_same_outcome(text, max_depth);
  }
}

// A view shows every text that the fast path settles, unless an object of
// it repeats a key; the text is then left to parse().
TEST(JsonFastRead, ViewsShowTextsWithoutRepeatedKeys) {
  std::string distinct = "{";
  std::string repeated = "{";
  for (int i = 0; i < 100; ++i) {
    distinct += str_cat("\"key", i, "\":[", i, "],");
    repeated += str_cat("\"key", i % 99, "\":", i, ",");
  }
  distinct += "\"last\":{}}";
  repeated += "\"last\":{}}";
  const std::vector<std::pair<std::string, bool>> cases = {
      {"{\"a\":[1,-2,3.25,\"\\u00e9\",true,null,{}],\"b\":{\"c\":\"d\"}}", true},
      {"[{\"a\":1},{\"a\":2}]", true},
      {"{\"ab\":1,\"ba\":2}", true},
      {"[{\"x\":1,\"y\":2}]", true},
      {distinct, true},
      {"7", true},
      {"{\"a\":1,\"b\":2,\"a\":3}", false},
      {"{\"\":1,\"\":2}", false},
      {"[{\"k\":{\"x\":1,\"x\":1}}]", false},
      {repeated, false},
      {"[-0]", false},
      {"[1,]", false},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(read_through_view(text).has_value(), shown) << text;
    expect_same_outcome(text);
  }
  const std::optional<Value> large = read_through_view(distinct);
  ASSERT_TRUE(large.has_value());
  EXPECT_EQ(large->as_object().size(), 101U);
}

// try_parse_object gives parse()'s object for one object whose own keys are
// distinct, and nullopt for anything else; repeats further down fold as usual.
TEST(JsonFastRead, TriesObjectsWithDistinctKeys) {
  ASSERT_EQ(internal::key_fingerprint("a"), internal::key_fingerprint("q"));
  std::string large = "{";
  for (int i = 0; i < 40; ++i) large += str_cat("\"key", i, "\":", i, ",");
  const std::vector<std::pair<std::string, bool>> cases = {
      {"{\"a\":1,\"b\":[2],\"c\":{\"a\":3,\"a\":4}}", true},
      {"{}", true},
      {" {\"ab\":1,\"ba\":2} ", true},
      {large + "\"last\":null}", true},
      {"{\"a\":1,\"b\":2,\"a\":3}", false},
      {"{\"a\":1,\"\\u0061\":2}", false},
      // "a" and "q" share a fingerprint (key_fingerprint): distinct, then a
      // repeat after the shared fingerprint of two distinct keys.
      {"{\"a\":1,\"q\":2}", true},
      {"{\"a\":1,\"q\":2,\"b\":3,\"q\":4}", false},
      {"{\"x\":{\"a\":1,\"q\":2,\"a\":3},\"y\":[{\"q\":1,\"a\":2}]}", true},
      {large + "\"key7\":null}", false},
      {"[{\"a\":1}]", false},
      {"7", false},
      {"{\"a\":-0}", false},
      {"{\"a\":1,}", false},
      {"{\"a\":1} x", false},
  };
  for (const auto& [text, tried] : cases) {
    const std::optional<Object> object = try_parse_object(text);
    ASSERT_EQ(object.has_value(), tried) << text;
    if (tried) {
      EXPECT_TRUE(identical(Value(*object), read_slowly(text).value())) << text;
    }
  }
  // An empty text whose data is null is refused without reaching the parser.
  EXPECT_FALSE(try_parse_object(std::string_view()).has_value());
  EXPECT_EQ(parse(std::string_view()).error().message, read_slowly("").error().message);
  EXPECT_FALSE(try_parse_object("{\"a\":[[1]]}", {}, 3).has_value());
  EXPECT_TRUE(try_parse_object("{\"a\":[[1]]}", {}, 4).has_value());
  // A declined text is not tried, wherever it stands; a near miss is.
  EXPECT_FALSE(try_parse_object("{\"a\":1,\"intent\":{}}", "\"intent\"").has_value());
  EXPECT_FALSE(try_parse_object("{\"a\":[\"intent\"]}", "\"intent\"").has_value());
  EXPECT_TRUE(try_parse_object("{\"a\":1,\"intents\":{}}", "\"intent\"").has_value());
  EXPECT_TRUE(try_parse_object("{\"a\":1,\"int\\u0065nt\":{}}", "\"intent\"").has_value());
}

// internal::holds finds a needle exactly where std::string_view::find does, at
// every offset around the sixteen-byte blocks and at the very end.
TEST(JsonFastRead, HoldsFindsNeedlesAtEveryOffset) {
  for (const std::string needle : {"\"intent\"", "ab", "x", "", "\"\"\""}) {
    for (std::size_t size = 0; size <= 40; ++size) {
      for (std::size_t at = 0; at <= size; ++at) {
        std::string text(size, '.');
        text.replace(at, std::min(needle.size(), size - at), needle.substr(0, size - at));
        EXPECT_EQ(internal::holds(text, needle), std::string_view(text).find(needle) != std::string_view::npos)
            << needle << " in " << text;
        if (size > 0) text[at == size ? 0 : at] = needle.empty() ? '.' : needle[0];  // a lone first byte
        EXPECT_EQ(internal::holds(text, needle), std::string_view(text).find(needle) != std::string_view::npos)
            << needle << " in " << text;
      }
    }
  }
}

// Reading again from inside read() (a view, or parse()) leaves the outer
// view intact.
TEST(JsonFastRead, ViewsSurviveReadsInsideTheRead) {
  const std::string outer = "{\"name\":\"outer\",\"items\":[1,2,3]}";
  const std::string inner = "{\"name\":\"a much longer inner text that fills other buffers\",\"items\":[4]}";
  bool checked = false;
  const bool read = read_view(outer, kDefaultMaxDepth, [&](View root) {
    EXPECT_TRUE(read_view(inner, kDefaultMaxDepth, [&](View nested) { EXPECT_EQ(nested.find("items")->as_array().size(), 1U); }));
    EXPECT_TRUE(parse(inner).has_value());
    EXPECT_EQ(root.find("name")->as_string(), "outer");
    EXPECT_EQ(root.find("items")->as_array().size(), 3U);
    checked = true;
  });
  EXPECT_TRUE(read);
  EXPECT_TRUE(checked);
}

// Random documents, written with random white space, then mutated byte by
// byte: both readers agree on every one.
TEST(JsonFastRead, AgreesOnRandomAndMutatedDocuments) {
  std::mt19937 random(20250101);
  const std::vector<std::string> scalars = {
      "0", "-0", "7", "-12", "3.5", "-0.0", "1e3", "2.5E-3", "18446744073709551615", "18446744073709551617",
      "true", "false", "null", "\"\"", "\"text\"", "\"\\u00e9\\n\"", "\"\\ud83d\\ude00\"", "\"\xc3\xa9t\xc3\xa9\"",
      "\"a string long enough to need the heap\""};
  const std::vector<std::string> blanks = {"", "", "", " ", "\n", "\t", "  \r\n"};
  const auto blank = [&] { return blanks[random() % blanks.size()]; };
  // A value nested at most `depth` deep.
  const auto document = [&](auto& self, int depth) -> std::string {
    const unsigned choice = random() % 10;
    if (depth == 0 || choice < 5) return scalars[random() % scalars.size()];
    const bool object = choice < 8;
    std::string text(1, object ? '{' : '[');
    const unsigned count = random() % 5;
    for (unsigned i = 0; i < count; ++i) {
      if (i > 0) text += ",";
      text += blank();
      if (object) text += str_cat("\"", static_cast<char>('a' + random() % 4), "\"", blank(), ":", blank());
      text += self(self, depth - 1) + blank();
    }
    return text + (object ? '}' : ']');
  };
  const std::string alphabet = "{}[]:,\"\\-+.eE0123456789 \ntrufalsn\x01\xC3\xA9\xFF";
  int settled_fast = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string text = blank() + document(document, 5) + blank();
    settled_fast += expect_same_outcome(text) ? 1 : 0;
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < edits && !text.empty(); ++k) {
      const std::size_t at = random() % text.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: text[at] = c; break;
        case 1: text.insert(at, 1, c); break;
        default: text.erase(at, 1); break;
      }
    }
    expect_same_outcome(text);
  }
  EXPECT_GT(settled_fast, 2000);  // all but those holding -0 or integers beyond 64 bits
}

// Each thread reads with its own buffers: texts read at once on several
// threads, large ones (whose buffers are let go after each read) among
// them, all come out right.
TEST(JsonFastRead, ThreadsReadAtOnce) {
  std::string large = "[";
  for (int i = 0; i < 20000; ++i) large += str_cat("{\"id\":", i, ",\"name\":\"entity-", i, "\"},");
  large += "null]";
  const std::vector<std::string> texts = {"{\"a\":[1,2,{\"b\":\"c\"}]}", large, "[1,]", "[-0]", "\"\\u00e9\""};
  std::vector<Result<Value>> expected;
  for (const std::string& text : texts) expected.push_back(read_slowly(text));
  std::vector<std::thread> threads;
  std::atomic<int> mismatches = 0;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        const std::size_t which = static_cast<std::size_t>(t + round) % texts.size();
        const Result<Value> got = parse(texts[which]);
        const bool same = got.has_value() == expected[which].has_value() &&
                          (got ? identical(*got, *expected[which])
                               : got.error().to_string() == expected[which].error().to_string());
        if (!same) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace halvern::json
