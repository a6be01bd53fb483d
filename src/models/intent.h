// IntentDeclaration: what an agent says it means to do, sent with an
// authorization request under the key "intent"; its two enumerations; their
// JSON forms and short text forms.
//
// Reading follows the record rules of record_reader.h: an object (the
// fourteen keys below, unknown keys skipped, a repeated key refused) or a
// positional array of at least objective and category. Errors end with the
// reader's " at line {l} column {c}". The free-form `metadata` value is read
// under the reader's nesting limit, so deep input is refused with
// "recursion limit exceeded" instead of exhausting the stack.
//
// All functions are pure; records are plain values (copies are deep).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_reader.h"
#include "platform/json_value.h"
#include "platform/time.h"

namespace halvern {

// The variants in their fixed order (the index is stable).
enum class IntentCategoryKind : std::uint8_t {
  CustomerSupport, DataAnalysis, ContentGeneration, SystemAdministration, FinancialOperation,
  ExternalIntegration, Research, CodeGeneration, SecurityCompliance, Custom,
};

inline constexpr std::size_t kIntentCategoryKindCount = 10;
static_assert(static_cast<std::size_t>(IntentCategoryKind::Custom) + 1 == kIntentCategoryKindCount,
              "the count covers every category, Custom last");

struct IntentCategory {
  IntentCategoryKind kind = IntentCategoryKind::CustomerSupport;
  std::string custom_text;  // the caller's own category name; empty unless kind is Custom

  [[nodiscard]] static IntentCategory custom(std::string text) {
    return IntentCategory{IntentCategoryKind::Custom, std::move(text)};
  }
  friend bool operator==(const IntentCategory&, const IntentCategory&) = default;
};

// Ordered: Low < Medium < High < Critical (the intent check compares a
// level with the highest one allowed without approval). No value 0 exists.
enum class RiskLevel : std::uint8_t { Low = 1, Medium = 2, High = 3, Critical = 4 };
static_assert(RiskLevel::Low < RiskLevel::Medium && RiskLevel::Medium < RiskLevel::High &&
                  RiskLevel::High < RiskLevel::Critical,
              "risk levels rank by severity");

// Fields in declaration order, which is also the JSON key order and the
// element order of the array form.
struct IntentDeclaration {
  std::string objective;
  IntentCategory category;
  RiskLevel risk_level = RiskLevel::Medium;
  std::optional<std::string> justification;
  std::optional<std::string> parent_intent_id;
  std::optional<std::string> goal_id;
  std::optional<UtcTime> expires_at;
  std::optional<std::string> risk_acknowledgment;
  std::vector<std::string> expected_actions;
  std::vector<std::string> expected_resources;
  bool human_approved = false;
  std::optional<std::string> approved_by;
  std::optional<std::string> approval_token;
  json::Value metadata;  // as read, key order kept; null when absent

  friend bool operator==(const IntentDeclaration&, const IntentDeclaration&) = default;
};

// Reads an optional declaration: none for null; the record for an object or an
// array of 2 to 14 elements. Errors, checked as met:
//   another value: "invalid type: {found}, expected struct IntentDeclaration"
//   array of 0 or 1 elements: "invalid length {n}, expected struct IntentDeclaration with 14 elements"
//   a 15th element: "trailing characters"
//   a known key twice: "duplicate field `{key}`"
//   after the closing brace: "missing field `objective`", then "missing field `category`"
//   objective and list items: "... expected a string"; lists: "... expected a sequence";
//   human_approved: "... expected a boolean"; expires_at: see read_utc_time;
//   category and risk_level: see their readers below.
[[nodiscard]] json::Result<std::optional<IntentDeclaration>> deserialize_intent_declaration(json::Reader& reader);

// An object with all fourteen keys in declaration order; absent optionals are
// null, expires_at is written in UTC ending in "Z". Reading it back gives an
// equal record.
[[nodiscard]] json::Value intent_declaration_to_value(const IntentDeclaration& intent);

// A category: a variant name as a string, or an object of one entry
// {"name": null} / {"custom": "text"}. Names are matched byte for byte.
// Errors: an unknown name, "unknown variant `{name}`, expected one of
// `customer_support`, ..., `custom`"; the bare string "custom", "invalid type:
// unit variant, expected newtype variant" (without a position of its own: an
// enclosing record places it); a non-null value of a plain variant,
// "... expected unit"; a non-string custom text, "... expected a string";
// an object whose name is not a string, "invalid type: {found}, expected
// variant identifier"; an empty object, a second entry, or any other value
// (null included), "expected value".
[[nodiscard]] json::Result<IntentCategory> deserialize_intent_category(json::Reader& reader);
// Looks a name up; the unknown-variant error is placed at the reader's position.
[[nodiscard]] json::Result<IntentCategoryKind> intent_category_from_name(std::string_view name,
                                                                         const json::Reader& reader);
// The JSON name, e.g. "financial_operation" ("custom" for Custom).
[[nodiscard]] std::string_view intent_category_name(IntentCategoryKind kind);
// The text form: the name, or "custom:" followed by the custom text.
[[nodiscard]] std::string display_intent_category(const IntentCategory& category);

// A risk level, read like a category with the names low, medium, high and
// critical (a bare string, or a one-entry object whose value is null).
[[nodiscard]] json::Result<RiskLevel> deserialize_risk_level(json::Reader& reader);
[[nodiscard]] json::Result<RiskLevel> risk_level_from_name(std::string_view name, const json::Reader& reader);
// "low", "medium", "high", "critical": the JSON names.
[[nodiscard]] std::string_view risk_level_name(RiskLevel level);
// "Low", "Medium", "High", "Critical": the texts of contexts and messages.
[[nodiscard]] std::string_view risk_level_title(RiskLevel level);

}  // namespace halvern
