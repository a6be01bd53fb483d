"""Context attribute names chosen to collide under the unkeyed hash that the
engine's tables of context names use until a probe run grows long: decided
exactly as plain names are, by the policies that read them (the table turns
keyed, so the names spread; scripts/growth.sh times the same shape at 8,192
names)."""

import json

MASK64 = (1 << 64) - 1
FIRST, SECOND, THIRD = 0xA0761D6478BD642F, 0xE7037ED1A0B428DB, 0x8EBC6AF09C88C6E3


def folded_product(a, b):
    product = a * b
    return (product & MASK64) ^ (product >> 64)


def spread_text_hash(name):
    """The unkeyed hash of a name of 4 to 8 bytes (platform/short_text.h)."""
    data = name.encode()
    assert 4 <= len(data) <= 8
    head = int.from_bytes(data[:4], "little") | (int.from_bytes(data[-4:], "little") << 32)
    seed = FIRST ^ len(data)
    ends = folded_product(head ^ SECOND, seed)  # no tail: eight bytes or fewer
    return folded_product(ends ^ THIRD, seed ^ SECOND)


def colliding_names(count, bits=10):
    names, number = [], 0
    while len(names) < count:
        name = f"c{number:04d}"
        if spread_text_hash(name) & ((1 << bits) - 1) == 0:
            names.append(name)
        number += 1
    return names


NAMES = colliding_names(400)
READ, OTHERS = NAMES[:200], NAMES[200:]


def loaded(engine):
    for i, name in enumerate(READ):
        code = f"permit (principal, action, resource) when {{ context.{name} == {i} }};"
        engine.add_policy(json.dumps({"id": f"reads-{name}", "name": name, "code": code}))
    return engine


def decide(engine, context):
    request = {"principal": 'User::"u"', "action": 'Action::"read"', "resource": 'Document::"d"', "context": context}
    return json.loads(engine.authorize(json.dumps(request)))


def test_the_names_collide_under_the_unkeyed_hash():
    assert len(set(NAMES)) == len(NAMES)
    assert {spread_text_hash(name) & 0x3FF for name in NAMES} == {0}


def test_a_context_of_chosen_names_is_decided_by_the_policy_reading_one(engine):
    loaded(engine)
    context = {name: 1 for name in OTHERS}
    assert decide(engine, context)["decision"] == "Deny"
    for i in (0, 7, 199):
        context[READ[i]] = i
        answer = decide(engine, context)
        assert answer["decision"] == "Allow"
        granted = [result["policy_id"] for result in answer["details"]["policy_results"]
                   if result.get("decision") == "Allow"]
        assert granted == [f"reads-{READ[i]}"]
        del context[READ[i]]
        context[READ[i]] = i + 1  # the name, with a value its policy refuses
        assert decide(engine, context)["decision"] == "Deny"
        del context[READ[i]]
