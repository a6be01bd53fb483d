// The per-type attribute table of request entities. Tests:
// tests/policy/request_entities_test.cc.
#include "policy/request_entities.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace halvern {
namespace {

enum class Kind : std::uint8_t { String, Long, Boolean, StringSet };

// What a row sets when its key is not given.
enum class Fallback : std::uint8_t { Omit, EntityId, LongOne, False, Constrained, EmptySet, ConnectHost, ConnectPort };

struct Row {
  std::string_view attribute;
  std::string_view key;
  Kind kind;
  Fallback fallback = Fallback::Omit;
};

// Each table lists its rows in attribute name order (checked below), so the
// record built from it is already sorted and its constructor moves nothing.
constexpr Row kApi[] = {
    {"name", "api_name", Kind::String},
    {"rate_limit", "rate_limit", Kind::Long},
    {"tenant_id", "tenant_id", Kind::String},
    {"version", "api_version", Kind::String},
};
constexpr Row kBotOrService[] = {
    {"name", "name", Kind::String, Fallback::EntityId},
    {"owner", "owner", Kind::String},
    {"tenant_id", "tenant_id", Kind::String},
    {"trust_level", "trust_level", Kind::Long},
};
constexpr Row kTool[] = {
    {"category", "tool_category", Kind::String},
    {"description", "tool_description", Kind::String},
    {"name", "tool_name", Kind::String, Fallback::EntityId},
    {"requires_approval", "requires_approval", Kind::Boolean, Fallback::False},
    {"risk_level", "risk_level", Kind::Long, Fallback::LongOne},
    {"tenant_id", "tenant_id", Kind::String},
};
constexpr Row kUser[] = {
    {"department", "department", Kind::String},
    {"email", "email", Kind::String},
    {"tenant_id", "tenant_id", Kind::String},
};
constexpr Row kFileOrDocument[] = {
    {"classification", "classification", Kind::String},
    {"name", "resource_name", Kind::String},
    {"owner", "resource_owner", Kind::String},
    {"tenant_id", "tenant_id", Kind::String},
};
constexpr Row kModel[] = {
    {"max_tokens", "model_max_tokens", Kind::Long},
    {"name", "model_name", Kind::String},
    {"provider", "model_provider", Kind::String},
    {"tenant_id", "tenant_id", Kind::String},
};
constexpr Row kAgent[] = {
    {"allowed_tools", "allowed_tools", Kind::StringSet, Fallback::EmptySet},
    {"authority_class", "authority_class", Kind::String, Fallback::Constrained},
    {"capabilities", "capabilities", Kind::StringSet, Fallback::EmptySet},
    {"max_tokens", "max_tokens", Kind::Long},
    {"model", "model", Kind::String},
    {"name", "agent_name", Kind::String, Fallback::EntityId},
    {"owner", "owner", Kind::String},
    {"provider", "provider", Kind::String},
    {"tenant_id", "tenant_id", Kind::String},
    {"trust_level", "trust_level", Kind::Long, Fallback::LongOne},
    {"trust_state", "trust_state", Kind::String},
};
constexpr Row kConnect[] = {
    {"host", "connect_host", Kind::String, Fallback::ConnectHost},
    {"is_ip_literal", "connect_is_ip_literal", Kind::Boolean},
    {"port", "connect_port", Kind::Long, Fallback::ConnectPort},
    {"resolved_ip", "connect_resolved_ip", Kind::String},
    {"scheme", "connect_scheme", Kind::String},
};
constexpr Row kMemoryOrConversation[] = {
    {"owner", "conversation_owner", Kind::String},
    {"tenant_id", "tenant_id", Kind::String},
};
constexpr Row kOther[] = {
    {"tenant_id", "tenant_id", Kind::String},
};

// Strictly ascending: sorted, and no attribute named twice.
constexpr bool in_attribute_order(std::span<const Row> rows) {
  return std::ranges::adjacent_find(rows, std::ranges::greater_equal{}, &Row::attribute) == rows.end();
}
static_assert(in_attribute_order(kApi) && in_attribute_order(kBotOrService) && in_attribute_order(kTool) &&
              in_attribute_order(kUser) && in_attribute_order(kFileOrDocument) && in_attribute_order(kModel) &&
              in_attribute_order(kAgent) && in_attribute_order(kConnect) &&
              in_attribute_order(kMemoryOrConversation) && in_attribute_order(kOther));

std::span<const Row> rows_for(std::string_view type) {
  if (type == "API") return kApi;
  if (type == "Bot" || type == "Service") return kBotOrService;
  if (type == "Tool") return kTool;
  if (type == "User") return kUser;
  if (type == "File" || type == "Document") return kFileOrDocument;
  if (type == "Model") return kModel;
  if (type == "Agent") return kAgent;
  if (type == "Connect") return kConnect;
  if (type == "Memory" || type == "Conversation") return kMemoryOrConversation;
  return kOther;
}

// The value of the row's kind, when the JSON value has that kind.
std::optional<cedar::Value> given(const json::Value* value, Kind kind) {
  if (value == nullptr) return std::nullopt;
  switch (kind) {
    case Kind::String:
      if (value->is_string()) return cedar::Value::of_string(std::string(value->as_string()));
      break;
    case Kind::Long: {
      std::int64_t number = 0;
      if (value->get_int64(number)) return cedar::Value::of_long(number);
      break;
    }
    case Kind::Boolean:
      if (value->is_bool()) return cedar::Value::of_bool(value->as_bool());
      break;
    case Kind::StringSet:
      if (value->is_array()) return json_string_set(value->as_array());
      break;
  }
  return std::nullopt;
}

// The host of "host:port": the text before the last ':', else "unknown".
std::string connect_host(std::string_view id) {
  const std::size_t colon = id.rfind(':');
  return colon == std::string_view::npos ? std::string("unknown") : std::string(id.substr(0, colon));
}

// The port of "host:port": the text after the last ':' as a signed 64-bit
// decimal with one optional sign, else 0.
std::int64_t connect_port(std::string_view id) {
  const std::size_t colon = id.rfind(':');
  if (colon == std::string_view::npos) return 0;
  const std::string_view text = id.substr(colon + 1);
  const bool plus = text.starts_with('+');
  const std::string_view number = plus ? text.substr(1) : text;  // from_chars reads a '-' itself
  const std::string_view digits = !plus && number.starts_with('-') ? number.substr(1) : number;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  std::int64_t port = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), port);
  if (error != std::errc() || end != number.data() + number.size()) return 0;
  return port;
}

