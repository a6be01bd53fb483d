// The default nesting limits are safe on small thread stacks: the deepest
// input each limit accepts is parsed, evaluated, compared, printed and
// destroyed on a thread with a 256 KiB stack (1 MiB under sanitizers), and
// one level deeper is refused there. A stack overflow would crash this test.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>
#include <string_view>

#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy_set.h"
#include "cedar/schema.h"
#include "cedar/schema_data.h"

namespace halvern::cedar {
namespace {

// AddressSanitizer and ThreadSanitizer enlarge every frame (g++ names them
// with __SANITIZE_*__, clang through __has_feature).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HALVERN_SANITIZED_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HALVERN_SANITIZED_FRAMES 1
#endif
#endif

#if defined(HALVERN_SANITIZED_FRAMES)
constexpr std::size_t kSmallStack = 1024 * 1024;
#else
constexpr std::size_t kSmallStack = 256 * 1024;
#endif

void* run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

void run_on_small_stack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, kSmallStack), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, run_work, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

constexpr std::string_view kContext = R"({"a": 1, "b": true, "s": "1.2.3.4", "l": [1], "r": {"a": 1}})";

// A condition nested `levels` deep around an operand that only the request
// can supply, so that evaluation descends to the bottom instead of meeting a
// folded constant.
struct NestedShape {
  std::string_view name;
  std::string_view open;
  std::string_view inner;
  std::string_view close;
  std::string_view around = "";  // completes the condition, e.g. " == 1"
};

std::string condition(const NestedShape& shape, int levels) {
  return "permit(principal, action, resource) when { " + repeat(shape.open, levels) + std::string(shape.inner) +
         repeat(shape.close, levels) + std::string(shape.around) + " };";
}

TEST(SmallStack, DeepestAcceptedPoliciesParseAndEvaluate) {
  const NestedShape shapes[] = {
      {"parentheses", "(", "context.b", ")"},
      {"negations", "!(", "context.b", ")"},
      {"negative numbers", "-(", "context.a", ")", " == 1"},
      {"sets", "[", "context.a", "]", " == 1"},
      {"records", "{a: ", "context.a", "}", " == 1"},
      {"if conditions", "if ", "context.b", " then true else false"},
      {"if branches", "if context.b then ", "true", " else false"},
      {"function calls", "ip(", "context.s", ")", " == 1"},
      {"method calls", "context.l.contains(", "context.a", ")"},
      {"comparisons", "context.a < (", "context.a", ")"},
      {"sums", "context.a + (", "context.a", ")", " == 1"},
      {"conjunctions", "context.b && (", "context.b", ")"},
      {"attribute chains", "", "context", ".r", " == 1"},
      {"is in", "principal is User in (", "principal", ")"},
  };
  auto context = context_from_json(kContext);
  ASSERT_TRUE(context);
  auto request =
      Request::make(*EntityUid::make("User", "a"), *EntityUid::make("Action", "b"), *EntityUid::make("R", "c"), *context);
  ASSERT_TRUE(request);
  const Entities entities;
  for (const NestedShape& shape : shapes) {
    run_on_small_stack([&] {
      // The deepest nesting that parses; the next is refused by the limit.
      int levels = 0;
      while (PolicySet::parse(condition(shape, levels + 1))) ++levels;
      EXPECT_GT(levels, 100) << shape.name;
      auto deeper = PolicySet::parse(condition(shape, levels + 1));
      ASSERT_FALSE(deeper) << shape.name;
      EXPECT_EQ(deeper.error().kind(), ErrorKind::NestingLimit) << shape.name;
      auto deepest = PolicySet::parse(condition(shape, levels));
      ASSERT_TRUE(deepest) << shape.name;
      Response response = is_authorized(*request, *deepest, entities);
      EXPECT_LE(response.errors.size(), 1u) << shape.name;
    });
  }
}

std::string nested_array(int levels) { return repeat("[", levels) + "1" + repeat("]", levels); }

std::string entity_with(const std::string& value) {
  return R"([{"uid": {"type": "User", "id": "a"}, "attrs": {"x": )" + value + R"(}, "parents": []}])";
}

// The largest number of levels that accepted() takes; the next one it refuses.
int deepest_accepted(const std::function<bool(int)>& accepted) {
  int levels = 0;
  while (accepted(levels + 1)) ++levels;
  return levels;
}

TEST(SmallStack, DeepestAcceptedDataIsReadComparedAndPrinted) {
  run_on_small_stack([&] {
    auto context_of = [](int levels) {
      return context_from_json(R"({"x": )" + nested_array(levels) + R"(, "y": )" + nested_array(levels) + "}");
    };
    int levels = deepest_accepted([&](int n) { return context_of(n).has_value(); });
    EXPECT_GT(levels, 100);
    auto context = context_of(levels);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->to_string(), R"({"x": )" + nested_array(levels) + R"(, "y": )" + nested_array(levels) + "}");
    auto request = Request::make(*EntityUid::make("User", "a"), *EntityUid::make("Action", "b"),
                                 *EntityUid::make("R", "c"), *context);
    ASSERT_TRUE(request);
    auto policies = PolicySet::parse(
        "permit(principal, action, resource) when { context.x == context.y && [context.x].contains(context.y) };");
    ASSERT_TRUE(policies);
    EXPECT_EQ(is_authorized(*request, *policies, Entities()).decision, Decision::Allow);

    EXPECT_GT(deepest_accepted([](int n) { return entities_from_json(entity_with(nested_array(n))).has_value(); }),
              100);
  });
}

TEST(SmallStack, DeepestAcceptedSchemaTypesReadAndCheckData) {
  auto schema_of = [](int sets) {
    std::string type = R"({"type": "Long"})";
    for (int i = 0; i < sets; ++i) type = R"({"type": "Set", "element": )" + type + "}";
    return Schema::from_json(R"({"": {"entityTypes": {"User": {"shape": {"type": "Record", "attributes": {"x": )" +
                             type + R"(}}}}, "actions": {}}})");
  };
  run_on_small_stack([&] {
    int levels = deepest_accepted([&](int n) { return schema_of(n).has_value(); });
    EXPECT_GT(levels, 50);
    auto schema = schema_of(levels);
    ASSERT_TRUE(schema);
    EXPECT_TRUE(entities_from_json(entity_with(nested_array(levels)), *schema));
    // A mismatch at the bottom is described with the whole value and type.
    std::string wrong = repeat("[", levels) + "\"s\"" + repeat("]", levels);
    auto refused = entities_from_json(entity_with(wrong), *schema);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("type mismatch"), std::string::npos) << refused.error().message();
  });
}

}  // namespace
}  // namespace halvern::cedar
