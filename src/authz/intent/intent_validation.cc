// The category tables are fixed short lists; a lookup is a linear scan over
// at most eight names.
//
// Tests: tests/authz/intent_validation_test.cc.
#include "authz/intent/intent_validation.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "authz/internal/principal_text.h"
#include "platform/str_cat.h"
#include "platform/unicode.h"

namespace halvern {

namespace {

using Names = std::span<const std::string_view>;

// Names are compared exactly, case included. The count in each array type must follow its list:
// too small does not compile, and too large pads the array with empty names, which would then
// match an empty entity type.
constexpr std::array<std::string_view, 6> kCustomerSupportVerbs{"read", "list", "chat", "search", "analyze",
                                                                 "summarize"};
constexpr std::array<std::string_view, 7> kDataAnalysisVerbs{"read", "list", "embed", "search", "analyze",
                                                              "generate", "summarize"};
constexpr std::array<std::string_view, 5> kContentGenerationVerbs{"read", "chat", "write", "create", "generate"};
constexpr std::array<std::string_view, 8> kSystemAdministrationVerbs{"read", "list", "write", "create",
                                                                      "update", "delete", "invoke", "execute"};
constexpr std::array<std::string_view, 5> kFinancialOperationVerbs{"read", "invoke", "review", "execute",
                                                                    "approve"};
constexpr std::array<std::string_view, 5> kExternalIntegrationVerbs{"read", "invoke", "stream", "execute",
                                                                     "subscribe"};
constexpr std::array<std::string_view, 5> kResearchVerbs{"read", "list", "search", "analyze", "summarize"};
constexpr std::array<std::string_view, 5> kCodeGenerationVerbs{"read", "write", "create", "analyze", "generate"};
constexpr std::array<std::string_view, 5> kSecurityComplianceVerbs{"read", "list", "review", "analyze",
                                                                    "approve"};

constexpr std::array<std::string_view, 6> kCustomerSupportTypes{"User",     "Tool",     "Memory",
                                                                 "Document", "Resource", "Conversation"};
// Shared by DataAnalysis and Research, so a change here affects both categories.
constexpr std::array<std::string_view, 6> kDataTypes{"File", "Model", "Memory", "Document", "Database", "Resource"};
constexpr std::array<std::string_view, 5> kContentGenerationTypes{"File", "Model", "Prompt", "Document",
                                                                   "Resource"};
constexpr std::array<std::string_view, 5> kFinancialOperationTypes{"API", "Secret", "Resource", "Document",
                                                                    "Database"};
constexpr std::array<std::string_view, 5> kExternalIntegrationTypes{"API", "Tool", "Secret", "Webhook",
                                                                     "Resource"};
constexpr std::array<std::string_view, 6> kCodeGenerationTypes{"File", "Tool", "Model", "Prompt", "Document",
                                                                "Resource"};
constexpr std::array<std::string_view, 6> kSecurityComplianceTypes{"User",     "Agent",    "Secret",
                                                                    "Document", "Resource", "Workflow"};

// The verbs a category aligns with; none means every verb.
std::optional<Names> aligned_verbs(IntentCategoryKind kind) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a category is added. The new category needs an entry in aligned_types as well.
  switch (kind) {
    case IntentCategoryKind::CustomerSupport: return kCustomerSupportVerbs;
    case IntentCategoryKind::DataAnalysis: return kDataAnalysisVerbs;
    case IntentCategoryKind::ContentGeneration: return kContentGenerationVerbs;
    case IntentCategoryKind::SystemAdministration: return kSystemAdministrationVerbs;
    case IntentCategoryKind::FinancialOperation: return kFinancialOperationVerbs;
    case IntentCategoryKind::ExternalIntegration: return kExternalIntegrationVerbs;
    case IntentCategoryKind::Research: return kResearchVerbs;
    case IntentCategoryKind::CodeGeneration: return kCodeGenerationVerbs;
    case IntentCategoryKind::SecurityCompliance: return kSecurityComplianceVerbs;
    case IntentCategoryKind::Custom: return std::nullopt;
  }
  return std::nullopt;
}

// The resource entity types a category aligns with; none means every type.
std::optional<Names> aligned_types(IntentCategoryKind kind) {
  switch (kind) {
    case IntentCategoryKind::CustomerSupport: return kCustomerSupportTypes;
    case IntentCategoryKind::DataAnalysis: return kDataTypes;
    case IntentCategoryKind::ContentGeneration: return kContentGenerationTypes;
    // System administration is open on resource types only; its verbs are still limited by
    // aligned_verbs.
    case IntentCategoryKind::SystemAdministration: return std::nullopt;
    case IntentCategoryKind::FinancialOperation: return kFinancialOperationTypes;
    case IntentCategoryKind::ExternalIntegration: return kExternalIntegrationTypes;
    case IntentCategoryKind::Research: return kDataTypes;
    case IntentCategoryKind::CodeGeneration: return kCodeGenerationTypes;
    case IntentCategoryKind::SecurityCompliance: return kSecurityComplianceTypes;
    case IntentCategoryKind::Custom: return std::nullopt;
  }
  return std::nullopt;
}

// An absent list allows any name, while a list that is present but empty would allow none, so the
// two must not be confused.
bool allows(const std::optional<Names>& names, std::string_view name) {
  return !names || std::ranges::find(*names, name) != names->end();
}

// Compares whole categories through their own equality, whereas the alignment tables look at the
// kind alone.
bool contains(const std::vector<IntentCategory>& categories, const IntentCategory& category) {
  return std::ranges::find(categories, category) != categories.end();
}

// Whole-text, case-sensitive match with no prefixes or patterns.
bool contains(const std::vector<std::string>& texts, std::string_view text) {
  return std::ranges::find(texts, text) != texts.end();
}

// The part after the last "::" without its outer double quotes; the whole
// text, quotes and all, when it has no "::".
std::string_view action_verb(std::string_view action) {
  // The last separator is the one wanted, because the type in front may itself be qualified:
  // App::Action::"read" gives "read" in quotes, then read. Text that ends in the separator gives
  // an empty verb. The returned view points into the action text and must not outlive it.
  const std::size_t separator = action.rfind("::");
  if (separator == std::string_view::npos) return action;
  std::string_view verb = action.substr(separator + 2);
  while (verb.starts_with('"')) verb.remove_prefix(1);
  while (verb.ends_with('"')) verb.remove_suffix(1);
  return verb;
}

// Declared expected_actions replace the category table entirely and are compared with the full
// action, not its verb. An entry of read therefore does not match Action::"read", although the
// verb taken from that action is read.
bool action_aligned(const IntentDeclaration& intent, std::string_view action) {
  if (!intent.expected_actions.empty()) return contains(intent.expected_actions, action);
  const std::string_view verb = action_verb(action);
  // Tested before the empty-verb check below, so a custom intent aligns even with an action such
  // as Action::"", which is misaligned for the categories that have a verb list.
  if (intent.category.kind == IntentCategoryKind::Custom) return true;
  return !verb.empty() && allows(aligned_verbs(intent.category.kind), verb);
}

// As with actions, declared expected_resources override the category. Otherwise only the entity
// type counts, so the resource's own id plays no part.
bool resource_aligned(const IntentDeclaration& intent, std::string_view resource) {
  if (!intent.expected_resources.empty()) return contains(intent.expected_resources, resource);
  return allows(aligned_types(intent.category.kind), entity_type_of(resource));
}

}  // namespace

