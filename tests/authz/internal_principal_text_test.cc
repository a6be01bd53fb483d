// The one reading of a principal, and the text helpers that read actions and
// resources without a Cedar parse.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "authz/internal/principal_text.h"
#include "models/agent.h"

namespace halvern {
namespace {

using Text = std::optional<std::string>;
using Form = PrincipalReading::Form;

// The reading settled with `registered` and, for a bare text, `bare_type`.
PrincipalReading settled(std::string_view principal, const Agent* registered, std::string_view bare_type) {
  PrincipalReading reading = read_principal(principal);
  settle_principal(reading, registered ? std::make_shared<const Agent>(*registered) : nullptr, bare_type);
  return reading;
}

// The id of the QuotedAgent form, else none.
std::optional<std::string> quoted_form_id(std::string_view principal) {
  const PrincipalReading reading = read_principal(principal);
  if (reading.form != Form::QuotedAgent) return std::nullopt;
  return reading.id;
}

TEST(PrincipalReading, QuotedAgentId) {
  const std::pair<std::string_view, Text> cases[] = {
      {R"(Agent::"a1")", "a1"},
      {R"(Agent::"")", ""},
      {R"(Agent::a1)", std::nullopt},
      {R"(Agent::")", std::nullopt},          // 8 bytes: the opening quote is not a closing one
      {R"(Agent::"a\"b")", R"(a\"b)"},        // kept as it stands, unescaped
      {R"(agent::"a1")", std::nullopt},
      {R"(Agent::"a1)", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_principal(text).quoted_agent_id, expected) << text;
}

TEST(PrincipalReading, AgentLookupId) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {R"(Agent::"a1")", "a1"},
      {"Agent::a1", "a1"},                       // the evaluator reads it as Agent::"a1"
      {R"(Agent::""a1"")", "a1"},
      {R"(Agent::"a\"b")", R"(a\"b)"},
      {R"(Agent::"")", ""},
      {"a1", "a1"},                              // bare: it may name a registered agent
      {R"(User::"a1")", std::nullopt},
      {R"(agent::"a1")", std::nullopt},
      {R"(Agent ::"a1")", std::nullopt},
      {R"(App::Agent::"a1")", std::nullopt},
  };
  for (const auto& [principal, expected] : cases) EXPECT_EQ(agent_lookup_id(read_principal(principal)), expected) << principal;
}

TEST(AgentIdentity, AgentUuidReadsEverySpellingOfOneUuid) {
  const Uuid id = Uuid::parse("abcdef01-2345-4678-89ab-cdef01234567").value();
  const std::pair<std::string_view, std::optional<Uuid>> cases[] = {
      {"abcdef01-2345-4678-89ab-cdef01234567", id},
      {"ABCDEF01-2345-4678-89AB-CDEF01234567", id},
      {"{abcdef01-2345-4678-89ab-cdef01234567}", id},
      {"urn:uuid:abcdef01-2345-4678-89ab-cdef01234567", id},
      {"URN:UUID:ABCDEF01-2345-4678-89AB-CDEF01234567", id},
      {"abcdef012345467889abcdef01234567", id},
      {" \t abcdef01-2345-4678-89ab-cdef01234567 ", id},
      {"urn:uuid:{abcdef01-2345-4678-89ab-cdef01234567}", std::nullopt},
      {"urn:uuid:abcdef012345467889abcdef01234567", std::nullopt},
      {"abcdef01-2345-4678-89ab-cdef0123456", std::nullopt},
      {"agent-7", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(agent_uuid(text), expected) << text;
  // A registered agent is named by its id in canonical form, or as stored when it holds no UUID.
  const Agent braced{.id = "{ABCDEF01-2345-4678-89AB-CDEF01234567}", .lookup_name = "braced"};
  const Agent named{.id = "Agent-7", .lookup_name = "named"};
  EXPECT_EQ(settled("braced", &braced, "User").id, "abcdef01-2345-4678-89ab-cdef01234567");
  EXPECT_EQ(settled("named", &named, "User").id, "Agent-7");
}

TEST(PrincipalReading, BarKeyAndPolicyPrincipalAreTheSettledReading) {
  const Agent registered{.id = "ABCDEF01-2345-4678-89AB-CDEF01234567", .lookup_name = "planner"};
  const std::string canonical = R"(Agent::"abcdef01-2345-4678-89ab-cdef01234567")";
  struct Case {
    std::string_view principal;
    const Agent* agent;
    std::string_view bare_type;
    std::string_view key;
  };
  const Case cases[] = {
      {R"(Agent::"planner")", &registered, "User", canonical},
      {"planner", &registered, "User", canonical},  // a registered agent is one whatever the policies guess
      {"Agent::{abcdef01-2345-4678-89ab-cdef01234567}", nullptr, "User", canonical},
      {"abcdef01-2345-4678-89ab-cdef01234567", nullptr, "Agent", canonical},
      {"ABCDEF01-2345-4678-89AB-CDEF01234567", nullptr, "User", R"(User::"ABCDEF01-2345-4678-89AB-CDEF01234567")"},
      {R"(Agent::"worker-1")", nullptr, "User", R"(Agent::"worker-1")"},
      {"worker-1", nullptr, "Agent", R"(Agent::"worker-1")"},
      {"alice", nullptr, "User", R"(User::"alice")"},
      {R"("alice")", nullptr, "User", R"(User::"alice")"},
      {R"(User::"u1")", nullptr, "Agent", R"(User::"u1")"},
      {"User::u1", nullptr, "Agent", R"(User::"u1")"},
  };
  for (const Case& c : cases) {
    const PrincipalReading reading = settled(c.principal, c.agent, c.bare_type);
    EXPECT_EQ(principal_bar_key(reading), c.key) << c.principal;
    // The policies are asked about the same principal, named so when the text reads otherwise.
    const std::optional<std::string> asked = policy_principal_text(reading, c.principal);
    EXPECT_EQ(asked.value_or(std::string(c.principal)), c.principal == c.key ? c.principal : c.key) << c.principal;
  }
  EXPECT_EQ(agent_bar_key(Uuid::parse("abcdef01-2345-4678-89ab-cdef01234567").value()), canonical);
}

TEST(EntityRefs, StripActionUid) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"(Action::"read")", "read"},
      {R"(Action::"")", ""},
      {R"(Action::")", R"(Action::")"},  // 9 bytes: unchanged
      {"read", "read"},
      {"", ""},
      {R"(App::Action::"read")", R"(App::Action::"read")"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(strip_action_uid(text), expected) << text;
}

TEST(EntityRefs, EntityTypeOf) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"(Document::"d")", "Document"}, {R"(App::Document::"d")", "App"}, {"doc", "doc"},
      {R"(::"x")", ""},                 {R"( Doc ::"x")", " Doc "},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(entity_type_of(text), expected) << text;
}

