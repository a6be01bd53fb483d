"""No input crashes the interpreter: random, truncated and mutated JSON,
wrong types and huge inputs, fed to every method. Each call either answers
(str or None) or raises one of the documented exceptions."""

import json
import random
import threading

import pytest

from conftest import granted_scope, requested_scope
from halvern_engine import PolicyEngine

EXPECTED = (TypeError, ValueError, RuntimeError, UnicodeEncodeError)
SEED = 20261212

POLICY = json.dumps({"name": "n", "code": 'permit (principal, action, resource) when { context.x == 1 };',
                     "metadata": {"intent_categories": ["research"]}, "active": True})
REQUEST = json.dumps({
    "principal": 'Agent::"a"', "action": 'Action::"read"', "resource": 'Doc::"d"',
    "context": {"x": 1, "nested": [{"a": None}, 1.5, "t\u00e9"]}, "timestamp": "2025-01-01T08:00:00Z",
    "intent": {"objective": "o", "category": {"custom": "c"}, "risk_level": "high", "expected_actions": ["read"]},
    "request_id": "r", "execution_id": "e",
})


def calls(engine):
    """Each method as a function of the texts it takes."""
    return {
        "add_policy": lambda text: engine.add_policy(text),
        "authorize": lambda text: engine.authorize(text),
        "attenuate_parent": lambda text: engine.attenuate_scope(text, requested_scope()),
        "attenuate_requested": lambda text: engine.attenuate_scope(granted_scope(), text),
    }


SEEDS = {
    "add_policy": POLICY,
    "authorize": REQUEST,
    "attenuate_parent": granted_scope(deadline="2030-01-01T00:00:00Z", parent_run_handle_id="p"),
    "attenuate_requested": requested_scope(),
}


def answer_or_documented_error(call, argument):
    try:
        result = call(argument)
    except EXPECTED:
        return
    assert result is None or isinstance(result, str)


def random_value(rng, depth=0):
    kind = rng.randrange(9 if depth < 4 else 6)
    if kind == 0:
        return None
    if kind == 1:
        return rng.random() < 0.5
    if kind == 2:
        return rng.randint(-2**70, 2**70)
    if kind == 3:
        return rng.uniform(-1e300, 1e300)
    if kind in (4, 5):
        return "".join(chr(rng.choice([rng.randrange(32, 127), rng.randrange(0x80, 0xD7FF)])) for _ in range(rng.randrange(8)))
    if kind == 6:
        return [random_value(rng, depth + 1) for _ in range(rng.randrange(4))]
    keys = ["principal", "action", "resource", "context", "intent", "timestamp", "name", "code", "id", "active",
            "created_at", "allowed_tools", "allowed_resources", "max_depth", "depth", "deadline", "x"]
    return {rng.choice(keys): random_value(rng, depth + 1) for _ in range(rng.randrange(5))}


def mutations(rng, text):
    """Truncations, byte-level edits and splices of a well-formed text."""
    for cut in range(0, len(text), max(1, len(text) // 60)):
        yield text[:cut]
    alphabet = '{}[]",:\\ 0123456789-+.eEtrufalsn\u00e9\u2028'
    for _ in range(300):
        chars = list(text)
        for _ in range(rng.randrange(1, 4)):
            at = rng.randrange(len(chars))
            action = rng.randrange(3)
            if action == 0:
                chars[at] = rng.choice(alphabet)
            elif action == 1:
                del chars[at]
            else:
                chars.insert(at, rng.choice(alphabet))
        yield "".join(chars)


@pytest.mark.parametrize("method", sorted(SEEDS))
def test_mutated_and_truncated_json(engine, method):
    rng = random.Random(f"{SEED}-{method}")
    call = calls(engine)[method]
    for text in mutations(rng, SEEDS[method]):
        answer_or_documented_error(call, text)
    assert engine.ready()


@pytest.mark.parametrize("method", sorted(SEEDS))
def test_random_json_values(engine, method):
    rng = random.Random(f"{SEED}-random-{method}")
    call = calls(engine)[method]
    for _ in range(400):
        answer_or_documented_error(call, json.dumps(random_value(rng)))
    assert engine.ready()


class Text(str):
    pass


WRONG_TYPES = [None, 0, 1.5, True, b"{}", bytearray(b"{}"), ["{}"], {"a": 1}, object(), PolicyEngine, Text("{}"),
               "\ud800", "\x00", "{\"a\":\"\x00\"}"]


@pytest.mark.parametrize("argument", WRONG_TYPES, ids=lambda a: type(a).__name__)
def test_wrong_types(engine, argument):
    for call in calls(engine).values():
        answer_or_documented_error(call, argument)
    answer_or_documented_error(lambda a: engine.attenuate_scope(a, a), argument)


def huge_inputs():
    mib = 1 << 20
    yield "[" * 200_000
    yield "{\"a\":" * 200_000
    yield "[" * 127 + "]" * 127
    yield '"' + "x" * (16 * mib) + '"'
    yield json.dumps({"principal": "p" * (4 * mib), "action": "a", "resource": "r", "context": {"k": ["v"] * 200_000}})
    yield json.dumps({"name": "n" * mib, "code": "permit(principal,action,resource);" * 20_000})
    yield json.dumps({"allowed_tools": [f"t{i}" for i in range(20_000)], "allowed_resources": [],
                      "allowed_intents": ["i"] * 20_000, "max_depth": 4294967295, "time_budget_seconds": 4294967295,
                      "depth": 4294967295})
    yield " " * (8 * mib)
    yield "1" * (4 * mib)


@pytest.mark.parametrize("method", sorted(SEEDS))
def test_huge_inputs(engine, method):
    call = calls(engine)[method]
    for text in huge_inputs():
        answer_or_documented_error(call, text)
    assert engine.ready()


def test_calls_from_many_threads():
    engines = [PolicyEngine(), PolicyEngine()]
    failures = []

    def work(index):
        rng = random.Random(index)
        try:
            for text in mutations(rng, SEEDS["attenuate_requested"]):
                engine = engines[index % 2]
                answer_or_documented_error(calls(engine)["attenuate_requested"], text)
                answer_or_documented_error(calls(engine)["authorize"], text)
        except AssertionError as failure:  # pragma: no cover - reported below
            failures.append(failure)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
