// The JSON writer: string escaping, the double layout, integers, and the
// object writer's members.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "deep_json.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace halvern::json {
namespace {

TEST(JsonWriter, StringEscaping) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"quote backslash tab U+0001", "\"\\\t\x01", R"("\"\\\t\u0001")"},
      {"short escapes", "\b\f\n\r", R"("\b\f\n\r")"},
      {"other controls in lower-case hex", std::string("\x00\x1f", 2), R"("\u0000\u001f")"},
      {"slash, DEL and non-ASCII as they are", "/\x7f\xC3\xA9", "\"/\x7f\xC3\xA9\""},
      {"empty", "", R"("")"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_string(out, c.text);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// Strings are scanned in blocks of sixteen bytes, the last one overlapping or
// padded: a byte that needs escaping is found wherever it falls.
TEST(JsonWriter, EscapesAtEveryOffsetAroundTheBlockSize) {
  const std::vector<std::pair<char, std::string>> specials = {
      {'"', R"(\")"}, {'\\', R"(\\)"}, {'\n', R"(\n)"}, {'\x1f', R"(\u001f)"}, {'\x7f', "\x7f"}, {' ', " "}};
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const auto& [byte, written] : specials) {
        std::string text(length, 'a');
        text[at] = byte;
        std::string out;
        append_string(out, text);
        EXPECT_EQ(out, '"' + std::string(at, 'a') + written + std::string(length - at - 1, 'a') + '"')
            << "length " << length << ", byte " << int(byte) << " at " << at;
      }
    }
  }
}

// The escaping of one byte at a time, as a reference for the block-wise
// writer: quote, backslash and the five short escapes; every other byte
// below 0x20 as \u00XX in lower-case hex; all others as they are.
std::string reference_quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += "0123456789abcdef"[byte >> 4];
          out += "0123456789abcdef"[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// A string is written the same whichever way it goes: on its own, as a
// value and as a key inside a container (the value walk has its own path),
// after text already in the buffer, and as a member's value, with room for
// its worst case (written with its head in one step) and without.
void expect_written_as_reference(const std::string& text, const std::string& label) {
  const std::string quoted = reference_quoted(text);
  std::string out = "[";
  append_string(out, text);
  EXPECT_EQ(out, "[" + quoted) << label;
  for (const std::size_t room : {std::size_t{0}, 6 * text.size() + 16}) {
    std::string member;
    member.reserve(room);
    ObjectWriter writer(member);
    writer.member("k"_name, std::string_view(text));
    writer.close();
    EXPECT_EQ(member, "{\"k\":" + quoted + "}") << label << ", room " << room;
  }
  EXPECT_EQ(to_string(Value(text)), quoted) << label;
  Object object;
  object.set(text, Value(text));
  EXPECT_EQ(to_string(Value(Array{Value(1), Value(std::move(object))})), "[1,{" + quoted + ":" + quoted + "}]")
      << label;
}

// Texts are copied in blocks of sixteen (the last one overlapping) or, when
// shorter, by two overlapping copies of eight, four or one byte: every byte
// value at the first, a middle and the last place of texts of each of those
// sizes, next to bytes that need no escape, non-ASCII ones included.
TEST(JsonWriter, EveryByteAtTheEdgesOfEachCopySize) {
  const std::vector<std::size_t> lengths = {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24, 31, 32, 33, 48, 50};
  for (int byte = 0; byte < 256; ++byte) {
    for (const std::size_t length : lengths) {
      for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
        for (const char filler : {'a', '\xC3'}) {
          std::string text(length, filler);
          text[at] = static_cast<char>(byte);
          expect_written_as_reference(
              text, "byte " + std::to_string(byte) + " at " + std::to_string(at) + " of " + std::to_string(length));
        }
      }
    }
  }
}

// The bytes after the last full block of sixteen are written run by run up
// to each escape: two escapes at every pair of places, in texts shorter and
// longer than a block, with a short and a six-byte escape.
TEST(JsonWriter, TwoEscapesAtEveryPairOfPlaces) {
  for (std::size_t length = 2; length <= 34; ++length) {
    for (std::size_t first = 0; first < length; ++first) {
      for (std::size_t second = first + 1; second < length; ++second) {
        std::string text(length, 'n');
        text[first] = '"';
        text[second] = '\x02';
        expect_written_as_reference(text, "escapes at " + std::to_string(first) + " and " + std::to_string(second) +
                                              " of " + std::to_string(length));
      }
    }
  }
}

