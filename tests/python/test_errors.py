"""Every way a call can fail, and the exception and message it fails with."""

import os
import subprocess
import sys
import textwrap

import pytest

from conftest import granted_scope, requested_scope
from halvern_engine import PolicyEngine


def raised(call):
    """The exception a call raises (BaseException included)."""
    try:
        call()
    except BaseException as error:  # noqa: BLE001 - the point of the helper
        return error
    raise AssertionError("no exception raised")


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda e: PolicyEngine(1), "PolicyEngine.__new__() takes 0 positional arguments but 1 was given"),
        (lambda e: PolicyEngine(1, 2), "PolicyEngine.__new__() takes 0 positional arguments but 2 were given"),
        (lambda e: PolicyEngine(x=1), "PolicyEngine.__new__() got an unexpected keyword argument 'x'"),
        (lambda e: e.authorize(), "PolicyEngine.authorize() missing 1 required positional argument: 'request_json'"),
        (
            lambda e: e.attenuate_scope(),
            "PolicyEngine.attenuate_scope() missing 2 required positional arguments: "
            "'parent_scope_json' and 'requested_scope_json'",
        ),
        (
            lambda e: e.attenuate_scope("{}"),
            "PolicyEngine.attenuate_scope() missing 1 required positional argument: 'requested_scope_json'",
        ),
        (
            lambda e: e.authorize("{}", request_json="{}"),
            "PolicyEngine.authorize() got multiple values for argument 'request_json'",
        ),
        (lambda e: e.authorize("a", "b"), "PolicyEngine.authorize() takes 1 positional arguments but 2 were given"),
        (lambda e: e.add_policy(policy="{}"), "PolicyEngine.add_policy() got an unexpected keyword argument 'policy'"),
        (
            lambda e: e.attenuate_scope(requested_scope_json="{}", bogus=1, parent_scope_json="{}"),
            "PolicyEngine.attenuate_scope() got an unexpected keyword argument 'bogus'",
        ),
        (lambda e: e.ready(1), "PolicyEngine.ready() takes no arguments (1 given)"),
        # A keyword UTF-8 cannot encode is still named, not an encoding error.
        (
            lambda e: e.authorize(**{"\udc80": 1}),
            "PolicyEngine.authorize() got an unexpected keyword argument '\udc80'",
        ),
        (lambda e: PolicyEngine(**{"\udc80": 1}), "PolicyEngine.__new__() got an unexpected keyword argument '\udc80'"),
    ],
)
def test_argument_matching(engine, call, message):
    error = raised(lambda: call(engine))
    assert type(error) is TypeError
    assert str(error) == message


class Outer:
    class Inner:
        """The type check names a type by its qualified name."""


@pytest.mark.parametrize(
    "call, message, note",
    [
        (lambda e: e.authorize(None), "'None' is not an instance of 'str'", "request_json"),
        (lambda e: e.authorize(b"{}"), "'bytes' object is not an instance of 'str'", "request_json"),
        (lambda e: e.add_policy(["x"]), "'list' object is not an instance of 'str'", "policy_json"),
        (lambda e: e.attenuate_scope(1, 2), "'int' object is not an instance of 'str'", "parent_scope_json"),
        (lambda e: e.attenuate_scope("{}", 2.5), "'float' object is not an instance of 'str'", "requested_scope_json"),
        (lambda e: e.authorize(request_json=object()), "'object' object is not an instance of 'str'", "request_json"),
        (lambda e: e.add_policy(Outer.Inner()), "'Outer.Inner' object is not an instance of 'str'", "policy_json"),
    ],
)
def test_arguments_must_be_str(engine, call, message, note):
    error = raised(lambda: call(engine))
    assert type(error) is TypeError
    assert str(error) == message
    assert error.__notes__ == [f"while processing '{note}'"]


def test_lone_surrogate_fails_to_encode(engine):
    error = raised(lambda: engine.attenuate_scope(granted_scope(), "\ud800"))
    assert type(error) is UnicodeEncodeError
    assert error.__notes__ == ["while processing 'requested_scope_json'"]


def test_str_subclass_is_accepted(engine):
    class Text(str):
        pass

    assert '"decision":"Allow"' in engine.attenuate_scope(Text(granted_scope()), Text(requested_scope()))


