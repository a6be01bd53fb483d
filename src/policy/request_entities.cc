// The per-type attribute table of request entities. Tests:
// tests/policy/request_entities_test.cc.
#include "policy/request_entities.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <functional>
#include <span>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "platform/short_text.h"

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

// A table's rows, indexed by the length of their keys, so that one walk
// over an attribute object finds every row's value and turns most members
// away by their length alone (a lookup per row would walk a small object
// once per row).
constexpr std::size_t kMaxRows = 11;
constexpr std::size_t kMaxKeyLength = 63;

struct Table {
  std::span<const Row> rows;
  std::array<std::uint16_t, kMaxKeyLength + 1> rows_by_key_length;  // bit i: rows[i].key has that length
};

// Also checks what the walk relies on: few rows, short keys, no key read twice.
constexpr Table table(std::span<const Row> rows) {
  if (rows.size() > kMaxRows) throw "too many rows";
  Table table{rows, {}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].key.size() > kMaxKeyLength) throw "key too long";
    for (std::size_t j = 0; j < i; ++j) {
      if (rows[j].key == rows[i].key) throw "key read twice";
    }
    table.rows_by_key_length[rows[i].key.size()] |= static_cast<std::uint16_t>(1U << i);
  }
  return table;
}

constexpr Table kApiTable = table(kApi);
constexpr Table kBotOrServiceTable = table(kBotOrService);
constexpr Table kToolTable = table(kTool);
constexpr Table kUserTable = table(kUser);
constexpr Table kFileOrDocumentTable = table(kFileOrDocument);
constexpr Table kModelTable = table(kModel);
constexpr Table kAgentTable = table(kAgent);
constexpr Table kConnectTable = table(kConnect);
constexpr Table kMemoryOrConversationTable = table(kMemoryOrConversation);
constexpr Table kOtherTable = table(kOther);

const Table& table_for(std::string_view type) {
  if (type == "API") return kApiTable;
  if (type == "Bot" || type == "Service") return kBotOrServiceTable;
  if (type == "Tool") return kToolTable;
  if (type == "User") return kUserTable;
  if (type == "File" || type == "Document") return kFileOrDocumentTable;
  if (type == "Model") return kModelTable;
  if (type == "Agent") return kAgentTable;
  if (type == "Connect") return kConnectTable;
  if (type == "Memory" || type == "Conversation") return kMemoryOrConversationTable;
  return kOtherTable;
}

// The members of the attribute object that the table's rows read, by row;
// null where the object lacks the key (or is no object).
using Given = std::array<const json::Value*, kMaxRows>;

Given given_members(const Table& table, const json::Value& attributes) {
  Given found{};
  if (!attributes.is_object()) return found;
  const json::Object& object = attributes.as_object();
  if (object.size() > json::Object::kIndexedSize) {
    // A large object keeps a hash index: a lookup per row beats a walk.
    for (std::size_t i = 0; i < table.rows.size(); ++i) found[i] = object.find(table.rows[i].key);
    return found;
  }
  for (const auto& [key, value] : object) {
    const std::string_view name = key;
    if (name.size() > kMaxKeyLength) continue;
    for (unsigned rows = table.rows_by_key_length[name.size()]; rows != 0; rows &= rows - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(rows));
      if (!same_bytes(table.rows[i].key.data(), name.data(), name.size())) continue;
      // Keys are distinct in the table; the first member wins, as a lookup finds it.
      if (found[i] == nullptr) found[i] = &value;
      break;
    }
  }
  return found;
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

// The fallbacks that are the same for every entity, made once and shared:
// values are immutable, and a copy only counts a reference.
const cedar::Value& constrained_value() {
  static const cedar::Value value = cedar::Value::of_string("Constrained");
  return value;
}
const cedar::Value& empty_set_value() {
  static const cedar::Value value = cedar::Value::of_set(std::vector<cedar::Value>());
  return value;
}

using Entries = std::vector<cedar::Record::Entry>;

void add(Entries& entries, const Row& row, cedar::Value value) {
  entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(row.attribute),
                       std::forward_as_tuple(std::move(value)));
}

// Adds the row's attribute with the member's value when the member has the
// row's kind; whether it did.
bool add_given(Entries& entries, const Row& row, const json::Value& member) {
  switch (row.kind) {
    case Kind::String:
      if (!member.is_string()) return false;
      add(entries, row, cedar::Value::of_string(std::string(member.as_string())));
      return true;
    case Kind::Long: {
      std::int64_t number = 0;
      if (!member.get_int64(number)) return false;
      add(entries, row, cedar::Value::of_long(number));
      return true;
    }
    case Kind::Boolean:
      if (!member.is_bool()) return false;
      add(entries, row, cedar::Value::of_bool(member.as_bool()));
      return true;
    case Kind::StringSet:
      if (!member.is_array()) return false;
      add(entries, row, json_string_set(member.as_array()));
      return true;
  }
  return false;
}

