"""The JSON texts the methods read and write, seen through the module: the
policy form and its defaults, the request form, and the scope check's
answers. (The readers' full tables are C++ tests in tests/models.)"""

import json

import pytest

from conftest import granted_scope, requested_scope

POLICY_SCHEMA = "policy does not match schema: "
POLICY_SYNTAX = "invalid policy JSON: "
REQUEST = "invalid request JSON: "
DATE = "an RFC 3339 formatted date and time string"


@pytest.mark.parametrize(
    "text, message",
    [
        ("", POLICY_SYNTAX + "EOF while parsing a value at line 1 column 0"),
        ("policy", POLICY_SYNTAX + "expected value at line 1 column 1"),
        ('{"name":"n","code":"c"} {}', POLICY_SYNTAX + "trailing characters at line 1 column 25"),
        ('{"name":"n","code":"c","metadata":' + "[" * 127 + "]" * 127 + "}",
         POLICY_SYNTAX + "recursion limit exceeded at line 1 column 161"),
        ('"policy"', POLICY_SCHEMA + 'invalid type: string "policy", expected struct Policy'),
        ("42", POLICY_SCHEMA + "invalid type: integer `42`, expected struct Policy"),
        ("false", POLICY_SCHEMA + "invalid type: boolean `false`, expected struct Policy"),
        ("null", POLICY_SCHEMA + "invalid type: null, expected struct Policy"),
        ('{"Name":"n","code":"c"}', POLICY_SCHEMA + "missing field `name`"),
        ("{}", POLICY_SCHEMA + "missing field `name`"),
        ('{"name":"n"}', POLICY_SCHEMA + "missing field `code`"),
        ('{"name":"n","code":"c","active":null}', POLICY_SCHEMA + "invalid type: null, expected a boolean"),
        ('{"name":"n","code":"c","created_at":null}', POLICY_SCHEMA + f"invalid type: null, expected {DATE}"),
        ('{"name":"n","code":"c","updated_at":null}', POLICY_SCHEMA + f"invalid type: null, expected {DATE}"),
        ('{"name":"n","code":"c","created_at":"2025-01-01T08:00:00"}', POLICY_SCHEMA + "premature end of input"),
        ('{"name":"n","code":"c","active":"yes"}', POLICY_SCHEMA + 'invalid type: string "yes", expected a boolean'),
        ('{"id":7,"name":"n","code":"c"}', POLICY_SCHEMA + "invalid type: integer `7`, expected a string"),
        ('{"id":null,"name":"n","code":"c"}', POLICY_SCHEMA + "invalid type: null, expected a string"),
        ('["p","n","c","d"]', POLICY_SCHEMA + "invalid length 4, expected struct Policy with 8 elements"),
        ('["p","n","c","d",true,"2025-01-01T08:00:00Z","2025-01-01T08:00:00Z",null,1]',
         POLICY_SCHEMA + "invalid length 9, expected fewer elements in array"),
    ],
)
def test_policy_form_refusals(engine, text, message):
    with pytest.raises(ValueError) as refused:
        engine.add_policy(text)
    assert str(refused.value) == message


@pytest.mark.parametrize(
    "text",
    [
        '{"name":"n","code":"not cedar"}',
        '{"name":"a","name":"n","code":"not cedar","extra":[1,{"x":null}]}',
        '{"name":"n","code":"not cedar","description":null,"metadata":"any value"}',
        '{"name":"n","code":"not cedar","created_at":"2025-01-01T10:00:00+02:00","active":false}',
        '["p","n","not cedar",null,true,"2025-01-01T08:00:00Z","2025-01-01T08:00:00Z"]',
        '{"name":"n","code":"not cedar"}  \n\t ',
    ],
)
def test_policy_form_accepted_up_to_the_service(engine, text):
    # The text reads as a Policy; the Cedar code is what the service refuses.
    with pytest.raises(RuntimeError, match="^add_policy failed: "):
        engine.add_policy(text)


PERMIT = "permit (principal, action, resource);"


@pytest.mark.parametrize(
    "policy",
    [
        {"name": "n", "code": PERMIT},
        {"id": "", "name": "", "code": PERMIT, "description": None, "metadata": None},
        {"id": "p-any", "name": "n", "code": PERMIT, "active": False, "metadata": ["any", {"json": 1}]},
        {"name": "n", "code": PERMIT, "created_at": "2025-01-01T10:00:00+02:00", "updated_at": "2025-01-01 08:00:00Z"},
        ["p7", "n", PERMIT, None, True, "2025-01-01T08:00:00Z", "2025-01-01T08:00:00Z"],
        ["p8", "n", PERMIT, "d", False, "2025-01-01T08:00:00Z", "2025-01-01T08:00:00Z", {"k": "v"}],
    ],
)
def test_policy_forms_load(engine, policy):
    assert engine.add_policy(json.dumps(policy)) is None


