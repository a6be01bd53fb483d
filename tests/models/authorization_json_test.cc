/*
 * Checks the request reader and the response writer by exact text. Requests go through read(),
 * which flattens an accepted request into one line or returns the error text, so a single table
 * can hold accepted forms and refusals alike. A fixed clock supplies the time wherever a request
 * has none. Responses go the other way: a filled structure is written and compared with the whole
 * JSON text, or only with its timestamp where the time format is the point. Member order, null
 * against absent, and error columns are all part of what is pinned down.
 */
#include "models/authorization_json.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/json_writer.h"

namespace halvern {
namespace {

// 2025-01-01T08:00:00Z.
constexpr UtcTime kNow{1'735'718'400, 0};

// The members read, as one line, or the reader's error.
std::string read(std::string_view text) {
  // Set to kNow, so a request without a timestamp shows 2025-01-01T08:00:00Z in its line.
  const ManualClock clock(kNow);
  auto request = parse_authorization_request(text, clock);
  // The error takes the place of the line, position included, so a case expecting a refusal is
  // compared in the same way as one expecting a value.
  if (!request) return request.error().to_string();
  // An absent text prints as "-", while an empty one prints as nothing, which keeps the two apart.
  const auto optional = [](const std::optional<std::string>& text) { return text ? *text : "-"; };
  // Eleven fields in the order of the array form. The last one prints "unset" when absent, because
  // a null enforcement_point is a value of its own and prints "null".
  std::string out = request->principal + "|" + request->action + "|" + request->resource + "|" +
                    json::to_string(request->context) + "|" + optional(request->request_id) + "|" +
                    format_rfc3339_z(request->timestamp) + "|" +
                    (request->intent ? request->intent->objective : "-") + "|" + optional(request->execution_id) +
                    "|" + optional(request->parent_execution_id) + "|" + optional(request->session_id) + "|" +
                    (request->enforcement_point ? json::to_string(*request->enforcement_point) : "unset");
  // These three members are not taken from the text, so they must keep their defaults for every
  // request accepted here. EXPECT is used because ASSERT cannot appear in a function that returns
  // a value.
  EXPECT_FALSE(request->subject);
  EXPECT_FALSE(request->request_tenant);
  EXPECT_EQ(request->server_enforcement_point, EnforcementPoint::None);
  return out;
}

// The three required members, 78 characters long. The expected columns in the table depend on that
// length, so changing this text shifts them.
const std::string kPar = R"("principal":"Agent::\"a\"","action":"Action::\"read\"","resource":"Doc::\"d\"")";
// What a request with only the required members reads as: null context, the clock's time, and no
// optional member.
const std::string kMinimal = R"(Agent::"a"|Action::"read"|Doc::"d"|null|-|2025-01-01T08:00:00Z|-|-|-|-|unset)";

// The members follow kPar directly, so they must begin with their own comma. The closed object is
// 80 characters long when nothing is added, which is why a second object right after it fails at
// column 81.
std::string with(std::string_view members) { return "{" + kPar + std::string(members) + "}"; }

// With 127 levels the request is accepted, with 128 it is refused. In the latter, 90 characters
// come before the first bracket and the 127 brackets fill columns 91 to 217, so the error falls on
// the one that opens level 128.
std::string nested_context(std::size_t levels) {
  // The request object is level 1; the context adds levels - 1 arrays.
  return with(R"(,"context":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']'));
}

// One row of the table: expected is either the flattened request or the complete error text.
struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

// Supplies the test name's suffix, so names must be unique and made of letters and digits; a
// failure then shows "Minimal" rather than an index.
std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// Adds nothing to its base; TEST_P needs a class to tie the body to the table.
class RequestReadTest : public testing::TestWithParam<Case> {};

// The rows rely on a few rules. Null equals absent for the optional members except timestamp,
// which refuses it, and enforcement_point, which keeps it. Times are converted to UTC, so 10:00 at
// +02:00 reads as 08:00Z, and 23:00 at -02:00 on the last day of 9999 is refused because it falls
// in year 10000. An array needs at least its three required elements and may have at most eleven.
TEST_P(RequestReadTest, ReadsOrRefuses) { EXPECT_EQ(read(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Forms, RequestReadTest,
    testing::Values(
        Case{"Minimal", with(""), kMinimal},
        Case{"AllMembers",
             with(R"(,"context":{"b":1,"a":[true]},"request_id":"r","timestamp":"2025-01-01 10:00:00+02:00",)"
                  R"("intent":{"objective":"o","category":"research"},"execution_id":"e","parent_execution_id":"pe",)"
                  R"("session_id":"s","enforcement_point":"gateway")"),
             R"(Agent::"a"|Action::"read"|Doc::"d"|{"b":1,"a":[true]}|r|2025-01-01T08:00:00Z|o|e|pe|s|"gateway")"},
        Case{"NullOptionals",
             with(R"(,"context":null,"request_id":null,"intent":null,"execution_id":null,)"
                  R"("parent_execution_id":null,"session_id":null)"),
             kMinimal},
        Case{"EnforcementPointNullIsSet", with(R"(,"enforcement_point":null)"),
             R"(Agent::"a"|Action::"read"|Doc::"d"|null|-|2025-01-01T08:00:00Z|-|-|-|-|null)"},
        Case{"ContextAnyValue", with(R"(,"context":[])"),
             R"(Agent::"a"|Action::"read"|Doc::"d"|[]|-|2025-01-01T08:00:00Z|-|-|-|-|unset)"},
        Case{"EmptyTextsPass", R"({"principal":"","action":"","resource":""})",
             "|||null|-|2025-01-01T08:00:00Z|-|-|-|-|unset"},
        Case{"UnknownKeysSkipped", with(R"(,"tenant_id":{"x":[1,2,{"y":null}]},"Principal":5)"), kMinimal},
        // A skipped value must be well-formed; a number's magnitude does not matter.
        Case{"UnknownKeyHugeNumbersSkipped", with(R"(,"tenant_id":[1e400,-2e308],"x":1e99999999999)"), kMinimal},
        Case{"EscapedKey", R"({"princip\u0061l":"p","action":"a","resource":"r"})",
             "p|a|r|null|-|2025-01-01T08:00:00Z|-|-|-|-|unset"},
        Case{"LowerCaseTAndUtc", with(R"(,"timestamp":"2025-01-01t08:00:00utc")"), kMinimal},
        Case{"UnicodeMinusOffset", with(",\"timestamp\":\"2025-01-01T06:30:00\xE2\x88\x92" "01:30\""), kMinimal},
        Case{"LeapSecond", with(R"(,"timestamp":"2016-12-31T23:59:60.5Z")"),
             R"(Agent::"a"|Action::"read"|Doc::"d"|null|-|2016-12-31T23:59:60.500Z|-|-|-|-|unset)"},
        Case{"TrailingWhiteSpace", with("") + " \n\t\r", kMinimal},
        Case{"ThreeElementArray", R"(["p","a","r"])", "p|a|r|null|-|2025-01-01T08:00:00Z|-|-|-|-|unset"},
        Case{"ElevenElementArray", R"(["p","a","r",{},"q","2025-01-01T08:00:00Z",null,"e",null,"s",1])",
             "p|a|r|{}|q|2025-01-01T08:00:00Z|-|e|-|s|1"},
        // Read whole on the quick path, which must give what the pull reader gives.
        Case{"AllMembersButIntent",
             with(R"(,"context":{"b":1,"a":[true,-2,1.5,"\u00e9"]},"request_id":"r",)"
                  R"("timestamp":"2025-01-01T10:00:00+02:00","execution_id":"e","parent_execution_id":null,)"
                  R"("session_id":"s","enforcement_point":{"k":"gateway"},"tenant":[{}])"),
             "Agent::\"a\"|Action::\"read\"|Doc::\"d\"|{\"b\":1,\"a\":[true,-2,1.5,\"\xC3\xA9\"]}|r|"
             R"(2025-01-01T08:00:00Z|-|e|-|s|{"k":"gateway"})"},
        Case{"IntentNamedInValues", with(R"(,"context":{"intent":"intent"},"request_id":"intent","intent":null)"),
             R"(Agent::"a"|Action::"read"|Doc::"d"|{"intent":"intent"}|intent|2025-01-01T08:00:00Z|-|-|-|-|unset)"},
        Case{"ContextRepeatedKeyKeepsFirstPlaceLastValue", with(R"(,"context":{"a":1,"b":2,"a":3})"),
             R"(Agent::"a"|Action::"read"|Doc::"d"|{"a":3,"b":2}|-|2025-01-01T08:00:00Z|-|-|-|-|unset)"},
        Case{"ContextNegativeZero", with(R"(,"context":[-0,0,-0.0])"),
             R"(Agent::"a"|Action::"read"|Doc::"d"|[-0.0,0,-0.0]|-|2025-01-01T08:00:00Z|-|-|-|-|unset)"},
        Case{"NestingAtTheLimit", nested_context(127),
             R"(Agent::"a"|Action::"read"|Doc::"d"|)" + std::string(126, '[') + std::string(126, ']') +
                 "|-|2025-01-01T08:00:00Z|-|-|-|-|unset"},
        // Refusals.
        Case{"Empty", "", "EOF while parsing a value at line 1 column 0"},
        Case{"WhiteSpaceOnly", " \n ", "EOF while parsing a value at line 2 column 1"},
        Case{"String", R"("x")", R"(invalid type: string "x", expected struct AuthorizationRequest at line 1 column 3)"},
        Case{"Number", "12", "invalid type: integer `12`, expected struct AuthorizationRequest at line 1 column 2"},
        Case{"True", "true", "invalid type: boolean `true`, expected struct AuthorizationRequest at line 1 column 4"},
        Case{"Null", "null", "invalid type: null, expected struct AuthorizationRequest at line 1 column 4"},
        Case{"EmptyObject", "{}", "missing field `principal` at line 1 column 2"},
        Case{"MissingResource", R"({"principal":"p","action":"a"})", "missing field `resource` at line 1 column 30"},
        Case{"PrincipalNumber", R"({"principal":5,"action":"a","resource":"r"})",
             "invalid type: integer `5`, expected a string at line 1 column 14"},
        Case{"DuplicateTimestamp",
             with(R"(,"timestamp":"2025-01-01T08:00:00Z","timestamp":"2025-01-01T08:00:00Z")"),
             "duplicate field `timestamp` at line 1 column 126"},
        Case{"DuplicatePrincipal", R"({"principal":"p","principal":"p"})",
             "duplicate field `principal` at line 1 column 28"},
        Case{"DuplicateEscapedResource", with(R"(,"res\u006furce":"r")"),
             "duplicate field `resource` at line 1 column 95"},
        Case{"DuplicateUnknownKeyPasses", with(R"(,"x":1,"x":2)"), kMinimal},
        Case{"TimestampUtcYearOutOfRange", with(R"(,"timestamp":"9999-12-31T23:00:00-02:00")"),
             "date and time out of range: its UTC year is outside 0000-9999 at line 1 column 119"},
        Case{"SessionIdNumber", with(R"(,"context":{},"session_id":7)"),
             "invalid type: integer `7`, expected a string at line 1 column 107"},
        Case{"TimestampNull", with(R"(,"timestamp":null)"),
             "invalid type: null, expected an RFC 3339 formatted date and time string at line 1 column 96"},
        Case{"TimestampWithoutOffset", with(R"(,"timestamp":"2025-01-01T08:00:00")"),
             "premature end of input at line 1 column 113"},
        Case{"RequestIdNumber", with(R"(,"request_id":5)"),
             "invalid type: integer `5`, expected a string at line 1 column 94"},
        Case{"UnknownKeyMalformedValue", with(R"(,"tenant_id":[1,})"), "expected value at line 1 column 96"},
        Case{"UnknownKeyMalformedNumber", with(R"(,"tenant_id":1e)"), "invalid number at line 1 column 95"},
        Case{"ContextNumberOutOfRange", with(R"(,"context":1e400)"), "number out of range at line 1 column 95"},
        Case{"IntentMissingObjective", with(R"(,"intent":{"category":"research"})"),
             "missing field `objective` at line 1 column 112"},
        Case{"TwoElementArray", R"(["p","a"])",
             "invalid length 2, expected struct AuthorizationRequest with 11 elements at line 1 column 9"},
        Case{"TwelveElementArray", R"(["p","a","r",null,null,"2025-01-01T08:00:00Z",null,null,null,null,null,1])",
             "trailing characters at line 1 column 72"},
        Case{"TrailingCommaInArray", R"(["p","a","r",null,null,"2025-01-01T08:00:00Z",null,null,null,null,null,])",
             "trailing comma at line 1 column 72"},
        Case{"TrailingCharacters", with("") + " x", "trailing characters at line 1 column 82"},
        Case{"TwoObjects", with("") + with(""), "trailing characters at line 1 column 81"},
        Case{"NestingBeyondTheLimit", nested_context(128), "recursion limit exceeded at line 1 column 217"}),
    case_name);

TEST(RequestReadTest, AbsentTimestampReadsTheClockOnce) {
  // A time other than kNow, with 5 nanoseconds, so the value can only come from the clock passed
  // in and has to arrive unrounded.
  const ManualClock clock(UtcTime{100, 5});
  auto request = parse_authorization_request(R"(["p","a","r"])", clock);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->timestamp, (UtcTime{100, 5}));
}

// A response with error, intent_validation and execution_id left unset; the tests fill those in
// where they need them.
AuthorizationResponse response() {
  AuthorizationResponse r;
  r.decision = "Deny";
  // Mixes what must be escaped (line break, control character, quote, backslash) with what must
  // pass as it is (slash and the two UTF-8 bytes of é).
  r.reason = "line\none \x01 \"q\" \\ / caf\xC3\xA9";
  r.request_id = "req-1";
  r.timestamp = kNow;
  json::Object details;
  // "z" goes in before "a" so that a writer sorting its keys would be noticed.
  details.set("z", 1.5);
  // The largest unsigned 64-bit value would lose digits if it went through a double, and -3 needs
  // a signed type.
  details.set("a", json::Array{json::Value(), std::uint64_t{18446744073709551615ULL}, std::int64_t{-3}});
  // JSON has no form for NaN; null is expected in its place.
  details.set("nan", std::numeric_limits<double>::quiet_NaN());
  r.details = std::move(details);
  return r;
}

// An unset error is still written, as null, whereas unset intent_validation and execution_id are
// left out altogether.
TEST(ResponseWriteTest, SixKeysWithoutIntentValidationOrExecutionId) {
  EXPECT_EQ(write_authorization_response(response()),
            R"({"decision":"Deny","reason":"line\none \u0001 \"q\" \\ / café","request_id":"req-1",)"
            R"("timestamp":"2025-01-01T08:00:00Z","details":{"z":1.5,"a":[null,18446744073709551615,-3],"nan":null},)"
            R"("error":null})");
}

TEST(ResponseWriteTest, OptionalMembersInOrder) {
  AuthorizationResponse r = response();
  // An empty object has to appear as {} and not as null.
  r.details = json::Object{};
  r.error = "bad\tthing";
  r.execution_id = "exec_1";
  // The flags mix true and false, so exchanging valid with action_aligned, for instance, changes
  // the text. The empty warnings must appear as [] rather than vanish. This member is assigned
  // after execution_id yet written before it: the writer sets the order.
  r.intent_validation = IntentValidation{.valid = false,
                                         .action_aligned = true,
                                         .resource_aligned = false,
                                         .capability_matched = true,
                                         .expired = true,
                                         .requires_approval = false,
                                         .errors = {"e1", "e2"},
                                         .warnings = {}};
  EXPECT_EQ(write_authorization_response(r),
            R"({"decision":"Deny","reason":"line\none \u0001 \"q\" \\ / café","request_id":"req-1",)"
            R"("timestamp":"2025-01-01T08:00:00Z","details":{},"error":"bad\tthing","intent_validation":)"
            R"({"valid":false,"action_aligned":true,"resource_aligned":false,"capability_matched":true,)"
            R"("expired":true,"requires_approval":false,"errors":["e1","e2"],"warnings":[]},"execution_id":"exec_1"})");
}

TEST(ResponseWriteTest, TimestampForms) {
  struct TimeCase {
    UtcTime time;
    std::string expected;
  };
  // The fraction is written in groups of three digits, as few as hold the value: none for 0, .120,
  // .120500, and all nine for a single nanosecond. A leap second is second 59 with a full
  // 1'000'000'000 nanoseconds on top, printed as :60. Years outside 0 to 9999 get a sign.
  const TimeCase cases[] = {
      {{kNow.seconds, 0}, "2025-01-01T08:00:00Z"},
      {{kNow.seconds, 120'000'000}, "2025-01-01T08:00:00.120Z"},
      {{kNow.seconds, 120'500'000}, "2025-01-01T08:00:00.120500Z"},
      {{kNow.seconds, 1}, "2025-01-01T08:00:00.000000001Z"},
      {{1'483'228'799, 1'000'000'000}, "2016-12-31T23:59:60Z"},
      {{-62'198'755'200, 0}, "-0001-01-01T00:00:00Z"},
      {{253'402'300'800, 0}, "+10000-01-01T00:00:00Z"},
  };
  for (const auto& [time, expected] : cases) {
    AuthorizationResponse r;
    r.timestamp = time;
    auto text = write_authorization_response(r);
    // Stops at the first time that cannot be written, since the search below dereferences the
    // text.
    ASSERT_TRUE(text) << expected;
    // The search takes in the key and the closing quote, so a longer or shorter time cannot match
    // by accident.
    EXPECT_NE(text->find(R"("timestamp":")" + expected + "\""), std::string::npos) << *text;
  }
}

TEST(ResponseWriteTest, UnwritableTimestampFails) {
  AuthorizationResponse r;
  // The same nanosecond value is writable in the test above, where the time stands at 23:59:59;
  // here it stands at 08:00:00.
  r.timestamp = UtcTime{kNow.seconds, 1'000'000'000};  // a leap second not on second 59
  auto text = write_authorization_response(r);
  ASSERT_FALSE(text);
  // The error is itself text, and only its beginning is fixed here, so the detail after it may
  // change.
  EXPECT_TRUE(text.error().starts_with("cannot write time: ")) << text.error();
}

}  // namespace
}  // namespace halvern
