// Entity and context JSON text is read from a view of the parsed text
// (json_view.h) when there is one, and through a JSON tree otherwise. The two
// must never be told apart: on a viewed text the view reader gives exactly
// the tree reader's entities, record or error; and the text API gives the
// tree API's result or error on every text.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/entities.h"
#include "cedar/internal/json_values.h"
#include "cedar/mutation.h"
#include "platform/json_reader.h"
#include "platform/json_view.h"

namespace halvern::cedar {
namespace {

// Both results are known to be in the same state after the first line, so one test of a is enough
// to choose between dereferencing both and reading both errors. Errors count as the same when
// their messages match.
template <typename T>
bool same_outcome(const internal::Result<T>& a, const internal::Result<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  return a ? *a == *b : a.error().message() == b.error().message();
}

// Reads a text every way and checks that they agree. Returns whether the
// text was viewed.
template <typename Reader, typename ThroughText, typename ThroughTree>
bool agree(std::string_view text, Reader read, ThroughText text_api, ThroughTree tree_api) {
  // Holds whatever the reader returns for a view and stays empty until the callback runs; declval
  // only names the type and is never evaluated.
  std::optional<decltype(read(std::declval<json::View>()))> viewed;
  // The reading happens inside the callback, and only the finished result is carried out of it,
  // not the view itself.
  const bool was_viewed = json::read_view(text, json::kDefaultMaxDepth, [&](json::View root) { viewed = read(root); });
  auto tree = json::parse(text);
  auto through_text = text_api(text);
  // A view of text that the tree parser refuses would mean that the two disagree on what JSON is,
  // so both the view and the text API must fail here.
  if (!tree) {
    EXPECT_FALSE(was_viewed) << text;
    EXPECT_FALSE(through_text) << text;
    return was_viewed;
  }
  if (was_viewed) {
    // The one reader is run on the view and on the tree, and refusals are compared as well as
    // values. Both calls must return the same Result type, or same_outcome does not compile.
    EXPECT_TRUE(same_outcome(*viewed, read(*tree))) << text;
  }
  auto through_tree = tree_api(*tree);
  EXPECT_EQ(through_text.has_value(), through_tree.has_value()) << text;
  // With only one failure there is no second message to compare, and the check above has already
  // recorded the mismatch.
  if (!through_text && !through_tree) {
    EXPECT_EQ(through_text.error().message(), through_tree.error().message()) << text;
  }
  return was_viewed;
}

// The first lambda is generic because agree calls it with a json::View and with a json::Value;
// this is what puts the two forms of the same reader side by side. The other two lambdas go
// through the public functions, which return what callers see.
bool check_entities(std::string_view text, const JsonLimits& limits = {}) {
  return agree(
      text, [&](const auto& json) { return internal::entity_list_from_json(json, limits); },
      [&](std::string_view t) { return entities_from_json(t, limits); },
      [&](const json::Value& j) { return entities_from_json(j, limits); });
}

// The view and the tree are compared as bare records here, one step below the public context
// functions, so a difference can be traced either to the reader or to the choice of path.
bool check_context(std::string_view text, const JsonLimits& limits = {}) {
  return agree(
      text, [&](const auto& json) { return internal::context_record_from_json(json, limits); },
      [&](std::string_view t) { return context_from_json(t, limits); },
      [&](const json::Value& j) { return context_from_json(j, limits); });
}

// Both texts must be viewed, which rules out a silent fallback for common input. Members that
// Cedar does not use, with null, a fraction and deeper nesting among them, must not prevent that.
TEST(JsonText, ViewsOrdinaryEntitiesAndContexts) {
  EXPECT_TRUE(check_entities(R"([
    {"uid": {"type": "User", "id": "a"}, "attrs": {"n": -5, "s": "caf\u00e9 \"q\"", "b": true, "l": [3, 1, 3],
     "r": {"type": "T", "id": "i"}, "e": {"__entity": {"type": "G", "id": "g"}},
     "x": {"__extn": {"fn": "ip", "arg": "10.0.0.1"}}, "big": 9223372036854775807},
     "parents": [{"type": "G", "id": "g"}, {"__entity": {"type": "G", "id": "h"}}], "tags": {"t": [1]},
     "ignored": [null, 1.5, {"deep": [true]}]},
    {"parents": [], "attrs": {}, "uid": {"id": "b", "type": "User", "other": null}}
  ])"));
  EXPECT_TRUE(check_context(R"({"a": {"__extn": {"fn": "decimal", "args": ["1.25"]}}, "b": {}, "c": [],
                                "d": {"k": {"__entity": {"type": "A::B", "id": ""}}}})"));
}

// Cedar's errors come from the view as they come from the tree; what the
// view cannot show (a repeated key, -0, text that is not JSON) is read
// through the tree.
TEST(JsonText, ErrorsAgreeAndTheTreeReadsWhatIsNotViewed) {
  struct Case {
    std::string_view name;
    std::string_view context;
    bool viewed;
  };
  // The flag tells whether the text can be viewed, not whether Cedar accepts it: an array at the
  // root is viewed like an object. Integer size matters at two points: 9223372036854775808 is one
  // above the signed maximum but still fits an unsigned 64-bit number and is viewed, while ten
  // times that exceeds 64 bits and goes to the tree. A repeated key prevents the view at an inner
  // level too, as in the __entity row.
  const Case cases[] = {
      {"escape then more keys: a record", R"({"r": {"__entity": {"type": "G", "id": "g"}, "x": 1}})", true},
      {"escape key repeated: one escape", R"({"r": {"__entity": {"type": "G", "id": "g"}, "__entity": {"type": "G",
        "id": "h"}}})", false},
      {"expr alone", R"({"r": {"__expr": "1"}})", true},
      {"expr with another key", R"({"r": {"__expr": "1", "y": 2}})", true},
      {"a repeated key overriding a null", R"({"a": null, "a": 1})", false},
      {"a repeated plain key", R"({"a": 1, "a": 2})", false},
      {"null", R"({"a": null})", true},
      {"fraction", R"({"a": 1.5})", true},
      {"negative zero", R"({"a": -0})", false},
      {"too large", R"({"a": 9223372036854775808})", true},
      {"beyond 64 bits", R"({"a": 92233720368547758080})", false},
      {"bad extension call", R"({"a": {"__extn": {"fn": "ip", "arg": "nope"}}})", true},
      {"unknown extension function", R"({"a": {"__extn": {"fn": "nope", "arg": "x"}}})", true},
      {"trailing characters", R"({"a": 1} x)", false},
      {"not an object", R"([1])", true},
  };
  // Only the path is compared with the table; the outcomes themselves are compared inside agree,
  // which prints the text when they differ.
  for (const Case& c : cases) EXPECT_EQ(check_context(c.context), c.viewed) << c.name;

  // Besides broken members, the rows include parents given as an object and a single entity that
  // is not inside an array, so errors about the overall shape are compared too.
  const std::string_view entity_cases[] = {
      R"([{"uid": {"type": "U", "id": "a"}, "uid": {"type": "U", "id": "b"}, "attrs": {}, "parents": []}])",
      R"([{"uid": {"type": "U", "id": "a"}, "attrs": {}}])",
      R"([{"uid": {"type": "U", "id": "a"}, "attrs": {}, "parents": [], "x": "\xff"}])",
      R"([{"uid": {"type": "not a name", "id": "a"}, "attrs": {}, "parents": []}])",
      R"([{"uid": {"type": "U", "id": "a"}, "attrs": [], "parents": []}])",
      R"([{"uid": {"type": "U", "id": "a"}, "attrs": {}, "parents": {}}])",
      R"([{"uid": {"type": "U", "id": "a"}, "attrs": {}, "parents": []},
          {"uid": {"type": "U", "id": "a"}, "attrs": {"n": 1}, "parents": []}])",
      R"([{"uid": {"type": "U", "id": "a"}, "attrs": {}, "parents": [{"type": "U", "id": "a"}]}])",
      R"({"uid": {"type": "U", "id": "a"}})",
  };
  // No particular path is required for these texts, so the result is ignored and only the
  // agreement counts.
  for (std::string_view text : entity_cases) check_entities(text);
}

