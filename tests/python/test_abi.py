"""The built file: its exported symbols, and that the one stable-ABI file
imports into every CPython >= 3.11 on the machine."""

import glob
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import halvern_engine

MODULE_DIR = str(pathlib.Path(halvern_engine.__file__).parent)

IMPORT_CHECK = (
    "import sys, halvern_engine as h; "
    "assert h.__file__.endswith('halvern_engine.abi3.so'), h.__file__; "
    "e = h.PolicyEngine(); assert e.ready(); "
    "print('%d.%d' % sys.version_info[:2], h.version())"
)


def test_only_the_init_function_is_exported():
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm (binutils) is not installed")
    listed = subprocess.run([nm, "-D", "--defined-only", halvern_engine.__file__], capture_output=True, text=True,
                            check=True).stdout.split()
    symbols = [word for word in listed if not all(c in "0123456789abcdef" for c in word) and len(word) > 1]
    assert symbols == ["PyInit_halvern_engine"]


def interpreter_minor(executable):
    probe = subprocess.run([executable, "-c", "import sys; print(sys.implementation.name, *sys.version_info[:2])"],
                           capture_output=True, text=True, timeout=60)
    if probe.returncode != 0:
        return None
    name, major, minor = probe.stdout.split()
    return (int(major), int(minor)) if name == "cpython" else None


def cpythons():
    """Real CPython >= 3.11 executables on the machine other than this one."""
    candidates = set()
    for minor in range(11, 20):
        found = shutil.which(f"python3.{minor}")
        if found:
            candidates.add(found)
    for folder in ("/usr/bin", "/usr/local/bin"):
        candidates.update(glob.glob(os.path.join(folder, "python3.1[1-9]")))
    pyenv = os.environ.get("PYENV_ROOT", os.path.expanduser("~/.pyenv"))
    candidates.update(glob.glob(os.path.join(pyenv, "versions", "*", "bin", "python3")))
    seen = {os.path.realpath(sys.executable)}
    for candidate in sorted(candidates):
        real = os.path.realpath(candidate)
        if real in seen or "shims" in real:
            continue
        seen.add(real)
        version = interpreter_minor(real)
        if version and version >= (3, 11):
            yield real


def test_one_file_imports_into_every_cpython_from_3_11():
    others = list(cpythons())
    if not others:
        pytest.skip("no other CPython >= 3.11 on this machine")
    env = {"PATH": os.environ.get("PATH", ""), "PYTHONPATH": MODULE_DIR}
    # A sanitized build's module needs the sanitizer's runtime preloaded.
    preload = ("LD_PRELOAD", "ASAN_OPTIONS", "TSAN_OPTIONS")
    env.update({name: os.environ[name] for name in preload if name in os.environ})
    versions = []
    for executable in others:
        done = subprocess.run([executable, "-s", "-c", IMPORT_CHECK], capture_output=True, text=True, env=env,
                              cwd="/", timeout=60)
        assert done.returncode == 0, f"{executable}: {done.stderr}"
        minor, version = done.stdout.split()
        assert version == "0.2.2"
        versions.append(minor)
    print("imported under CPython", ", ".join(versions))
