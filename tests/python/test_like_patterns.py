"""`like` through the module, on a policy's pattern and a request's context:
a long literal segment that nearly matches at every position of a long
text, escaped stars, and the anchors at either end decide as Cedar defines
them."""

import json

import pytest

from halvern_engine import PolicyEngine

SEGMENT_BYTES = 64 * 1024


def engine_with(pattern):
    engine = PolicyEngine()
    engine.add_policy(json.dumps({"id": "pattern", "name": "n",
                                  "code": 'permit (principal, action, resource) when { context.s like "'
                                          + pattern + '" };'}))
    return engine


def decision(engine, text):
    answer = engine.authorize(json.dumps({"principal": 'User::"u"', "action": 'Action::"read"',
                                          "resource": 'Document::"d"', "context": {"s": text}}))
    return json.loads(answer)["decision"]


@pytest.fixture(scope="module")
def long_segment():
    return engine_with("*" + "a" * (SEGMENT_BYTES - 1) + "b*")


def test_a_long_segment_that_nearly_matches_everywhere_is_not_found(long_segment):
    assert decision(long_segment, "a" * (2 * SEGMENT_BYTES)) == "Deny"


def test_a_long_segment_is_found_at_the_end_of_a_long_text(long_segment):
    assert decision(long_segment, "a" * (2 * SEGMENT_BYTES) + "b") == "Allow"


@pytest.mark.parametrize("pattern, text, expected", [
    ("", "", "Allow"),
    ("", "x", "Deny"),
    ("*", "", "Allow"),
    ("ab*", "abc", "Allow"),
    ("ab*", "cab", "Deny"),
    ("*ab", "cab", "Allow"),
    ("a*a", "a", "Deny"),
    ("a\\*b", "a*b", "Allow"),
    ("a\\*b", "axb", "Deny"),
    ("*" + "ab" * 20 + "c*", "ab" * 40 + "c", "Allow"),
    ("*" + "ab" * 20 + "c*", "ab" * 40 + "ac", "Deny"),
])
def test_patterns_decide_as_cedar_defines_them(pattern, text, expected):
    assert decision(engine_with(pattern), text) == expected
