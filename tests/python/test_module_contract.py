"""What a program sees of the module: names, docstrings, signatures, the
class's flags and its refusal to be subclassed or extended."""

import ast
import importlib
import importlib.util
import inspect
import pathlib
import sys
import types
import weakref

import pytest

import halvern_engine
from halvern_engine import PolicyEngine

TPFLAGS_HEAPTYPE = 1 << 9
TPFLAGS_BASETYPE = 1 << 10
TPFLAGS_HAVE_GC = 1 << 14
TPFLAGS_HAVE_VERSION_TAG = 1 << 18

CLASS_DOC = """The in-process Halvern policy engine.

Wraps the real ve-dera `AuthzService` over in-memory storage. Constructing
it stands up the whole authorization pipeline; `add_policy(...)` loads Cedar
policies and `authorize(...)` returns a real, fail-closed decision."""

READY_DOC = """True once the engine is constructed. Proves the real ve-dera AuthzService
linked + constructed in-process. Touches both fields so neither is
optimised away."""

ADD_POLICY_DOC = """Load a Cedar policy into the engine.

`policy_json` is a JSON object with the ve-dera [`Policy`] shape \u2014 at
minimum `{"name": ..., "code": "<cedar>"}`. `id` is generated when
omitted; `active` defaults to true and `created_at`/`updated_at` default
to now, so a developer never has to hand-write timestamps. Runs the
REAL policy validation + load path (`AuthzService::add_policy`)."""

AUTHORIZE_DOC = """Authorize a request and return the decision as a JSON string.

`request_json` is the ve-dera [`AuthorizationRequest`] shape \u2014 at minimum
`{"principal": ..., "action": ..., "resource": ...}`; `context`,
`intent`, `execution_id`, etc. are optional. The returned JSON is the
[`AuthorizationResponse`](hv_apdp::models::AuthorizationResponse):
`decision` ("Allow"/"Deny"/...), `reason`, `details`, and more.

This drives the FULL production pipeline in-process \u2014 delegation-chain
validation, intent, goal, intelligent policy selection, Cedar
evaluation, strict-subset scope attenuation, enforcement effects \u2014 and
is fail-closed: an unmatched request denies."""

ATTENUATE_DOC_HEAD = """Attenuate a requested sub-agent scope against a parent's granted scope
using the REAL strict-subset validator (the same
`validate_strict_subset` the platform enforces).

`parent_scope_json` is a [`GrantedScope`] and `requested_scope_json` a
[`RequestedScope`]. Returns a JSON string:
  * on success \u2014 `{"decision":"Allow","granted_scope":{...}}` with the
    resolved (clamped) child scope;
  * on a strict-subset violation \u2014 `{"decision":"Deny","reason":"...",
    "violations":[...]}`.

Fail-closed: a child scope that is not a strict subset of the parent
denies. """


def test_module_exposes_exactly_the_class_and_version():
    assert halvern_engine.__all__ == ["PolicyEngine", "version"]
    assert [name for name in dir(halvern_engine) if not name.startswith("_")] == ["PolicyEngine", "version"]
    assert halvern_engine.__doc__ == "The `halvern_engine` extension module."
    assert not hasattr(halvern_engine, "EngineFault")


def test_version():
    assert halvern_engine.version() == "0.2.2"
    assert halvern_engine.version.__module__ == "halvern_engine"
    assert halvern_engine.version.__text_signature__ == "()"
    assert halvern_engine.version.__doc__.startswith("Return the package version")
    with pytest.raises(TypeError, match=r"takes no arguments \(1 given\)"):
        halvern_engine.version(1)


def test_class_identity_and_flags():
    assert PolicyEngine.__module__ == "builtins"
    assert PolicyEngine.__name__ == "PolicyEngine"
    assert PolicyEngine.__qualname__ == "PolicyEngine"
    assert PolicyEngine.__bases__ == (object,)
    flags = PolicyEngine.__flags__
    assert flags & TPFLAGS_HAVE_VERSION_TAG
    assert flags & TPFLAGS_HEAPTYPE
    assert not flags & TPFLAGS_BASETYPE
    assert not flags & TPFLAGS_HAVE_GC


@pytest.mark.parametrize(
    "member, signature, doc",
    [
        (PolicyEngine, "()", CLASS_DOC),
        (PolicyEngine.ready, "($self)", READY_DOC),
        (PolicyEngine.add_policy, "($self, policy_json)", ADD_POLICY_DOC),
        (PolicyEngine.authorize, "($self, request_json)", AUTHORIZE_DOC),
    ],
)
def test_docstrings_and_text_signatures(member, signature, doc):
    assert member.__text_signature__ == signature
    assert member.__doc__ == doc


def test_attenuate_scope_docstring_goes_on_with_the_tenant_caveat():
    method = PolicyEngine.attenuate_scope
    assert method.__text_signature__ == "($self, parent_scope_json, requested_scope_json)"
    assert method.__doc__.startswith(ATTENUATE_DOC_HEAD)
    tail = method.__doc__[len(ATTENUATE_DOC_HEAD):]
    assert len(tail.split("\n")) == 5, "the caveat fills the rest of the line and four lines more"
    assert "tenant" in tail and "control plane" in tail and not tail.endswith("\n")


def test_signatures_as_inspect_reads_them():
    assert str(inspect.signature(PolicyEngine.attenuate_scope)) == "(self, /, parent_scope_json, requested_scope_json)"
    assert str(inspect.signature(PolicyEngine.authorize)) == "(self, /, request_json)"


