"""Times PolicyEngine.authorize for a realistic request and, in the same run,
the official Cedar engine's Python binding (cedarpy) deciding the same
policies on equivalent entities and context.

    scripts/python-bench.sh              # installs both, then runs this
    python bench/python_authorize_bench.py [--repeat 15] [--number 2000]

Ours runs the whole pipeline per call: reading the request JSON, the gates,
context enrichment, pre-selection, the Cedar evaluation against the
vocabulary schema, the enforcement check, the decision event and the
response JSON. The peer makes one decision with a pre-parsed policy set and
pre-parsed entities, the request and context handed over as Python objects.
Each figure is the median over --repeat timings of --number calls. The two
engines' timings alternate (one of ours, then one of the peer's, which makes a
tenth as many calls so that both last about as long), so that a slow spell of
the machine weighs on both alike; the ratio is also given as the median of the
ratios of each such pair.
"""

import argparse
import json
import statistics
import sys
import timeit

import halvern_engine

POLICIES = [
    ("run-low-risk-tools", 'permit (principal, action == Action::"execute", resource) when { context.risk_score < 50 };'),
    ("no-deletes", 'forbid (principal, action == Action::"delete", resource);'),
    ("read-unclassified", 'permit (principal, action == Action::"read", resource) when { context.classification != "secret" };'),
    ("search-anything", 'permit (principal, action == Action::"search", resource);'),
    ("no-destructive-shell", 'forbid (principal, action == Action::"execute", resource) when { context.command like "rm *" };'),
    ("eu-apis", 'permit (principal, action == Action::"invoke", resource) when { context.region == "eu-west-1" };'),
    ("chat-models", 'permit (principal, action == Action::"chat", resource);'),
    ("anomalous-sessions", 'forbid (principal, action, resource) when { context.session_flagged };'),
    ("summaries", 'permit (principal, action == Action::"summarize", resource) when { context.tokens < 100000 };'),
    ("night-shift", 'forbid (principal, action == Action::"execute", resource) when { context.hour < 2 };'),
]


def request_context():
    """About 1 KiB of context, as an agent runtime would send it."""
    return {
        "risk_score": 12,
        "classification": "internal",
        "command": "ls -la /srv/reports",
        "region": "eu-west-1",
        "session_flagged": False,
        "tokens": 2048,
        "hour": 14,
        "tool": "shell",
        "conversation_id": "c0f1e2d3-4b5a-6978-8a9b-0c1d2e3f4a5b",
        "user_agent": "agent-runtime/3.4.1 (linux; x86_64)",
        "labels": ["reporting", "finance", "quarterly", "read-mostly", "batch"],
        "trace": {"span_id": "7f3a9c1e2b4d5f60", "trace_id": "4bf92f3577b34da6a3ce929d0e0e4736", "sampled": True},
        "recent_tools": ["search", "read_file", "summarize", "list_dir", "read_file", "search"],
        "notes": "Nightly consolidation of the quarterly reports; the agent lists the report folder, reads "
                 "the summaries and writes a digest for the finance team. No writes outside /srv/reports.",
        "limits": {"max_files": 200, "max_bytes": 10485760, "timeout_seconds": 120},
    }


PRINCIPAL = ("Agent", "agent-7")
ACTION = ("Action", "execute")
RESOURCE = ("Tool", "shell")


def uid(pair):
    return f'{pair[0]}::"{pair[1]}"'


def ours():
    engine = halvern_engine.PolicyEngine()
    for policy_id, code in POLICIES:
        engine.add_policy(json.dumps({"id": policy_id, "name": policy_id, "code": code}))
    text = json.dumps({"principal": uid(PRINCIPAL), "action": uid(ACTION), "resource": uid(RESOURCE),
                       "context": request_context()})
    decision = json.loads(engine.authorize(text))["decision"]
    return decision, len(text), lambda: engine.authorize(text)


def peer():
    import cedarpy

    policies = cedarpy.PolicySet.from_str("\n".join(f'@id("{pid}") {code}' for pid, code in POLICIES))
    entities = cedarpy.Entities.from_json_str(json.dumps([
        {"uid": {"type": PRINCIPAL[0], "id": PRINCIPAL[1]}, "attrs": {"trust_level": 1}, "parents": []},
        {"uid": {"type": RESOURCE[0], "id": RESOURCE[1]}, "attrs": {"risk_level": 1}, "parents": []},
    ]))
    request = {"principal": uid(PRINCIPAL), "action": uid(ACTION), "resource": uid(RESOURCE),
               "context": request_context()}
    decision = cedarpy.is_authorized(request, policies, entities).decision.value
    return decision, lambda: cedarpy.is_authorized(request, policies, entities)


def median_call_seconds(call, repeat, number):
    return statistics.median(timeit.repeat(call, repeat=repeat, number=number)) / number


def paired_call_seconds(our_call, peer_call, repeat, number):
    """Per-call seconds of each timing of ours and of the peer's, taken in turn."""
    peer_number = max(1, number // 10)
    ours, theirs = [], []
    for _ in range(repeat):
        ours.append(timeit.timeit(our_call, number=number) / number)
        theirs.append(timeit.timeit(peer_call, number=peer_number) / peer_number)
    return ours, theirs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=15)
    parser.add_argument("--number", type=int, default=2000)
    arguments = parser.parse_args()

    our_decision, request_bytes, our_call = ours()
    print(f"request: {len(POLICIES)} policies, {request_bytes} bytes of request JSON")
    our_line = f"halvern_engine {halvern_engine.version()} authorize (whole pipeline):"
    try:
        peer_decision, peer_call = peer()
    except ImportError:
        our_seconds = median_call_seconds(our_call, arguments.repeat, arguments.number)
        print(f"{our_line} {our_seconds * 1e6:8.2f} us  -> {our_decision}")
        print("cedarpy is not installed: the peer is not measured (scripts/python-bench.sh installs it)")
        return 0
    ours_each, peer_each = paired_call_seconds(our_call, peer_call, arguments.repeat, arguments.number)
    our_seconds, peer_seconds = statistics.median(ours_each), statistics.median(peer_each)
    print(f"{our_line} {our_seconds * 1e6:8.2f} us  -> {our_decision}")
    print(f"cedarpy is_authorized (one decision, pre-parsed): {peer_seconds * 1e6:8.2f} us  -> {peer_decision}")
    print(f"ratio (cedarpy / halvern_engine): {peer_seconds / our_seconds:.1f}x")
    pair_ratio = statistics.median(theirs / mine for mine, theirs in zip(ours_each, peer_each))
    print(f"median ratio of the {arguments.repeat} alternating pairs: {pair_ratio:.1f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