def test_policies_without_id_get_fresh_ids(engine):
    # A repeated id is refused, so each of these loads only with an id of its own.
    for _ in range(5):
        assert engine.add_policy(json.dumps({"name": "same", "code": PERMIT})) is None


def test_repeated_id_is_refused_and_the_engine_goes_on(engine):
    engine.add_policy(json.dumps({"id": "p1", "name": "n", "code": PERMIT}))
    with pytest.raises(RuntimeError, match="^add_policy failed: .*p1"):
        engine.add_policy(json.dumps({"id": "p1", "name": "other", "code": PERMIT}))
    assert engine.add_policy(json.dumps({"id": "p2", "name": "n", "code": PERMIT})) is None


def test_engines_keep_their_own_policies():
    from halvern_engine import PolicyEngine

    first, second = PolicyEngine(), PolicyEngine()
    first.add_policy(json.dumps({"id": "shared-id", "name": "n", "code": PERMIT}))
    assert second.add_policy(json.dumps({"id": "shared-id", "name": "n", "code": PERMIT})) is None


@pytest.mark.parametrize(
    "code, message",
    [
        ("permit (principal, action, resource", "add_policy failed: Policy syntax error: "),
        ("", "add_policy failed: Policy syntax error: "),
        (PERMIT + PERMIT, "add_policy failed: Policy syntax error: "),
    ],
)
def test_cedar_refusals(engine, code, message):
    with pytest.raises(RuntimeError) as refused:
        engine.add_policy(json.dumps({"name": "n", "code": code}))
    assert str(refused.value).startswith(message), str(refused.value)


PRINCIPALS = '"principal":"Agent::\\"a\\"","action":"Action::\\"read\\"","resource":"Document::\\"d\\""'


def request_with(members=""):
    return "{" + PRINCIPALS + members + "}"


@pytest.mark.parametrize(
    "text, message",
    [
        ("", "EOF while parsing a value at line 1 column 0"),
        ("  \n", "EOF while parsing a value at line 2 column 0"),
        ('"x"', 'invalid type: string "x", expected struct AuthorizationRequest at line 1 column 3'),
        ("3.5", "invalid type: floating point `3.5`, expected struct AuthorizationRequest at line 1 column 3"),
        ("true", "invalid type: boolean `true`, expected struct AuthorizationRequest at line 1 column 4"),
        ("null", "invalid type: null, expected struct AuthorizationRequest at line 1 column 4"),
        ("{}", "missing field `principal` at line 1 column 2"),
        ('{"principal":"p","action":"a"}', "missing field `resource` at line 1 column 30"),
        ('{"principal":5,"action":"a","resource":"r"}', "invalid type: integer `5`, expected a string at line 1 column 14"),
        (request_with(',"timestamp":"2025-01-01T08:00:00Z","timestamp":"2025-01-01T08:00:00Z"'),
         "duplicate field `timestamp` at line 1 column 131"),
        (request_with(',"timestamp":null'), f"invalid type: null, expected {DATE} at line 1 column 101"),
        (request_with(',"timestamp":"2025-01-01T08:00:00"'), "premature end of input at line 1 column 118"),
        (request_with(',"request_id":5'), "invalid type: integer `5`, expected a string at line 1 column 99"),
        (request_with(',"tenant_id":[1,}'), "expected value at line 1 column 101"),
        (request_with(',"context":1e400'), "number out of range at line 1 column 100"),
        ('["p","a"]', "invalid length 2, expected struct AuthorizationRequest with 11 elements at line 1 column 9"),
        ('["p","a","r",null,null,"2025-01-01T08:00:00Z",null,null,null,null,null,1]',
         "trailing characters at line 1 column 72"),
        (request_with() + " x", "trailing characters at line 1 column 87"),
        (request_with(',"context":' + "[" * 127 + "]" * 127), "recursion limit exceeded at line 1 column 222"),
    ],
)
def test_request_form_refusals(engine, text, message):
    with pytest.raises(ValueError) as refused:
        engine.authorize(text)
    assert str(refused.value) == REQUEST + message


