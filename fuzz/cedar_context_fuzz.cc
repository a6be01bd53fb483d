// Context JSON on any bytes, read without a schema and against the fixed
// schema for each action: a record or an error, never a crash. A context is
// then validated with its request and decided by the fixed policies.
#include <cstddef>
#include <cstdint>

#include "cedar_fixtures.h"
#include "fuzz_support.h"

namespace {

using namespace halvern;
using namespace halvern::cedar;

void decide(const fuzz::CedarWorld& world, const Value& context) {
  for (const Request& request : world.requests(context)) {
    fuzz::check_response(world.policies, is_authorized(request, world.policies, world.entities));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const fuzz::CedarWorld& world = fuzz::cedar_world();
  if (const auto context = context_from_json(text)) {
    decide(world, *context);
  } else {
    fuzz::check(!context.error().message().empty(), "a refusal says why");
  }
  for (const EntityUid& action : world.actions) {
    const auto context = context_from_json(text, world.schema, action);
    if (!context) {
      fuzz::check(!context.error().message().empty(), "a refusal says why");
      continue;
    }
    const auto request = Request::make(world.principals[0], action, world.resources[0], *context);
    fuzz::check(request.has_value(), "a context read against the schema makes a request");
    (void)validate_request(*request, world.schema);
  }
  return 0;
}
