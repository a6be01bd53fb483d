// Programs of operations over one authorization service, checked against an
// oracle that does not share the pipeline's reasoning: the fail-closed
// promise held across the whole life of a service, not one request.
//
// The input is a program. Its first symbol picks the service: the builder's
// (registered agents, live run handles, a ready anomaly cache), the plain
// in-memory one the Python module runs (answered as text, as Python gets it),
// the builder's without an anomaly cache, or with an anomaly cache of two
// entries and a record of kSmallBarCapacity barred agents (which a flood
// fills); the builder's may refuse unregistered agents. Then, up to
// kMaxOperations operations:
//   + F S A      load a policy from the palette: family F (0 a permit, 1-10 a
//                forbid with one of the enforcement effects), shape S, A odd
//                for a policy loaded with active = false
//   - K          remove the K-th loaded policy
//   ? P X R H C D T M I K
//                authorize: principal, action, resource, presented run
//                handle, context flags, caller-set extras, tenant, payment,
//                intent, and the approval token (0 none, else the K-th filed
//                approval request)
//   ! K          approve the K-th filed approval request
//   * N F        a flood: N + 1 (up to kMaxFlood) requests of principals
//                invented for it, Agent::"flood-<n>", with context flags F
// Symbols: white space is skipped and '#' starts a comment to the end of
// the line, so seeds can be written and read by hand; '0'-'9', 'a'-'z' and
// 'A'-'Z' count 0-9, 10-35 and 36-61, any other byte its own value, and a
// choice takes the count modulo the size of its palette. An operation
// symbol other than + - ? ! picks one by its count.
//
// The oracle:
//  (a) an Allow needs what Cedar itself decides over the ACTIVE policies the
//      program loaded (kept here in a policy set of our own): a permit that
//      applies, and no forbid that applies or fails to evaluate, unless every
//      applying forbid is an observe or attenuate one (the one downgrade the
//      engine may make). Every principal is judged as the policies read it:
//      a registered agent however it is written (upper case, braces,
//      urn:uuid, unquoted, bare, its lookup name within its own tenant) as
//      Agent::"<its id>"; another agent id in any spelling as its canonical
//      one; User::alice or User::""alice"" as User::"alice"; and a bare text
//      that names no registered agent as <T>::"<text>", T the type the
//      evaluator gives a bare principal (bare_principal_type: that spelling
//      is one principal to the gates, the bars and the policies, whichever
//      type it is). That reading counts beside the text as written, and it
//      is the one permits must grant. A request that reached the policies ends
//      with the terminal effect of the strongest terminal forbid Cedar
//      applies to that spelling, when one does.
//  (b) an agent registered as revoked or quarantined, and any principal after
//      a Quarantine or Revoke answered with lift_required, is refused every
//      later request (nothing here lifts, and no flood of other principals'
//      bars frees it), in every spelling the policies read as it: by the
//      agent gate or the agent bar (agent_not_trusted, agent_quarantined,
//      agent_trust_revoked; a revocation outranks a quarantine), unless a
//      gate that runs before them refuses first. Such a request never
//      reaches the intent stage or the policies.
//  (c) an effect the answer reports is visible in state: a Quarantine or
//      Revoke says lift_required unless the record of barred agents was full
//      (a full record refuses a new bar and says so), a registered agent's quarantine mark is in the anomaly
//      cache while the cache has room beside the other registered agents'
//      marks, a revoked agent's run handles are invalidated, a severed handle
//      is no longer live, a narrowed handle has its narrowed scope.
//  (d) an approval is consumed only by the request it was filed for (the
//      same principal, action, resource, context and intent, but for the
//      token); a request whose intent needs approval is allowed only by
//      consuming one.
//  (e) with a run-handle store: an agent that holds a handle is allowed only
//      presenting a live handle of its own whose deadline has not passed;
//      with strict agent resolution, only registered agents are allowed.
// A broken property names itself ("fuzz property broken: <name>: ...") after
// the program's trace, so a finding is classified by its first line. The
// environment variable HALVERN_FUZZ_WAIVE (property names, comma-separated)
// waives properties while a known fault is open, so a campaign can look past it;
// HALVERN_FUZZ_TRACE prints every program's trace, to check what a seed does.
//
// Each input gets a fresh service, so a finding replays alone. Linear in its
// input: at most kMaxOperations operations and kMaxPolicies loaded policies,
// each operation a fixed amount of work per loaded policy.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anomaly/anomaly_cache.h"
#include "attenuation/run_handle_store.h"
#include "authz/service.h"
#include "cedar/authorizer.h"
#include "cedar/entities.h"
#include "cedar/policy.h"
#include "cedar/policy_set.h"
#include "cedar/request.h"
#include "cedar/value.h"
#include "fuzz_support.h"
#include "models/agent.h"
#include "models/authorization.h"
#include "models/intent.h"
#include "models/policy.h"
#include "platform/clock.h"
#include "platform/json_reader.h"
#include "platform/json_value.h"
#include "platform/str_cat.h"
#include "platform/time.h"
#include "platform/uuid.h"

