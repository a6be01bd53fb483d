"""Decisions end to end through the module: plain Cedar decisions, and each
enforcement effect that a forbid policy can declare, as a program sees them.
(The in-process engine has no run-handle store and no anomaly cache.)"""

import json

import pytest

from halvern_engine import PolicyEngine

ALLOW_EXECUTE = {"id": "allow-execute", "name": "agents may run tools",
                 "code": 'permit (principal, action == Action::"execute", resource);'}


def request(action="execute", **members):
    body = {"principal": 'Agent::"agent-7"', "action": f'Action::"{action}"', "resource": 'Tool::"shell"',
            "context": {"tool": "shell"}}
    body.update(members)
    return json.dumps(body)


def engine_with(*policies):
    engine = PolicyEngine()
    for policy in policies:
        engine.add_policy(json.dumps(policy))
    return engine


def gate(effect, annotations=""):
    return {"id": f"gate-{effect}", "name": effect,
            "code": f'@enforcement_effect("{effect}") {annotations} forbid (principal, action == Action::"execute", resource);'}


def decide(engine, text):
    return json.loads(engine.authorize(text))


def test_no_policy_denies():
    answer = decide(PolicyEngine(), request())
    assert answer["decision"] == "Deny"


def test_permit_allows_and_forbid_overrides():
    engine = engine_with(ALLOW_EXECUTE)
    assert decide(engine, request())["decision"] == "Allow"
    assert decide(engine, request("delete"))["decision"] == "Deny"
    engine.add_policy(json.dumps({"id": "no-shell", "name": "n",
                                  "code": 'forbid (principal, action, resource == Tool::"shell");'}))
    answer = decide(engine, request())
    assert answer["decision"] == "Deny"
    assert [result["policy_id"] for result in answer["details"]["policy_results"]] == ["allow-execute", "no-shell"]


def test_context_conditions_decide():
    engine = engine_with({"id": "low-risk", "name": "n",
                          "code": 'permit (principal, action, resource) when { context.risk < 3 };'})
    assert decide(engine, request(context={"risk": 1}))["decision"] == "Allow"
    assert decide(engine, request(context={"risk": 5}))["decision"] == "Deny"


def test_obligations_of_the_granting_permit():
    engine = engine_with({"id": "redacted", "name": "n", "code":
                          '@obligate_redact("ssn,email") @obligate_max_items("10") '
                          'permit (principal, action == Action::"execute", resource);'})
    answer = decide(engine, request())
    assert answer["decision"] == "Allow"
    assert answer["details"]["obligations"] == {"redact": ["ssn", "email"], "max_items": 10}


@pytest.mark.parametrize(
    "effect, annotations, decision, reason",
    [
        ("escalate", "", "Deny", "Policy evaluation completed"),
        ("observe", "", "Allow",
         "Cedar Deny downgraded to Allow (monitor mode) by policy gate-observe (enforcement_effect=observe)"),
        ("require_approval", "", "Deny",
         "Action gated for human approval by policy gate-require_approval (enforcement_effect=require_approval)"),
        ("attenuate", '@attenuate_allow_tools("search")', "Deny", "Policy evaluation completed"),
        ("terminate", "", "Terminate", "Execution terminated by policy gate-terminate"),
        ("quarantine", "", "Quarantine", "Agent quarantined by policy gate-quarantine"),
        ("sever_subtree", "", "SeverSubtree", "Sub-agent spawn tree sever requested by policy gate-sever_subtree"),
        ("revoke", "", "Revoke", "Agent trust revoked by policy gate-revoke (enforcement_effect=revoke)"),
    ],
)
def test_enforcement_effects(effect, annotations, decision, reason):
    engine = engine_with(ALLOW_EXECUTE, gate(effect, annotations))
    answer = decide(engine, request())
    assert answer["decision"] == decision
    assert answer["reason"].startswith(reason), answer["reason"]
    assert "enforcement" in answer["details"]