TEST(JsonText, NestingLimitsAgree) {
  // Each small limit is tried with every depth from 0 to 6, so the point at which values become
  // too deep must be the same for the view, the tree and the text API.
  for (std::size_t limit : {1u, 2u, 3u, 5u}) {
    for (int depth = 0; depth < 7; ++depth) {
      std::string nested = "1";
      // Even steps add an array and odd steps an object, starting from the inside: depth 2 gives
      // {"k": [1]}.
      for (int i = 0; i < depth; ++i) nested = (i % 2 == 0 ? "[" : "{\"k\": ") + nested + (i % 2 == 0 ? "]" : "}");
      check_context("{\"a\": " + nested + "}", JsonLimits{.max_value_depth = limit});
      // Here the nested value is the argument of an extension call, where a wrong argument type
      // and excessive depth can both apply; the readers must then report the same one.
      check_context("{\"a\": {\"__extn\": {\"fn\": \"decimal\", \"arg\": " + nested + "}}}",
                    JsonLimits{.max_value_depth = limit});
    }
  }
  // JSON's own limit: 127 levels are read, the 128th is refused.
  for (int levels : {120, 126, 127, 128, 200}) {
    // The object around the arrays is a level too, so 126 arrays make 127 levels and 127 arrays
    // make 128, the two sides of the limit named above. A max_value_depth of 1000 keeps Cedar's
    // own limit out of the way even at 200.
    std::string nested = "1";
    for (int i = 0; i < levels; ++i) nested = "[" + nested + "]";
    check_context("{\"a\": " + nested + "}", JsonLimits{.max_value_depth = 1000});
  }
}

