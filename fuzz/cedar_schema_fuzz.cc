// Schema JSON on any bytes: a schema or an error, never a crash. A schema is
// then used as the service uses one: the fixed entities and a context for
// each action are read against it (their refusals name types of the fuzzed
// schema), requests are validated, and the action hierarchy is checked.
#include <cstddef>
#include <cstdint>

#include "cedar_fixtures.h"
#include "fuzz_support.h"

namespace {

using namespace halvern;
using namespace halvern::cedar;

// Each action costs a context read and a request check.
constexpr std::size_t kMaxActionsUsed = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto schema = Schema::from_json(fuzz::as_text(data, size));
  if (!schema) {
    fuzz::check(!schema.error().message().empty(), "a refusal says why");
    return 0;
  }
  const auto data_entities = entities_from_json(fuzz::kEntitiesJson, *schema);
  if (!data_entities) fuzz::check(!data_entities.error().message().empty(), "a refusal says why");

  const auto action_entities = make_entities({}, *schema);
  fuzz::check(action_entities.has_value(), "a schema's own action entities form a store");
  std::size_t used = 0;
  for (const ActionSchema& action : schema->actions()) {
    if (used++ == kMaxActionsUsed) break;
    fuzz::check_ancestors(*action_entities, action.uid);
    // Compared whole: asking is_descendant_of about each group of a deep
    // chain would cost the chain's square.
    fuzz::check(action_entities->ancestors(action.uid) == schema->action_ancestors(action.uid),
                "an action's entity is in each of its groups and no other");
    const auto context = context_from_json(fuzz::kContextJson, *schema, action.uid);
    if (!context) continue;
    const auto& world = fuzz::cedar_world();
    auto request = Request::make(world.principals[0], action.uid, world.resources[0], *context);
    if (request) (void)validate_request(*request, *schema);
  }
  return 0;
}