// Starts from the default result and records departures from it. Only expiry ends the checks
// early; the others all run, so one call can report several problems at once. The flags for
// alignment change together with a warning and leave valid alone.
IntentValidation validate_intent(const IntentPolicy& policy, const IntentDeclaration& intent,
                                 const AuthorizationRequest& request, UtcTime now) {
  IntentValidation result;
  const auto add_error = [&result](std::string error) {
    result.valid = false;
    result.errors.push_back(std::move(error));
  };

  // The comparison is strict, so an intent is still good at the exact instant of expires_at.
  // Returning here leaves requires_approval unset, so intent_stage hands back the expired result
  // instead of filing an approval request for it.
  if (intent.expires_at && now > *intent.expires_at) {
    result.expired = true;
    add_error("Intent has expired");
    return result;
  }
  if (unicode::trim(intent.objective).empty()) add_error("Intent objective cannot be empty");
  if (!action_aligned(intent, request.action)) {
    result.action_aligned = false;
    result.warnings.push_back(str_cat("Action '", request.action,
                                      "' may not align with declared intent objective: '", intent.objective, "'"));
  }
  if (!resource_aligned(intent, request.resource)) {
    result.resource_aligned = false;
    result.warnings.push_back(str_cat("Resource '", request.resource, "' may not align with declared intent"));
  }
  const std::string category = display_intent_category(intent.category);
  // Tests presence only. This error is separate from approval: under the default policy a
  // FinancialOperation intent with neither justification nor human_approved collects both errors,
  // and the justification one remains after an approval is consumed.
  if (contains(policy.justification_required, intent.category) && !intent.justification) {
    add_error(str_cat("Category '", category, "' requires justification"));
  }
  // Either condition is enough. The risk test is strict, so with the default maximum a High intent
  // passes it and only a level ordered above High does not. The flag is set whatever
  // human_approved says, because intent_stage acts on it.
  result.requires_approval =
      contains(policy.approval_required, intent.category) || intent.risk_level > policy.max_unapproved_risk;
  // human_approved holds back only the error text, not the flag. The words "requires human
  // approval" are what drop_approval_notices searches for, so the two must change together.
  if (result.requires_approval && !intent.human_approved) {
    add_error(str_cat("Intent with category '", category, "' and risk level '",
                      risk_level_title(intent.risk_level), "' requires human approval"));
  }
  // An absent parent id is fine; one that is present but blank is an error. It does not contain
  // the approval phrase, so it survives a consumed approval and keeps the intent invalid.
  if (intent.parent_intent_id && unicode::trim(*intent.parent_intent_id).empty()) {
    add_error("Parent intent ID cannot be empty when specified");
  }
  return result;
}

}  // namespace halvern