constexpr std::string_view kFragments[] = {"{", "}", "[", "]", "\"", ",", ":", "null", "1.5", "-1", "true",
                                           "\"__entity\": ", "\"__extn\": ", "\"__expr\": ", "\"type\": \"T\"",
                                           "\"id\": \"i\"", "\"fn\": \"ip\"", "\"arg\": \"1.2.3.4\"", "\\u00e9",
                                           "\xc3", "\"attrs\": {}", "\"uid\": ", "\"parents\": []", "\"tags\": "};

// Fixes the fragment list and the kind of edit for this test, and advances the caller's generator
// so that each round gets new edits.
std::string mutate(std::string_view seed, std::mt19937& random) {
  return testing::mutate(seed, random, kFragments, testing::Edits::Structure);
}

TEST(JsonText, AgreesWithTheTreeOnMutatedInput) {
  // The seed texts contain each escape that takes part in a value, nested extension calls, sets
  // and records, so that a single edit can land in any of these readers.
  const std::string entities = R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"n": 1, "s": "x",
      "l": [1, {"k": true}], "e": {"__entity": {"type": "G", "id": "g"}}, "x": {"__extn": {"fn": "decimal",
      "arg": "1.0"}}, "r": {"type": "T", "id": "i"}}, "parents": [{"type": "G", "id": "g"}], "tags": {"t": 3}}])";
  const std::string context = R"({"n": 2, "s": "a*b", "e": {"__entity": {"type": "G", "id": "g"}}, "nested":
      {"__extn": {"fn": "offset", "args": [{"__extn": {"fn": "datetime", "arg": "2024-01-01"}},
      {"__extn": {"fn": "duration", "arg": "1d"}}]}}, "set": [[1], {"a": {}}]})";
  // The constant seed lets a failure be repeated. Entities and contexts share the generator, so
  // the order of the two calls is part of what determines the inputs.
  std::mt19937 random(20261213);
  int viewed = 0;
  for (int i = 0; i < 10'000; ++i) {
    viewed += check_entities(mutate(entities, random));
    viewed += check_context(mutate(context, random));
  }
  // Without a floor the test could pass while viewing nothing, since unviewed texts are only
  // compared through the tree. Each round adds up to 2 to the count, one for each text that was
  // viewed.
  EXPECT_GT(viewed, 300);  // enough of the mutated inputs stay valid JSON
}

}  // namespace
}  // namespace halvern::cedar