@pytest.mark.parametrize(
    "text",
    [
        request_with(),
        request_with(',"tenant_id":{"any":["well-formed",1]},"intent":null,"request_id":null,"context":{}'),
        request_with(',"tenant_id":[1e400,-2e308]'),
        request_with(',"timestamp":"2025-01-01 10:00:00+02:00","context":[]'),
        request_with(',"timestamp":"2025-01-01t08:00:00utc","context":' + "[" * 126 + "]" * 126),
        '["p","a","r"]',
        request_with() + " \n\t\r",
    ],
)
def test_request_forms_are_decided(engine, text):
    # No policy is loaded, so every readable request is decided and denied.
    answer = json.loads(engine.authorize(text))
    assert answer["decision"] == "Deny"


def test_attenuate_scope_allows_a_strict_subset(engine):
    answer = json.loads(engine.attenuate_scope(granted_scope(), requested_scope()))
    assert list(answer) == ["decision", "granted_scope"]
    assert answer["decision"] == "Allow"
    child = answer["granted_scope"]
    assert list(child) == [
        "allowed_tools", "allowed_resources", "allowed_intents", "max_depth", "time_budget_seconds", "deadline",
        "parent_run_handle_id", "depth",
    ]
    assert child["allowed_tools"] == ["search"]
    assert child["parent_run_handle_id"] == "de-root"
    assert child["depth"] == 1
    assert child["deadline"].endswith("Z")


def test_attenuate_scope_denies_naming_every_violation(engine):
    requested = requested_scope(allowed_tools=["search", "rm"], max_depth=5, time_budget_seconds=6000)
    text = engine.attenuate_scope(granted_scope(), requested)
    assert "\n" not in text and ": " not in text.replace('": "', "")  # compact
    answer = json.loads(text)
    assert answer["decision"] == "Deny"
    assert answer["violations"] == ["AllowedTools", "MaxDepth", "TimeBudget"]
    assert '"rm"' in answer["reason"]


def test_attenuate_scope_uses_no_engine_state():
    from halvern_engine import PolicyEngine

    first, second = PolicyEngine(), PolicyEngine()
    a = json.loads(first.attenuate_scope(granted_scope(deadline="2030-01-01T00:00:00Z"), requested_scope()))
    b = json.loads(second.attenuate_scope(granted_scope(deadline="2030-01-01T00:00:00Z"), requested_scope()))
    for answer in (a, b):
        del answer["granted_scope"]["deadline"]  # now + the child's budget: read from the clock
    assert a == b


@pytest.mark.parametrize(
    "parent, requested, message",
    [
        ('{"depth":0}', "[]", "invalid parent scope JSON: missing field `allowed_tools` at line 1 column 11"),
        ("[", "{", "invalid parent scope JSON: EOF while parsing a list at line 1 column 1"),
        (granted_scope(), '[["search"]] x', "invalid requested scope JSON: invalid length 1, expected struct "
         "RequestedScope with 5 elements at line 1 column 12"),
        (granted_scope(), requested_scope() + " x",
         f"invalid requested scope JSON: trailing characters at line 1 column {len(requested_scope()) + 2}"),
    ],
)
def test_attenuate_scope_input_errors(engine, parent, requested, message):
    with pytest.raises(ValueError) as refused:
        engine.attenuate_scope(parent, requested)
    assert str(refused.value) == message


def test_response_form(engine):
    engine.add_policy(json.dumps({"id": "read", "name": "n", "code": 'permit (principal, action == Action::"read", resource);'}))
    text = engine.authorize(request_with(',"context":{"note":"line\\none \\u0001 caf\u00e9"},"request_id":"r-1"'))
    assert "\n" not in text and "\\u0001" in text and "caf\u00e9" in text  # compact, escaped as JSON requires, UTF-8 kept
    answer = json.loads(text)
    assert list(answer) == ["decision", "reason", "request_id", "timestamp", "details", "error", "execution_id"]
    assert answer["decision"] == "Allow"
    assert answer["request_id"] == "r-1"
    assert answer["error"] is None
    assert answer["timestamp"].endswith("Z")
    assert answer["execution_id"].startswith("exec_")


def test_response_carries_the_given_execution_id(engine):
    answer = json.loads(engine.authorize(request_with(',"context":{},"execution_id":"exec-given"')))
    assert answer["execution_id"] == "exec-given"


def test_request_without_context_once_a_policy_is_loaded(engine):
    # An absent context is JSON null, which the Cedar evaluation cannot take.
    engine.add_policy(json.dumps({"name": "n", "code": "permit (principal, action, resource);"}))
    with pytest.raises(RuntimeError, match="^authorize failed: Cedar policy evaluation error: Context creation error: "):
        engine.authorize(request_with())