def test_keyword_arguments_are_accepted(engine):
    result = engine.attenuate_scope(requested_scope_json=requested_scope(), parent_scope_json=granted_scope())
    assert '"decision":"Allow"' in result


@pytest.mark.parametrize(
    "call, kind, prefix",
    [
        (lambda e: e.add_policy(""), ValueError, "invalid policy JSON: "),
        (lambda e: e.add_policy("{"), ValueError, "invalid policy JSON: "),
        (lambda e: e.add_policy("[]"), ValueError, "policy does not match schema: "),
        (lambda e: e.add_policy('{"name":"n","code":"permit (principal, action, resource"}'), RuntimeError,
         "add_policy failed: "),
        (lambda e: e.authorize("nope"), ValueError, "invalid request JSON: "),
        (lambda e: e.authorize('{"principal":"","action":"a","resource":"r"}'), RuntimeError, "authorize failed: "),
        (lambda e: e.attenuate_scope("[", "{"), ValueError, "invalid parent scope JSON: "),
        (lambda e: e.attenuate_scope(granted_scope(), "{"), ValueError, "invalid requested scope JSON: "),
    ],
)
def test_each_method_prefixes_its_errors(engine, call, kind, prefix):
    error = raised(lambda: call(engine))
    assert type(error) is kind
    assert str(error).startswith(prefix), str(error)
    assert len(str(error)) > len(prefix)


@pytest.mark.parametrize(
    "request_json, message",
    [
        ('{"principal":"","action":"a","resource":"r","context":{}}',
         "authorize failed: Invalid request: Principal cannot be empty"),
        ('{"principal":"p","action":"a","resource":"r","context":{},"enforcement_point":null}',
         "authorize failed: Forbidden: enforcement_point_not_caller_settable"),
        ('{"principal":"p","action":"a","resource":"r","context":{"enforcement_point":"gateway"}}',
         "authorize failed: Forbidden: enforcement_point_not_caller_settable"),
    ],
)
def test_pipeline_errors_are_runtime_errors(engine, request_json, message):
    with pytest.raises(RuntimeError) as refused:
        engine.authorize(request_json)
    assert str(refused.value) == message


def test_failed_calls_leave_the_engine_callable(engine):
    for _ in range(3):
        raised(lambda: engine.authorize(None))
        raised(lambda: engine.add_policy("{"))
    assert engine.ready() is True
    assert '"decision"' in engine.attenuate_scope(granted_scope(), requested_scope())


# An internal fault (here: an allocation that fails inside the native code)
# must reach Python as EngineFault and leave the interpreter running. The
# child process caps its address space just above what it uses, then hands
# the engine a text whose copy no longer fits.
FAULT_SCRIPT = textwrap.dedent(
    """
    import resource, sys
    sys.path[:0] = {path!r}
    import halvern_engine

    def virtual_bytes():
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("VmSize:"):
                    return int(line.split()[1]) * 1024

    engine = halvern_engine.PolicyEngine()
    size = 256 << 20
    text = '{{"name":"' + "a" * size + '","code":"c"}}'
    _, hard = resource.getrlimit(resource.RLIMIT_AS)
    resource.setrlimit(resource.RLIMIT_AS, (virtual_bytes() + size + (64 << 20), hard))
    try:
        engine.add_policy(text)
    except Exception as error:
        print("EXCEPTION", type(error).__name__, error)
    except BaseException as error:
        fault = type(error)
        print("FAULT", fault.__name__, fault.__module__, fault.__bases__ == (BaseException,), repr(error.args))
        print("DOC", "native code faults" in fault.__doc__ and "SystemExit" in fault.__doc__)
    resource.setrlimit(resource.RLIMIT_AS, (hard, hard))
    del text
    print("ALIVE", engine.ready())
    """
)


@pytest.mark.skipif("HALVERN_SANITIZER" in os.environ,
                    reason="a sanitizer's allocator ends the process on a failed allocation instead of throwing")
def test_internal_fault_becomes_engine_fault():
    script = FAULT_SCRIPT.format(path=list(sys.path))
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120, env=os.environ)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines == ["FAULT EngineFault halvern_engine True ('std::bad_alloc',)", "DOC True", "ALIVE True"], done.stdout
