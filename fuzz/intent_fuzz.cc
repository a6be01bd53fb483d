// The intent declaration reader on any bytes: a declaration, none (null) or
// an error, never a crash. A declaration written back reads as the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "models/intent.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halvern;
  json::Reader reader(fuzz::as_text(data, size));
  const auto intent = deserialize_intent_declaration(reader);
  if (!intent || !reader.finish() || !intent->has_value()) return 0;

  const std::string written = json::to_string(intent_declaration_to_value(**intent));
  json::Reader again(written);
  const auto read_back = deserialize_intent_declaration(again);
  fuzz::check(read_back.has_value() && again.finish().has_value(), "a written declaration reads back");
  fuzz::check(*read_back == *intent, "a written declaration reads back the same");
  return 0;
}