TEST(JsonWriter, SeveralEscapesAndLongRuns) {
  struct Case {
    const char* name;
    std::string text;
  };
  std::string at_block_edges(40, 'x');
  for (const std::size_t at : {0, 7, 8, 15, 16, 31, 32, 39}) at_block_edges[at] = '"';
  std::string at_piece_edges(3000, 'p');
  for (const std::size_t at : {1023, 1024, 2047, 2048, 2999}) at_piece_edges[at] = '\n';
  std::string every_control;
  for (int byte = 0; byte < 0x20; ++byte) every_control += static_cast<char>(byte);
  const std::vector<Case> cases = {
      {"escapes at 0, 7, 8, 15, 16, 31, 32 and the end", at_block_edges},
      {"every control byte in a row", every_control},
      {"every control byte between letters", "a" + every_control + "b" + every_control + "c"},
      {"only escapes", std::string(100, '\\')},
      {"long text of nothing but six-byte escapes", std::string(3000, '\x01')},
      {"escapes either side of each kilobyte", at_piece_edges},
      {"long run then an escape at the end", std::string(5000, 'r') + "\n"},
      {"an escape first then a long run", "\t" + std::string(5000, 'r')},
      {"long runs between escapes", std::string(1000, 'r') + "\"" + std::string(999, 's') + "\x01" + std::string(17, 't')},
      {"long text with nothing to escape", std::string(3000, 'k')},
      {"quoted name", R"(Agent::"agent-7")"},
  };
  for (const Case& c : cases) expect_written_as_reference(c.text, c.name);
}

// A text goes a way of its own when the buffer already has room for it (a
// short one in straight-line code, a longer one in blocks of sixteen), and
// a short one that needs an escape another when the room would hold every
// byte escaped: every length up to past four blocks, with an escape at
// every place or none, into a buffer with room to spare, exactly enough
// room for the text or its worst case, and one byte too little for either.
TEST(JsonWriter, TextsIntoABufferWithRoom) {
  for (std::size_t length = 0; length <= 70; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {  // at == length: nothing to escape
      for (const char special : {'"', '\x01', '\x7f'}) {
        std::string text(length, 'm');
        if (at < length) text[at] = special;
        const std::string expected = "ab" + reference_quoted(text);
        for (const std::size_t room : {std::size_t{256}, length + 4, length + 3, 6 * length + 4, 6 * length + 3}) {
          std::string out(room, ' ');  // a capacity of exactly `room` when above the 15 held in place
          out.assign("ab");
          append_string(out, text);
          EXPECT_EQ(out, expected) << "length " << length << ", " << int(special) << " at " << at << ", room " << room;
        }
      }
    }
  }
}

// Values are written ahead of a check for room per piece; a value many
// times larger than any step of the buffer's growth comes out whole, after
// what the buffer held before.
TEST(JsonWriter, LargeValuesGrowTheBufferAsTheyGo) {
  Array array;
  std::string expected = "[";
  for (int i = 0; i < 2000; ++i) {
    const std::string text = std::string(static_cast<std::size_t>(i % 40), 'v') + (i % 3 == 0 ? "\n" : "");
    if (i > 0) expected += ',';
    if (i % 2 == 0) {
      array.emplace_back(text);
      expected += reference_quoted(text);
    } else {
      array.emplace_back(std::int64_t{-1234567890123} * i);
      expected += std::to_string(std::int64_t{-1234567890123} * i);
    }
  }
  expected += ']';
  std::string out = "prefix:";
  append_value(out, Value(std::move(array)));
  EXPECT_EQ(out, "prefix:" + expected);
}

// A buffer reserved for the whole text is filled where it is: growing in
// steps used to overshoot the reserved capacity and move the text.
TEST(JsonWriter, ValueThatFitsTheReservedRoomDoesNotMoveTheBuffer) {
  Array array;
  for (int i = 0; i < 300; ++i) array.emplace_back("0123456789");  // 14 bytes each with quote and comma
  const std::string expected = to_string(Value(array));
  for (const std::size_t spare : {std::size_t{0}, std::size_t{1}, std::size_t{500}, std::size_t{1500}}) {
    std::string out;
    out.reserve(expected.size() + spare);
    const char* const buffer = out.data();
    append_value(out, Value(array));
    EXPECT_EQ(out, expected) << spare;
    EXPECT_EQ(out.data(), buffer) << spare;
  }
}