def test_escalation_is_reported_in_the_details():
    answer = decide(engine_with(ALLOW_EXECUTE, gate("escalate")), request())
    assert answer["details"]["enforcement"]["escalations"] == [{
        "policy_id": "gate-escalate",
        "reason": "Agent action escalated to SOC/HITL by policy gate-escalate (enforcement_effect=escalate)",
    }]


def test_approval_gate_files_a_request():
    answer = decide(engine_with(ALLOW_EXECUTE, gate("require_approval")), request())
    assert answer["details"]["escalation_required"] is True
    assert answer["details"]["approval_request_id"].startswith("appr_")


def test_attenuate_without_a_run_handle_narrows_nothing():
    answer = decide(engine_with(ALLOW_EXECUTE, gate("attenuate", '@attenuate_allow_tools("search")')), request())
    [attenuation] = answer["details"]["enforcement"]["attenuations"]
    assert attenuation["narrowed"] is False
    assert attenuation["reason"] == "attenuate with no run handle to narrow"


def test_effects_apply_only_to_the_requests_they_match():
    engine = engine_with(ALLOW_EXECUTE, gate("terminate"))
    assert decide(engine, request("read"))["decision"] == "Deny"
    assert decide(engine, request(resource='Tool::"calc"'))["decision"] == "Terminate"


def test_the_python_example_runs(capsys):
    import pathlib
    import runpy

    example = pathlib.Path(__file__).resolve().parents[2] / "examples" / "policy_engine.py"
    runpy.run_path(str(example), run_name="__main__")
    printed = capsys.readouterr().out
    assert "read a report      Allow" in printed
    assert "escalated by review-shell" in printed
    assert "approval request appr_" in printed
    assert "wider child        Deny" in printed


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def notice(effect, cls, policy_id, reason):
    return {"effect": effect, "class": cls, "policy_id": policy_id, "reason": reason}


OBSERVED = "Agent action observed (monitor mode) by policy {} (enforcement_effect=observe)"
ESCALATED = "Agent action escalated to SOC/HITL by policy {} (enforcement_effect=escalate)"
GATED = "Action gated for human approval by policy {} (enforcement_effect=require_approval)"
NO_PERMIT = ("no permit grants this request, so policy {} is not the sole reason for the Cedar Deny; "
             "downgrade to Allow refused (fail-closed)")
HANDLE = "{00000000-0000-4000-8000-0000000000AA}"
SEVER_FAILED = ("Sub-agent spawn tree sever requested by policy s but NOT performed server-side (no_run_handle_store); "
                "run denied and kill signal issued")


def forbid_as(policy_id, effect, annotations=""):
    return {"id": policy_id, "name": effect,
            "code": f'@enforcement_effect("{effect}") {annotations} forbid (principal, action, resource);'}


def terminal(effect, severity, code, lift, policy_id, **sever):
    return {"effect": effect, "severity": severity, "reason": code, "lift_required": lift, "policy_id": policy_id,
            **sever}