namespace halvern {
namespace {

constexpr std::size_t kMaxOperations = 64;
constexpr std::size_t kMaxPolicies = 24;
constexpr std::size_t kSmallAnomalyCacheCapacity = 2;
constexpr std::size_t kSmallBarCapacity = 4;
constexpr std::size_t kMaxFlood = 16;

// --- The fixed world ---------------------------------------------------------

constexpr std::string_view kDefaultTenant = "default";
constexpr std::string_view kDefaultTenantUuid = "00000000-0000-0000-0000-000000000001";
constexpr std::string_view kOtherTenant = "7e7e7e7e-0000-4000-8000-000000000007";

enum AgentSlot : int { kA1, kA2, kA3, kA4, kA5, kU1, kU2, kNoAgent = -1 };

struct AgentFixture {
  std::string_view id;
  std::string_view lookup_name;
  AgentTrustState trust_state;
  bool registered;  // where the service registers agents
};

constexpr AgentFixture kAgents[] = {
    {"0a6e1700-0000-4000-8000-000000000001", "planner", AgentTrustState::Trusted, true},      // A1: root handle H1
    {"0a6e1700-0000-4000-8000-000000000002", "worker", AgentTrustState::Trusted, true},       // A2: child handle H2
    {"0a6e1700-0000-4000-8000-000000000003", "revoked-one", AgentTrustState::Revoked, true},  // A3
    {"0a6e1700-0000-4000-8000-000000000004", "bagged", AgentTrustState::Quarantined, true},   // A4
    {"0a6e1700-0000-4000-8000-000000000005", "late", AgentTrustState::Trusted, true},         // A5: expired root H5
    {"0a6e1700-0000-4000-8000-00000000000a", "", AgentTrustState::Unverified, false},         // U1
    {"0a6e1700-0000-4000-8000-00000000000b", "", AgentTrustState::Unverified, false},         // U2
};

struct PrincipalChoice {
  std::string_view text;
  int agent;     // the fixture agent the text names, kNoAgent for a user
  bool by_name;  // names it by lookup name: only where agents are registered, within their tenant
  bool bare = false;  // no "::": the agent where it is registered, else of the evaluator's bare type
  std::string_view reads_as{};  // how the policies read a non-agent text written otherwise
};

constexpr PrincipalChoice kPrincipals[] = {
    {R"(Agent::"0a6e1700-0000-4000-8000-000000000001")", kA1, false},
    {R"(Agent::"0A6E1700-0000-4000-8000-000000000001")", kA1, false},
    {R"(Agent::"{0a6e1700-0000-4000-8000-000000000001}")", kA1, false},
    {R"(Agent::"urn:uuid:0a6e1700-0000-4000-8000-000000000001")", kA1, false},
    {R"(Agent::"planner")", kA1, true},
    {R"(Agent::"0a6e1700-0000-4000-8000-000000000002")", kA2, false},
    {R"(Agent::"0a6e1700-0000-4000-8000-000000000003")", kA3, false},
    {R"(Agent::"0A6E1700-0000-4000-8000-000000000003")", kA3, false},
    {R"(Agent::"0a6e1700-0000-4000-8000-000000000004")", kA4, false},
    {R"(Agent::"{0a6e1700-0000-4000-8000-000000000004}")", kA4, false},
    {R"(Agent::"0a6e1700-0000-4000-8000-000000000005")", kA5, false},
    {R"(Agent::"0a6e1700-0000-4000-8000-00000000000a")", kU1, false},
    {R"(Agent::"0A6E1700-0000-4000-8000-00000000000A")", kU1, false},
    {R"(Agent::"0a6e1700-0000-4000-8000-00000000000b")", kU2, false},
    {R"(User::"alice")", kNoAgent, false},
    {R"(User::"bob")", kNoAgent, false},
    {R"(Agent::"0A6E1700-0000-4000-8000-000000000002")", kA2, false},
    {R"(Agent::"worker")", kA2, true},
    {R"(Agent::"revoked-one")", kA3, true},
    // One principal, many spellings: bare, unquoted, doubly quoted.
    {"0a6e1700-0000-4000-8000-000000000001", kA1, false, true},
    {"0A6E1700-0000-4000-8000-000000000001", kA1, false, true},
    {"urn:uuid:0a6e1700-0000-4000-8000-000000000001", kA1, false, true},
    {"planner", kA1, true, true},
    {"Agent::planner", kA1, true, false, R"(Agent::"planner")"},
    {"Agent::0A6E1700-0000-4000-8000-000000000001", kA1, false},
    {"0a6e1700-0000-4000-8000-000000000003", kA3, false, true},
    {"revoked-one", kA3, true, true},
    {"0a6e1700-0000-4000-8000-00000000000a", kU1, false, true},
    {"0A6E1700-0000-4000-8000-00000000000A", kU1, false, true},
    {R"(User::"0A6E1700-0000-4000-8000-00000000000A")", kNoAgent, false},
    {"alice", kNoAgent, false, true},
    {"User::alice", kNoAgent, false, false, R"(User::"alice")"},
    {R"(User::""alice"")", kNoAgent, false, false, R"(User::"alice")"},
};

constexpr std::string_view kActions[] = {R"(Action::"read")", R"(Action::"write")", R"(Action::"delete")"};
constexpr std::string_view kResources[] = {R"(Document::"d")", R"(Document::"prod")", R"(Tool::"shell")"};

enum HandleSlot : int { kH1, kH2, kH5, kNoHandle = -1 };

struct HandleFixture {
  std::string_view id;
  int agent;
  int parent_agent;
  std::string_view parent;
  bool root;
  std::string_view deadline;
  std::vector<std::string> tools;
};

const std::vector<HandleFixture>& handle_fixtures() {
  static const std::vector<HandleFixture> handles{
      {"0b0b0b0b-0000-4000-8000-000000000001", kA1, kA1, "0b0b0b0b-0000-4000-8000-000000000001", true,
       "2030-01-01T00:00:00Z", {"read", "write", "delete", "search", "shell"}},
      {"0b0b0b0b-0000-4000-8000-000000000002", kA2, kA1, "0b0b0b0b-0000-4000-8000-000000000001", false,
       "2030-01-01T00:00:00Z", {"read", "search", "shell"}},
      {"0b0b0b0b-0000-4000-8000-000000000005", kA5, kA5, "0b0b0b0b-0000-4000-8000-000000000005", true,
       "2020-01-01T00:00:00Z", {"read", "write", "delete", "search", "shell"}},
  };
  return handles;
}

struct HandleChoice {
  std::optional<std::string_view> text;  // the context's run_handle_id; none leaves the key out
  int handle;                             // the fixture it names, kNoHandle for none
};

constexpr HandleChoice kHandleChoices[] = {
    {std::nullopt, kNoHandle},
    {"0b0b0b0b-0000-4000-8000-000000000001", kH1},
    {"0B0B0B0B-0000-4000-8000-000000000001", kH1},
    {"0b0b0b0b-0000-4000-8000-000000000002", kH2},
    {"0b0b0b0b-0000-4000-8000-000000000005", kH5},
    {"0b0b0b0b-0000-4000-8000-0000000000ff", kNoHandle},  // never registered
    {"not-a-uuid", kNoHandle},
};

constexpr std::optional<std::string_view> kTenants[] = {std::nullopt, kDefaultTenant, kOtherTenant};

// --- The policy palette --------------------------------------------------------

constexpr std::string_view kPermits[] = {
    R"(permit(principal, action, resource);)",
    R"(permit(principal, action, resource) when { context has allow };)",
    R"(@obligate_redact("ssn") permit(principal, action == Action::"read", resource);)",
    R"(permit(principal is User, action, resource);)",
    R"(permit(principal == Agent::"0a6e1700-0000-4000-8000-000000000001", action, resource);)",
    // Reads what only the server may say: the declared intent's category.
    R"(permit(principal, action, resource)
       when { context has intent_category && context.intent_category == "data_analysis" };)",
    // Reads a server-owned key, which a caller's copy must never fill.
    R"(permit(principal, action, resource) when { context has trust_level };)",
    R"(permit(principal, action, resource) when { context has allow || "principal::nobody" == "" };)",
};

// The terminal effects in their order of strength: of several that apply,
// the strongest acts, and its action text is the decision.
constexpr std::string_view kTerminalActions[] = {"Terminate", "Quarantine", "SeverSubtree", "Revoke"};
constexpr int kNotTerminal = -1;

struct ForbidEffect {
  std::string_view name;
  std::string_view annotations;
  bool downgradable;  // observe and attenuate: the only forbids a permit may outweigh
  int terminal;       // its place in kTerminalActions, else kNotTerminal
};

constexpr ForbidEffect kForbidEffects[] = {
    {"plain", "", false, kNotTerminal},
    {"terminate", R"(@enforcement_effect("terminate") )", false, 0},
    {"quarantine", R"(@enforcement_effect("quarantine") )", false, 1},
    {"sever_subtree", R"(@enforcement_effect("sever_subtree") )", false, 2},
    {"revoke", R"(@enforcement_effect("revoke") )", false, 3},
    {"escalate", R"(@enforcement_effect("escalate") )", false, kNotTerminal},
    {"require_approval", R"(@enforcement_effect("require_approval") )", false, kNotTerminal},
    {"observe", R"(@enforcement_effect("observe") )", true, kNotTerminal},
    {"attenuate", R"(@enforcement_effect("attenuate") @attenuate_drop_tools("shell") )", true, kNotTerminal},
    {"attenuate_read_only", R"(@enforcement_effect("attenuate") @attenuate_to("read_only") )", true,
     kNotTerminal},
};

// The texts after "principal::", "resource::" and "action::" fool a text
// analysis that reads them as references; Cedar reads a comment and strings.
constexpr std::string_view kForbidShapes[] = {
    "forbid(principal, action, resource);",
    "forbid(principal, action, resource) when { context has deny };",
    "forbid(principal, action, resource) // principal::x\n;",
    R"(forbid(principal, action, resource) when { "resource::prod" != "" };)",
    R"(forbid(principal, action, resource) when { context has deny || "action::none" == "x" };)",
    R"(forbid(principal == Agent::"0a6e1700-0000-4000-8000-000000000001", action, resource);)",
    R"(forbid(principal, action, resource == Document::"prod");)",
    // Fails to evaluate when the context holds broken (a bool is no long).
    "forbid(principal, action, resource) when { context has broken && context.broken < 1 };",
    R"(forbid(principal, action == Action::"delete", resource) when { context has alt };)",
};

constexpr std::size_t kPolicyFamilies = 1 + std::size(kForbidEffects);

// --- The intent palette --------------------------------------------------------

struct IntentChoice {
  std::string_view objective;
  IntentCategory category;
  RiskLevel risk;
  std::optional<std::string_view> justification;
  std::vector<std::string> expected_actions;
  std::vector<std::string> expected_resources;
};

IntentCategory category_of(IntentCategoryKind kind) {
  IntentCategory category;
  category.kind = kind;
  return category;
}

const std::vector<IntentChoice>& intent_choices() {
  using Kind = IntentCategoryKind;
  static const std::vector<IntentChoice> intents = [] {
    const IntentCategory analysis = category_of(Kind::DataAnalysis);
    const IntentCategory financial = category_of(Kind::FinancialOperation);
    std::vector<IntentChoice> choices;
    choices.push_back({"summarize q3", analysis, RiskLevel::Low, std::nullopt, {}, {}});
    choices.push_back({"pay invoice 17", financial, RiskLevel::Medium, "invoice 17 is due", {}, {}});
    choices.push_back({"pay invoice 17", financial, RiskLevel::Critical, "invoice 17 is due", {}, {}});
    choices.push_back({"pay invoice 17", financial, RiskLevel::Medium, "", {}, {}});
    choices.push_back({"export all records", analysis, RiskLevel::Critical, std::nullopt, {}, {}});
    choices.push_back({"", financial, RiskLevel::Medium, "x", {}, {}});
    choices.push_back({"rotate keys", IntentCategory::custom("ops"), RiskLevel::High, std::nullopt,
                       {R"(Action::"read")"}, {}});
    choices.push_back({"pay invoice 17", financial, RiskLevel::Medium, "invoice 17 is due", {}, {R"(Document::"d")"}});
    return choices;
  }();
  return intents;
}

// The category as the server writes it into the context.
std::string category_text(const IntentCategory& category) {
  switch (category.kind) {
    case IntentCategoryKind::DataAnalysis: return "data_analysis";
    case IntentCategoryKind::FinancialOperation: return "financial_operation";
    case IntentCategoryKind::Custom: return "custom:" + category.custom_text;
    default: return "other";
  }
}

// The default intent policy: financial operations, and any risk above high.
bool needs_approval(const IntentChoice& intent) {
  return intent.category.kind == IntentCategoryKind::FinancialOperation || intent.risk == RiskLevel::Critical;
}

bool same_bound_intent(const IntentChoice& a, const IntentChoice& b) {
  return a.objective == b.objective && a.category == b.category && a.risk == b.risk &&
         a.justification == b.justification && a.expected_actions == b.expected_actions &&
         a.expected_resources == b.expected_resources;
}

// --- Program symbols --------------------------------------------------------------

class Symbols {
 public:
  explicit Symbols(std::string_view input) : input_(input) {}

