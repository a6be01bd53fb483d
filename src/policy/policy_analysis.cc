// analyze_policy: substring tests on the policy text, then the annotation
// readers on the parsed policy (parsed once here; the readers would each
// parse the same text to the same policy). Tests:
// tests/policy/policy_analysis_test.cc.
#include "policy/policy_analysis.h"

#include <algorithm>
#include <initializer_list>

#include "cedar/policy.h"
#include "platform/result_macros.h"
#include "platform/unicode.h"
#include "platform/utf8.h"
#include "policy/annotations.h"

namespace halvern {
namespace {

// Plain, case-sensitive substring search: it also matches inside comments, string literals and
// longer words, and an empty part matches every text.
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool contains_any(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::ranges::any_of(parts, [&](std::string_view part) { return contains(text, part); });
}

// Maximal runs of characters without the White_Space property; a byte that
// does not start a well-formed character is not white space.
template <typename Visit>
void for_each_token(std::string_view text, Visit visit) {
  // npos means that no token is open; otherwise start is the offset of the open token's first
  // byte.
  std::size_t start = std::string_view::npos;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII, nearly every byte of a policy, is read without a decoding.
    std::size_t length = 1;
    bool white_space = false;
    if (const auto byte = static_cast<unsigned char>(text[pos]); byte < 0x80) {
      white_space = unicode::is_ascii_white_space(byte);
    } else if (const auto decoded = unicode::decode_utf8(text, pos)) {
      // Stepping over the whole character keeps pos on a character boundary. When decoding fails,
      // length stays 1, so a malformed byte joins the token and the loop still advances.
      length = decoded->length;
      white_space = unicode::is_white_space(decoded->code_point);
    }
    if (white_space) {
      if (start != std::string_view::npos) visit(text.substr(start, pos - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = pos;
    }
    pos += length;
  }
  // A token that runs to the end of the text has no white space after it to close it, so it is
  // reported here.
  if (start != std::string_view::npos) visit(text.substr(start));
}

// One entity type and the spellings that reveal it in a policy text. Tables of these are read in
// order and the first match wins.
struct TypeRule {
  std::string_view type;
  std::string_view literal;  // "Type::"
  std::string_view scope;    // "principal is Type" / "resource is Type", or empty
};

// Order decides when a text names several types: one with both Agent:: and User:: is reported as
// User. Group and Role have no scope spelling, so only their literals reveal them.
constexpr TypeRule kPrincipalTypes[] = {
    {"User", "User::", "principal is User"},         {"Agent", "Agent::", "principal is Agent"},
    {"Service", "Service::", "principal is Service"}, {"Bot", "Bot::", "principal is Bot"},
    {"Group", "Group::", ""},                         {"Role", "Role::", ""},
};

// Resource stands last, so a text that also names a more specific type, such as File::, gets that
// type.
constexpr TypeRule kResourceTypes[] = {
    {"Tool", "Tool::", "resource is Tool"},
    {"API", "API::", "resource is API"},
    {"Model", "Model::", "resource is Model"},
    {"Memory", "Memory::", "resource is Memory"},
    {"Conversation", "Conversation::", "resource is Conversation"},
    {"Prompt", "Prompt::", "resource is Prompt"},
    {"Workflow", "Workflow::", "resource is Workflow"},
    {"Secret", "Secret::", "resource is Secret"},
    {"Webhook", "Webhook::", "resource is Webhook"},
    {"Database", "Database::", "resource is Database"},
    {"File", "File::", "resource is File"},
    {"Document", "Document::", "resource is Document"},
    {"Photo", "Photo::", "resource is Photo"},
    {"Album", "Album::", "resource is Album"},
    {"Connect", "Connect::", "resource is Connect"},
    {"Resource", "Resource::", "resource is Resource"},
};

// The empty-scope test is needed because searching for an empty string always succeeds: without
// it, the Group rule would match every text that reached it.
std::string_view guess_type(std::string_view text, std::span<const TypeRule> rules, std::string_view fallback) {
  for (const TypeRule& rule : rules) {
    if (contains(text, rule.literal) || (!rule.scope.empty() && contains(text, rule.scope))) return rule.type;
  }
  return fallback;
}

// Joins two searches: three fixed names found anywhere in the text, even after a bracket as in
// "(context.time", and then the names of tokens that begin with "context.". The result is unsorted
// and can repeat a name: "context.time > 5" gives time twice.
std::vector<std::string> context_attributes(std::string_view text) {
  std::vector<std::string> attributes;
  for (std::string_view name : {"time", "location", "emergency"}) {
    if (contains(text, std::string("context.") + std::string(name))) attributes.emplace_back(name);
  }
  for (std::string& attribute : collect_context_attributes(text)) attributes.push_back(std::move(attribute));
  return attributes;
}

// A category and its constraints, added together when any one of the keywords occurs. The
// initializer lists only refer to their arrays, so rules belong in static storage like the table
// below.
struct KeywordRule {
  std::initializer_list<std::string_view> any_of;
  std::string_view category;  // empty: none
  std::initializer_list<std::string_view> constraints;
};

const KeywordRule kCategoryKeywords[] = {
    {{"customer_support", "CustomerSupport"}, "customer_support", {}},
    {{"data_analysis", "DataAnalysis"}, "data_analysis", {}},
    {{"content_generation", "ContentGeneration"}, "content_generation", {}},
    {{"system_administration", "SystemAdministration"}, "system_administration", {"requires_justification"}},
    {{"financial_operation", "FinancialOperation"},
     "financial_operation",
     {"requires_justification", "requires_approval"}},
    {{"security_compliance", "SecurityCompliance"}, "security_compliance", {"requires_justification"}},
};

// unique drops only adjacent repeats, so the sort has to come first.
void sort_unique(std::vector<std::string>& list) {
  std::ranges::sort(list);
  const auto duplicates = std::ranges::unique(list);
  list.erase(duplicates.begin(), duplicates.end());
}

// The caller must have checked that the value is an array. Elements that are not strings are
// skipped without an error.
void append_strings(const json::Value& array, std::vector<std::string>& out) {
  for (const json::Value& element : array.as_array()) {
    if (element.is_string()) out.emplace_back(element.as_string());
  }
}

// Intent categories, constraints and intent_required, from the metadata and
// the text's keywords.
void analyse_intent(const Policy& policy, PolicyAnalysis& analysis) {
  const std::string_view text = policy.code;
  // This keyword guess stands unless the metadata holds a boolean intent_required, which replaces
  // it in either direction.
  analysis.intent_required =
      contains_any(text, {"declare_intent", "execute_with_intent", "Intent::", "IntentCategory::", "context.intent"});
  if (policy.metadata.is_object()) {
    if (const json::Value* categories = policy.metadata.find("intent_categories");
        categories && categories->is_array()) {
      append_strings(*categories, analysis.intent_categories);
    }
    if (const json::Value* required = policy.metadata.find("intent_required"); required && required->is_bool()) {
      analysis.intent_required = required->as_bool();
    }
    if (const json::Value* constraints = policy.metadata.find("intent_constraints");
        constraints && constraints->is_array()) {
      append_strings(*constraints, analysis.intent_constraints);
    }
  }
  for (const KeywordRule& rule : kCategoryKeywords) {
    // Every matching rule contributes, on top of what the metadata listed. A text naming both
    // FinancialOperation and SystemAdministration adds requires_justification twice; the
    // sort_unique calls at the end reduce it to one.
    if (!contains_any(text, rule.any_of)) continue;
    analysis.intent_categories.emplace_back(rule.category);
    for (std::string_view constraint : rule.constraints) analysis.intent_constraints.emplace_back(constraint);
  }
  if (contains(text, "risk_level")) {
    // At most one level is added, and critical wins when both words occur. The word may stand
    // anywhere in the text, not just beside risk_level.
    if (contains_any(text, {"critical", "Critical"})) {
      analysis.intent_constraints.emplace_back("max_risk_level:critical");
    } else if (contains_any(text, {"high", "High"})) {
      analysis.intent_constraints.emplace_back("max_risk_level:high");
    }
  }
  if (contains_any(text, {"human_approved", "approved_by"})) analysis.intent_constraints.emplace_back("requires_approval");
  sort_unique(analysis.intent_categories);
  sort_unique(analysis.intent_constraints);
}

}  // namespace

// Makes one pass per spelling, so tokens with "name::" come before those with "name.", each group
// in text order, and a token holding both is listed twice. Whole tokens are kept, with any
// punctuation attached to them.
std::vector<std::string> collect_references(std::string_view text, std::string_view name) {
  const std::string qualified = std::string(name) + "::";
  const std::string attribute = std::string(name) + ".";
  std::vector<std::string> references;
  for (const std::string& part : {qualified, attribute}) {
    for_each_token(text, [&](std::string_view token) {
      if (contains(token, part)) references.emplace_back(token);
    });
  }
  return references;
}

std::vector<std::string> collect_context_attributes(std::string_view text) {
  std::vector<std::string> attributes;
  for_each_token(text, [&](std::string_view token) {
    if (token.size() < 8 || !token.starts_with("context.")) return;
    const std::string_view rest = token.substr(8);
    // Only the first step of a path counts: "context.device.os" gives device. Without a further
    // dot, find returns npos and substr takes all of rest; a bare "context." leaves an empty
    // piece, which is dropped.
    const std::string_view piece = rest.substr(0, rest.find('.'));
    if (!piece.empty()) attributes.emplace_back(piece);
  });
  return attributes;
}

// Each feature adds one point however often it occurs. For example, "permit(principal, action,
// resource) when { context.mfa == true };" scores 3: 1 to start, 1 for "context." and 1 for "==",
// while its single bracket adds nothing.
std::uint8_t policy_complexity(std::string_view text) {
  unsigned score = contains_any(text, {"&&", "||"}) ? 2 : 1;
  for (std::string_view part :
       {"!", "in ", "is ", "context.", "principal.", "resource.", "action.", "forbid"}) {
    if (contains(text, part)) ++score;
  }
  if (contains_any(text, {">=", "<=", "=="})) ++score;
  if (std::ranges::count(text, '(') >= 2) ++score;
  // The sum can reach 12 (2 + 8 + 1 + 1), so it is capped at 10 before narrowing. AnalysisIndex
  // ranks entries by this value first.
  return static_cast<std::uint8_t>(std::min(score, 10U));
}

AuthzResult<PolicyAnalysis> analyze_policy(const Policy& policy) {
  const std::string_view text = policy.code;
  PolicyAnalysis analysis;
  analysis.policy_id = policy.id;
  analysis.principal_type = guess_type(text, kPrincipalTypes, "User");
  analysis.action_type = "Action";
  analysis.resource_type = guess_type(text, kResourceTypes, "Resource");
  analysis.principal_refs = collect_references(text, "principal");
  analysis.action_refs = collect_references(text, "action");
  analysis.resource_refs = collect_references(text, "resource");
  analysis.context_attributes = context_attributes(text);
  analysis.complexity = policy_complexity(text);
  analyse_intent(policy, analysis);

  // A text that does not parse is not an error here: the substring results above are still
  // returned, and the fields set in this block keep their defaults.
  if (auto parsed = cedar::parse_policy("", text)) {
    analysis.enforcement_effect = read_enforcement_effect(*parsed);
    // The attenuation reader takes the enforcement effect just read, so these two lines must keep
    // their order.
    analysis.attenuation = read_tool_attenuation(*parsed, analysis.enforcement_effect);
    HALVERN_ASSIGN_OR_RETURN(analysis.obligations, read_obligations(*parsed, policy.id));
    analysis.is_forbid = parsed->effect() == cedar::Effect::Forbid;
    // Needs both the obligations and the effect, so it follows their assignments; a forbid policy
    // carrying obligations fails the whole analysis.
    if (analysis.obligations && analysis.is_forbid) return std::unexpected(obligations_on_forbid_error(policy.id));
  }
  return analysis;
}

}  // namespace halvern
