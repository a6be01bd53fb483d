"""Times PolicyEngine.authorize against the official Cedar engine's Python
binding (cedarpy) deciding the same request on the same policies, at several
policy-set sizes, in one run.

    scripts/python-bench.sh                      # installs both, then runs this
    python bench/python_authorize_bench.py [--sizes 10,1000,10000] [--rounds 15] [--round-seconds 0.1]
                                           [--clock wall|cpu]
    perf record -g python bench/python_authorize_bench.py --ours-only --sizes 10000    # ours alone, text form

The policies read their scope and about 1 KiB of caller context, and every
one of them applies to the request: our pre-filter selects them all, so our
response lists each policy, and both engines evaluate each condition. Permits
hold and forbids do not, so both decide Allow (checked before timing).

Ours runs the whole pipeline per call: reading the request JSON, the gates,
context enrichment, pre-selection, the Cedar evaluation against the vocabulary
schema, the enforcement check, the decision event and the response JSON. The
peer decides with a pre-parsed policy set and pre-parsed entities, schema-less.
Two forms are timed, as a Python caller uses them:

- text: ours takes the request JSON text and returns the response text; the
  peer takes its natural inputs, built beforehand (the request as a dict), and
  returns its result object;
- dict: both start from the same request dict and end with a dict: ours pays
  json.dumps on the way in and json.loads on the way out, the peer takes the
  dict (its own wrapper turns it into JSON) and its result becomes a dict.

Each round times a batch of calls of each engine in each form, the two
engines one after the other (which one goes first alternates), so that a slow
spell of a shared machine weighs on both alike. The batch sizes are set per
policy-set size so that a batch lasts about --round-seconds. Reported per size
and form: each engine's median time per call over the rounds, and the median
of the per-round ratios (cedarpy / ours). Garbage collection is off while a
batch runs (timeit's rule), for both engines alike. `--clock cpu` times in the
process's CPU time instead of real time, so that on a machine with more
runnable threads than cores the waiting for a core is left out.
"""

import argparse
import json
import os
import statistics
import sys
import time
import timeit

import halvern_engine

PRINCIPAL = 'Agent::"agent-7"'
ACTION = 'Action::"execute"'
RESOURCE = 'Tool::"shell"'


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


def request():
    return {"principal": PRINCIPAL, "action": ACTION, "resource": RESOURCE, "context": request_context()}


# Ten shapes of policy, each with a bound taken from its index. Every scope
# admits the request and every permit reads only attributes the context has,
# so the pre-filter selects each policy. Against request_context() each
# permit's condition holds and each forbid's does not.
SHAPES = [
    lambda i: f'permit (principal, action == Action::"execute", resource) '
              f'when {{ context.risk_score < {13 + i % 80} }};',
    lambda i: f'permit (principal == Agent::"agent-7", action == Action::"execute", resource) '
              f'when {{ context.tokens <= {2048 + i} }};',
    lambda i: f'permit (principal is Agent, action, resource == Tool::"shell") '
              f'when {{ context.region == "eu-west-1" && context.hour >= {i % 15} }};',
    lambda i: f'permit (principal, action == Action::"execute", resource is Tool) '
              f'when {{ context.limits.max_files < {201 + i} && context.trace.sampled }};',
    lambda i: f'permit (principal, action, resource) when {{ context.labels.contains("finance") && '
              f'context.limits.timeout_seconds >= {i % 121} }};',
    lambda i: f'forbid (principal, action == Action::"execute", resource) '
              f'when {{ context.risk_score > {12 + i % 80} }};',
    lambda i: f'forbid (principal, action, resource == Tool::"shell") '
              f'when {{ context.command like "rm *" || context.hour < {i % 15} }};',
    lambda i: f'forbid (principal is Agent, action, resource) '
              f'when {{ context.session_flagged || context.classification == "secret-{i}" }};',
    lambda i: f'forbid (principal, action == Action::"execute", resource == Tool::"shell") '
              f'when {{ context.tokens > {2048 + i} && context.tool == "shell" }};',
    lambda i: f'forbid (principal, action, resource) when {{ context.limits.max_bytes < {i} }};',
]


