// Entity JSON on any bytes, read against the fixed schema: a store or an
// error, never a crash. A store keeps every listed entity and the schema's
// action groups, answers consistently about ancestors, and decides the fixed
// policies over it.
#include <cstddef>
#include <cstdint>

#include "cedar_fixtures.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halvern;
  const std::string_view text = fuzz::as_text(data, size);
  const auto entities = cedar::entities_from_json(text, fuzz::cedar_world().schema);
  if (!entities) {
    fuzz::check(!entities.error().message().empty(), "a refusal says why");
    return 0;
  }
  fuzz::check(entities->is_descendant_of(fuzz::uid("Action", "view"), fuzz::uid("Action", "read")),
              "the schema's action groups are in the store");
  fuzz::check_entity_store(text, *entities);
  return 0;
}