# What the in-process engine (no run-handle store, no anomaly cache) answers
# for each mix of deciding policies: the decision, the reason, and the
# "enforcement" object key for key.
@pytest.mark.parametrize(
    "policies, context, decision, reason, enforcement",
    [
        ([forbid_as("p2", "terminate"), forbid_as("p1", "terminate")], {}, "Terminate", "Execution terminated by policy p1",
         terminal("terminate", 1, "policy_terminate", False, "p1")),
        ([forbid_as("t", "terminate"), forbid_as("q", "quarantine"), forbid_as("r", "revoke"), forbid_as("s", "sever_subtree")], {},
         "Revoke", "Agent trust revoked by policy r (enforcement_effect=revoke)",
         terminal("revoke", 4, "revoke", True, "r")),
        ([forbid_as("s", "sever_subtree")], {"run_handle_id": HANDLE}, "SeverSubtree", SEVER_FAILED,
         terminal("sever_subtree", 3, "sever_subtree", False, "s", severed=False, descendants_severed=0,
                  root_run_handle_id="00000000-0000-4000-8000-0000000000aa", sever_failure="no_run_handle_store")),
        ([forbid_as("s", "sever_subtree")], {"run_handle_id": " " + HANDLE}, "SeverSubtree", SEVER_FAILED,
         terminal("sever_subtree", 3, "sever_subtree", False, "s", severed=False, descendants_severed=0,
                  sever_failure="no_run_handle_store")),
        ([forbid_as("e", "escalate"), forbid_as("o", "observe")], {}, "Deny",
         "Downgrade to Allow refused (no_granting_permit): " + NO_PERMIT.format("o"),
         {"side_effects": [notice("escalate", "side_effect", "e", ESCALATED.format("e"))],
          "escalations": [{"policy_id": "e", "reason": ESCALATED.format("e")}],
          "effect": "observe", "class": "downgrade_refused", "severity": 0, "policy_id": "o",
          "reason": "no_granting_permit", "detail": NO_PERMIT.format("o"),
          "observations": [notice("observe", "allow_downgrade", "o", OBSERVED.format("o"))]}),
        ([ALLOW_EXECUTE, forbid_as("ra", "require_approval"), forbid_as("o", "observe")], {}, "Deny", GATED.format("ra"),
         {"effect": "require_approval", "class": "gate", "severity": 0, "policy_id": "ra",
          "reason": GATED.format("ra"),
          "observations": [notice("observe", "allow_downgrade", "o", OBSERVED.format("o"))]}),
        ([forbid_as("o", "observe"), forbid_as("t", "terminate")], {}, "Terminate", "Execution terminated by policy t",
         {"effect": "observe", "severity": 0, "reason": "no_granting_permit", "lift_required": False,
          "policy_id": "o", "class": "downgrade_refused", "detail": NO_PERMIT.format("o"),
          "observations": [notice("observe", "allow_downgrade", "o", OBSERVED.format("o"))]}),
        ([ALLOW_EXECUTE, forbid_as("a2", "attenuate", '@attenuate_to("read_only")'), forbid_as("a1", "attenuate")], {}, "Deny",
         "Policy evaluation completed",
         {"attenuations": [
             {**notice("attenuate", "allow_downgrade", "a1",
                       "attenuate declared without a parseable narrowed-scope target"),
              "narrowed": False, "descendants_affected": 0},
             {**notice("attenuate", "allow_downgrade", "a2", "attenuate with no run handle to narrow"),
              "narrowed": False, "descendants_affected": 0}]}),
    ],
    ids=["terminate-ties", "revoke-wins", "sever-named-handle", "sever-untrimmed-handle", "escalate-observe",
         "gate-beside-observe", "terminal-with-refusal", "attenuations"],
)
def test_enforcement_outcome_in_the_response(policies, context, decision, reason, enforcement):
    answer = decide(engine_with(*policies), request(context=context))
    assert (answer["decision"], answer["reason"]) == (decision, reason)
    assert compact(answer["details"]["enforcement"]) == compact(enforcement)


BARS = [
    ("quarantine", "agent_quarantined",
     "Authorization denied: the agent is quarantined until an operator lifts the quarantine"),
    ("revoke", "agent_trust_revoked",
     "Authorization denied: the agent's trust has been revoked until an operator lifts the revocation"),
]


def tripped_by(effect):
    return {"id": "trip", "name": "n",
            "code": f'@enforcement_effect("{effect}") '
                    'forbid (principal, action, resource) when { context has trip };'}


