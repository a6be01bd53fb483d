"""Requests that must stay denied however the policies are written or
switched off, and facts a caller may not set for the policies."""

import json

import pytest

from halvern_engine import PolicyEngine

PERMIT = "permit(principal, action, resource);"
OBSERVE = '@enforcement_effect("observe") forbid(principal, action, resource);'
OUTSIDE = "Policy evaluated (matched outside the selection pre-filter)"


def alice_reads(**members):
    body = {"principal": 'User::"alice"', "action": 'Action::"read"', "resource": 'Document::"d"', "context": {}}
    body.update(members)
    return json.dumps(body)


def engine_with(*policies):
    engine = PolicyEngine()
    for policy_id, code, *active in policies:
        policy = {"id": policy_id, "name": policy_id, "code": code}
        if active:
            policy["active"] = active[0]
        engine.add_policy(json.dumps(policy))
    return engine


def decide(engine, text):
    return json.loads(engine.authorize(text))


# Regression: the pre-filter reads "principal::x" in a comment (or a string
# naming a resource or an action) as a reference no request matches, so it
# did not select the plain forbid; Cedar still denied because of it, but the
# monitor-mode forbid downgraded the Deny to Allow.
@pytest.mark.parametrize(
    "plain",
    [
        "forbid(principal, action, resource) // principal::x\n;",
        'forbid(principal, action, resource) when { "resource::prod" != "" };',
        'forbid(principal, action, resource) unless { "action::none" == "" };',
    ],
    ids=["comment", "resource-string", "action-string"],
)
def test_a_forbid_the_pre_filter_missed_blocks_the_downgrade(plain):
    answer = decide(engine_with(("p0", PERMIT), ("p1", OBSERVE), ("p2", plain)), alice_reads())
    assert (answer["decision"], answer["reason"]) == ("Deny", "Policy evaluation completed")
    hidden = answer["details"]["policy_results"][-1]
    assert (hidden["policy_id"], hidden["applicable"], hidden["reason"]) == ("p2", True, OUTSIDE)


@pytest.mark.parametrize(
    "effect, decision, reason",
    [
        ("terminate", "Terminate", "Execution terminated by policy hidden"),
        ("quarantine", "Quarantine", "Agent quarantined by policy hidden (anomaly_score=0.000)"),
        ("revoke", "Revoke", "Agent trust revoked by policy hidden (enforcement_effect=revoke)"),
    ],
)
def test_a_terminal_forbid_the_pre_filter_missed_has_its_effect(effect, decision, reason):
    hidden = f'@enforcement_effect("{effect}") forbid(principal, action, resource) // principal::x\n;'
    answer = decide(engine_with(("p0", PERMIT), ("p1", OBSERVE), ("hidden", hidden)), alice_reads())
    assert (answer["decision"], answer["reason"]) == (decision, reason)
    assert answer["details"]["enforcement"]["policy_id"] == "hidden"


# Regression: an inactive permit granted; the module cannot remove a policy,
# so `active` is a policy's only off switch.
@pytest.mark.parametrize(
    "policies, decision",
    [
        ([("p1", PERMIT, False)], "Deny"),
        ([("p1", PERMIT), ("stop", '@enforcement_effect("terminate") forbid(principal, action, resource);', False)],
         "Allow"),
        ([("watch", OBSERVE), ("p1", PERMIT, False)], "Deny"),
    ],
    ids=["inactive-permit", "inactive-terminate-forbid", "inactive-permit-grants-no-downgrade"],
)
def test_an_inactive_policy_takes_no_part(policies, decision):
    engine = engine_with(*policies)
    answer = decide(engine, alice_reads())
    assert answer["decision"] == decision
    inactive = {policy[0] for policy in policies if policy[2:] == (False,)}
    assert not inactive & set(answer["details"]["policies_evaluated"])


def test_an_inactive_policy_still_holds_its_id():
    engine = engine_with(("p1", PERMIT, False))
    with pytest.raises(RuntimeError, match="^add_policy failed: .*Failed to add policy to set: "):
        engine.add_policy(json.dumps({"id": "p1", "name": "p1", "code": PERMIT}))
    assert decide(engine, alice_reads())["decision"] == "Deny"


# Regression: a caller's intent_category reached the policies when no intent
# was declared.
@pytest.mark.parametrize(
    "intent, decision, category",
    [
        (None, "Deny", None),
        ({"objective": "look up", "category": "research"}, "Allow", "research"),
    ],
    ids=["no-intent", "declared-intent"],
)
def test_only_a_declared_intent_sets_the_intent_category(intent, decision, category):
    engine = engine_with(("research", "permit(principal, action, resource) "
                                      'when { context has intent_category && context.intent_category == "research" };'))
    members = {"context": {"intent_category": "research"}}
    if intent:
        members["intent"] = intent
    answer = decide(engine, alice_reads(**members))
    assert answer["decision"] == decision
    assert answer["details"]["context"].get("intent_category") == category


# Regression: a forbid naming an agent by its UUID missed the same agent when
# the request spelled the UUID another way, so the permit beside it allowed.
@pytest.mark.parametrize(
    "spelling",
    [
        "0A6E1700-0000-4000-8000-00000000ABCD",
        "{0a6e1700-0000-4000-8000-00000000abcd}",
        "urn:uuid:0a6e1700-0000-4000-8000-00000000abcd",
    ],
    ids=["upper-case", "braces", "urn"],
)
def test_a_forbid_naming_an_agent_applies_however_its_uuid_is_spelled(spelling):
    forbid = 'forbid(principal == Agent::"0a6e1700-0000-4000-8000-00000000abcd", action, resource);'
    engine = engine_with(("p0", PERMIT), ("p1", forbid))
    answer = decide(engine, alice_reads(principal=f'Agent::"{spelling}"'))
    assert answer["decision"] == "Deny"
