// Growth shapes of the readers of the system's own records: the
// authorization request (models/authorization_json.h), the intent
// declaration, the two scopes of attenuate_scope, and the policy JSON that
// PolicyEngine.add_policy reads.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "attenuation/attenuate_scope.h"
#include "growth/shapes.h"
#include "growth/texts.h"
#include "models/authorization_json.h"
#include "models/intent.h"
#include "models/policy_json.h"
#include "platform/clock.h"
#include "platform/json_reader.h"

namespace halvern::growth {
namespace {

// The one fixed time that request reading, scope attenuation and policy defaults are given here,
// so every run of a size gets the same inputs and no result hangs on the machine's clock.
const UtcTime kNow{1738324800, 0};  // 2025-01-31T12:00:00Z

// --- Authorization request -----------------------------------------------------

const Reader kReadRequest = accepting([](const std::string& text) {
  // Static, so the clock is built on the first call only and later calls of a run measure the
  // parse without it. The parser gets the clock itself, where the scope and policy operations
  // below pass kNow directly.
  static const ManualClock clock(kNow);
  return parse_authorization_request(text, clock);
});

std::vector<Shape> request_shapes() {
  const ReaderShapes shape{"request", kReadRequest};
  // Turns a growing value into a whole request that carries it as its "context"; the function is
  // taken by value so it can be moved on instead of copied.
  const auto in_context = [](TextOf context) { return request_with("context", std::move(context)); };
  // The object depth shapes come in pairs that differ only in the last argument of object_nests:
  // with "1" the text is valid JSON and must be accepted, with "tru" it holds a cut-off literal
  // and must be refused. Keep the expected outcome in step with that argument, since the harness
  // checks it at each size.
  return {
      shape("context_depth_ok", "depth", Outcome::Accepted, depths(kDeepestJson),
            in_context(object_nests(kNestCopies, "1", "1"))),
      shape("context_depth_syntax_error", "depth", Outcome::Refused, depths(kDeepestJson),
            in_context(object_nests(kNestCopies, "1", "tru"))),
      shape("context_array_depth_syntax_error", "depth", Outcome::Refused, depths(kDeepestJson),
            in_context(array_nests(kNestCopies, "1", "1,"))),
      shape("context_keys", "keys", Outcome::Accepted, doubling(1024, kMostItems),
            in_context(object_of_size(string_item))),
      shape("context_repeated_key", "repeats", Outcome::Accepted, doubling(1024, kMostItems),
            in_context(repeated_member())),
      shape("context_elements", "elements", Outcome::Accepted, doubling(1024, kMostItems),
            in_context(array_of_size(number_item))),
      shape("long_string", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes),
            in_context(member("s", long_string()))),
      shape("long_escapes", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes),
            in_context(member("s", escaped_string()))),
      shape("long_key", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes), in_context(long_key())),
      shape("long_principal", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes),
            [](std::size_t bytes) {
              // In a raw string the backslashes reach the JSON, where they escape the quotes of
              // the entity id: for 3 bytes the principal decodes to Agent::"ppp". The size counts
              // the filler letters alone; the fixed text around them does not grow, so doubling
              // the size very nearly doubles the input.
              return R"({"principal":"Agent::\")" + std::string(bytes, 'p') +
                     R"(\"","action":"Action::\"invoke\"","resource":"Tool::\"search\""})";
            }),
      // Members the reader does not know, each skipped with its value.
      shape("unknown_members", "members", Outcome::Accepted, doubling(1024, kMostItems),
            [](std::size_t count) {
              // For i = 0 this is "x0":{"y":[1,"z"]}. The number keeps the keys distinct, and the
              // nested value means that skipping a member takes more than passing one scalar.
              const auto unknown = [](std::size_t i) { return "\"x" + std::to_string(i) + R"(":{"y":[1,"z"]})"; };
              // The unknown members sit between "action" and "resource", so a reader going through
              // the text in order has to get past them before it meets the resource. The commas
              // around the joined part are fixed, so a count of 0 would leave two in a row and
              // break the JSON; the sizes start at 1024.
              return R"({"principal":"Agent::\"agent-7\"","action":"Action::\"invoke\"",)" +
                     joined(count, ",", unknown) + R"(,"resource":"Tool::\"search\""})";
            }),
      shape("intent_expected_actions", "actions", Outcome::Accepted, doubling(1024, kMostItems),
            request_with("intent", object_with(R"("objective":"o","category":"research")", "expected_actions",
                                               array_of_size(string_item)))),
  };
}

// --- Intent declaration ----------------------------------------------------------

const Reader kReadIntent = [](const std::string& text) {
  // The declaration is read from a reader made for this call, and finish() is asked only once that
  // read succeeded; both must succeed for the text to count as accepted.
  json::Reader reader(text);
  return deserialize_intent_declaration(reader).has_value() && reader.finish().has_value();
};

// An intent declaration whose member `name` is value(size).
TextOf intent_with(std::string_view name, TextOf value) {
  // Objective and category stay the same at each size, so only the named member makes the text
  // grow.
  return object_with(R"("objective":"summarise the quarter","category":"research")", name, std::move(value));
}

