// IntentDeclaration reading and writing. The reader hands each field to its
// value reader by declaration index (record_reader.h does the object and
// array forms); the writer builds the fourteen-key object. Covered by
// tests/models/intent_test.cc.
#include "models/intent.h"

#include "models/record_names.h"
#include "models/record_reader.h"
#include "platform/json_writer.h"
#include "platform/result_macros.h"

namespace halvern {
namespace {

// The values double as positions in kKeys and in the array form, so this order, the order of kKeys
// and the order of IntentDeclaration's members must change together.
enum class Field : std::uint8_t {
  Objective, Category, RiskLevel, Justification, ParentIntentId, GoalId, ExpiresAt, RiskAcknowledgment,
  ExpectedActions, ExpectedResources, HumanApproved, ApprovedBy, ApprovalToken, Metadata,
};

constexpr std::string_view kKeys[] = {
    "objective", "category", "risk_level", "justification", "parent_intent_id", "goal_id", "expires_at",
    "risk_acknowledgment", "expected_actions", "expected_resources", "human_approved", "approved_by",
    "approval_token", "metadata",
};
// Compares only the lengths: two keys swapped in kKeys still compile but send values to the wrong
// members. It counts up to Metadata, so a field added after that needs this line changed too.
static_assert(std::size(kKeys) == static_cast<std::size_t>(Field::Metadata) + 1);

// The 2 is the shortest array form accepted, which works because the two required fields,
// Objective and Category, come first in Field.
constexpr RecordForm kForm{record_names::kIntentDeclaration, record_names::kIntentDeclarationElements, kKeys, 2};

// Consumes the one value that belongs to the field and stores it in the matching member; a reader
// error is passed back and ends the whole record.
json::Result<void> read_field(json::Reader& reader, Field field, IntentDeclaration& intent) {
  switch (field) {
    case Field::Objective: return store_field(reader.read_string(record_names::kString), intent.objective);
    case Field::Category: return store_field(deserialize_intent_category(reader), intent.category);
    case Field::RiskLevel: return store_field(deserialize_risk_level(reader), intent.risk_level);
    case Field::Justification: return store_field(read_optional_string(reader), intent.justification);
    case Field::ParentIntentId: return store_field(read_optional_string(reader), intent.parent_intent_id);
    case Field::GoalId: return store_field(read_optional_string(reader), intent.goal_id);
    case Field::ExpiresAt: return store_field(read_optional_utc_time(reader), intent.expires_at);
    case Field::RiskAcknowledgment: return store_field(read_optional_string(reader), intent.risk_acknowledgment);
    case Field::ExpectedActions: return store_field(read_string_list(reader), intent.expected_actions);
    case Field::ExpectedResources: return store_field(read_string_list(reader), intent.expected_resources);
    case Field::HumanApproved: return store_field(reader.read_bool(record_names::kBoolean), intent.human_approved);
    case Field::ApprovedBy: return store_field(read_optional_string(reader), intent.approved_by);
    case Field::ApprovalToken: return store_field(read_optional_string(reader), intent.approval_token);
    case Field::Metadata: return store_field(reader.read_value(), intent.metadata);
  }
  // Every declared Field returns from its case above, so this only satisfies the compiler.
  return {};
}

// Only an unset optional becomes null; a present but empty text stays "", so reading back keeps
// the two apart.
json::Value optional_text(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value();
}

// An empty list becomes an empty array, not null, since the reader expects a sequence under these
// keys.
json::Value text_list(const std::vector<std::string>& items) {
  json::Array array;
  array.reserve(items.size());
  for (const std::string& item : items) array.emplace_back(item);
  return array;
}

// Custom needs the object form because the reader refuses the bare string "custom". Research gives
// "research", while Custom with the text "audit" gives {"custom": "audit"}.
json::Value category_value(const IntentCategory& category) {
  if (category.kind != IntentCategoryKind::Custom) return json::Value(intent_category_name(category.kind));
  json::Object object;
  object.set("custom", category.custom_text);
  return object;
}

}  // namespace

json::Result<std::optional<IntentDeclaration>> deserialize_intent_declaration(json::Reader& reader) {
  // Null has to be taken here, before read_record, which accepts only an object or an array; it
  // means that no declaration was sent and is not an error.
  HALVERN_ASSIGN_OR_RETURN(auto null, reader.consume_null());
  if (null) return std::nullopt;
  IntentDeclaration intent;
  // Fields are written straight into intent as they are met. One that never appears keeps its
  // default, such as RiskLevel::Medium or human_approved false, and a failure discards the partly
  // filled record.
  HALVERN_ASSIGN_OR_RETURN(const FieldsSeen seen, read_record(reader, kForm, [&](std::size_t index) {
    return read_field(reader, static_cast<Field>(index), intent);
  }));
  // Matters for the object form, as an array that passed the minimum length holds both. Objective
  // is tested first, so {} reports `objective` although both are missing.
  for (Field required : {Field::Objective, Field::Category}) {
    const auto index = static_cast<std::size_t>(required);
    if (!seen.test(index)) return std::unexpected(reader.missing_field(kKeys[index]));
  }
  return intent;
}

json::Value intent_declaration_to_value(const IntentDeclaration& intent) {
  json::Object object;
  object.reserve(std::size(kKeys));
  // Takes names from the table the reader matches against, so a renamed key changes in both
  // directions at once.
  const auto key = [](Field field) { return std::string(kKeys[static_cast<std::size_t>(field)]); };
  // The calls follow the order of Field, which gives the documented key order; keep a new key in
  // its place.
  object.set(key(Field::Objective), intent.objective);
  object.set(key(Field::Category), category_value(intent.category));
  object.set(key(Field::RiskLevel), risk_level_name(intent.risk_level));
  object.set(key(Field::Justification), optional_text(intent.justification));
  object.set(key(Field::ParentIntentId), optional_text(intent.parent_intent_id));
  object.set(key(Field::GoalId), optional_text(intent.goal_id));
  object.set(key(Field::ExpiresAt),
             intent.expires_at ? json::Value(format_rfc3339_z(*intent.expires_at)) : json::Value());
  object.set(key(Field::RiskAcknowledgment), optional_text(intent.risk_acknowledgment));
  object.set(key(Field::ExpectedActions), text_list(intent.expected_actions));
  object.set(key(Field::ExpectedResources), text_list(intent.expected_resources));
  object.set(key(Field::HumanApproved), intent.human_approved);
  object.set(key(Field::ApprovedBy), optional_text(intent.approved_by));
  object.set(key(Field::ApprovalToken), optional_text(intent.approval_token));
  object.set(key(Field::Metadata), intent.metadata);
  return object;
}

}  // namespace halvern