@pytest.mark.parametrize("effect, code, reason", BARS, ids=["quarantine", "revoke"])
@pytest.mark.parametrize(
    "barred, spellings",
    [
        # (A bare agent-7 is User::"agent-7" to these policies, so another
        # principal: test_one_principal_one_bar covers bare texts.)
        ('Agent::"agent-7"', ['Agent::"agent-7"', "Agent::agent-7", 'Agent::""agent-7""']),
        ('Agent::"abcdef01-2345-4678-89ab-cdef01234567"',
         ['Agent::"ABCDEF01-2345-4678-89AB-CDEF01234567"', 'Agent::"{abcdef01-2345-4678-89ab-cdef01234567}"',
          'Agent::"urn:uuid:abcdef01-2345-4678-89ab-cdef01234567"', "Agent::abcdef012345467889abcdef01234567"]),
    ],
    ids=["name", "uuid"],
)
def test_a_quarantined_or_revoked_agent_stays_barred(effect, code, reason, barred, spellings):
    """Regression: the first request answered Quarantine or Revoke with
    lift_required, and the same agent's next request was allowed."""
    engine = engine_with(ALLOW_EXECUTE, tripped_by(effect))
    first = decide(engine, request(principal=barred, context={"trip": 1}))
    assert first["decision"] == effect.capitalize()
    assert first["details"]["enforcement"]["lift_required"] is True
    for principal in spellings:
        answer = decide(engine, request(principal=principal))
        assert (answer["decision"], answer["reason"]) == ("Deny", reason), principal
        assert answer["details"]["denial_reason"] == code
        assert answer["details"]["agent_trust_state"] == ("quarantined" if effect == "quarantine" else "revoked")
    # Another agent is not touched; a new engine knows nothing of the bar.
    assert decide(engine, request(principal='Agent::"agent-8"'))["decision"] == "Allow"
    assert decide(engine_with(ALLOW_EXECUTE), request(principal=barred))["decision"] == "Allow"


PERMIT_ALL = {"id": "allow", "name": "n", "code": "permit (principal, action, resource);"}


def barring(effect):
    return {"id": "bar", "name": "n",
            "code": f'@enforcement_effect("{effect}") forbid (principal, action, resource) when {{ context has bad }};'}


@pytest.mark.parametrize("effect, code, reason", BARS, ids=["quarantine", "revoke"])
def test_a_flood_of_other_bars_frees_no_barred_principal(effect, code, reason):
    """Regression: 100,001 invented principals tripping the same forbid
    evicted the victim's bar, and the victim's next request was allowed."""
    engine = engine_with(PERMIT_ALL, barring(effect))
    assert decide(engine, request(principal='Agent::"victim"', context={"bad": True}))["decision"] == effect.capitalize()
    for i in range(100_001):
        engine.authorize(request(principal=f'Agent::"throwaway-{i}"', context={"bad": True}))
    answer = decide(engine, request(principal='Agent::"victim"'))
    assert (answer["decision"], answer["reason"]) == ("Deny", reason)
    assert answer["details"]["denial_reason"] == code


UPPER_UUID = "ABCDEF01-2345-4678-89AB-CDEF01234567"


@pytest.mark.parametrize(
    "barred, later",
    [('User::"alice"', "alice"), ("alice", 'User::"alice"'),
     (f'User::"{UPPER_UUID}"', UPPER_UUID), (UPPER_UUID, f'User::"{UPPER_UUID}"')],
    ids=["user-then-bare", "bare-then-user", "user-then-bare-uuid", "bare-uuid-then-user"],
)
def test_one_principal_one_bar(barred, later):
    """Regression: a bare id was User to the policies but Agent to the bar,
    so a principal barred under one spelling was allowed under the other."""
    engine = engine_with(PERMIT_ALL, barring("quarantine"))
    assert decide(engine, request(principal=barred, context={"bad": True}))["decision"] == "Quarantine"
    answer = decide(engine, request(principal=later))
    assert (answer["decision"], answer["details"]["denial_reason"]) == ("Deny", "agent_quarantined")


def test_quarantine_without_an_anomaly_cache():
    answer = decide(engine_with(forbid_as("q", "quarantine")), request())
    assert (answer["decision"], answer["reason"]) == ("Quarantine", "Agent quarantined by policy q (anomaly_score=0.000)")
    details = answer["details"]
    assert compact(details["quarantine"]) == compact({
        "reason": "Quarantine forbid policy q fired", "anomaly_score": 0.0, "contributing_features": [],
        "model_version": None, "policy_id": "q"})
    assert compact(details["enforcement"]) == compact(terminal("quarantine", 2, "quarantine", True, "q"))
    assert list(details)[-2:] == ["quarantine", "enforcement"]
