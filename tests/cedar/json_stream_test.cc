// Entity and context JSON read straight from the text agree with the same
// text read through a JSON tree: whenever the direct reader decides, it gives
// exactly the tree reader's entities or record; otherwise the text API falls
// back, so results and errors through the text API are the tree's.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/entities.h"
#include "cedar/internal/json_stream.h"
#include "cedar/internal/json_values.h"
#include "cedar/mutation.h"
#include "platform/json_reader.h"

namespace halvern::cedar {
namespace {

// Reads a text both ways and checks that they agree: when the direct reader
// decides, it gives exactly what the tree reader gives; and the text API (which
// falls back to the tree) gives the tree API's result or error. Returns
// whether the direct reader decided.
template <typename Streamed, typename Tree, typename ThroughText, typename ThroughTree>
bool agree(std::string_view text, Streamed streamed_of, Tree tree_of, ThroughText text_api, ThroughTree tree_api) {
  // An empty result here means that the direct reader left the text undecided, which is different
  // from refusing it; the reason for a refusal comes from the tree.
  auto streamed = streamed_of(text);
  auto tree = json::parse(text);
  auto through_text = text_api(text);
  if (!tree) {
    // Text that is not JSON must not be decided by the direct reader, even if the broken part
    // comes after everything it needs. Returning here also keeps the code below from dereferencing
    // an empty tree.
    EXPECT_FALSE(streamed) << text;
    EXPECT_FALSE(through_text) << text;
    return streamed.has_value();
  }
  auto from_tree = tree_of(*tree);
  // An undecided text skips this comparison, so only the text API check below covers it. A decided
  // one must be accepted by the tree reader as well.
  if (streamed) {
    EXPECT_TRUE(from_tree) << text;
    if (from_tree) {
      EXPECT_TRUE(*streamed == *from_tree) << text;
    }
  }
  auto through_tree = tree_api(*tree);
  EXPECT_EQ(through_text.has_value(), through_tree.has_value()) << text;
  // Messages are compared only when both sides failed; if just one did, the check above has
  // already reported it and the other has no error to read.
  if (!through_text && !through_tree) {
    EXPECT_EQ(through_text.error().message(), through_tree.error().message()) << text;
  }
  return streamed.has_value();
}

// The same limits go to all four readers, since differing limits would show up as false
// disagreements. The lambdas hold limits by reference, which is sound because agree calls them
// before it returns.
bool check_entities(std::string_view text, const JsonLimits& limits = {}) {
  return agree(
      text, [&](std::string_view t) { return internal::stream_entities(t, limits); },
      [&](const json::Value& j) { return internal::entity_list_from_json(j, limits); },
      [&](std::string_view t) { return entities_from_json(t, limits); },
      [&](const json::Value& j) { return entities_from_json(j, limits); });
}

// The direct reader yields a bare record while the tree reader yields a Value, so the record is
// wrapped first to make the two comparable with ==.
bool check_context(std::string_view text, const JsonLimits& limits = {}) {
  return agree(
      text,
      [&](std::string_view t) -> std::optional<Value> {
        auto record = internal::stream_context(t, limits);
        if (!record) return std::nullopt;
        return Value::of_record(std::move(*record));
      },
      [&](const json::Value& j) { return context_from_json(j, limits); },
      [&](std::string_view t) { return context_from_json(t, limits); },
      [&](const json::Value& j) { return context_from_json(j, limits); });
}

// Content the reader must be able to step over is included on purpose: null and 1.5 are harmless
// under an unknown key such as ignored, or beside type and id in a uid, although the next test
// shows that either one as an attribute value leaves a context undecided. Keys also come in
// differing orders, and 9223372036854775807 is the largest 64-bit integer.
TEST(JsonStream, DecidesOrdinaryEntitiesAndContexts) {
  EXPECT_TRUE(check_entities(R"([
    {"uid": {"type": "User", "id": "a"}, "attrs": {"n": -5, "s": "caf\u00e9 \"q\"", "b": true, "l": [3, 1, 3],
     "r": {"type": "T", "id": "i"}, "e": {"__entity": {"type": "G", "id": "g"}},
     "x": {"__extn": {"fn": "ip", "arg": "10.0.0.1"}}, "big": 9223372036854775807},
     "parents": [{"type": "G", "id": "g"}, {"__entity": {"type": "G", "id": "h"}}], "tags": {"t": [1]},
     "ignored": [null, 1.5, {"deep": [true]}]},
    {"parents": [], "attrs": {}, "uid": {"id": "b", "type": "User", "other": null}}
  ])"));
  EXPECT_TRUE(check_context(R"({"a": {"__extn": {"fn": "decimal", "args": ["1.25"]}}, "b": {}, "c": [],
                                "d": {"k": {"__entity": {"type": "A::B", "id": ""}}}})")
                  );
}

// Escapes are decided only once the keys after them are known; a key given
// twice where that changes the meaning is left to the tree reader.
TEST(JsonStream, LeavesWhatDependsOnLaterKeysToTheTree) {
  struct Case {
    std::string_view name;
    std::string_view context;
    bool streamed;
  };
  // The flag says which path is taken, not whether the context is valid. A lone __expr is left to
  // the tree, but with a second key beside it the object is an ordinary record and is decided
  // directly. Likewise a repeated key is decided when both values are plain, but not when the
  // first one is null.
  const Case cases[] = {
      {"escape then more keys: a record", R"({"r": {"__entity": {"type": "G", "id": "g"}, "x": 1}})", true},
      {"escape key repeated: one escape", R"({"r": {"__entity": {"type": "G", "id": "g"}, "__entity": {"type": "G",
        "id": "h"}}})", false},
      {"expr alone", R"({"r": {"__expr": "1"}})", false},
      {"expr with another key", R"({"r": {"__expr": "1", "y": 2}})", true},
      {"a repeated key overriding a null", R"({"a": null, "a": 1})", false},
      {"a repeated plain key", R"({"a": 1, "a": 2})", true},
      {"null", R"({"a": null})", false},
      {"fraction", R"({"a": 1.5})", false},
      {"too large", R"({"a": 9223372036854775808})", false},
      {"bad extension call", R"({"a": {"__extn": {"fn": "ip", "arg": "nope"}}})", false},
      {"trailing characters", R"({"a": 1} x)", false},
      {"not an object", R"([1])", false},
  };
  for (const Case& c : cases) EXPECT_EQ(check_context(c.context), c.streamed) << c.name;

  // These rows cover a repeated uid, a missing or wrongly typed member, a bad type name, one uid
  // with two different attribute sets, and an entity that is its own parent.
  const std::string_view entity_cases[] = {
      R"([{"uid": {"type": "U", "id": "a"}, "uid": {"type": "U", "id": "b"}, "attrs": {}, "parents": []}])",
      R"([{"uid": {"type": "U", "id": "a"}, "attrs": {}}])",
      R"([{"uid": {"type": "U", "id": "a"}, "attrs": {}, "parents": [], "x": "\xff"}])",
      R"([{"uid": {"type": "not a name", "id": "a"}, "attrs": {}, "parents": []}])",
      R"([{"uid": {"type": "U", "id": "a"}, "attrs": [], "parents": []}])",
      R"([{"uid": {"type": "U", "id": "a"}, "attrs": {}, "parents": []},
          {"uid": {"type": "U", "id": "a"}, "attrs": {"n": 1}, "parents": []}])",
      R"([{"uid": {"type": "U", "id": "a"}, "attrs": {}, "parents": [{"type": "U", "id": "a"}]}])",
  };
  // The returned flag is dropped: either path is acceptable here as long as the outcomes agree.
  for (std::string_view text : entity_cases) check_entities(text);
}

