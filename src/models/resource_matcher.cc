// The allowed_resources list: an array of matcher records, each an object
// {"matcher": "..."} (other keys skipped) or a one-element array ["..."].
// Covered by tests/models/resource_matcher_test.cc.
#include "models/resource_matcher.h"

#include "models/record_names.h"
#include "models/record_reader.h"
#include "platform/json_writer.h"

namespace halvern {
namespace {

constexpr std::string_view kKeys[] = {"matcher"};
constexpr RecordForm kForm{record_names::kResourceMatcher, record_names::kResourceMatcherElements, kKeys, 1};

json::Result<ResourceMatcher> read_matcher(json::Reader& reader) {
  ResourceMatcher matcher;
  auto seen = read_record(reader, kForm, [&](std::size_t) -> json::Result<void> {
    auto text = reader.read_string(record_names::kString);
    if (!text) return std::unexpected(text.error());
    matcher.matcher = std::move(*text);
    return {};
  });
  if (!seen) return std::unexpected(seen.error());
  if (!seen->test(0)) return std::unexpected(reader.missing_field(kKeys[0]));
  return matcher;
}

}  // namespace

json::Result<std::vector<ResourceMatcher>> deserialize_resource_matchers(json::Reader& reader) {
  if (auto opened = reader.begin_array(record_names::kSequence); !opened) return std::unexpected(opened.error());
  std::vector<ResourceMatcher> matchers;
  for (;;) {
    auto more = reader.has_next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    auto matcher = read_matcher(reader);
    if (!matcher) return std::unexpected(matcher.error());
    matchers.push_back(std::move(*matcher));
  }
  if (auto closed = reader.end_array(); !closed) return std::unexpected(closed.error());
  return matchers;
}

void write_resource_matcher(std::string& out, const ResourceMatcher& matcher) {
  using namespace json::literals;
  json::ObjectWriter(out).member("matcher"_name, matcher.matcher).close();
}

}  // namespace halvern