TEST(JsonWriter, DoubleLayout) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0.1, "0.1"},
      {2.0, "2.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1e16, "1e16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e15, "1000000000000000.0"},
      {123456.789, "123456.789"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {9.99e-6, "9.99e-6"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {-2.5e-300, "-2.5e-300"},
      {1.2345678901234568e17, "1.2345678901234568e17"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [value, expected] : cases) {
    std::string out;
    append_double(out, value);
    EXPECT_EQ(out, expected) << expected;
    if (std::isfinite(value)) {
      const auto back = parse(out);
      ASSERT_TRUE(back) << out;
      EXPECT_EQ(back->as_double(), value) << out;
    }
  }
}

TEST(JsonWriter, ValuesAreCompactAndKeepKeyOrder) {
  Object inner;
  inner.set("z", Value(std::numeric_limits<std::int64_t>::min()));
  inner.set("a", Value(std::numeric_limits<std::uint64_t>::max()));
  Object outer;
  outer.set("b", Value(Array{Value(), Value(true), Value(1.5), Value("x")}));
  outer.set("a", Value(std::move(inner)));
  outer.set("b", Value(Array{}));
  EXPECT_EQ(to_string(Value(std::move(outer))),
            R"({"b":[],"a":{"z":-9223372036854775808,"a":18446744073709551615}})");
}

// One layout, written through either sink: the object writer's text and the
// builder's object (written by to_string) are the same bytes.
template <typename Sink>
void put_sample(Sink& sink, std::vector<std::string> texts) {
  std::vector<int> items = {1, 2};
  sink.reserve(11);
  sink.member("decision"_name, std::string_view("Allow"))
      .member("none"_name, nullptr)
      .member("flag"_name, false)
      .member("count"_name, std::uint64_t{18446744073709551615U})
      .member("negative"_name, std::int64_t{-1})
      .member("ratio"_name, 3.0)
      .member("escaped"_name, std::string("a\"b\n"))
      .member("value"_name, Value(Array{Value(1), Value("x")}))
      .texts("texts"_name, std::move(texts))
      .object("inner"_name, [](Sink& inner) { inner.member("a_name_longer_than_a_key_holds"_name, true); })
      .objects("items"_name, items, [](Sink& element, int& item) {
        element.member("n"_name, static_cast<std::uint64_t>(item));
      });
}

TEST(JsonWriter, ObjectWriterAndBuilderWriteTheSameObject) {
  const std::string expected =
      R"({"decision":"Allow","none":null,"flag":false,"count":18446744073709551615,"negative":-1,)"
      R"("ratio":3.0,"escaped":"a\"b\n","value":[1,"x"],"texts":["t",""],)"
      R"("inner":{"a_name_longer_than_a_key_holds":true},"items":[{"n":1},{"n":2}]})";
  std::string written = "prefix ";
  ObjectWriter writer(written);
  put_sample(writer, {"t", ""});
  writer.close();
  EXPECT_EQ(written, "prefix " + expected);

  ObjectBuilder builder;
  put_sample(builder, {"t", ""});
  EXPECT_EQ(to_string(Value(builder.take())), expected);
}

TEST(JsonWriter, ObjectWriterGoesOnAfterMembersWrittenBefore) {
  std::string out = R"({"a":1)";
  ObjectWriter rest = ObjectWriter::after_members(out);
  rest.member("b"_name, std::uint64_t{2}).start_member("c"_name) += "[]";
  rest.close();
  EXPECT_EQ(out, R"({"a":1,"b":2,"c":[]})");

  std::string empty;
  ObjectWriter(empty).close();
  EXPECT_EQ(empty, "{}");
  Object object;
  object.set("k\"", Value(Object()));
  append_object(empty, object);
  EXPECT_EQ(empty, R"({}{"k\"":{}})");
}

