"""An agent runtime guarding its tool calls with halvern_engine.

Loads a few Cedar policies, some declaring enforcement effects and
obligations, decides five tool calls of one agent, and checks a sub-agent's
requested scope against its parent's. Run: scripts/run-example.sh.
"""

import json

import halvern_engine

POLICIES = [
    # Plain grants, one with obligations on what the agent may see.
    {"id": "read-reports", "name": "agents read reports",
     "code": '@obligate_redact("ssn,salary") @obligate_max_items("50")\n'
             'permit (principal, action == Action::"read", resource) when { context.folder == "reports" };'},
    {"id": "run-tools", "name": "agents run low-risk tools",
     "code": 'permit (principal, action == Action::"execute", resource) when { context.risk_score < 50 };'},
    # Denials that act: a person reviews shell use, payments wait for approval.
    {"id": "review-shell", "name": "shell use goes to review",
     "code": '@enforcement_effect("escalate")\n'
             'forbid (principal, action == Action::"execute", resource == Tool::"shell");'},
    {"id": "approve-payments", "name": "payments need a human",
     "code": '@enforcement_effect("require_approval")\n'
             'forbid (principal, action == Action::"invoke", resource == API::"payments");'},
    # Risky calls narrow the run to read-only tools instead of failing it.
    {"id": "narrow-risky", "name": "risky calls narrow the run",
     "code": '@enforcement_effect("attenuate") @attenuate_to("read_only")\n'
             'forbid (principal, action == Action::"execute", resource) when { context.risk_score >= 50 };'},
]

CALLS = [
    ("read a report", "read", 'Document::"q3-summary"', {"folder": "reports"}),
    ("read an HR file", "read", 'Document::"salaries"', {"folder": "hr"}),
    ("run the shell", "execute", 'Tool::"shell"', {"risk_score": 10}),
    ("pay an invoice", "invoke", 'API::"payments"', {"amount": 1200}),
    ("run a risky tool", "execute", 'Tool::"bulk-delete"', {"risk_score": 80}),
]


def show(label, answer):
    details = answer["details"]
    notes = []
    if details.get("obligations"):
        notes.append(f"obligations {json.dumps(details['obligations'])}")
    enforcement = details.get("enforcement", {})
    for escalation in enforcement.get("escalations", []):
        notes.append(f"escalated by {escalation['policy_id']}")
    for attenuation in enforcement.get("attenuations", []):
        notes.append(f"attenuate by {attenuation['policy_id']}: {attenuation['reason']}")
    if details.get("approval_request_id"):
        notes.append(f"approval request {details['approval_request_id']}")
    print(f"  {label:<18} {answer['decision']:<6} {answer['reason']}")
    for note in notes:
        print(f"  {'':<18} - {note}")


def main():
    print(f"halvern_engine {halvern_engine.version()}")
    engine = halvern_engine.PolicyEngine()
    for policy in POLICIES:
        engine.add_policy(json.dumps(policy))
    print(f"loaded {len(POLICIES)} policies; deciding the calls of agent-7:")
    for label, action, resource, context in CALLS:
        request = {"principal": 'Agent::"agent-7"', "action": f'Action::"{action}"', "resource": resource,
                   "context": context}
        show(label, json.loads(engine.authorize(json.dumps(request))))

    parent = {"allowed_tools": ["search", "read_file", "summarize"], "allowed_resources": [{"matcher": "Document::*"}],
              "allowed_intents": ["research"], "max_depth": 2, "time_budget_seconds": 900, "depth": 0}
    for label, requested in [
        ("narrower child", {"allowed_tools": ["search"], "allowed_resources": [{"matcher": "Document::*"}],
                            "allowed_intents": ["research"], "max_depth": 1, "time_budget_seconds": 300}),
        ("wider child", {"allowed_tools": ["search", "shell"], "allowed_resources": [{"matcher": "Document::*"}],
                         "allowed_intents": ["research"], "max_depth": 1, "time_budget_seconds": 3600}),
    ]:
        answer = json.loads(engine.attenuate_scope(json.dumps(parent), json.dumps(requested)))
        if answer["decision"] == "Allow":
            tools = answer["granted_scope"]["allowed_tools"]
            print(f"  {label:<18} Allow  child may use {tools} until {answer['granted_scope']['deadline']}")
        else:
            print(f"  {label:<18} Deny   {answer['reason']} {answer['violations']}")


if __name__ == "__main__":
    main()
