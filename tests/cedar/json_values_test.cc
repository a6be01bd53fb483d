// Values nested deep around a value that fails (cedar/nested_values.h): every
// JSON value reader (the context and entities without a schema, from text or
// from a tree; entities and contexts read against a schema) answers with the
// failing value's own message, the text's first error, at any depth the
// limits admit, and a value built in code far deeper than them is refused
// with a clear error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cedar/context_reads.h"
#include "cedar/entities.h"
#include "cedar/nested_values.h"
#include "cedar/schema.h"
#include "cedar/schema_data.h"
#include "platform/json_reader.h"
#include "platform/str_cat.h"

namespace halvern::cedar {
namespace {

using nested::kDepths;
using nested::kFailingValues;
using nested::kShapes;

constexpr std::string_view kSchema = R"({"": {
  "entityTypes": {"U": {"shape": {"type": "Record", "attributes": {"x": {"type": "Long"}}}}},
  "actions": {"act": {"appliesTo": {"principalTypes": ["U"], "resourceTypes": ["U"],
                                    "context": {"type": "Record", "attributes": {"x": {"type": "Long"}}}}}}
}})";

// One way of reading a value as attribute `x`.
struct Reader {
  std::string_view name;
  std::string_view place;  // what the message says before the failing value's own
  bool typed;              // against the schema, where `x` is a Long
  // The error message, or "" when the value reads.
  std::function<std::string(const std::string& value)> read;
};

template <typename T>
std::string message_of(const std::expected<T, Error>& result) {
  return result ? "" : result.error().to_string();
}

std::string context_text(std::string_view attribute) { return str_cat(R"({"x": )", attribute, "}"); }

std::string entities_text(std::string_view attribute) {
  return str_cat(R"([{"uid": {"type": "U", "id": "u"}, "attrs": {"x": )", attribute, R"(}, "parents": []}])");
}

std::vector<Reader> readers(const Schema& schema) {
  const EntityUid action = *EntityUid::make("Action", "act");
  return {
      {"context text", "in attribute `x` on the context, ", false,
       [](const std::string& value) { return message_of(context_from_json(context_text(value))); }},
      {"context tree", "in attribute `x` on the context, ", false,
       [](const std::string& value) { return message_of(context_from_json(*json::parse(context_text(value)))); }},
      {"context tree, attribute read by a policy", "in attribute `x` on the context, ", false,
       [](const std::string& value) {
         const ContextReadTable reads(ContextReads{.whole_record = false, .attributes = {"x"}});
         return message_of(context_from_json(*json::parse(context_text(value)), reads));
       }},
      {"entities text", "in attribute `x` on `U::\"u\"`, ", false,
       [](const std::string& value) { return message_of(entities_from_json(entities_text(value))); }},
      {"entities tree", "in attribute `x` on `U::\"u\"`, ", false,
       [](const std::string& value) { return message_of(entities_from_json(*json::parse(entities_text(value)))); }},
      {"entities with a schema", "error during entity deserialization: in attribute `x` on `U::\"u\"`, ", true,
       [&schema](const std::string& value) { return message_of(entities_from_json(entities_text(value), schema)); }},
      {"context with a schema", "while parsing context, ", true,
       [&schema, action](const std::string& value) {
         return message_of(context_from_json(context_text(value), schema, action));
       }},
  };
}

class NestedFailingValues : public ::testing::Test {
 protected:
  void SetUp() override {
    auto schema = Schema::from_json(kSchema);
    ASSERT_TRUE(schema) << schema.error().to_string();
    schema_.emplace(std::move(*schema));
  }
  std::optional<Schema> schema_;
};

// Each record once read all its members again, in text order, after one of
// them failed: the work doubled per level, and 40 levels never answered.
TEST_F(NestedFailingValues, ReadingARecordAgainAtEveryLevelToFindTheFirstError) {
  for (const Reader& reader : readers(*schema_)) {
    for (const nested::Shape& shape : kShapes) {
      for (const nested::FailingValue& failing : kFailingValues) {
        for (const std::size_t depth : kDepths) {
          SCOPED_TRACE(str_cat(reader.name, ", ", shape.name, ", ", failing.name, ", depth ", depth));
          EXPECT_EQ(reader.read(nested::wrap(shape, failing.json, depth)), str_cat(reader.place, failing.message));
        }
      }
    }
  }
}