std::optional<cedar::Value> fallback_value(Fallback fallback, std::string_view id) {
  switch (fallback) {
    case Fallback::Omit: return std::nullopt;
    case Fallback::EntityId: return cedar::Value::of_string(std::string(id));
    case Fallback::LongOne: return cedar::Value::of_long(1);
    case Fallback::False: return cedar::Value::of_bool(false);
    case Fallback::Constrained: return cedar::Value::of_string("Constrained");
    case Fallback::EmptySet: return cedar::Value::of_set(std::vector<cedar::Value>());
    case Fallback::ConnectHost: return cedar::Value::of_string(connect_host(id));
    case Fallback::ConnectPort: return cedar::Value::of_long(connect_port(id));
  }
  return std::nullopt;
}

}  // namespace

cedar::Value json_string_set(const json::Array& elements) {
  std::vector<cedar::Value> strings;
  strings.reserve(elements.size());
  for (const json::Value& element : elements) {
    if (element.is_string()) strings.push_back(cedar::Value::of_string(std::string(element.as_string())));
  }
  return cedar::Value::of_set(std::move(strings));
}

cedar::Record entity_attributes_for_type(std::string_view entity_type, std::string_view id,
                                         const json::Value& attributes) {
  const std::span<const Row> rows = rows_for(entity_type);
  std::vector<cedar::Record::Entry> entries;
  entries.reserve(rows.size());
  for (const Row& row : rows) {
    auto value = given(attributes.find(row.key), row.kind);
    if (!value) value = fallback_value(row.fallback, id);
    if (value) entries.emplace_back(std::string(row.attribute), std::move(*value));
  }
  return cedar::Record(std::move(entries));
}

AuthzResult<cedar::Entity> build_entity(std::string_view id, std::string_view entity_type,
                                        const json::Value& attributes) {
  // make() refuses a type as EntityType::parse does, and hands back the uid
  // it made last for the same type and id, so a principal or resource seen
  // before costs no allocation.
  auto uid = cedar::EntityUid::make(entity_type, id);
  if (!uid) {
    std::string text = "Invalid entity type '";
    text += entity_type;
    text += "': ";
    text += uid.error().to_string();
    return std::unexpected(AuthzError(AuthzErrorKind::CedarEntity, std::move(text)));
  }
  return cedar::Entity(std::move(*uid), entity_attributes_for_type(entity_type, id, attributes), {});
}

}  // namespace halvern
