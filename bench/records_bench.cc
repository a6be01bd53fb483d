// Shared records and platform services on the request path: reading a
// request text (the usual one, one that names "intent" in its values, one
// that declares an intent), reading and writing an intent declaration, RFC 3339 in both directions, Unicode
// lower-casing and trimming, UUID generation, SHA-256, an error message.
#include <benchmark/benchmark.h>

#include <string>

#include "models/authorization_json.h"
#include "models/authz_error.h"
#include "models/intent.h"
#include "platform/json_writer.h"
#include "platform/sha256.h"
#include "platform/time.h"
#include "platform/unicode.h"
#include "platform/uuid.h"

namespace halvern {
namespace {

// BM_WriteIntent unwraps the parse of this text without testing it, so the text must stay a valid,
// non-null declaration. BM_ReadRequest also embeds it whole as its third form, so a change here
// moves three timings.
const std::string kIntent =
    R"({"objective":"Summarise the quarterly revenue report for the finance team","category":"data_analysis",)"
    R"("risk_level":"high","justification":"requested by the CFO","goal_id":"goal-42",)"
    R"("expires_at":"2025-06-30T17:00:00.250+02:00","expected_actions":["read_document","summarise"],)"
    R"("expected_resources":["docs/finance/q2/*","docs/finance/q1/*"],"human_approved":false,)"
    R"("metadata":{"ticket":"FIN-1234","tags":["quarterly","revenue"],"priority":2}})";

// The raw literal keeps its backslashes, so the reader meets real JSON escapes and must unescape
// the quotes. The text ends in a comma with the object still open, so another member has to
// follow.
const std::string kRequestMembers =
    R"({"principal":"Agent::\"a-7\"","action":"Action::\"read\"","resource":"Doc::\"q2\"",)"
    R"("request_id":"req-1","timestamp":"2025-06-30T15:00:00Z",)";
const std::string kRequestContext = R"("context":{"risk_score":20,"folder":"reports","tags":["q2","finance"]})";
// Initialized at program start from the strings above, which must stay defined first. Form 1
// differs from form 0 only in its last tag, "intent" for "finance", which is one byte shorter, so
// size can't explain a gap between their timings.
const std::string kRequestTexts[] = {
    kRequestMembers + kRequestContext + "}",
    kRequestMembers + R"("context":{"risk_score":20,"folder":"reports","tags":["q2","intent"]}})",
    kRequestMembers + kRequestContext + R"(,"intent":)" + kIntent + "}",
};

void BM_ReadRequest(benchmark::State& state, std::size_t form) {
  const std::string& text = kRequestTexts[form];
  const ManualClock clock(UtcTime{1'735'718'400, 0});
  for (auto _ : state) {
    auto request = parse_authorization_request(text, clock);
    benchmark::DoNotOptimize(request);
  }
  // Total bytes over all iterations, which the library divides by elapsed time to report
  // throughput.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// The last argument indexes kRequestTexts without a range check, so these numbers must follow the
// array's order.
BENCHMARK_CAPTURE(BM_ReadRequest, usual, 0);
BENCHMARK_CAPTURE(BM_ReadRequest, values_naming_intent, 1);
BENCHMARK_CAPTURE(BM_ReadRequest, declared_intent, 2);

void BM_ReadIntent(benchmark::State& state) {
  for (auto _ : state) {
    // Parsing moves the reader through its text, so each iteration needs a new one, and its
    // construction is timed too.
    json::Reader reader(kIntent);
    auto intent = deserialize_intent_declaration(reader);
    benchmark::DoNotOptimize(intent);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kIntent.size()));
}
BENCHMARK(BM_ReadIntent);

void BM_WriteIntent(benchmark::State& state) {
  json::Reader reader(kIntent);
  // The first star unwraps the parse result, the second the optional declaration inside it.
  // Parsing stays outside the loop, so only building the JSON value and writing it are timed.
  const IntentDeclaration intent = **deserialize_intent_declaration(reader);
  for (auto _ : state) {
    std::string text = json::to_string(intent_declaration_to_value(intent));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_WriteIntent);

void BM_ParseRfc3339(benchmark::State& state) {
  for (auto _ : state) {
    auto time = parse_rfc3339("2025-06-30T17:00:00.250+02:00");
    benchmark::DoNotOptimize(time);
  }
}
BENCHMARK(BM_ParseRfc3339);

void BM_FormatRfc3339(benchmark::State& state) {
  // The same instant as the text in BM_ParseRfc3339: 17:00:00.250 at +02:00 is 15:00:00.250 UTC,
  // with the fraction held as nanoseconds.
  const UtcTime time{1'751'295'600, 250'000'000};
  for (auto _ : state) {
    std::string text = format_rfc3339_z(time);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatRfc3339);

void BM_LowerAscii(benchmark::State& state) {
  const std::string text = "  Enforce  ";
  for (auto _ : state) {
    std::string lower = unicode::to_lower(unicode::trim(text));
    benchmark::DoNotOptimize(lower);
  }
}
BENCHMARK(BM_LowerAscii);

void BM_LowerGreek(benchmark::State& state) {
  // In Unicode, capital sigma has a different small form at the end of a word, and U+0130 can
  // lower-case to two code points, so the output may outgrow the input.
  const std::string text = "\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3 \u0130STANBUL \u00C9T\u00C9";
  for (auto _ : state) {
    std::string lower = unicode::to_lower(text);
    benchmark::DoNotOptimize(lower);
  }
}
BENCHMARK(BM_LowerGreek);

void BM_NewUuid(benchmark::State& state) {
  for (auto _ : state) {
    std::string id = "exec_" + Uuid::new_v4().to_string();
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_NewUuid);

void BM_ParseUuid(benchmark::State& state) {
  for (auto _ : state) {
    auto id = Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_ParseUuid);

void BM_Sha256Short(benchmark::State& state) {
  // At 69 bytes the padded text fills two 64-byte SHA-256 blocks; 55 bytes or fewer would need
  // just one.
  const std::string text = "agent-7|read_document|docs/finance/q2/report.pdf|2025-06-30T15:00:00Z";
  for (auto _ : state) {
    std::string digest = sha256_hex(text);
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(BM_Sha256Short);

void BM_ErrorMessage(benchmark::State& state) {
  const AuthzError error = AuthzError::session_budget_exhausted(3, 2);
  for (auto _ : state) {
    std::string message = error.message();
    benchmark::DoNotOptimize(message);
  }
}
BENCHMARK(BM_ErrorMessage);

}  // namespace
}  // namespace halvern

BENCHMARK_MAIN();