// Depths run from a bare number to six containers, more than the largest limit of 5, so an
// off-by-one in how either reader counts levels shows up as a disagreement.
TEST(JsonStream, NestingLimitsAreTheTreeReadersLimits) {
  for (std::size_t limit : {1u, 2u, 3u, 5u}) {
    for (int depth = 0; depth < 7; ++depth) {
      std::string nested = "1";
      // Wraps from the inside out, an array for even i and an object for odd i; depth 3 gives
      // [{"k": [1]}]. Mixing the two checks that both kinds of container are counted alike.
      for (int i = 0; i < depth; ++i) nested = (i % 2 == 0 ? "[" : "{\"k\": ") + nested + (i % 2 == 0 ? "]" : "}");
      check_context("{\"a\": " + nested + "}", JsonLimits{.max_value_depth = limit});
      // The same nesting as an extension argument, because levels inside an escape have to be
      // counted the same way by both readers.
      check_context("{\"a\": {\"__extn\": {\"fn\": \"decimal\", \"arg\": " + nested + "}}}",
                    JsonLimits{.max_value_depth = limit});
    }
  }
}

// Structural characters, values and the keys that carry special meaning, so that edits can produce
// near-valid documents and not just noise. The lone byte \xc3 starts a two-byte UTF-8 sequence
// without finishing it.
constexpr std::string_view kFragments[] = {"{", "}", "[", "]", "\"", ",", ":", "null", "1.5", "-1", "true",
                                           "\"__entity\": ", "\"__extn\": ", "\"__expr\": ", "\"type\": \"T\"",
                                           "\"id\": \"i\"", "\"fn\": \"ip\"", "\"arg\": \"1.2.3.4\"", "\\u00e9",
                                           "\xc3", "\"attrs\": {}", "\"uid\": ", "\"parents\": []", "\"tags\": "};

// Takes the generator by reference so that successive calls go on with its sequence; a copy would
// repeat the same edits for the same seed text.
std::string mutate(std::string_view seed, std::mt19937& random) {
  return testing::mutate(seed, random, kFragments, testing::Edits::Structure);
}

TEST(JsonStream, AgreesWithTheTreeOnMutatedInput) {
  const std::string entities = R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"n": 1, "s": "x",
      "l": [1, {"k": true}], "e": {"__entity": {"type": "G", "id": "g"}}, "x": {"__extn": {"fn": "decimal",
      "arg": "1.0"}}, "r": {"type": "T", "id": "i"}}, "parents": [{"type": "G", "id": "g"}], "tags": {"t": 3}}])";
  const std::string context = R"({"n": 2, "s": "a*b", "e": {"__entity": {"type": "G", "id": "g"}}, "nested":
      {"__extn": {"fn": "offset", "args": [{"__extn": {"fn": "datetime", "arg": "2024-01-01"}},
      {"__extn": {"fn": "duration", "arg": "1d"}}]}}, "set": [[1], {"a": {}}]})";
  // A fixed seed makes a failing run repeatable. Both kinds of text draw from this one generator,
  // so reordering the two calls in the loop or changing a seed text alters the inputs that follow.
  std::mt19937 random(20261213);
  int streamed = 0;
  for (int i = 0; i < 10'000; ++i) {
    streamed += check_entities(mutate(entities, random));
    streamed += check_context(mutate(context, random));
  }
  // Guards against an empty pass: a direct reader that never decided anything would still satisfy
  // agree, because the text API falls back to the tree. The floor is 300 of 20,000 texts, or 1.5
  // percent.
  EXPECT_GT(streamed, 300);  // enough of the mutated inputs stay valid
}

}  // namespace
}  // namespace halvern::cedar
