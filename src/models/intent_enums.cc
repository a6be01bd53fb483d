// IntentCategory and RiskLevel: names, text forms and the reader of their
// externally tagged JSON form ("name" or {"name": value}). Both enumerations
// share read_tagged_variant; only the category has a variant that carries a
// value (custom). Covered by tests/models/intent_test.cc.
#include <algorithm>
#include <initializer_list>

#include "models/intent.h"
#include "models/record_names.h"
#include "platform/result_macros.h"

namespace halvern {
namespace {

// Kept as initializer lists because the reader's unknown_variant() takes one;
// the backing arrays live as long as the program.
const std::initializer_list<std::string_view> kCategoryNames = {
    "customer_support", "data_analysis", "content_generation", "system_administration", "financial_operation",
    "external_integration", "research", "code_generation", "security_compliance", "custom",
};
constexpr std::size_t kCustomIndex = static_cast<std::size_t>(IntentCategoryKind::Custom);

const std::initializer_list<std::string_view> kRiskNames = {"low", "medium", "high", "critical"};

std::optional<std::size_t> name_index(std::initializer_list<std::string_view> names, std::string_view name) {
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return std::nullopt;
  return static_cast<std::size_t>(it - names.begin());
}

json::Result<std::size_t> variant_index(const json::Reader& reader, std::initializer_list<std::string_view> names,
                                        std::string_view name) {
  if (auto index = name_index(names, name)) return *index;
  return std::unexpected(reader.unknown_variant(name, names));
}

struct Variant {
  std::size_t index = 0;
  std::string text;  // the value of the variant that carries one
};

// What follows an object's opening brace when it is not the variant name: a
// name of the wrong kind is described like any other value of the wrong kind,
// "invalid type: {found}, expected variant identifier" (a closing brace or a
// byte that starts no value, "expected value" at that byte).
json::Error variant_name_error(json::Reader& reader) {
  if (reader.peek() == json::Reader::Next::End) return reader.peek_error("EOF while parsing an object");
  return reader.invalid_type(record_names::kVariantIdentifier);
}

// The value of {"name": value}: a string for the variant that carries text,
// null for every other variant.
json::Result<void> read_variant_value(json::Reader& reader, Variant& variant,
                                      std::optional<std::size_t> text_variant) {
  if (variant.index == text_variant) {
    HALVERN_ASSIGN_OR_RETURN(variant.text, reader.read_string(record_names::kString));
    return {};
  }
  HALVERN_ASSIGN_OR_RETURN(auto null, reader.consume_null());
  if (!null) return std::unexpected(reader.invalid_type(record_names::kUnit));
  return {};
}

json::Result<Variant> read_variant_object(json::Reader& reader, std::initializer_list<std::string_view> names,
                                          std::optional<std::size_t> text_variant) {
  HALVERN_RETURN_IF_ERROR(reader.begin_variant_object());
  if (reader.peek() != json::Reader::Next::String) return std::unexpected(variant_name_error(reader));
  HALVERN_ASSIGN_OR_RETURN(auto name, reader.read_string(record_names::kVariantIdentifier));
  HALVERN_ASSIGN_OR_RETURN(auto index, variant_index(reader, names, name));
  HALVERN_RETURN_IF_ERROR(reader.read_colon());
  Variant variant{index, {}};
  HALVERN_RETURN_IF_ERROR(read_variant_value(reader, variant, text_variant));
  HALVERN_RETURN_IF_ERROR(reader.end_variant_object());
  return variant;
}

// "name" or {"name": value}; anything else is "expected value" at its first byte.
json::Result<Variant> read_tagged_variant(json::Reader& reader, std::initializer_list<std::string_view> names,
                                          std::optional<std::size_t> text_variant) {
  switch (reader.peek()) {
    case json::Reader::Next::String: {
      HALVERN_ASSIGN_OR_RETURN(auto name, reader.read_string(record_names::kVariantIdentifier));
      HALVERN_ASSIGN_OR_RETURN(auto index, variant_index(reader, names, name));
      if (index == text_variant) {
        // No position of its own: the enclosing record places it.
        return std::unexpected(json::Error{"invalid type: " + std::string(record_names::kUnitVariant) +
                                           ", expected " + std::string(record_names::kNewtypeVariant)});
      }
      return Variant{index, {}};
    }
    case json::Reader::Next::Object:
      return read_variant_object(reader, names, text_variant);
    case json::Reader::Next::End:
      return std::unexpected(reader.peek_error("EOF while parsing a value"));
    case json::Reader::Next::Null:
    case json::Reader::Next::Bool:
    case json::Reader::Next::Number:
    case json::Reader::Next::Array:
    case json::Reader::Next::Invalid:
      break;
  }
  return std::unexpected(reader.peek_error("expected value"));
}

}  // namespace

json::Result<IntentCategory> deserialize_intent_category(json::Reader& reader) {
  HALVERN_ASSIGN_OR_RETURN(auto variant, read_tagged_variant(reader, kCategoryNames, kCustomIndex));
  return IntentCategory{static_cast<IntentCategoryKind>(variant.index), std::move(variant.text)};
}

json::Result<IntentCategoryKind> intent_category_from_name(std::string_view name, const json::Reader& reader) {
  HALVERN_ASSIGN_OR_RETURN(auto index, variant_index(reader, kCategoryNames, name));
  return static_cast<IntentCategoryKind>(index);
}

std::string_view intent_category_name(IntentCategoryKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < kCategoryNames.size() ? kCategoryNames.begin()[index] : "custom";
}

std::string display_intent_category(const IntentCategory& category) {
  if (category.kind == IntentCategoryKind::Custom) return "custom:" + category.custom_text;
  return std::string(intent_category_name(category.kind));
}

json::Result<RiskLevel> deserialize_risk_level(json::Reader& reader) {
  HALVERN_ASSIGN_OR_RETURN(auto variant, read_tagged_variant(reader, kRiskNames, std::nullopt));
  return static_cast<RiskLevel>(variant.index + 1);
}

json::Result<RiskLevel> risk_level_from_name(std::string_view name, const json::Reader& reader) {
  HALVERN_ASSIGN_OR_RETURN(auto index, variant_index(reader, kRiskNames, name));
  return static_cast<RiskLevel>(index + 1);
}

std::string_view risk_level_name(RiskLevel level) {
  switch (level) {
    case RiskLevel::Low: return "low";
    case RiskLevel::Medium: return "medium";
    case RiskLevel::High: return "high";
    case RiskLevel::Critical: return "critical";
  }
  return "medium";  // not a RiskLevel value; never built by this code
}

std::string_view risk_level_title(RiskLevel level) {
  switch (level) {
    case RiskLevel::Low: return "Low";
    case RiskLevel::Medium: return "Medium";
    case RiskLevel::High: return "High";
    case RiskLevel::Critical: return "Critical";
  }
  return "Medium";  // not a RiskLevel value; never built by this code
}

}  // namespace halvern
