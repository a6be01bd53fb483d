// Entity JSON on any bytes, read without a schema: a store or an error, never
// a crash. A store keeps every listed entity, answers consistently about
// their ancestors, and decides the fixed policies over it.
#include <cstddef>
#include <cstdint>

#include "cedar_fixtures.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halvern;
  const std::string_view text = fuzz::as_text(data, size);
  const auto entities = cedar::entities_from_json(text);
  if (!entities) {
    fuzz::check(!entities.error().message().empty(), "a refusal says why");
    return 0;
  }
  fuzz::check_entity_store(text, *entities);
  return 0;
}