TEST_F(NestedFailingValues, TheSameShapesWithoutTheFailingValueRead) {
  for (const Reader& reader : readers(*schema_)) {
    if (reader.typed) continue;  // a nested value is no Long
    for (const nested::Shape& shape : kShapes) {
      if (shape.fails_anyway) continue;
      for (const std::size_t depth : kDepths) {
        EXPECT_EQ(reader.read(nested::wrap(shape, nested::kGoodValue, depth)), "")
            << reader.name << ", " << shape.name << ", depth " << depth;
      }
    }
  }
}

TEST_F(NestedFailingValues, AValueBuiltInCodeAHundredThousandLevelsDeepIsRefusedAtTheLimit) {
  json::Object attributes;
  attributes.set("x", nested::built_in_code(100'000));
  const json::Value context(std::move(attributes));
  const EntityUid action = *EntityUid::make("Action", "act");
  EXPECT_EQ(message_of(context_from_json(context)), "in attribute `x` on the context, values nest deeper than the limit");
  EXPECT_EQ(message_of(context_from_json(context, ContextReadTable(ContextReads::everything()))),
            "in attribute `x` on the context, values nest deeper than the limit");
  EXPECT_EQ(message_of(context_from_json(context, *schema_, action)),
            "while parsing context, values nest deeper than the limit");

  json::Object entity;
  entity.set("uid", *json::parse(R"({"type": "U", "id": "u"})"));
  entity.set("attrs", context);
  entity.set("parents", json::Value(json::Array()));
  const json::Value entities(json::Array{json::Value(std::move(entity))});
  EXPECT_EQ(message_of(entities_from_json(entities)), "in attribute `x` on `U::\"u\"`, values nest deeper than the limit");
  EXPECT_EQ(message_of(entities_from_json(entities, *schema_)),
            "error during entity deserialization: in attribute `x` on `U::\"u\"`, values nest deeper than the limit");
}

// `calls` calls of offset nested in one another, around a datetime.
std::string offsets_of_a_datetime(int calls) {
  std::string value = R"({"__extn": {"fn": "datetime", "arg": "2024-01-01"}})";
  for (int call = 0; call < calls; ++call) {
    value = str_cat(R"({"__extn": {"fn": "offset", "args": [)", value,
                    R"(, {"__extn": {"fn": "duration", "arg": "1h"}}]}})");
  }
  return value;
}

// `levels` decimal calls, each the argument of the next (in a list of
// arguments when `listed`), around a decimal text: built in code.
json::Value decimals_in_decimals(std::size_t levels, bool listed) {
  json::Value value("1.5");
  for (std::size_t level = 0; level < levels; ++level) {
    json::Object call;
    call.set("fn", "decimal");
    if (listed) {
      json::Array arguments;
      arguments.push_back(std::move(value));
      call.set("args", json::Value(std::move(arguments)));
    } else {
      call.set("arg", std::move(value));
    }
    json::Object escape;
    escape.set("__extn", std::move(call));
    value = json::Value(std::move(escape));
  }
  json::Object context;
  context.set("x", std::move(value));
  return json::Value(std::move(context));
}

// A call's argument is a level below it, but only sets and records were held
// to the limit: calls nested in calls built in code overflowed the stack.
TEST_F(NestedFailingValues, CallsInCallsOverflowedTheStackPastTheLimit) {
  const JsonLimits three{.max_value_depth = 3};
  EXPECT_EQ(message_of(context_from_json(context_text(offsets_of_a_datetime(2)), three)), "");
  EXPECT_EQ(message_of(context_from_json(context_text(offsets_of_a_datetime(3)), three)),
            "in attribute `x` on the context, values nest deeper than the limit");
  for (const bool listed : {false, true}) {
    EXPECT_EQ(message_of(context_from_json(decimals_in_decimals(2, listed))),
              "in attribute `x` on the context, type error: expected string, got decimal");
    EXPECT_EQ(message_of(context_from_json(decimals_in_decimals(100'000, listed))),
              "in attribute `x` on the context, values nest deeper than the limit");
    EXPECT_EQ(message_of(context_from_json(decimals_in_decimals(100'000, listed), *schema_,
                                           *EntityUid::make("Action", "act"))),
              "while parsing context, values nest deeper than the limit");
  }
}

}  // namespace
}  // namespace halvern::cedar