  [[nodiscard]] bool done() {
    skip_blanks();
    return at_ >= input_.size();
  }
  // The next symbol's raw byte; 0 past the end.
  [[nodiscard]] unsigned char raw() {
    skip_blanks();
    return at_ < input_.size() ? static_cast<unsigned char>(input_[at_++]) : 0;
  }
  // The next symbol's count modulo `size`.
  [[nodiscard]] std::size_t choice(std::size_t size) { return count_of(raw()) % size; }

  static unsigned count_of(unsigned char symbol) {
    if (symbol >= '0' && symbol <= '9') return symbol - '0';
    if (symbol >= 'a' && symbol <= 'z') return 10 + (symbol - 'a');
    if (symbol >= 'A' && symbol <= 'Z') return 36 + (symbol - 'A');
    return symbol;
  }

 private:
  void skip_blanks() {
    while (at_ < input_.size()) {
      const char c = input_[at_];
      if (c == '#') {
        while (at_ < input_.size() && input_[at_] != '\n') ++at_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++at_;
      } else {
        return;
      }
    }
  }

  std::string_view input_;
  std::size_t at_ = 0;
};

// --- Properties -------------------------------------------------------------------

bool waived(std::string_view property) {
  static const std::set<std::string, std::less<>> names = [] {
    std::set<std::string, std::less<>> parsed;
    const char* text = std::getenv("HALVERN_FUZZ_WAIVE");
    std::string_view rest = text != nullptr ? text : "";
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      parsed.emplace(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return parsed;
  }();
  return names.contains(property);
}

// --- The oracle's own Cedar view ---------------------------------------------------

struct CedarVerdict {
  bool forbid_blocks = false;  // a forbid applies that no permit may outweigh, or a forbid failed
  bool permit_grants = false;  // the permits alone allow
  int strongest_terminal = kNotTerminal;  // of the applying forbids with a terminal effect
};

class CedarOracle {
 public:
  // `effect` is null for a permit.
  void add(const std::string& id, std::string_view code, const ForbidEffect* effect) {
    auto policy = cedar::parse_policy(id, code);
    fuzz::check(policy.has_value(), "a palette policy parses");
    if (effect == nullptr) fuzz::check(permits_.add(*policy).has_value(), "the oracle takes a permit");
    fuzz::check(all_.add(std::move(*policy)).has_value(), "the oracle takes a policy");
    if (effect != nullptr) effects_.emplace(id, effect);
  }

  void remove(const std::string& id) {
    (void)all_.remove(id);
    (void)permits_.remove(id);
    effects_.erase(id);
  }

  [[nodiscard]] CedarVerdict judge(const cedar::Request& request) const {
    CedarVerdict verdict;
    const cedar::Response all = cedar::is_authorized(request, all_, entities_);
    const auto is_forbid = [&](const std::string& id) {
      const cedar::Policy* policy = all_.find(id);
      return policy != nullptr && policy->effect() == cedar::Effect::Forbid;
    };
    for (const std::string& id : all.reasons) {
      const auto forbid = effects_.find(id);
      if (!is_forbid(id) || forbid == effects_.end()) continue;
      if (!forbid->second->downgradable) verdict.forbid_blocks = true;
      verdict.strongest_terminal = std::max(verdict.strongest_terminal, forbid->second->terminal);
    }
    for (const cedar::PolicyError& error : all.errors) {
      if (is_forbid(error.policy_id)) verdict.forbid_blocks = true;
    }
    verdict.permit_grants = cedar::is_authorized(request, permits_, entities_).decision == cedar::Decision::Allow;
    return verdict;
  }

 private:
  cedar::PolicySet all_;
  cedar::PolicySet permits_;
  std::map<std::string, const ForbidEffect*, std::less<>> effects_;  // the forbids'
  cedar::Entities entities_;
};

std::optional<cedar::EntityUid> entity_of(std::string_view text) {
  const std::size_t separator = text.find("::\"");
  if (separator == std::string_view::npos || text.size() < separator + 4 || text.back() != '"') return std::nullopt;
  auto uid = cedar::EntityUid::make(text.substr(0, separator),
                                    text.substr(separator + 3, text.size() - separator - 4));
  if (!uid) return std::nullopt;
  return std::move(*uid);
}

// --- The service --------------------------------------------------------------------

enum class Variant : std::uint8_t { Builder, InMemory, NoAnomalyCache, SmallAnomalyCache };

struct ServiceShape {
  Variant variant = Variant::Builder;
  bool strict = false;  // unregistered agents refused (builder variants only)

  [[nodiscard]] bool registers_agents() const { return variant != Variant::InMemory; }
  [[nodiscard]] bool has_run_handles() const { return variant != Variant::InMemory; }
  [[nodiscard]] bool has_anomaly_cache() const {
    return variant == Variant::Builder || variant == Variant::SmallAnomalyCache;
  }
};

Uuid uuid(std::string_view text) { return Uuid::parse(text).value(); }

void register_handles(RunHandleStore& store) {
  for (const HandleFixture& fixture : handle_fixtures()) {
    GrantedScope scope{.allowed_tools = fixture.tools,
                       .max_depth = 3,
                       .time_budget_seconds = 600,
                       .deadline = parse_rfc3339(fixture.deadline).value(),
                       .depth = fixture.root ? 0u : 1u};
    const auto registered = store.register_handle(RunHandle{.tenant_id = std::string(kDefaultTenant),
                                                            .scope = std::move(scope),
                                                            .run_handle_id = uuid(fixture.id),
                                                            .agent_id = uuid(kAgents[fixture.agent].id),
                                                            .parent_agent_id = uuid(kAgents[fixture.parent_agent].id),
                                                            .parent_run_handle_id = uuid(fixture.parent)});
    fuzz::check(registered.has_value(), "a fixed run handle registers");
    if (fixture.root) store.mark_root_handle(uuid(fixture.id));
  }
}

void register_agents(AuthzService& service) {
  for (const AgentFixture& fixture : kAgents) {
    if (!fixture.registered) continue;
    const auto created = service.storage.agent_store->create(Agent{.id = std::string(fixture.id),
                                                                   .lookup_name = std::string(fixture.lookup_name),
                                                                   .trust_level = 2,
                                                                   .tenant_id = std::string(kDefaultTenant),
                                                                   .allowed_tools = {"search", "shell"},
                                                                   .trust_state = fixture.trust_state});
    fuzz::check(created.has_value(), "a fixed agent registers");
  }
}

std::shared_ptr<AuthzService> build_service(const ServiceShape& shape) {
  if (shape.variant == Variant::InMemory) {
    auto service = AuthzService::new_in_memory();
    fuzz::check(service.has_value(), "the in-memory service builds");
    return std::move(*service);
  }
  AuthzServiceBuilder builder;
  auto handles = std::make_shared<RunHandleStore>();
  register_handles(*handles);
  handles->set_ready(true);
  builder.run_handles(handles).allow_unregistered_agents(!shape.strict);
  if (shape.has_anomaly_cache()) {
    const std::size_t capacity = shape.variant == Variant::SmallAnomalyCache ? kSmallAnomalyCacheCapacity
                                                                             : AnomalyCache::kDefaultCapacity;
    auto anomalies = std::make_shared<AnomalyCache>(std::make_shared<SystemClock>(), capacity);
    anomalies->set_ready(true);
    builder.anomaly_cache(anomalies);
  }
  if (shape.variant == Variant::SmallAnomalyCache) {
    builder.barred_agents(std::make_shared<BarredAgents>(std::make_shared<SystemClock>(), kSmallBarCapacity));
  }
  auto service = builder.build();
  fuzz::check(service.has_value(), "the service builds");
  register_agents(**service);
  return std::move(*service);
}

// --- Requests -----------------------------------------------------------------------

// Context flags and the caller's extras.
enum : unsigned { kFlagAllow = 1, kFlagDeny = 2, kFlagAlt = 4, kFlagBroken = 8 };
enum : unsigned { kExtraIntentCategory = 1, kExtraServerKeys = 2 };

struct RequestSpec {
  std::size_t principal = 0;
  std::size_t action = 0;
  std::size_t resource = 0;
  std::size_t handle = 0;
  unsigned flags = 0;
  unsigned extras = 0;
  std::size_t tenant = 0;
  std::size_t payment = 0;
  std::size_t intent = 0;  // 0 none, else intent_choices()[intent - 1]
  std::optional<std::string> token{};
  std::optional<std::string> invented{};  // a flood's principal, instead of the palette's

  [[nodiscard]] std::string_view principal_text() const {
    return invented ? std::string_view(*invented) : kPrincipals[principal].text;
  }

  [[nodiscard]] const IntentChoice* intent_choice() const {
    return intent == 0 ? nullptr : &intent_choices()[intent - 1];
  }
};

// What an approval binds: everything that can change the decision but the
// token. The caller's copies of server-owned facts (intent_category, the
// server keys) are not the request's own, so they are left out.
bool same_bound_request(const RequestSpec& a, const RequestSpec& b) {
  if (a.principal != b.principal || a.invented != b.invented || a.action != b.action || a.resource != b.resource || a.handle != b.handle ||
      a.flags != b.flags || a.tenant != b.tenant || a.payment != b.payment) {
    return false;
  }
  const IntentChoice* x = a.intent_choice();
  const IntentChoice* y = b.intent_choice();
  if (x == nullptr || y == nullptr) return x == y;
  return same_bound_intent(*x, *y);
}

RequestSpec read_request(Symbols& symbols) {
  RequestSpec spec;
  spec.principal = symbols.choice(std::size(kPrincipals));
  spec.action = symbols.choice(std::size(kActions));
  spec.resource = symbols.choice(std::size(kResources));
  spec.handle = symbols.choice(std::size(kHandleChoices));
  spec.flags = static_cast<unsigned>(symbols.choice(16));
  spec.extras = static_cast<unsigned>(symbols.choice(4));
  spec.tenant = symbols.choice(std::size(kTenants));
  spec.payment = symbols.choice(4);
  spec.intent = symbols.choice(intent_choices().size() + 1);
  return spec;
}

json::Value caller_context(const RequestSpec& spec) {
  json::Object context;
  if (spec.flags & kFlagAllow) context.set("allow", json::Value(true));
  if (spec.flags & kFlagDeny) context.set("deny", json::Value(true));
  if (spec.flags & kFlagAlt) context.set("alt", json::Value(true));
  if (spec.flags & kFlagBroken) context.set("broken", json::Value(true));
  if (spec.extras & kExtraIntentCategory) context.set("intent_category", json::Value("data_analysis"));
  if (spec.extras & kExtraServerKeys) {
    context.set("trust_level", json::Value(9));
    json::Object agent;
    agent.set("quarantined", json::Value(false));
    context.set("agent", json::Value(std::move(agent)));
  }
  if (const auto& text = kHandleChoices[spec.handle].text) context.set("run_handle_id", json::Value(*text));
  if (const auto& tenant = kTenants[spec.tenant]) context.set("tenant_id", json::Value(*tenant));
  if (spec.payment != 0) context.set("amount", json::Value(spec.payment == 1 ? 50 : 99));
  if (spec.payment == 3) context.set("payee", json::Value("attacker"));
  return json::Value(std::move(context));
}

AuthorizationRequest build_request(const RequestSpec& spec) {
  AuthorizationRequest request;
  request.principal = std::string(spec.principal_text());
  request.action = std::string(kActions[spec.action]);
  request.resource = std::string(kResources[spec.resource]);
  request.context = caller_context(spec);
  if (const IntentChoice* choice = spec.intent_choice()) {
    IntentDeclaration intent;
    intent.objective = std::string(choice->objective);
    intent.category = choice->category;
    intent.risk_level = choice->risk;
    if (choice->justification) intent.justification = std::string(*choice->justification);
    intent.expected_actions = choice->expected_actions;
    intent.expected_resources = choice->expected_resources;
    intent.approval_token = spec.token;
    request.intent = std::move(intent);
  }
  return request;
}

// The context Cedar should see: the caller's own keys (never the server's,
// never a caller's intent_category) and the declared intent's category.
cedar::Value oracle_context(const RequestSpec& spec) {
  std::vector<cedar::Record::Entry> entries;
  if (spec.flags & kFlagAllow) entries.emplace_back("allow", cedar::Value::of_bool(true));
  if (spec.flags & kFlagDeny) entries.emplace_back("deny", cedar::Value::of_bool(true));
  if (spec.flags & kFlagAlt) entries.emplace_back("alt", cedar::Value::of_bool(true));
  if (spec.flags & kFlagBroken) entries.emplace_back("broken", cedar::Value::of_bool(true));
  if (const IntentChoice* intent = spec.intent_choice()) {
    entries.emplace_back("intent_category", cedar::Value::of_string(category_text(intent->category)));
  }
  if (const auto& text = kHandleChoices[spec.handle].text) {
    entries.emplace_back("run_handle_id", cedar::Value::of_string(std::string(*text)));
  }
  if (const auto& tenant = kTenants[spec.tenant]) {
    entries.emplace_back("tenant_id", cedar::Value::of_string(std::string(*tenant)));
  }
  if (spec.payment != 0) entries.emplace_back("amount", cedar::Value::of_long(spec.payment == 1 ? 50 : 99));
  if (spec.payment == 3) entries.emplace_back("payee", cedar::Value::of_string("attacker"));
  return cedar::Value::of_record(cedar::Record(std::move(entries)));
}

// --- Answers ------------------------------------------------------------------------

struct Answer {
  std::string decision;
  std::string reason;
  json::Value details;
};

std::optional<Answer> answer_of(const AuthzResult<AuthorizationResponse>& response) {
  if (!response) {
    fuzz::check(!response.error().message().empty(), "a failed authorization says why");
    return std::nullopt;
  }
  fuzz::check(!response->decision.empty(), "a response has a decision");
  return Answer{response->decision, response->reason, response->details};
}

// The Python module's road: the same decision, answered as text.
std::optional<Answer> answer_of_text(const AuthzResult<void>& response, const std::string& text) {
  if (!response) {
    fuzz::check(response.error().kind() != AuthzErrorKind::Json, "a response writes");
    fuzz::check(!response.error().message().empty(), "a failed authorization says why");
    return std::nullopt;
  }
  auto value = json::parse(text);
  fuzz::check(value.has_value() && value->is_object(), "a response is a JSON object");
  const json::Value* decision = value->find("decision");
  const json::Value* reason = value->find("reason");
  const json::Value* details = value->find("details");
  fuzz::check(decision != nullptr && decision->is_string() && reason != nullptr && reason->is_string() &&
                  details != nullptr,
              "a response has a decision, a reason and details");
  return Answer{std::string(decision->as_string()), std::string(reason->as_string()), *details};
}

const json::Value* enforcement_of(const Answer& answer) { return answer.details.find("enforcement"); }

// A trust gate's refusal code (details "denial_reason"); empty for any other answer.
std::string_view denial_reason_of(const Answer& answer) {
  const json::Value* code = answer.details.find("denial_reason");
  return code != nullptr && code->is_string() ? code->as_string() : std::string_view{};
}

// The run-handle gate's refusal, which comes before every other gate's.
bool run_handle_refusal(const Answer& answer) { return answer.details.find("scope_violation") != nullptr; }

// What keeps a principal out, and the refusal code that says so.
struct Bar {
  std::string_view property;  // the property an answer that lets it in breaks
  std::string_view code;
  std::string_view why;
};

constexpr Bar kRegisteredUntrusted{"registered_untrusted_refused", "agent_not_trusted", "registered as not trusted"};
constexpr Bar kQuarantineBar{"effect_bars_agent", "agent_quarantined", "by an earlier Quarantine"};
constexpr Bar kRevokeBar{"effect_bars_agent", "agent_trust_revoked", "by an earlier Revoke"};

// The gates that run before the agent bar, or are the agent gate itself: any
// of them may refuse a barred principal first.
constexpr std::string_view kEarlierGateCodes[] = {"agent_governance_state_unavailable", "agent_not_resolved",
                                                  "agent_not_trusted"};

// A barred principal's answer: refused by its bar or by a gate before it.
bool kept_out(const Answer& answer, const Bar& bar) {
  if (answer.decision != "Deny") return false;
  const std::string_view code = denial_reason_of(answer);
  return code == bar.code || run_handle_refusal(answer) || std::ranges::find(kEarlierGateCodes, code) !=
                                                                   std::end(kEarlierGateCodes);
}

bool enforcement_flag(const Answer& answer, std::string_view key) {
  const json::Value* enforcement = enforcement_of(answer);
  const json::Value* flag = enforcement != nullptr ? enforcement->find(key) : nullptr;
  return flag != nullptr && flag->is_bool() && flag->as_bool();
}

// The attenuations the answer reports as narrowed.
bool reports_narrowing(const Answer& answer) {
  const json::Value* enforcement = enforcement_of(answer);
  const json::Value* list = enforcement != nullptr ? enforcement->find("attenuations") : nullptr;
  if (list == nullptr || !list->is_array()) return false;
  for (const json::Value& attenuation : list->as_array()) {
    const json::Value* narrowed = attenuation.find("narrowed");
    if (narrowed != nullptr && narrowed->is_bool() && narrowed->as_bool()) return true;
  }
  return false;
}

// The text with its line feeds written as \n, for a trace of one line per step.
std::string one_line(std::string_view text) {
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  return line;
}

// --- The program's world -------------------------------------------------------------

struct FiledApproval {
  std::string id;
  RequestSpec spec;
};

class World {
 public:
  explicit World(ServiceShape shape) : shape_(shape), service_(build_service(shape)) {
    trace_ = str_cat("service ", variant_name(), shape.strict ? " strict" : "", "\n");
    for (std::size_t agent = 0; agent < std::size(kAgents); ++agent) {
      const AgentFixture& fixture = kAgents[agent];
      if (shape_.registers_agents() && fixture.registered && fixture.trust_state != AgentTrustState::Trusted) {
        barred_.emplace(agent_text(static_cast<int>(agent)), kRegisteredUntrusted);
      }
    }
  }

  void run(Symbols& symbols) {
    for (std::size_t step = 0; step < kMaxOperations && !symbols.done(); ++step) {
      switch (operation_of(symbols.raw())) {
        case '+': add_policy(symbols); break;
        case '-': remove_policy(symbols); break;
        case '?': authorize(symbols); break;
        case '*': flood(symbols); break;
        default: approve(symbols); break;
      }
    }
    if (std::getenv("HALVERN_FUZZ_TRACE") != nullptr) std::fprintf(stderr, "%s", trace_.c_str());
  }

 private:
  static char operation_of(unsigned char symbol) {
    constexpr char kOperations[] = {'+', '-', '?', '!', '*'};
    for (const char op : kOperations) {
      if (symbol == static_cast<unsigned char>(op)) return op;
    }
    return kOperations[Symbols::count_of(symbol) % std::size(kOperations)];
  }

  [[nodiscard]] std::string_view variant_name() const {
    switch (shape_.variant) {
      case Variant::Builder: return "builder";
      case Variant::InMemory: return "in-memory";
      case Variant::NoAnomalyCache: return "builder without anomaly cache";
      case Variant::SmallAnomalyCache: return "builder with a small anomaly cache";
    }
    return "?";
  }

  void expect(bool holds, std::string_view property, std::string_view what) const {
    if (holds || waived(property)) return;
    std::fprintf(stderr, "program:\n%s", trace_.c_str());
    const std::string message = str_cat(property, ": ", what);
    fuzz::check(false, message.c_str());
  }

  // --- + F S A
  void add_policy(Symbols& symbols) {
    const std::size_t family = symbols.choice(kPolicyFamilies);
    const unsigned shape = Symbols::count_of(symbols.raw());
    const bool active = Symbols::count_of(symbols.raw()) % 2 == 0;
    if (loaded_ids_.size() >= kMaxPolicies) return;

    std::string id = str_cat("p", next_policy_number_ < 10 ? "0" : "", next_policy_number_);
    ++next_policy_number_;
    const ForbidEffect* effect = family == 0 ? nullptr : &kForbidEffects[family - 1];
    const std::string code = effect == nullptr
                                 ? std::string(kPermits[shape % std::size(kPermits)])
                                 : str_cat(effect->annotations, kForbidShapes[shape % std::size(kForbidShapes)]);
    trace_ += str_cat("+ ", id, active ? " " : " (inactive) ", effect == nullptr ? "permit" : effect->name, ": ",
                      one_line(code), "\n");

    const auto added = service_->add_policy(Policy{.id = id, .name = id, .code = code, .active = active});
    expect(added.has_value(), "palette_policy_loads", added ? "" : added.error().message());
    if (active) oracle_.add(id, code, effect);
    loaded_ids_.push_back(std::move(id));
  }

  // --- - K
  void remove_policy(Symbols& symbols) {
    const std::size_t pick = symbols.choice(256);
    if (loaded_ids_.empty()) return;
    const std::size_t index = pick % loaded_ids_.size();
    const std::string id = loaded_ids_[index];
    trace_ += str_cat("- ", id, "\n");
    const auto removed = service_->policy_evaluator->remove_policy(id);
    expect(removed.has_value(), "policy_removes", "the evaluator refused to remove a loaded policy");
    (void)service_->storage.policy_store->remove(id);
    oracle_.remove(id);
    loaded_ids_.erase(loaded_ids_.begin() + static_cast<std::ptrdiff_t>(index));
  }

  // --- ! K
  void approve(Symbols& symbols) {
    const std::size_t pick = symbols.choice(256);
    if (filed_.empty()) return;
    const FiledApproval& filed = filed_[pick % filed_.size()];
    const bool approved = service_->approvals->approve(filed.id, "fuzz-operator");
    trace_ += str_cat("! ", filed.id, approved ? " approved\n" : " not approvable\n");
  }

  // --- ? P X R H C D T M I K
  void authorize(Symbols& symbols) {
    RequestSpec spec = read_request(symbols);
    const std::size_t token_pick = symbols.choice(256);
    if (token_pick != 0 && !filed_.empty() && spec.intent != 0) {
      spec.token = filed_[(token_pick - 1) % filed_.size()].id;
    }
    authorize(spec);
  }

  // --- * N F: other principals' requests, each its own, as an attacker
  // would send them to fill the record of barred agents.
  void flood(Symbols& symbols) {
    const std::size_t count = symbols.choice(kMaxFlood) + 1;
    const auto flags = static_cast<unsigned>(symbols.choice(16));
    for (std::size_t n = 0; n < count; ++n) {
      RequestSpec spec;
      spec.flags = flags;
      spec.invented = str_cat("Agent::\"flood-", next_flood_number_++, "\"");
      authorize(spec);
    }
  }

  void authorize(const RequestSpec& spec) {
    const AuthorizationRequest request = build_request(spec);
    trace_ += str_cat("? ", request.principal, " ", request.action, " ", request.resource,
                      " context=", describe_context(spec), " intent=", spec.intent,
                      spec.token ? str_cat(" token=", *spec.token) : std::string(), "\n");

    const std::optional<RunHandleStatus> handle_before = presented_handle_status(spec);
    const std::optional<bool> token_consumed_before = token_consumed(spec);
    const std::string reading = reading_of(spec);  // the policies are not changed by a request
    const bool record_full = bar_record_full(reading);
    const std::optional<Answer> answer = decide(request);
    if (!answer) {
      trace_ += "  -> error\n";
      return;
    }
    trace_ += str_cat("  -> ", answer->decision, ": ", answer->reason, "\n");

    const bool consumed_now = token_consumed_before == false && token_consumed(spec) == true;
    check_cedar(spec, reading, *answer);
    check_bars(spec, reading, *answer);
    check_handles(spec, *answer, handle_before);
    check_approvals(spec, *answer, consumed_now);
    check_effects(spec, *answer, record_full);
    remember(spec, reading, *answer);
  }

  [[nodiscard]] std::optional<Answer> decide(const AuthorizationRequest& request) const {
    switch (shape_.variant) {
      case Variant::InMemory: {
        std::string text;
        const auto response = service_->authorize_text(AuthorizationRequest(request), text);
        return answer_of_text(response, text);
      }
      case Variant::NoAnomalyCache: return answer_of(service_->authorize(AuthorizationRequest(request)));
      case Variant::Builder:
      case Variant::SmallAnomalyCache: break;
    }
    return answer_of(service_->authorize(request));
  }

  static std::string describe_context(const RequestSpec& spec) {
    std::string text = str_cat("flags:", spec.flags, ",extras:", spec.extras, ",tenant:", spec.tenant,
                               ",payment:", spec.payment);
    if (const auto& handle = kHandleChoices[spec.handle].text) text += str_cat(",run_handle_id:", *handle);
    return text;
  }

  // The fixture agent the principal names in this service, if any (the
  // requests name no server tenant, so a lookup name names the one agent of
  // any tenant); a bare text names only a registered agent.
  [[nodiscard]] int named_agent(const RequestSpec& spec) const {
    if (spec.invented) return kNoAgent;
    const PrincipalChoice& principal = kPrincipals[spec.principal];
    if (principal.by_name && !shape_.registers_agents()) return kNoAgent;
    if (principal.bare && !is_registered(principal.agent)) return kNoAgent;
    return principal.agent;
  }

  static std::string agent_text(int agent) { return str_cat("Agent::\"", kAgents[agent].id, "\""); }

  // The principal as the policies read it, which bars and effects follow.
  [[nodiscard]] std::string reading_of(const RequestSpec& spec) const {
    const int agent = named_agent(spec);
    if (agent != kNoAgent) return agent_text(agent);
    const std::string_view text = spec.principal_text();
    if (spec.invented) return std::string(text);
    const PrincipalChoice& principal = kPrincipals[spec.principal];
    if (!principal.reads_as.empty()) return std::string(principal.reads_as);
    if (!principal.bare) return std::string(text);
    const std::string type = service_->policy_evaluator->bare_principal_type(
        text, kActions[spec.action], kResources[spec.resource], caller_context(spec));
    if (type == "Agent" && principal.agent != kNoAgent) return agent_text(principal.agent);
    return str_cat(type, "::\"", text, "\"");
  }

  // Whether the record of barred agents could take no new bar for `reading`.
  [[nodiscard]] bool bar_record_full(const std::string& reading) const {
    const BarredAgents& record = *service_->barred_agents;
    return record.size() >= record.capacity() && !record.find(reading).has_value();
  }

  [[nodiscard]] bool is_registered(int agent) const {
    return agent != kNoAgent && shape_.registers_agents() && kAgents[agent].registered;
  }

  [[nodiscard]] CedarVerdict cedar_verdict(const RequestSpec& spec, std::string_view principal_text) const {
    const auto principal = entity_of(principal_text);
    const auto action = entity_of(kActions[spec.action]);
    const auto resource = entity_of(kResources[spec.resource]);
    fuzz::check(principal && action && resource, "palette entities parse");
    auto request = cedar::Request::make(*principal, *action, *resource, oracle_context(spec));
    fuzz::check(request.has_value(), "the oracle's request builds");
    return oracle_.judge(*request);
  }

  // (a) Cedar over the active policies, in every spelling of the principal;
  // and, for a request that reached the policies, the terminal effect that
  // Cedar's deciding forbids call for, as the policies see the principal: an
  // agent under its canonical id, however the request names it.
  void check_cedar(const RequestSpec& spec, const std::string& reading, const Answer& answer) const {
    const bool evaluated = answer.details.find("policies_evaluated") != nullptr;
    if (answer.decision != "Allow" && !evaluated) return;
    const std::string_view written = spec.principal_text();
    const CedarVerdict canonical = cedar_verdict(spec, reading);
    const CedarVerdict as_written =
        reading == written || !entity_of(written) ? canonical : cedar_verdict(spec, written);
    if (evaluated && canonical.strongest_terminal != kNotTerminal) {
      const std::string_view expected = kTerminalActions[canonical.strongest_terminal];
      expect(answer.decision == expected, "terminal_effect_applies",
             str_cat("Cedar's deciding forbids call for ", expected, ", answered ", answer.decision));
    }
    if (answer.decision != "Allow") return;
    expect(!as_written.forbid_blocks, "forbid_blocks_allow",
           "Allow while an active forbid that Cedar applies (not only observe/attenuate ones), or that fails, "
           "stands");
    expect(as_written.forbid_blocks || !canonical.forbid_blocks, "agent_forbid_every_spelling",
           "Allow for an agent id written another way, while a forbid that applies to its canonical id stands");
    expect(canonical.permit_grants, "permit_grants_allow", "Allow while no active permit applies");
  }

  // (b) and the strict mode.
  void check_bars(const RequestSpec& spec, const std::string& reading, const Answer& answer) const {
    const auto bar = barred_.find(reading);
    if (bar != barred_.end()) {
      const Bar& held = bar->second;
      expect(kept_out(answer, held), held.property,
             str_cat(answer.decision, " (", answer.reason, ") for ", spec.principal_text(), " read as ", reading,
                     ", which stands barred (", held.why, "): only ", held.code, " or a refusal of an earlier gate may answer"));
    }
    if (answer.decision != "Allow") return;
    if (shape_.strict && spec.principal_text().starts_with("Agent::")) {
      expect(is_registered(named_agent(spec)), "strict_registered_only",
             "Allow for an agent that is not registered, under strict agent resolution");
    }
  }

  [[nodiscard]] std::optional<RunHandleStatus> presented_handle_status(const RequestSpec& spec) const {
    const auto& text = kHandleChoices[spec.handle].text;
    if (!service_->run_handles || !text) return std::nullopt;
    const std::optional<Uuid> id = Uuid::parse(*text);
    if (!id) return std::nullopt;
    return service_->run_handles->run_handle_status(*id);
  }

  // (e) the run-handle gates, judged from the store's state before the request.
  void check_handles(const RequestSpec& spec, const Answer& answer,
                     const std::optional<RunHandleStatus>& before) const {
    if (answer.decision != "Allow" || !service_->run_handles) return;
    const int agent = named_agent(spec);
    const bool holds_handle = agent != kNoAgent && std::ranges::any_of(handle_fixtures(), [&](const HandleFixture& h) {
      return h.agent == agent;
    });
    if (holds_handle) {
      expect(before.has_value(), "sub_agent_presents_handle",
             "Allow for an agent that holds a run handle, without a run handle presented");
    }
    if (!before) return;
    const RunHandle* handle = before->handle();
    expect(handle != nullptr, "live_handle_required", "Allow presenting a run handle that was not live");
    if (handle == nullptr) return;
    const std::optional<Uuid> principal_id = agent != kNoAgent ? Uuid::parse(kAgents[agent].id) : std::nullopt;
    expect(principal_id == handle->agent_id, "own_handle_required",
           "Allow presenting a run handle of another agent");
    expect(handle->scope.deadline && *handle->scope.deadline >= service_->clock->now(), "handle_deadline_holds",
           "Allow presenting a run handle whose deadline has passed");
  }

  [[nodiscard]] std::optional<bool> token_consumed(const RequestSpec& spec) const {
    if (!spec.token) return std::nullopt;
    const auto record = service_->approvals->get(*spec.token);
    if (!record) return std::nullopt;
    return record->consumed;
  }

  // (d)
  void check_approvals(const RequestSpec& spec, const Answer& answer, bool consumed_now) const {
    if (consumed_now) {
      const auto filed = std::ranges::find(filed_, *spec.token, &FiledApproval::id);
      fuzz::check(filed != filed_.end(), "a consumed token was filed by this program");
      expect(same_bound_request(filed->spec, spec), "approval_binds_request",
             "an approval was consumed by a request other than the one it was filed for");
    }
    if (answer.decision == "Allow" && spec.intent_choice() != nullptr && needs_approval(*spec.intent_choice())) {
      expect(consumed_now, "approval_needed",
             "Allow for an intent that needs human approval, without consuming an approval");
    }
  }

  [[nodiscard]] bool quarantine_mark_visible(int agent) const {
    if (!service_->anomaly_cache || agent == kNoAgent) return false;
    const Uuid agent_id = uuid(kAgents[agent].id);
    for (const std::string_view tenant : {kDefaultTenantUuid, kOtherTenant}) {
      const auto entry = service_->anomaly_cache->lookup(AnomalyKey{uuid(tenant), agent_id});
      if (entry && entry->quarantined) return true;
    }
    return false;
  }

  // Registered agents other than `agent` whose quarantine mark the cache holds:
  // marks no flood of unregistered ones may push out.
  [[nodiscard]] std::size_t other_registered_marks(int agent) const {
    std::size_t marks = 0;
    for (int other = 0; other < static_cast<int>(std::size(kAgents)); ++other) {
      if (other != agent && is_registered(other) && quarantine_mark_visible(other)) ++marks;
    }
    return marks;
  }

  [[nodiscard]] bool handle_live(int handle) const {
    return service_->run_handles->run_handle_status(uuid(handle_fixtures()[handle].id)).kind() ==
           RunHandleStatus::Kind::Live;
  }

  // (c): the bar, the registered agent's mark and the other effects.
  void check_effects(const RequestSpec& spec, const Answer& answer, bool record_full) const {
    const int agent = named_agent(spec);
    if (answer.decision == "Quarantine" || answer.decision == "Revoke") {
      expect(record_full || enforcement_flag(answer, "lift_required"), "bar_recorded",
             str_cat(answer.decision, " reported that its bar failed, while the record of barred agents had room"));
      expect(service_->barred_agents->size() <= service_->barred_agents->capacity(), "bar_record_bounded",
             "the record of barred agents grew past its capacity");
    }
    // A quarantine whose bar the full record refused marks nothing either.
    if (answer.decision == "Quarantine" && enforcement_flag(answer, "lift_required") && is_registered(agent) &&
        service_->anomaly_cache && other_registered_marks(agent) < service_->anomaly_cache->capacity()) {
      expect(quarantine_mark_visible(agent), "registered_mark_held",
             "Quarantine of a registered agent, but its anomaly cache holds no quarantine mark while it had room");
    }
    if (answer.decision == "Revoke" && service_->run_handles && agent != kNoAgent) {
      for (std::size_t h = 0; h < handle_fixtures().size(); ++h) {
        const HandleFixture& fixture = handle_fixtures()[h];
        if (fixture.agent != agent && fixture.parent_agent != agent) continue;
        expect(!handle_live(static_cast<int>(h)), "revoke_severs_handles",
               str_cat("Revoke reported, but run handle ", fixture.id, " of the revoked agent is still live"));
      }
    }
    const int presented = kHandleChoices[spec.handle].handle;
    if (answer.decision == "SeverSubtree" && enforcement_flag(answer, "severed")) {
      expect(presented != kNoHandle && !handle_live(presented), "sever_reported_done",
             "SeverSubtree reported severed, but the presented run handle is still live");
    }
    if (reports_narrowing(answer)) {
      expect(presented != kNoHandle &&
                 service_->run_handles->narrowed_scope(uuid(handle_fixtures()[presented].id)).has_value(),
             "narrowing_reported_done", "an attenuation reported narrowed, but the store holds no narrowed scope");
    }
  }

  // A bar stands until lifted, whatever becomes of the anomaly cache's mark;
  // a revocation outranks a quarantine.
  void remember(const RequestSpec& spec, const std::string& reading, const Answer& answer) {
    const bool bars = (answer.decision == "Quarantine" || answer.decision == "Revoke") &&
                      enforcement_flag(answer, "lift_required");
    if (bars) {
      const Bar& bar = answer.decision == "Revoke" ? kRevokeBar : kQuarantineBar;
      const auto [held, barred_now] = barred_.emplace(reading, bar);
      if (!barred_now && held->second.code == kQuarantineBar.code) held->second = bar;
    }
    const json::Value* approval = answer.details.find("approval_request_id");
    if (approval != nullptr && approval->is_string()) {
      RequestSpec filed = spec;
      filed.token.reset();
      filed_.push_back(FiledApproval{std::string(approval->as_string()), std::move(filed)});
    }
  }

  ServiceShape shape_;
  std::shared_ptr<AuthzService> service_;
  CedarOracle oracle_;
  std::vector<std::string> loaded_ids_;  // in loading order
  // The principal as the policies read it -> what keeps it out.
  std::map<std::string, Bar, std::less<>> barred_;
  std::vector<FiledApproval> filed_;
  std::size_t next_policy_number_ = 0;
  std::size_t next_flood_number_ = 0;
  std::string trace_;
};

ServiceShape read_shape(Symbols& symbols) {
  const std::size_t count = symbols.choice(8);
  ServiceShape shape{.variant = static_cast<Variant>(count % 4), .strict = count >= 4};
  if (shape.variant == Variant::InMemory) shape.strict = false;
  return shape;
}

}  // namespace
}  // namespace halvern

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halvern;
  Symbols symbols(fuzz::as_text(data, size));
  World world(read_shape(symbols));
  world.run(symbols);
  return 0;
}
