// The authorization request reader on any bytes: a request or an error, never
// a crash. What a request carries can be answered: its timestamp, request id
// and context go into a response that writes as JSON, and its intent writes
// back to a text that reads as the same declaration.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "models/authorization_json.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halvern;
  const ManualClock clock(UtcTime{1738324800, 0});  // 2025-01-31T12:00:00Z
  const auto request = parse_authorization_request(fuzz::as_text(data, size), clock);
  if (!request) {
    fuzz::check(!request.error().message.empty(), "a refusal says why");
    return 0;
  }
  const AuthorizationResponse response{.decision = "Deny",
                                       .reason = "fuzz",
                                       .request_id = request->request_id.value_or(""),
                                       .timestamp = request->timestamp,
                                       .details = json::Object{},
                                       .execution_id = request->execution_id};
  const auto written = write_authorization_response(response);
  fuzz::check(written.has_value(), "a request's timestamp can be answered");
  fuzz::check(json::parse(*written).has_value(), "a response is JSON");
  fuzz::check(json::parse(json::to_string(request->context)).has_value(), "a request's context writes as JSON");

  if (request->intent) {
    const std::string intent_text = json::to_string(intent_declaration_to_value(*request->intent));
    json::Reader reader(intent_text);
    const auto read_back = deserialize_intent_declaration(reader);
    fuzz::check(read_back.has_value() && reader.finish().has_value() && *read_back == request->intent,
                "a request's intent writes back to the same declaration");
  }
  return 0;
}
