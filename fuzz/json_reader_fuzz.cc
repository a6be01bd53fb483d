// The JSON reader on any bytes: a value or an error, never a crash. What it
// reads writes back to a text that reads as the same value and writes the
// same again; the skipping reader accepts whatever the full one does; and the
// deepest nesting limit accepts whatever the default one does. parse()
// (which takes a fast path for whole texts) agrees with the pull reader on
// every text, value for value and error for error. Values are read up to the
// deepest limit, so copying, comparing, writing and destroying meet deep
// nesting too.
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

  json::Reader pulling(text);
  auto pulled = pulling.read_value();
  if (pulled) {
    if (auto end = pulling.finish(); !end) pulled = std::unexpected(end.error());
  }
  fuzz::check(value.has_value() == pulled.has_value(), "parse and the pull reader accept the same texts");
  if (value) {
    fuzz::check(*value == *pulled && json::to_string(*value) == json::to_string(*pulled),
                "parse and the pull reader read the same value");
  } else {
    fuzz::check(value.error().to_string() == pulled.error().to_string(),
                "parse and the pull reader give the same error");
  }

  const auto deep = json::parse(text, json::kMaxSupportedDepth);
  json::Reader skipping(text);
  const bool skipped = skipping.skip_value().has_value() && skipping.finish().has_value();
  if (value) {
    fuzz::check(skipped, "the skipping reader accepts what parse accepts");
    fuzz::check(deep.has_value() && *deep == *value, "the deepest limit reads what the default reads");
  }
  if (!deep) return 0;

  const json::Value copy = *deep;
  fuzz::check(copy == *deep, "a copy equals its original");
  const std::string written = json::to_string(*deep);
  const auto read_back = json::parse(written, json::kMaxSupportedDepth);
  fuzz::check(read_back.has_value(), "written JSON reads back");
  fuzz::check(*read_back == *deep, "written JSON reads back as the same value");
  fuzz::check(json::to_string(*read_back) == written, "writing is stable");
  return 0;
}
