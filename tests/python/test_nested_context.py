"""Contexts nested deep around a value Cedar refuses, through the module: each
is refused with the failing value's own message at every depth a request
text can carry, and the same shape without it is decided."""

import json

import pytest

from halvern_engine import PolicyEngine

CONTEXT_ERROR = "authorize failed: Cedar policy evaluation error: Context creation error: in attribute `x` on the context, "

FAILING_VALUES = {
    "decimal with a bad argument": (
        {"__extn": {"fn": "decimal", "arg": "bad"}},
        "error while evaluating `decimal` extension function: invalid decimal \"bad\": expected a digit before the '.'",
    ),
    "refused extension": ({"__extn": {"fn": "unknown", "arg": "x"}}, "the `unknown` extension value is not supported"),
    "malformed entity escape": ({"__entity": {"type": 1}}, "an entity reference needs a string `type` and a string `id`"),
}


def records(inner, depth):
    for _ in range(depth):
        inner = {"a": inner}
    return inner


def records_and_sets(inner, depth):
    for level in range(depth):
        inner = [inner] if level % 2 == 0 else {"a": inner}
    return inner


# The failing member comes first in the text but last in name order.
def records_with_a_sibling(inner, depth):
    for _ in range(depth):
        inner = {"z": inner, "b": 1}
    return inner


SHAPES = {"records": records, "records and sets": records_and_sets, "records with a sibling": records_with_a_sibling}


@pytest.fixture(scope="module")
def engine():
    engine = PolicyEngine()
    engine.add_policy(json.dumps({"id": "reads-x", "name": "n",
                                  "code": "permit (principal, action, resource) when { context has x };"}))
    return engine


def request(value):
    return json.dumps({"principal": 'User::"u"', "action": 'Action::"read"', "resource": 'Document::"d"',
                       "context": {"x": value}})


@pytest.mark.parametrize("depth", [24, 40, 100])
@pytest.mark.parametrize("shape", SHAPES)
@pytest.mark.parametrize("failing", FAILING_VALUES)
def test_a_failing_value_deep_in_the_context_is_refused_with_its_message(engine, failing, shape, depth):
    value, message = FAILING_VALUES[failing]
    with pytest.raises(RuntimeError) as refused:
        engine.authorize(request(SHAPES[shape](value, depth)))
    assert str(refused.value) == CONTEXT_ERROR + message


@pytest.mark.parametrize("depth", [24, 40, 100])
@pytest.mark.parametrize("shape", SHAPES)
def test_the_same_shape_without_a_failing_value_is_decided(engine, shape, depth):
    value = SHAPES[shape]({"__extn": {"fn": "decimal", "arg": "1.5"}}, depth)
    assert json.loads(engine.authorize(request(value)))["decision"] == "Allow"
