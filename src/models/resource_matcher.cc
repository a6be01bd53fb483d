// The allowed_resources list: an array of matcher records, each an object
// {"matcher": "..."} (other keys skipped) or a one-element array ["..."].
// Covered by tests/models/resource_matcher_test.cc.
#include "models/resource_matcher.h"

#include "models/record_names.h"
#include "models/record_reader.h"
#include "platform/json_writer.h"
#include "platform/result_macros.h"

namespace halvern {
namespace {

// Reads a list of resource patterns from the pull reader and writes single entries back as JSON.
// deserialize_resource_matchers walks the outer array and hands each element to read_matcher,
// where read_record uses kForm to tell the object form from the array form. The writer emits just
// the object form, which the reader accepts again.
constexpr std::string_view kKeys[] = {"matcher"};
constexpr RecordForm kForm{record_names::kResourceMatcher, record_names::kResourceMatcherElements, kKeys, 1};

json::Result<ResourceMatcher> read_matcher(json::Reader& reader) {
  ResourceMatcher matcher;
  // The index can be ignored because kKeys has one entry, so it is 0 on each call.
  HALVERN_ASSIGN_OR_RETURN(const FieldsSeen seen, read_record(reader, kForm, [&](std::size_t) -> json::Result<void> {
    HALVERN_ASSIGN_OR_RETURN(matcher.matcher, reader.read_string(record_names::kString));
    return {};
  }));
  // Reached without the field by an object lacking the key; an empty array has already failed in
  // read_record, as kForm requires one element.
  if (!seen.test(0)) return std::unexpected(reader.missing_field(kKeys[0]));
  return matcher;
}

}  // namespace

json::Result<std::vector<ResourceMatcher>> deserialize_resource_matchers(json::Reader& reader) {
  HALVERN_RETURN_IF_ERROR(reader.begin_array(record_names::kSequence));
  std::vector<ResourceMatcher> matchers;
  for (;;) {
    HALVERN_ASSIGN_OR_RETURN(auto more, reader.has_next_element());
    if (!more) break;
    HALVERN_ASSIGN_OR_RETURN(auto matcher, read_matcher(reader));
    matchers.push_back(std::move(matcher));
  }
  HALVERN_RETURN_IF_ERROR(reader.end_array());
  return matchers;
}

void write_resource_matcher(std::string& out, const ResourceMatcher& matcher) {
  using namespace json::literals;
  json::ObjectWriter(out).member("matcher"_name, matcher.matcher).close();
}

}  // namespace halvern