def test_methods_in_table_order():
    methods = [name for name in vars(PolicyEngine) if not name.startswith("__")]
    assert methods == ["ready", "add_policy", "authorize", "attenuate_scope"]


def test_subclassing_refused():
    with pytest.raises(TypeError, match="not an acceptable base type"):
        type("Sub", (PolicyEngine,), {})


def test_instances_take_no_new_attributes(engine):
    assert not hasattr(engine, "__dict__")
    with pytest.raises(AttributeError):
        engine.extra = 1
    with pytest.raises(TypeError, match="cannot create weak reference"):
        weakref.ref(engine)


def test_no_engine_without_its_constructor():
    with pytest.raises(TypeError, match=r"object\.__new__\(builtins\.PolicyEngine\) is not safe"):
        object.__new__(PolicyEngine)
    assert PolicyEngine.__new__(PolicyEngine).ready() is True


def test_reimport_adds_the_same_class():
    first = sys.modules.pop("halvern_engine")
    try:
        again = importlib.import_module("halvern_engine")
        assert again is not first
        assert again.PolicyEngine is first.PolicyEngine
        assert again.version is not first.version
        assert again.__all__ == ["PolicyEngine", "version"]
    finally:
        sys.modules["halvern_engine"] = first


def test_ready_and_return_types(engine):
    assert engine.ready() is True
    assert PolicyEngine().ready() is True
    assert engine.add_policy('{"name":"n","code":"permit (principal, action, resource);"}') is None
    answer = engine.authorize(request_json='{"principal":"p","action":"a","resource":"r","context":{}}')
    assert type(answer) is str and '"decision":"Allow"' in answer


def test_engines_are_independent_objects():
    a, b = PolicyEngine(), PolicyEngine()
    assert a is not b
    del a
    assert b.ready() is True


def test_module_file_is_the_stable_abi_build():
    assert pathlib.Path(halvern_engine.__file__).name == "halvern_engine.abi3.so"


def stub_path():
    return pathlib.Path(halvern_engine.__file__).with_name("halvern_engine.pyi")


def stub_functions(tree):
    """name -> parameter names, for the module's functions and the class's methods."""
    found = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            found[node.name] = [arg.arg for arg in node.args.args]
        elif isinstance(node, ast.ClassDef):
            for item in node.body:
                if isinstance(item, ast.FunctionDef):
                    found[f"{node.name}.{item.name}"] = [arg.arg for arg in item.args.args]
    return found


def test_type_stubs_match_the_module():
    tree = ast.parse(stub_path().read_text(encoding="utf-8"))
    functions = stub_functions(tree)
    assert functions.pop("version") == []
    assert functions.pop("PolicyEngine.__new__") == ["cls"]
    for name in ["ready", "add_policy", "authorize", "attenuate_scope"]:
        parameters = list(inspect.signature(getattr(PolicyEngine, name)).parameters)
        assert functions.pop(f"PolicyEngine.{name}") == parameters, name
    assert functions == {}
    assigned = {target.id: node.value for node in tree.body if isinstance(node, ast.Assign) for target in node.targets}
    assert ast.literal_eval(assigned["__all__"]) == halvern_engine.__all__


def fresh_module():
    """A new module object for the extension, not yet executed."""
    spec = importlib.util.spec_from_file_location("halvern_engine", halvern_engine.__file__)
    return spec, importlib.util.module_from_spec(spec)


def test_execution_appends_to_an_existing_all_list():
    class Names(list):
        pass

    spec, module = fresh_module()
    module.__all__ = Names(["existing"])
    spec.loader.exec_module(module)
    assert module.__all__ == ["existing", "PolicyEngine", "version"]
    assert module.PolicyEngine is PolicyEngine


def all_read_raising(error):
    def prepare(module):
        def module_getattr(name):
            raise error(name)

        module.__getattr__ = module_getattr

    return prepare


def refusing_to_set(refused):
    class Refusing(types.ModuleType):
        def __setattr__(self, name, value):
            if name == refused:
                raise KeyError(name)
            super().__setattr__(name, value)

    def prepare(module):
        module.__class__ = Refusing

    return prepare


@pytest.mark.parametrize(
    "prepare, error, message, names_after",
    [
        (lambda m: setattr(m, "__all__", ("existing",)), TypeError, "'tuple' object is not an instance of 'list'",
         ("existing",)),
        (lambda m: setattr(m, "__all__", None), TypeError, "'None' is not an instance of 'list'", None),
        (all_read_raising(LookupError), LookupError, "__all__", None),
        (all_read_raising(AttributeError), None, None, ["PolicyEngine", "version"]),
        (refusing_to_set("__all__"), KeyError, "'__all__'", None),
        # The name is listed before the attribute is set, and stays listed.
        (refusing_to_set("version"), KeyError, "'version'", ["PolicyEngine", "version"]),
    ],
    ids=["all-tuple", "all-none", "all-read-fails", "all-absent-via-getattr", "all-not-settable",
         "attribute-not-settable"],
)
def test_execution_adds_names_by_the_all_rule(prepare, error, message, names_after):
    spec, module = fresh_module()
    prepare(module)
    if error is None:
        spec.loader.exec_module(module)
        assert module.PolicyEngine is PolicyEngine
    else:
        with pytest.raises(error) as raised:
            spec.loader.exec_module(module)
        assert type(raised.value) is error and str(raised.value) == message
    assert vars(module).get("__all__") == names_after
