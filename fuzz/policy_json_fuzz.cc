// A policy as a program loads it, on any bytes: read through the three steps
// of PolicyEngine.add_policy (parse, defaults, record) and loaded into a
// fresh service, which then still decides a request. Every refusal says why.
#include <cstddef>
#include <cstdint>

#include "authz/service.h"
#include "fuzz_support.h"
#include "models/policy_json.h"
#include "platform/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halvern;
  auto value = json::parse(fuzz::as_text(data, size));
  if (!value) return 0;  // the JSON reader has its own target
  fill_policy_defaults(*value, UtcTime{1738324800, 0});  // 2025-01-31T12:00:00Z
  auto policy = policy_from_value(*value);
  if (!policy) {
    fuzz::check(!policy.error().message.empty(), "a refused record says why");
    return 0;
  }
  auto service = AuthzService::new_in_memory();
  fuzz::check(service.has_value(), "the service builds");
  const auto added = (*service)->add_policy(std::move(*policy));
  fuzz::check(added.has_value() || !added.error().message().empty(), "a refused policy says why");

  AuthorizationRequest request;
  request.principal = R"(User::"alice")";
  request.action = R"(Action::"read")";
  request.resource = R"(Document::"d")";
  request.context = json::Value(json::Object{});
  const auto response = (*service)->authorize(request);
  fuzz::check(response.has_value() || !response.error().message().empty(), "a failed authorization says why");
  return 0;
}
