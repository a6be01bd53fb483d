"""Repeated calls leave the resident memory flat: after a warm-up, many more
calls (answers and refusals alike) may not grow it beyond a generous margin.
HALVERN_LEAK_CALLS sets the number of measured calls per case, and
HALVERN_LEAK_AUTHORIZE_CALLS that of the long run of decisions."""

import os
import resource

import pytest

from conftest import granted_scope, requested_scope
from halvern_engine import PolicyEngine

CALLS = int(os.environ.get("HALVERN_LEAK_CALLS", "100000"))
AUTHORIZE_CALLS = int(os.environ.get("HALVERN_LEAK_AUTHORIZE_CALLS", "1000000"))
MARGIN_BYTES = 16 << 20


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * resource.getpagesize()


REQUEST = '{"principal":"Agent::\\"a\\"","action":"Action::\\"read\\"","resource":"Document::\\"d\\"","context":{"k":[1,2]}}'
PARENT = granted_scope()
CHILD = requested_scope()
WIDE_CHILD = requested_scope(allowed_tools=["rm"])


def swallow(call, *arguments):
    try:
        call(*arguments)
    except (ValueError, RuntimeError, TypeError):
        pass


CASES = {
    "attenuate_allow": lambda e: e.attenuate_scope(PARENT, CHILD),
    "attenuate_deny": lambda e: e.attenuate_scope(PARENT, WIDE_CHILD),
    "attenuate_invalid": lambda e: swallow(e.attenuate_scope, PARENT, "[1"),
    "authorize": lambda e: swallow(e.authorize, REQUEST),
    "authorize_invalid": lambda e: swallow(e.authorize, "{}"),
    "add_policy_invalid": lambda e: swallow(e.add_policy, '{"name":"n","code":5}'),
    "wrong_type": lambda e: swallow(e.authorize, None),
}

# Building an engine builds its service (the vocabulary schema: ~0.1 ms), so
# construction is measured over fewer rounds.
CONSTRUCTIONS = max(100, CALLS // 100)



def assert_flat(name, call, calls):
    for _ in range(max(1, calls // 10)):
        call()
    before = resident_bytes()
    for _ in range(calls):
        call()
    grown = resident_bytes() - before
    assert grown < MARGIN_BYTES, f"{name}: resident memory grew by {grown} bytes over {calls} calls"


@pytest.mark.parametrize("name", sorted(CASES))
def test_resident_memory_stays_flat(engine, name):
    assert_flat(name, lambda: CASES[name](engine), CALLS)


def test_engines_are_released():
    assert_flat("construct", lambda: PolicyEngine().ready(), CONSTRUCTIONS)


def test_a_million_decisions():
    engine = PolicyEngine()
    engine.add_policy('{"id":"read","name":"n","code":"permit (principal, action == Action::\\"read\\", resource);"}')
    engine.add_policy('{"id":"no-delete","name":"n","code":"forbid (principal, action == Action::\\"delete\\", resource);"}')
    assert '"decision":"Allow"' in engine.authorize(REQUEST)
    assert_flat("authorize", lambda: engine.authorize(REQUEST), AUTHORIZE_CALLS)