TEST(PrincipalReading, ActorId) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"(Agent::"a1")", "a1"},
      {R"(User::"x")", "user:x"},
      {R"(App::Tool::"x")", "tool:x"},
      {R"(User::"x""")", "user:x"},
      {"bob", "principal:bob"},
      {"User::x", "principal:User::x"},
      {R"(SERVICE::"Ü")", "service:Ü"},  // ASCII lower-casing of the type only
      {R"(Agent::"a1)", "agent:a1"},
      // Any text in the agent form gives what lies between its quotes, as
      // it stands: nothing there is validated or unescaped.
      {R"(Agent::"")", ""},
      {R"(Agent::"a\"b")", R"(a\"b)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_principal(text).actor_id, expected) << text;
}

TEST(PrincipalReading, QuotedAgentFormAcceptsOnlyIdsThatNeedNoEscaping) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {R"(Agent::"a1")", "a1"},
      {R"(Agent::"a b")", "a b"},
      {R"(Agent::"")", std::nullopt},
      {R"(Agent::"a\b")", std::nullopt},
      {R"(Agent::"a"b")", std::nullopt},
      {"Agent::\"a\tb\"", std::nullopt},
      {"Agent::\"a\xC2\x85\"", std::nullopt},  // U+0085, a C1 control
      {"Agent::\"a\xFF\"", std::nullopt},      // not UTF-8
      {"Agent::\"\xC3\xA9\"", "\xC3\xA9"},
      {R"(Agent::x)", std::nullopt},
      {R"(User::"a1")", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(quoted_form_id(text), expected) << text;
}

TEST(PrincipalReading, CountsAsAgent) {
  const std::pair<std::string_view, bool> cases[] = {
      {R"(Agent::"a1")", true},
      {R"(Agent::"a\"b")", true},  // not plain, but the type is Agent
      {R"(Agent :: "x")", true},
      {"\tAg ent\xE2\x80\x83::\"x\"", true},  // every white-space character removed, U+2003 included
      {"bob", true},
      {"", true},
      {R"(User::"x")", false},
      {R"(App::Agent::"x")", false},
      {R"(::"x")", false},
      {R"(agent::"x")", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_principal(text).counts_as_agent(), expected) << text;
}

TEST(AgentTrustStateNames, AreTheDisplayForms) {
  EXPECT_EQ(agent_trust_state_name(AgentTrustState::Unverified), "unverified");
  EXPECT_EQ(agent_trust_state_name(AgentTrustState::Trusted), "trusted");
  EXPECT_EQ(agent_trust_state_name(AgentTrustState::Quarantined), "quarantined");
  EXPECT_EQ(agent_trust_state_name(AgentTrustState::Revoked), "revoked");
}

}  // namespace
}  // namespace halvern
