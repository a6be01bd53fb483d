"""What `pip install .` puts in place: the module, its type stubs for IDEs and
for mypy, and the distribution's metadata. Skipped when the module is
imported from a build tree instead of an installation."""

import importlib.metadata
import pathlib

import pytest

import halvern_engine

MODULE = pathlib.Path(halvern_engine.__file__)


def installed():
    try:
        files = importlib.metadata.files("halvern_engine") or []
    except importlib.metadata.PackageNotFoundError:
        return False
    return any(pathlib.Path(file.locate()).resolve() == MODULE.resolve() for file in files)


pytestmark = pytest.mark.skipif(not installed(), reason="the module under test is not an installed distribution")


def test_distribution_version_is_the_module_version():
    assert importlib.metadata.version("halvern_engine") == halvern_engine.version()


def test_installed_files():
    site = MODULE.parent
    names = {str(pathlib.Path(file)) for file in importlib.metadata.files("halvern_engine")}
    assert {"halvern_engine.abi3.so", "halvern_engine.pyi", "halvern_engine-stubs/__init__.pyi",
            "halvern_engine-stubs/py.typed"} <= names
    stubs = (site / "halvern_engine.pyi").read_text(encoding="utf-8")
    assert (site / "halvern_engine-stubs" / "__init__.pyi").read_text(encoding="utf-8") == stubs


def test_wheel_is_tagged_for_the_stable_abi():
    wheel = importlib.metadata.distribution("halvern_engine").read_text("WHEEL")
    assert "Tag: cp311-abi3-" in wheel
