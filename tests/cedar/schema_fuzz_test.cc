// Seeded, size-capped fuzzing of the schema reader and of the entity and
// context readers that a schema directs: every truncation of a valid input
// and a few thousand random byte edits must give a value or an error, never a
// crash or a hang.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "cedar/schema.h"
#include "cedar/schema_data.h"

namespace halvern::cedar {
namespace {

// Mixes the forms the readers must cope with: a common type in the empty namespace used
// unqualified from `App` (`Ip`), an enum entity type, tags, an optional attribute and an action
// with a context. The text must stay valid, since both tests need it to read unedited.
constexpr std::string_view kSchema = R"({
  "": {"commonTypes": {"Ip": {"type": "Extension", "name": "ipaddr"}},
       "entityTypes": {"Root": {}}, "actions": {"all": {}}},
  "App": {
    "commonTypes": {"Address": {"type": "Record", "attributes": {"zip": {"type": "Long"},
                                "ip": {"type": "Ip", "required": false}}}},
    "entityTypes": {
      "User": {"memberOfTypes": ["Group", "Root"], "tags": {"type": "Set", "element": {"type": "String"}},
               "shape": {"type": "Record", "attributes": {"address": {"type": "Address"},
                         "boss": {"type": "EntityOrCommon", "name": "User", "required": false},
                         "color": {"type": "Entity", "name": "Color", "required": false}}}},
      "Group": {"annotations": {"doc": "group"}},
      "Color": {"enum": ["red", "green"]}
    },
    "actions": {
      "read": {"memberOf": [{"id": "all", "type": "Action"}]},
      "view": {"memberOf": [{"id": "read"}], "appliesTo": {"principalTypes": ["User"], "resourceTypes": ["Group"],
               "context": {"type": "Record", "attributes": {"from": {"type": "Ip"}, "when": {"type": "datetime"}}}}}
    }
  }
})";

// Must conform to kSchema. `boss` is a bare type and id while `color` uses the `__entity` wrapper,
// so edits reach both spellings of an entity reference.
constexpr std::string_view kEntities = R"([
  {"uid": {"type": "App::User", "id": "a"}, "parents": [{"type": "App::Group", "id": "g"}],
   "attrs": {"address": {"zip": 1, "ip": "10.0.0.1"}, "boss": {"type": "App::User", "id": "b"},
             "color": {"__entity": {"type": "App::Color", "id": "red"}}},
   "tags": {"t": ["x", "y"]}},
  {"uid": {"type": "App::Action", "id": "read"}, "attrs": {}, "parents": [{"type": "Action", "id": "all"}]}
])";

constexpr std::string_view kContext = R"({"from": {"fn": "ip", "arg": "::1"}, "when": "2024-06-01T10:00:00Z"})";

// Runs `read` on every prefix of `text` and on random edits of it.
template <typename Read>
void fuzz(std::string_view text, Read read, std::uint32_t seed) {
  // The bound is `<=`, so the last call passes the whole unedited text; that call alone keeps the
  // tests' `accepted` counts above zero.
  for (std::size_t length = 0; length <= text.size(); ++length) read(text.substr(0, length));
  // The standard fixes this engine's output, and taking remainders avoids the library-dependent
  // distributions, so a seed repeats the same edits everywhere.
  std::mt19937 random(seed);
  const std::string_view alphabet = "{}[]:,\"\\ 0123456789-.eEtrufalsn_xyzAT";
  for (int round = 0; round < 3000; ++round) {
    std::string edited(text);
    int edits = 1 + static_cast<int>(random() % 4);
    // Erasing can empty the text, and the remainder by its size below would then divide by zero.
    for (int i = 0; i < edits && !edited.empty(); ++i) {
      std::size_t at = random() % edited.size();
      char replacement = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: edited[at] = replacement; break;
        case 1: edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), replacement); break;
        // Removes 1 to 8 bytes; erase stops at the end of the string, so a count reaching past it
        // is harmless.
        default: edited.erase(at, 1 + random() % 8); break;
      }
    }
    // `edited` dies with this round, so `read` must not keep the view.
    read(edited);
  }
}

TEST(SchemaFuzzTest, SchemaReaderNeverCrashes) {
  std::size_t accepted = 0;
  fuzz(kSchema, [&](std::string_view text) { accepted += Schema::from_json(text).has_value(); }, 11);
  EXPECT_GT(accepted, 0u);
}

TEST(SchemaFuzzTest, SchemaDirectedEntityAndContextReadersNeverCrash) {
  auto schema = Schema::from_json(kSchema);
  ASSERT_TRUE(schema) << schema.error().to_string();
  auto entities = entities_from_json(kEntities, *schema);
  ASSERT_TRUE(entities) << entities.error().to_string();
  const EntityUid view = *EntityUid::make("App::Action", "view");
  ASSERT_TRUE(context_from_json(kContext, *schema, view));

  // One counter serves both runs, so the final check cannot tell which reader accepted; the
  // assertions above establish that each unedited input reads.
  std::size_t accepted = 0;
  fuzz(kEntities, [&](std::string_view text) { accepted += entities_from_json(text, *schema).has_value(); }, 12);
  fuzz(kContext, [&](std::string_view text) { accepted += context_from_json(text, *schema, view).has_value(); }, 13);
  EXPECT_GT(accepted, 0u);
}

}  // namespace
}  // namespace halvern::cedar