def policies(count):
    """(id, Cedar text) of `count` policies, the shapes in turn."""
    return [(f"policy-{i}", SHAPES[i % len(SHAPES)](i)) for i in range(count)]


class Ours:
    def __init__(self, policy_list):
        self.engine = halvern_engine.PolicyEngine()
        for policy_id, code in policy_list:
            self.engine.add_policy(json.dumps({"id": policy_id, "name": f"Policy {policy_id}", "code": code}))
        self.text = json.dumps(request())
        response = json.loads(self.engine.authorize(self.text))
        self.decision = response["decision"]
        results = response["details"].get("policy_results", [])
        self.evaluated = len(results)
        self.determining = sorted(result["policy_id"] for result in results if result["applicable"])
        self.response_bytes = len(self.engine.authorize(self.text))

    def text_call(self):
        engine, text = self.engine, self.text
        return lambda: engine.authorize(text)

    def dict_call(self):
        engine, asked = self.engine, request()
        return lambda: json.loads(engine.authorize(json.dumps(asked)))


class Peer:
    def __init__(self, policy_list):
        import cedarpy

        self.cedarpy = cedarpy
        self.policies = cedarpy.PolicySet.from_str("\n".join(f'@id("{pid}") {code}' for pid, code in policy_list))
        self.entities = cedarpy.Entities.from_json_str(json.dumps([
            {"uid": {"type": "Agent", "id": "agent-7"}, "attrs": {"trust_level": 1}, "parents": []},
            {"uid": {"type": "Tool", "id": "shell"}, "attrs": {"risk_level": 1}, "parents": []},
        ]))
        result = cedarpy.is_authorized(request(), self.policies, self.entities)
        if result.diagnostics.errors:
            raise RuntimeError(f"cedarpy reports errors: {list(result.diagnostics.errors)[:3]}")
        self.decision = result.decision.value
        by_reason = result.diagnostics.id_annotations_by_reason
        self.determining = sorted(by_reason[reason] for reason in result.diagnostics.reasons)

    def text_call(self):
        is_authorized, asked, policies, entities = self.cedarpy.is_authorized, request(), self.policies, self.entities
        return lambda: is_authorized(asked, policies, entities)

    def dict_call(self):
        is_authorized, asked, policies, entities = self.cedarpy.is_authorized, request(), self.policies, self.entities

        def call():
            result = is_authorized(asked, policies, entities)
            diagnostics = result.diagnostics
            return {"decision": result.decision.value, "reasons": list(diagnostics.reasons),
                    "errors": list(diagnostics.errors)}
        return call


CLOCKS = {"wall": time.perf_counter, "cpu": time.process_time}


def batch_size(call, arguments):
    """How many calls last about --round-seconds (after a warm-up call)."""
    call()
    once = min(timeit.repeat(call, repeat=3, number=1, timer=CLOCKS[arguments.clock]))
    return max(1, round(arguments.round_seconds / max(once, 1e-9)))


def per_call_seconds(call, number, arguments):
    return timeit.timeit(call, number=number, timer=CLOCKS[arguments.clock]) / number


def measure(our_call, peer_call, arguments):
    """Per-round seconds per call of ours and of the peer's, the two in turn."""
    our_number, peer_number = batch_size(our_call, arguments), batch_size(peer_call, arguments)
    ours, theirs = [], []
    for round_index in range(arguments.rounds):
        if round_index % 2 == 0:
            ours.append(per_call_seconds(our_call, our_number, arguments))
            theirs.append(per_call_seconds(peer_call, peer_number, arguments))
        else:
            theirs.append(per_call_seconds(peer_call, peer_number, arguments))
            ours.append(per_call_seconds(our_call, our_number, arguments))
    return ours, theirs, our_number, peer_number