// The same pairing as for requests: the two metadata shapes differ in the innermost text, where
// "nul" is no JSON literal and so must be refused.
std::vector<Shape> intent_shapes() {
  const ReaderShapes shape{"intent", kReadIntent};
  return {
      shape("metadata_depth_ok", "depth", Outcome::Accepted, depths(kDeepestJson),
            intent_with("metadata", object_nests(kNestCopies, "1", "1"))),
      shape("metadata_depth_syntax_error", "depth", Outcome::Refused, depths(kDeepestJson),
            intent_with("metadata", object_nests(kNestCopies, "1", "nul"))),
      shape("expected_resources", "resources", Outcome::Accepted, doubling(1024, kMostItems),
            intent_with("expected_resources", array_of_size(string_item))),
      shape("long_justification_escapes", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes),
            intent_with("justification", escaped_string())),
  };
}

// --- Scopes (attenuate_scope) ------------------------------------------------------

std::string string_list(std::size_t count, std::string_view prefix) {
  // With prefix "tool_" the items are "tool_0", "tool_1" and so on, so a shorter list with the
  // same prefix is a subset of a longer one. The prefix goes in unescaped and must hold no quote
  // or backslash.
  const auto item = [&](std::size_t i) { return "\"" + std::string(prefix) + std::to_string(i) + "\""; };
  return "[" + joined(count, ",", item) + "]";
}

// Like string_list, but each item is an object, such as {"matcher":"doc/0"}. The same numbering
// makes a shorter list a subset of a longer one.
std::string matcher_list(std::size_t count, std::string_view prefix) {
  return "[" +
         joined(count, ",",
                [&](std::size_t i) { return R"({"matcher":")" + std::string(prefix) + std::to_string(i) + R"("})"; }) +
         "]";
}

std::string granted_scope(std::string_view tools, std::string_view resources, std::string_view intents,
                          std::string_view more_members = "") {
  // The three lists are spliced in as finished JSON, not quoted here. more_members follows
  // "depth":1 directly, so unless it is empty it must begin with its own comma.
  return R"({"allowed_tools":)" + std::string(tools) + R"(,"allowed_resources":)" + std::string(resources) +
         R"(,"allowed_intents":)" + std::string(intents) + R"(,"max_depth":3,"time_budget_seconds":600,"depth":1)" +
         std::string(more_members) + "}";
}

// The limits asked for lie below those granted_scope gives, a depth of 1 against 3 and 60 seconds
// against 600, and stay fixed, so the shapes differ only in their lists and extra members.
std::string requested_scope(std::string_view tools, std::string_view resources, std::string_view intents) {
  return R"({"allowed_tools":)" + std::string(tools) + R"(,"allowed_resources":)" + std::string(resources) +
         R"(,"allowed_intents":)" + std::string(intents) + R"(,"max_depth":1,"time_budget_seconds":60})";
}

// The parent's scope and the requested one, for a size.
using ScopesOf = std::function<std::pair<std::string, std::string>(std::size_t size)>;

// attenuate_scope refuses texts that do not read; a decision (Allow or Deny)
// is an acceptance.
Shape scope_shape(std::string name, std::string unit, Outcome expected, std::vector<std::size_t> sizes,
                  ScopesOf scopes_of) {
  // Gives the rows names such as scope.tools_subset. The members not named here keep their
  // defaults: no shared set-up, and no growth limit below that of Settings.
  return Shape{.name = "scope." + name,
               .size_unit = std::move(unit),
               .expected = expected,
               .sizes = std::move(sizes),
               .make = [scopes_of = std::move(scopes_of)](std::size_t size) {
                 // Both texts are built when the trial is made, outside the measured run.
                 // std::function needs a copyable callable, and through the shared pointer copies
                 // of the trial share the strings, which stay alive as long as a run can use them.
                 auto texts = std::make_shared<const std::pair<std::string, std::string>>(scopes_of(size));
                 // Nothing has to be restored between runs, because run only reads the const
                 // texts; hence the empty prepare.
                 return Trial{.prepare = {}, .run = [texts] {
                                return attenuate_scope(texts->first, texts->second, kNow).has_value();
                              }};
               }};
}