// Adds the row's attribute with its fallback, if it has one. uid: the
// entity's uid when it is made, whose id text the name then shares.
void add_fallback(Entries& entries, const Row& row, std::string_view id, const cedar::EntityUid* uid) {
  switch (row.fallback) {
    case Fallback::Omit: return;
    case Fallback::EntityId:
      add(entries, row, uid != nullptr ? cedar::Value::of_entity_id(*uid) : cedar::Value::of_string(std::string(id)));
      return;
    case Fallback::LongOne: add(entries, row, cedar::Value::of_long(1)); return;
    case Fallback::False: add(entries, row, cedar::Value::of_bool(false)); return;
    case Fallback::Constrained: add(entries, row, constrained_value()); return;
    case Fallback::EmptySet: add(entries, row, empty_set_value()); return;
    case Fallback::ConnectHost: add(entries, row, cedar::Value::of_string(connect_host(id))); return;
    case Fallback::ConnectPort: add(entries, row, cedar::Value::of_long(connect_port(id))); return;
  }
}

// The attribute record of the table's rows (see entity_attributes_for_type),
// of those `read` covers when it is given.
cedar::Record table_attributes(const Table& table, std::string_view id, const cedar::EntityUid* uid,
                               const json::Value& attributes, const cedar::ContextReadTable* read = nullptr) {
  const Given found = given_members(table, attributes);
  Entries entries;
  entries.reserve(table.rows.size());
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const Row& row = table.rows[i];
    if (read != nullptr && !read->covers(row.attribute)) continue;
    if (found[i] == nullptr || !add_given(entries, row, *found[i])) add_fallback(entries, row, id, uid);
  }
  return cedar::Record(std::move(entries));
}

}  // namespace

cedar::Value json_string_set(const json::Array& elements) {
  std::vector<cedar::Value> strings;
  for (const json::Value& element : elements) {
    if (!element.is_string()) continue;
    if (strings.empty()) strings.reserve(elements.size());
    strings.push_back(cedar::Value::of_string(std::string(element.as_string())));
  }
  // No strings: the shared empty set, as the fallback of a set row is.
  if (strings.empty()) return empty_set_value();
  return cedar::Value::of_set(std::move(strings));
}

cedar::Record entity_attributes_for_type(std::string_view entity_type, std::string_view id,
                                         const json::Value& attributes) {
  return table_attributes(table_for(entity_type), id, nullptr, attributes);
}

namespace {

bool has_kind(const cedar::SchemaType& type, Kind kind) {
  switch (kind) {
    case Kind::String: return type.kind() == cedar::SchemaType::Kind::String;
    case Kind::Long: return type.kind() == cedar::SchemaType::Kind::Long;
    case Kind::Boolean: return type.kind() == cedar::SchemaType::Kind::Bool;
    case Kind::StringSet:
      return type.kind() == cedar::SchemaType::Kind::Set && type.element().kind() == cedar::SchemaType::Kind::String;
  }
  return false;
}

}  // namespace

bool always_conforms(const cedar::EntityTypeSchema& type) {
  const std::string_view name = type.name;
  if (type.is_enum() || name == "Action" || name.ends_with("::Action")) return false;
  const std::span<const Row> rows = table_for(name).rows;
  for (const Row& row : rows) {
    const cedar::AttributeType* declared = type.shape.find(row.attribute);
    if (declared == nullptr || !has_kind(declared->type, row.kind)) return false;
  }
  for (const auto& [attribute, declared] : type.shape.attributes()) {
    if (!declared.required) continue;
    const auto row = std::ranges::find(rows, std::string_view(attribute), &Row::attribute);
    if (row == rows.end() || row->fallback == Fallback::Omit) return false;
  }
  return true;
}

ConformingTypes::ConformingTypes(const cedar::Schema& schema) : schema_(schema) {
  // A schema that adds action entities to every store leaves the check to make_entities.
  const bool adds_nothing = schema.grouped_action_entities().empty();
  for (const cedar::EntityTypeSchema& type : schema.entity_types()) {
    conforming_.push_back(adds_nothing && always_conforms(type));
  }
}

bool ConformingTypes::contains(std::string_view entity_type) const {
  const cedar::EntityTypeSchema* declared = schema_.entity_type(entity_type);
  return declared != nullptr && conforming_[static_cast<std::size_t>(declared - schema_.entity_types().data())];
}

AuthzResult<cedar::Entity> build_entity(std::string_view id, std::string_view entity_type,
                                        const json::Value& attributes, const cedar::ContextReadTable* read) {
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
  cedar::Record record = table_attributes(table_for(entity_type), id, &*uid, attributes, read);
  return cedar::Entity(std::move(*uid), std::move(record), {});
}

}  // namespace halvern