def cedarpy_version():
    from importlib import metadata
    try:
        return metadata.version("cedarpy")
    except metadata.PackageNotFoundError:
        return "(version unknown)"


def microseconds(seconds):
    return f"{seconds * 1e6:,.1f}"


def measure_size(count, arguments):
    policy_list = policies(count)
    ours, peer = Ours(policy_list), Peer(policy_list)
    if (ours.decision, ours.determining) != (peer.decision, peer.determining):
        raise RuntimeError(f"{count} policies: the engines disagree: ours {ours.decision}, cedarpy {peer.decision}"
                           f" (determining policies differ: {ours.determining != peer.determining})")
    if ours.evaluated != count:
        raise RuntimeError(f"{count} policies: our response lists {ours.evaluated}, not every policy")
    print(f"{count} policies: both decide {ours.decision} for the same {len(ours.determining)} permits; "
          f"our response lists all {count} policies, "
          f"{ours.response_bytes:,} bytes", flush=True)
    rows = []
    for form in ("text", "dict"):
        our_call, peer_call = getattr(ours, f"{form}_call")(), getattr(peer, f"{form}_call")()
        mine, theirs, our_number, peer_number = measure(our_call, peer_call, arguments)
        ratio = statistics.median(t / m for m, t in zip(mine, theirs))
        rows.append((count, form, statistics.median(mine), statistics.median(theirs), ratio,
                     min(t / m for m, t in zip(mine, theirs)), max(t / m for m, t in zip(mine, theirs)),
                     our_number, peer_number))
    return rows


def run_ours_alone(sizes, arguments):
    """Only our text form, for a profiler: rounds of batches, the median printed."""
    for count in sizes:
        ours = Ours(policies(count))
        call = ours.text_call()
        number = batch_size(call, arguments)
        seconds = statistics.median(per_call_seconds(call, number, arguments) for _ in range(arguments.rounds))
        print(f"{count} policies: ours {microseconds(seconds)} µs per call ({ours.decision}, "
              f"{ours.response_bytes:,} bytes of response)")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="10,1000,10000", help="policy-set sizes, comma-separated")
    parser.add_argument("--rounds", type=int, default=15, help="alternating rounds per size and form")
    parser.add_argument("--round-seconds", type=float, default=0.1,
                        help="about how long one engine's batch of calls lasts in a round")
    parser.add_argument("--clock", choices=sorted(CLOCKS), default="wall",
                        help="real time (wall) or the process's CPU time (cpu)")
    parser.add_argument("--ours-only", action="store_true",
                        help="time only our text form (no cedarpy), e.g. under a profiler")
    arguments = parser.parse_args()
    sizes = [int(size) for size in arguments.sizes.split(",") if size.strip()]
    if arguments.ours_only:
        return run_ours_alone(sizes, arguments)
    try:
        import cedarpy
    except ImportError:
        print("cedarpy is not installed (scripts/python-bench.sh installs it)", file=sys.stderr)
        return 1

    print(f"halvern_engine {halvern_engine.version()} against cedarpy {cedarpy_version()}; "
          f"{len(json.dumps(request()))} bytes of request JSON; {arguments.rounds} rounds, {arguments.clock} clock; "
          f"load average {os.getloadavg()[0]:.1f} at the start",
          flush=True)
    rows = [row for count in sizes for row in measure_size(count, arguments)]
    print(f"load average {os.getloadavg()[0]:.1f} at the end")
    print()
    print("| policies | form | ours (µs) | cedarpy (µs) | cedarpy ÷ ours | round ratios | calls per round |")
    print("|---:|---|---:|---:|---:|---:|---:|")
    for count, form, mine, theirs, ratio, low, high, our_number, peer_number in rows:
        print(f"| {count:,} | {form} | {microseconds(mine)} | {microseconds(theirs)} | {ratio:.1f}× | "
              f"{low:.1f}–{high:.1f}× | {our_number:,} / {peer_number:,} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
