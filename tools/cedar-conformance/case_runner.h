// Runs one conformance case (one JSON line: policies, schema, entities and
// requests with their expected answers) through the engine and compares
// decision, reasons and errors (reasons and errors as sets of policy ids).
// A line of `cedar-oracle parse` output ({"text", "parses", "error"}) is one
// check instead: that our parser accepts the text exactly when the official
// engine does.
#pragma once

#include <string>
#include <vector>

#include "platform/json_value.h"

namespace halvern::conformance {

enum class Outcome { Agreed, Disagreed, Skipped };

struct RequestResult {
  Outcome outcome = Outcome::Agreed;
  std::string description;  // the request's description
  std::string detail;       // skip reason, or expected vs got
};

[[nodiscard]] std::vector<RequestResult> run_case(const json::Value& test);

}  // namespace halvern::conformance
