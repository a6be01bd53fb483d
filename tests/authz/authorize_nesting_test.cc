// AuthzService::authorize on contexts nested deep (cedar/nested_values.h): a
// failing value at the bottom is refused with its own message at every depth
// a request text can carry, the same shape without it is decided, and values
// built in code far deeper than any text are refused or carried without
// exhausting the stack.
#include <string>
#include <string_view>

#include "authorize_fixture.h"
#include "cedar/nested_values.h"
#include "platform/str_cat.h"

namespace halvern {
namespace {

namespace nested = cedar::nested;
using testing_support::request_from;
using testing_support::TestService;

constexpr std::string_view kReadsX = "permit(principal, action, resource) when { context has x };";

AuthorizationRequest request_with_x(std::string_view value) {
  return request_from(str_cat(R"({"principal":"User::\"u\"","action":"read","resource":"doc","context":{"x":)", value,
                              "}}"));
}

TEST(AuthorizeNestedContext, AFailingValueAtTheBottomIsRefusedWithItsMessage) {
  TestService test;
  test.add_policy("reads-x", std::string(kReadsX));
  for (const nested::Shape& shape : nested::kShapes) {
    for (const nested::FailingValue& failing : nested::kFailingValues) {
      for (const std::size_t depth : nested::kDepths) {
        SCOPED_TRACE(str_cat(shape.name, ", ", failing.name, ", depth ", depth));
        const auto refused = test.authorize(request_with_x(nested::wrap(shape, failing.json, depth)));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(),
                  str_cat("Cedar policy evaluation error: Context creation error: in attribute `x` on the context, ",
                          failing.message));
      }
    }
  }
}

TEST(AuthorizeNestedContext, TheSameShapeWithoutAFailingValueIsDecided) {
  TestService test;
  test.add_policy("reads-x", std::string(kReadsX));
  for (const nested::Shape& shape : nested::kShapes) {
    if (shape.fails_anyway) continue;
    for (const std::size_t depth : nested::kDepths) {
      EXPECT_EQ(test.decide(request_with_x(nested::wrap(shape, nested::kGoodValue, depth))).decision, "Allow")
          << shape.name << ", depth " << depth;
    }
  }
}

TEST(AuthorizeNestedContext, ValuesBuiltInCodeAHundredThousandLevelsDeep) {
  constexpr std::size_t kLevels = 100'000;
  TestService test;
  test.add_policy("reads-x", std::string(kReadsX));
  AuthorizationRequest request = request_with_x("1");
  request.context.as_object().set("x", nested::built_in_code(kLevels));
  const auto refused = test.authorize(request);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Invalid request: context nests deeper than 126 levels");

  // An intent's metadata is carried, never read as Cedar: the request is decided.
  request = request_from(R"({"principal":"User::\"u\"","action":"read","resource":"doc","context":{},)"
                         R"("intent":{"objective":"answer","category":"customer_support"}})");
  request.intent->metadata = nested::built_in_code(kLevels);
  EXPECT_EQ(test.decide(request).decision, "Deny");
}

}  // namespace
}  // namespace halvern
