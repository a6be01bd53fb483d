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
