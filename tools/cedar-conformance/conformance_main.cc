// cedar_conformance FILE...: runs conformance cases (JSON lines, gzip or plain)
// through the engine and prints agreed / disagreed / skipped request counts,
// each disagreement with its case, and the skip reasons. Lines of
// `cedar-oracle parse` output count as one parse check each. Exits 1 when any
// request disagrees, 2 when a file cannot be read.
#include <cstdio>
#include <map>
#include <string>

#include "case_runner.h"
#include "line_reader.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace {

using halvern::conformance::Outcome;

// Summed over all files of a run. The map prints the skip reasons in sorted order, each with its
// count.
struct Totals {
  std::size_t agreed = 0;
  std::size_t disagreed = 0;
  std::size_t skipped = 0;
  std::map<std::string, std::size_t> skip_reasons;
};

// A string member is printed as it is, so policies keep their line breaks, while other values are
// printed as JSON.
void print_case(const halvern::json::Value& test, const std::string& name) {
  auto member = [&](std::string_view key) -> std::string {
    const halvern::json::Value* value = test.find(key);
    if (value == nullptr) return "(none)";
    return value->is_string() ? std::string(value->as_string()) : halvern::json::to_string(*value);
  };
  // A parse check has just its text to show, not policies and entities.
  if (test.find("parses") != nullptr) {
    std::printf("--- disagreement in %s\n  text: %s\n", name.c_str(), member("text").c_str());
    return;
  }
  std::printf("--- disagreement in %s\n  policies:\n%s\n  entities: %s\n", name.c_str(), member("policies").c_str(),
              member("entities").c_str());
}

// The request as the case gives it: principal, action, resource, context.
std::string describe_request(const halvern::json::Value& test, std::size_t index) {
  // The index is the position of a result in what run_case returned, which is also the position of
  // its request. A parse check has no requests and gets empty text.
  const halvern::json::Value* requests = test.find("requests");
  if (requests == nullptr || !requests->is_array() || index >= requests->as_array().size()) return "";
  const halvern::json::Value& request = requests->as_array()[index];
  std::string out;
  for (std::string_view key : {"principal", "action", "resource", "context"}) {
    if (const halvern::json::Value* value = request.find(key)) {
      out += std::string(out.empty() ? "" : ", ") + std::string(key) + " " + halvern::json::to_string(*value);
    }
  }
  return out;
}

// Gives 0 when the file was read to its end and 2 otherwise. Disagreements do not change the
// status; they are counted in the totals.
int run_file(const std::string& path, Totals& totals) {
  halvern::conformance::LineReader reader(path);
  if (!reader.is_open()) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return 2;
  }
  std::string line;
  std::size_t line_number = 0;
  while (reader.next(line)) {
    // Counted before blank lines are skipped, so the numbers in messages match the lines of the
    // file.
    ++line_number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto test = halvern::json::parse(line);
    if (!test) {
      std::fprintf(stderr, "%s:%zu: %s\n", path.c_str(), line_number, test.error().to_string().c_str());
      // A line that is not JSON ends the whole run, since main returns this status at once and
      // prints no totals.
      return 2;
    }
    const halvern::json::Value* name_json = test->find("name");
    // An unnamed case is called by its place: the twelfth line of cases.jsonl becomes
    // "cases.jsonl:12".
    std::string name = name_json != nullptr && name_json->is_string() ? std::string(name_json->as_string())
                                                                       : path + ":" + std::to_string(line_number);
    // The case is printed at its first disagreement: three disagreeing requests give the policies
    // once, followed by three request entries.
    bool printed_case = false;
    std::size_t index = 0;
    for (const auto& result : halvern::conformance::run_case(*test)) {
      // Advances on every result, agreed ones included, or later requests would be described by
      // the wrong entry.
      std::size_t request_index = index++;
      switch (result.outcome) {
        case Outcome::Agreed: ++totals.agreed; break;
        case Outcome::Skipped:
          ++totals.skipped;
          ++totals.skip_reasons[result.detail];
          break;
        case Outcome::Disagreed:
          ++totals.disagreed;
          if (!printed_case) {
            print_case(*test, name);
            std::printf("  (case at %s line %zu)\n", path.c_str(), line_number);
            printed_case = true;
          }
          std::printf("  request %s: %s\n    %s\n", result.description.c_str(),
                      describe_request(*test, request_index).c_str(), result.detail.c_str());
          break;
      }
    }
  }
  // The loop ends the same way at the end of the file and on a read error, so this check is what
  // tells a broken file from a finished one.
  if (reader.failed()) {
    std::fprintf(stderr, "%s: read error\n", path.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.jsonl[.gz]...\n", argv[0]);
    return 2;
  }
  Totals totals;
  for (int i = 1; i < argc; ++i) {
    if (int status = run_file(argv[i], totals); status != 0) return status;
  }
  std::printf("skip reasons:\n");
  for (const auto& [reason, count] : totals.skip_reasons) std::printf("  %6zu  %s\n", count, reason.c_str());
  std::printf("agreed %zu, disagreed %zu, skipped %zu\n", totals.agreed, totals.disagreed, totals.skipped);
  // Skipped requests do not affect the exit status.
  return totals.disagreed == 0 ? 0 : 1;
}
