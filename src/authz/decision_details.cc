// The details are laid out once, in templates over a small sink: one sink
// builds the json::Object the C++ API returns, the other appends the same
// object's JSON text straight to the response text (the Python module's
// route, which would otherwise build the value, write it and destroy it:
// a quarter of its work, and most of its allocations, went there). Both
// routes follow the one layout below, so their texts cannot drift apart;
// tests/authz/response_text_test.cc compares them over every key.
//
// Tests: tests/authz/authorize_details_test.cc, response_text_test.cc.
#include "authz/decision_details.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "authz/enforcement_details.h"
#include "platform/json_writer.h"

namespace halvern {

namespace {

// A member name fixed in code, held in the two forms the sinks use: the
// key an object copies, built once (copying a key held inline is a copy of
// its fixed 24 bytes, where building one from its text copies a length
// known only at run time, once per entry of every result), and the text
// written for it, a comma, the quoted name and the colon, so that the text
// sink appends one piece per member. The names are plain ASCII that needs
// no escape, so they are quoted as they are (which also keeps these
// constants' construction free of any other file's code).
class MemberName {
 public:
  explicit MemberName(std::string_view name) : key_(name), written_(std::string(",\"").append(name).append("\":")) {}

  [[nodiscard]] const json::Key& key() const { return key_; }
  // Without the comma for the first member of an object.
  [[nodiscard]] std::string_view written(bool first) const {
    return std::string_view(written_).substr(first ? 1 : 0);
  }

 private:
  json::Key key_;
  std::string written_;
};

const MemberName kPolicyIdName("policy_id");
const MemberName kPolicyNameName("policy_name");
const MemberName kApplicableName("applicable");
const MemberName kDecisionName("decision");
const MemberName kReasonName("reason");
const MemberName kEvaluationTimeName("evaluation_time_ms");
const MemberName kEnforcementEffectName("enforcement_effect");
const MemberName kObligationsName("obligations");

const MemberName kObjectiveName("objective");
const MemberName kCategoryName("category");
const MemberName kRiskLevelName("risk_level");
const MemberName kHasJustificationName("has_justification");
const MemberName kHumanApprovedName("human_approved");

const MemberName kPrincipalName("principal");
const MemberName kActionName("action");
const MemberName kResourceName("resource");
const MemberName kContextName("context");
const MemberName kPoliciesEvaluatedName("policies_evaluated");
const MemberName kPolicyResultsName("policy_results");
const MemberName kIntentName("intent");
const MemberName kQuarantineName("quarantine");
const MemberName kEscalationRequiredName("escalation_required");
const MemberName kApprovalRequestIdName("approval_request_id");
const MemberName kEnforcementName("enforcement");

// The sinks take an object's members in order, each by its fixed name:
//   member(name, value)     null (nullptr), a bool, a std::uint64_t, a text
//                           (std::string, moved in, or std::string_view) or
//                           a json::Value
//   texts(name, list)       an array of the list's texts, moved in
//   object(name, fill)      an object whose members fill(sink) puts
//   objects(name, items, fill)  an array of one object per item, whose
//                           members fill(sink, item) puts
// and reserve(count), the count of members to come (a hint).

// Builds the object as a list of entries in their final order: the names
// are fixed and distinct, so no key needs the lookup set() makes nor the
// look for repeats from_entries makes.
class ObjectBuilder {
 public:
  void reserve(std::size_t count) { entries_.reserve(count); }

  template <typename T>
  void member(const MemberName& name, T&& value) {
    entries_.emplace_back(name.key(), std::forward<T>(value));
  }

  void texts(const MemberName& name, std::vector<std::string>&& texts) {
    json::Array array;
    array.reserve(texts.size());
    for (std::string& text : texts) array.emplace_back(std::move(text));
    member(name, std::move(array));
  }

  template <typename Fill>
  void object(const MemberName& name, Fill&& fill) {
    ObjectBuilder inner;
    fill(inner);
    member(name, inner.take());
  }

  // An object per item, constructed in place in the array.
  template <typename Items, typename Fill>
  void objects(const MemberName& name, Items& items, Fill&& fill) {
    json::Array array;
    array.reserve(items.size());
    for (auto& item : items) {
      ObjectBuilder element;
      fill(element, item);
      array.emplace_back(element.take());
    }
    member(name, std::move(array));
  }

  [[nodiscard]] json::Object take() { return json::Object::from_distinct_entries(std::move(entries_)); }

 private:
  json::Object::Entries entries_;
};

// Appends the object's compact text, byte for byte what json::append_value
// writes for the object ObjectBuilder builds from the same members: texts
// through json::append_string, values through json::append_value, and null,
// flags (true, false) and counts (plain decimal) as the writer writes them.
// Opens the object when made; close() ends it.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  void close() { out_ += '}'; }

  void reserve(std::size_t) {}

  template <typename T>
  void member(const MemberName& name, const T& value) {
    put_name(name);
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
      out_ += "null";
    } else if constexpr (std::is_same_v<T, bool>) {
      out_ += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
      char digits[20];
      out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    } else if constexpr (std::is_same_v<T, json::Value>) {
      json::append_value(out_, value);
    } else {
      static_assert(std::is_convertible_v<const T&, std::string_view>, "a text");
      json::append_string(out_, value);
    }
  }

  void texts(const MemberName& name, const std::vector<std::string>& texts) {
    put_name(name);
    json::append_strings(out_, texts);
  }