std::vector<Shape> scope_shapes() {
  return {
      scope_shape("tools_subset", "tools", Outcome::Accepted, doubling(1024, kMostItems),
                  [](std::size_t count) {
                    // At 1024 tools the parent grants tool_0 to tool_1023 and the request asks for
                    // tool_0 to tool_511, so each requested name is in the granted list. Both
                    // lists double with the size, so a scan of the whole grant for each name would
                    // show up as quadratic.
                    return std::pair(granted_scope(string_list(count, "tool_"), "[]", "[]"),
                                     requested_scope(string_list(count / 2, "tool_"), "[]", "[]"));
                  }),
      scope_shape("tools_not_subset", "tools", Outcome::Accepted, doubling(1024, kMostItems),
                  [](std::size_t count) {
                    // The prefixes differ, so no requested name is in the grant and a search for
                    // one cannot end early on a match. The shape is still Accepted, because a
                    // denial is a decision too.
                    return std::pair(granted_scope(string_list(count, "tool_"), "[]", "[]"),
                                     requested_scope(string_list(count, "other_"), "[]", "[]"));
                  }),
      scope_shape("resources_subset", "matchers", Outcome::Accepted, doubling(1024, kMostItems),
                  [](std::size_t count) {
                    // The tool list is the same single entry on both sides, which leaves the
                    // matchers as the only part that grows; half of the granted ones are
                    // requested.
                    return std::pair(granted_scope(R"(["t"])", matcher_list(count, "doc/"), "[]"),
                                     requested_scope(R"(["t"])", matcher_list(count / 2, "doc/"), "[]"));
                  }),
      scope_shape("intents_subset", "intents", Outcome::Accepted, doubling(1024, kMostItems),
                  [](std::size_t count) {
                    return std::pair(granted_scope(R"(["t"])", "[]", string_list(count, "intent_")),
                                     requested_scope(R"(["t"])", "[]", string_list(count / 2, "intent_")));
                  }),
      scope_shape("unknown_member_depth_syntax_error", "depth", Outcome::Refused, depths(kDeepestJson),
                  [](std::size_t depth) {
                    // object_nests returns a function of the size, called here at once because the
                    // text must be spliced into a larger one. The trailing comma in "[1,]" is not
                    // valid JSON.
                    const std::string nest = object_nests(kNestCopies, "1", "[1,]")(depth);
                    // Only the granted scope carries the broken member; the requested one is well
                    // formed, so the expected refusal has to come from reading the parent's text.
                    return std::pair(granted_scope(R"(["t"])", "[]", "[]", ",\"extra\":" + nest),
                                     requested_scope(R"(["t"])", "[]", "[]"));
                  }),
      scope_shape("long_tool_name", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes),
                  [](std::size_t bytes) {
                    // One name makes up the whole list and both scopes get the same text, so
                    // finding the requested tool equal to the granted one means comparing names
                    // that match to their last byte.
                    const std::string tools = "[" + long_json_string(bytes) + "]";
                    return std::pair(granted_scope(tools, "[]", "[]"), requested_scope(tools, "[]", "[]"));
                  }),
  };
}

// --- Policy JSON (the three steps of PolicyEngine.add_policy) -------------------

const Reader kReadPolicyJson = [](const std::string& text) {
  // Returning early on a parse failure keeps *value from being used when there is none. The
  // defaults are written into the parsed value in place before it is converted, and as each call
  // parses afresh, what one run fills in does not carry over to the next.
  auto value = json::parse(text);
  if (!value) return false;
  fill_policy_defaults(*value, kNow);
  return policy_from_value(*value).has_value();
};

// A policy record whose member `name` is value(size).
TextOf policy_json_with(std::string_view name, TextOf value) {
  // The semicolon inside the code text also matters to C++: without it, the closing parenthesis
  // and quote would end the raw string early.
  return object_with(R"("id":"p","name":"policy","code":"permit(principal, action, resource);")", name,
                     std::move(value));
}

std::vector<Shape> policy_json_shapes() {
  const ReaderShapes shape{"policy_json", kReadPolicyJson};
  return {
      shape("metadata_depth_ok", "depth", Outcome::Accepted, depths(kDeepestJson),
            policy_json_with("metadata", object_nests(kNestCopies, "1", "1"))),
      shape("metadata_depth_syntax_error", "depth", Outcome::Refused, depths(kDeepestJson),
            policy_json_with("metadata", object_nests(kNestCopies, "1", "{]"))),
      shape("metadata_keys", "keys", Outcome::Accepted, doubling(1024, kMostItems),
            policy_json_with("metadata", object_of_size(number_item))),
      // "name" given again and again: the last one counts.
      shape("repeated_key", "repeats", Outcome::Accepted, doubling(1024, kMostItems),
            [](std::size_t repeats) {
              // With 3 repeats the names are n0, n1 and n2. The text grows while the object has
              // just two distinct keys, so this measures handling of duplicates, not of a large
              // object.
              return R"({"code":"permit(principal, action, resource);",)" +
                     joined(repeats, ",", [](std::size_t i) { return "\"name\":\"n" + std::to_string(i) + "\""; }) +
                     "}";
            }),
      shape("long_code_escapes", "bytes", Outcome::Accepted, doubling(1 << 16, kMostBytes),
            wrapped(R"({"name":"p","code":)", escaped_string(), "}")),
  };
}

}  // namespace

std::vector<Shape> record_reader_shapes() {
  std::vector<Shape> shapes;
  // The list holds plain function pointers, so a new group must be a function with no parameters
  // that returns std::vector<Shape>. Their order here is the order of the shapes returned.
  for (auto part : {request_shapes, intent_shapes, scope_shapes, policy_json_shapes}) {
    // The vector part() returns lives until its loop ends, so its shapes can be moved out, sparing
    // copies of their size lists and captured texts.
    for (Shape& shape : part()) shapes.push_back(std::move(shape));
  }
  return shapes;
}

}  // namespace halvern::growth