// Every kind of member and piece, written into buffers of each capacity
// around the text's size: with room, a member is written in one step;
// without, the general way; the bytes are the same.
TEST(JsonWriter, ObjectWriterWritesTheSameWhateverTheRoom) {
  const std::vector<int> no_items;
  const std::vector<int> items = {3, 45};
  const std::vector<std::string> list = {"p", "q\n", "r"};
  const auto write = [&](std::string& out) {
    ObjectWriter writer(out);
    writer.member("text"_name, std::string_view("plain"))
        .member("escaped"_name, std::string_view("a\"b"))
        .member("long"_name, std::string(40, 'l'))
        .member("yes"_name, true)
        .member("none"_name, nullptr)
        .member("digit"_name, std::uint64_t{7})
        .member("number"_name, std::int64_t{-12})
        .member("wide"_name, std::uint64_t{1234567})
        .texts("list"_name, list)
        .objects("empty"_name, no_items, [](ObjectWriter&, const int&) {})
        .objects("items"_name, items, [](ObjectWriter& element, const int& item) { element.member("n"_name, item); });
    writer.close();
  };
  const std::string expected = R"({"text":"plain","escaped":"a\"b","long":")" + std::string(40, 'l') +
                               R"(","yes":true,"none":null,"digit":7,"number":-12,"wide":1234567,)"
                               R"("list":["p","q\n","r"],"empty":[],"items":[{"n":3},{"n":45}]})";
  for (std::size_t capacity = 0; capacity <= expected.size() + 8; ++capacity) {
    std::string out;
    out.reserve(capacity);
    write(out);
    EXPECT_EQ(out, expected) << "capacity " << capacity;
  }
}

// Objects of an array repeating runs of members: six kinds of run, more than
// the writer keeps, in an order that comes back to each, written into
// buffers of every capacity; each object's text is what the builder builds.
template <typename Sink>
void put_runs(Sink& sink, std::vector<int>& items) {
  json::RepeatedRun<int> run;
  sink.objects("items"_name, items, [&](Sink& element, int& item) {
    element.member("id"_name, static_cast<std::uint64_t>(item));
    const int kind = item % 6;
    element.repeated(run, kind, [&](Sink& members) {
      members.member("kind"_name, static_cast<std::uint64_t>(kind)).member("text"_name, std::string(kind, 'k'));
    });
    element.member("last"_name, item % 2 == 0);
  });
}

TEST(JsonWriter, RepeatedRunsAreCopiedAsWritten) {
  std::vector<int> items;
  for (int i = 0; i < 30; ++i) items.push_back(i * 7 % 30);
  ObjectBuilder builder;
  put_runs(builder, items);
  const std::string expected = to_string(Value(builder.take()));
  EXPECT_NE(expected.find(R"({"id":5,"kind":5,"text":"kkkkk","last":false})"), std::string::npos) << expected;
  for (std::size_t capacity = 0; capacity <= expected.size() + 8; capacity += 7) {
    std::string out;
    out.reserve(capacity);
    ObjectWriter writer(out);
    put_runs(writer, items);
    writer.close();
    EXPECT_EQ(out, expected) << "capacity " << capacity;
  }
}

// A list of texts is written in one step while its texts need no escape;
// from the first that does, element by element. Compared with
// the same texts written as a value.
TEST(JsonWriter, ListsOfTextsWhateverTheirEscapesAndRoom) {
  const std::string long_text(33, 'x');
  const std::vector<std::vector<std::string>> lists = {
      {},
      {""},
      {"a"},
      {"a", "b", "c"},
      {"\"", "b"},
      {"a", "b\n", "c"},
      {"a", long_text, "c"},
      {long_text},
      {long_text, std::string(40, 'w'), std::string(64, 'v')},
      {long_text, long_text + "\\" + long_text, "c"},
      {"a", "", "\x1f"},
      {std::string(32, 'y'), "z"},
  };
  for (const std::vector<std::string>& texts : lists) {
    Array array;
    for (const std::string& text : texts) array.emplace_back(text);
    const std::string expected = "ab" + to_string(Value(std::move(array)));
    for (const std::size_t capacity : {std::size_t{0}, expected.size() - 1, expected.size(), std::size_t{1024}}) {
      std::string out;
      out.reserve(capacity);
      out.assign("ab");
      append_strings(out, texts);
      EXPECT_EQ(out, expected) << "capacity " << capacity;
    }
  }
}

// Writing takes no thread stack per level of nesting: 300,000 levels used
// to overflow the stack.
TEST(JsonWriter, DeepNestingNeedsNoStackPerLevel) {
  EXPECT_EQ(to_string(testing_support::deep_value()), testing_support::deep_value_text());
}

TEST(JsonWriter, ReadBackGivesTheSameValue) {
  const std::string text =
      R"({"s":"a\"\\\n\u0001é😀","n":[0,-1,18446744073709551615,-9223372036854775808,0.1,1e300,-0.0],)"
      R"("o":{"k":[{},[],null,true]}})";
  const auto value = parse(text);
  ASSERT_TRUE(value);
  const std::string written = to_string(*value);
  EXPECT_EQ(written, text);
  EXPECT_EQ(parse(written).value(), *value);
}

}  // namespace
}  // namespace halvern::json