  template <typename Fill>
  void object(const MemberName& name, Fill&& fill) {
    put_name(name);
    ObjectWriter inner(out_);
    fill(inner);
    inner.close();
  }

  template <typename Items, typename Fill>
  void objects(const MemberName& name, Items& items, Fill&& fill) {
    put_name(name);
    out_ += '[';
    bool first = true;
    for (auto& item : items) {
      if (!first) out_ += ',';
      first = false;
      ObjectWriter element(out_);
      fill(element, item);
      element.close();
    }
    out_ += ']';
  }

 private:
  void put_name(const MemberName& name) {
    out_ += name.written(first_);
    first_ = false;
  }

  std::string& out_;
  bool first_ = true;
};

// The layout of one policy result (decision_details.h). Called once per
// result, which it takes by reference: a by-value result would be moved
// whole (attenuation and obligations included) into a temporary and
// destroyed again.
template <typename Sink>
void put_policy_result(Sink& sink, PolicyResult& result) {
  const std::optional<std::string_view> effect = enforcement_effect_name(result.enforcement_effect);
  sink.reserve(5 + std::size_t{result.policy_name != nullptr} + std::size_t{effect.has_value()} +
               std::size_t{result.obligations.has_value()});
  sink.member(kPolicyIdName, std::move(result.policy_id));
  // Copied from a view: straight into the entry's text, not through a
  // temporary string moved in.
  if (result.policy_name) sink.member(kPolicyNameName, std::string_view(*result.policy_name));
  sink.member(kApplicableName, result.applicable);
  sink.member(kDecisionName, std::move(result.decision));
  sink.member(kReasonName, result.reason);
  sink.member(kEvaluationTimeName, result.evaluation_time_ms);
  if (effect) sink.member(kEnforcementEffectName, *effect);
  if (result.obligations) sink.member(kObligationsName, obligations_to_value(*result.obligations));
}

template <typename Sink>
void put_intent(Sink& sink, const IntentDeclaration& intent) {
  sink.reserve(5);
  sink.member(kObjectiveName, std::string_view(intent.objective));
  sink.member(kCategoryName, display_intent_category(intent.category));
  sink.member(kRiskLevelName, risk_level_title(intent.risk_level));
  sink.member(kHasJustificationName, intent.justification.has_value());
  sink.member(kHumanApprovedName, intent.human_approved);
}

// The layout of the details (decision_details.h). The request's texts are
// moved in, each allocated once for the event and the details. The rarer
// parts (obligations, quarantine, enforcement) are built as values on both
// routes: they are seldom present and have layouts of their own.
//
// Flattened: everything it calls in this file is inlined into it. With
// the entries of every object added through one ObjectBuilder::member, the
// compiler otherwise leaves the vector's emplace_back out of line, which
// costs the built details some 900 instructions per decision.
template <typename Sink>
[[gnu::flatten]] void put_decision_details(Sink& sink, const AuthorizationRequest& request, PipelineRecord& record,
                          DecisionTexts& texts) {
  // Reserved to the count written: an allocation grown past 1 KiB would
  // make the allocator consolidate its free chunks first.
  const EnforcementOutcome& outcome = record.outcome;
  const bool quarantined = outcome.terminal && outcome.terminal->quarantine;
  std::optional<json::Value> enforcement = enforcement_value(outcome);
  sink.reserve(8 + std::size_t{record.obligations.has_value()} + std::size_t{quarantined} +
               2 * std::size_t{record.approval_request_id.has_value()} + std::size_t{enforcement.has_value()});
  sink.member(kPrincipalName, std::move(texts.principal));
  sink.member(kActionName, std::move(texts.action));
  sink.member(kResourceName, std::move(texts.resource));
  sink.member(kContextName, std::move(record.context));
  sink.member(kEvaluationTimeName, record.evaluation.evaluation_time_ms);
  sink.texts(kPoliciesEvaluatedName, std::move(texts.policies_evaluated));
  sink.objects(kPolicyResultsName, record.results,
               [](Sink& element, PolicyResult& result) { put_policy_result(element, result); });
  if (request.intent) {
    sink.object(kIntentName, [&](Sink& inner) { put_intent(inner, *request.intent); });
  } else {
    sink.member(kIntentName, nullptr);
  }
  if (record.obligations) sink.member(kObligationsName, obligations_to_value(*record.obligations));
  if (quarantined) sink.member(kQuarantineName, quarantine_value(*outcome.terminal->quarantine));
  if (record.approval_request_id) {
    sink.member(kEscalationRequiredName, true);
    sink.member(kApprovalRequestIdName, std::move(*record.approval_request_id));
  }
  if (enforcement) sink.member(kEnforcementName, std::move(*enforcement));
}

}  // namespace

// An object, so that the details array constructs its element in place from it.
json::Object policy_result_value(PolicyResult&& result) {
  ObjectBuilder builder;
  put_policy_result(builder, result);
  return builder.take();
}

json::Value intent_details_value(const IntentDeclaration& intent) {
  ObjectBuilder builder;
  put_intent(builder, intent);
  return json::Value(builder.take());
}

json::Value decision_details(const AuthorizationRequest& request, PipelineRecord& record, DecisionTexts&& texts) {
  ObjectBuilder builder;
  put_decision_details(builder, request, record, texts);
  return json::Value(builder.take());
}

void append_decision_details(std::string& out, const AuthorizationRequest& request, PipelineRecord& record,
                             DecisionTexts&& texts) {
  ObjectWriter writer(out);
  put_decision_details(writer, request, record, texts);
  writer.close();
}

}  // namespace halvern
