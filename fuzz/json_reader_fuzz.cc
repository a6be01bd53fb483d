// The JSON reader on any bytes: a value or an error, never a crash. What it
// reads writes back to a text that reads as the same value and writes the
// same again, and the skipping reader accepts whatever the full one does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halvern;
  const std::string_view text = fuzz::as_text(data, size);
  const auto value = json::parse(text);

  json::Reader skipping(text);
  const bool skipped = skipping.skip_value().has_value() && skipping.finish().has_value();
  if (!value) return 0;
  fuzz::check(skipped, "the skipping reader accepts what parse accepts");

  const std::string written = json::to_string(*value);
  const auto read_back = json::parse(written);
  fuzz::check(read_back.has_value(), "written JSON reads back");
  fuzz::check(*read_back == *value, "written JSON reads back as the same value");
  fuzz::check(json::to_string(*read_back) == written, "writing is stable");
  return 0;
}
