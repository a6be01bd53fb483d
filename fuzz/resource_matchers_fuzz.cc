// The resource matcher list reader on any bytes: a list or an error, never a
// crash. A list written back reads as the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "models/resource_matcher.h"
#include "platform/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halvern;
  json::Reader reader(fuzz::as_text(data, size));
  const auto matchers = deserialize_resource_matchers(reader);
  if (!matchers || !reader.finish()) return 0;

  std::string written = "[";
  for (const ResourceMatcher& matcher : *matchers) {
    if (written.size() > 1) written += ',';
    write_resource_matcher(written, matcher);
  }
  written += ']';
  json::Reader again(written);
  const auto read_back = deserialize_resource_matchers(again);
  fuzz::check(read_back.has_value() && again.finish().has_value(), "a written list reads back");
  fuzz::check(*read_back == *matchers, "a written list reads back the same");
  return 0;
}
