// The delegation_scope and subject context values.
#include <gtest/gtest.h>

#include "authz/context/context_values.h"
#include "authz/gates/request_checks.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace halvern {
namespace {

// Checks the JSON that policies see for delegation_scope and subject, and the inputs for which no
// value is built. The scope test takes the same route as a request: read_request_facts turns the
// context into an optional handle id, which delegation_scope_value then looks up in a store. A
// null store, an id that cannot be read, an unknown handle and an invalidated one all end as an
// empty optional. The subject test feeds verified subjects in directly.
const Uuid kLive = Uuid::from_u128(0x10, 1);
const Uuid kGone = Uuid::from_u128(0x10, 2);

// Takes text rather than a Uuid, so that a test can also present an id that does not parse.
json::Value context_naming(std::string_view id) {
  return json::Value(json::Object::from_entries({{"run_handle_id", json::Value(id)}}));
}

// The run handle a request with the context presents.
std::optional<Uuid> presented(const json::Value& context) { return read_request_facts(context).run_handle_id; }

TEST(DelegationScopeValue, DescribesOnlyALiveHandle) {
  RunHandleStore store;
  ASSERT_TRUE(store.register_handle(RunHandle{
      .scope = GrantedScope{.allowed_tools = {"t1", "t2"},
                            .allowed_resources = {{"r"}},
                            .max_depth = 3,
                            .time_budget_seconds = 60,
                            .depth = 1},
      .run_handle_id = kLive,
      .parent_run_handle_id = kLive}));
  ASSERT_TRUE(store.register_handle(RunHandle{.run_handle_id = kGone, .parent_run_handle_id = kGone}));
  // The handle is registered first and invalidated afterwards, so the lookup below meets a handle
  // the store once accepted. An id it never saw is a separate case.
  store.invalidate_run_handle(kGone, InvalidationReason::OperatorKill);

  const auto value = delegation_scope_value(&store, presented(context_naming(kLive.to_string())));
  ASSERT_TRUE(value);
  // The comparison is on text, so key order counts too. Resources and the time budget are left
  // out, unset intents appear as an empty array, and max_depth and depth are written as granted (3
  // and 1), not as the 2 levels left.
  EXPECT_EQ(json::to_string(*value), R"({"allowed_actions":["t1","t2"],"allowed_intents":[],"max_depth":3,"depth":1})");

  // A null store is valid input, and even the live handle then has no value.
  EXPECT_FALSE(delegation_scope_value(nullptr, presented(context_naming(kLive.to_string()))));
  EXPECT_FALSE(delegation_scope_value(&store, presented(context_naming(kGone.to_string()))));
  EXPECT_FALSE(delegation_scope_value(&store, presented(context_naming(Uuid::from_u128(9, 9).to_string()))));
  EXPECT_FALSE(delegation_scope_value(&store, presented(context_naming("not a uuid"))));
  EXPECT_FALSE(delegation_scope_value(&store, presented(json::parse(R"({"run_handle_id":7})").value())));
  EXPECT_FALSE(delegation_scope_value(&store, presented(json::Value())));
}

// A subject without an issuer gives no value, just as an absent subject does.
TEST(SubjectValue, NeedsAnIssuer) {
  EXPECT_FALSE(subject_value(std::nullopt));
  EXPECT_FALSE(subject_value(VerifiedSubject{.subject = "s"}));
  const auto value = subject_value(VerifiedSubject{.issuer = "iss", .subject = "s"});
  ASSERT_TRUE(value);
  EXPECT_EQ(json::to_string(*value), R"({"iss":"iss","sub":"s","entitlements":[]})");
  // Entitlements keep the order they came in: b before a, not sorted.
  EXPECT_EQ(json::to_string(*subject_value(VerifiedSubject{.issuer = "i", .subject = "s", .entitlements = {"b", "a"}})),
            R"({"iss":"i","sub":"s","entitlements":["b","a"]})");
}

}  // namespace
}  // namespace halvern
