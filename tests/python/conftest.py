"""Shared fixtures of the module tests.

The module under test is the one on sys.path: an installed wheel, or the
build tree's when HALVERN_PYTHON_MODULE_DIR names it (as CTest does).
"""

import json
import os
import sys

import pytest

_module_dir = os.environ.get("HALVERN_PYTHON_MODULE_DIR")
if _module_dir:
    sys.path.insert(0, _module_dir)

import halvern_engine  # noqa: E402


@pytest.fixture
def engine():
    return halvern_engine.PolicyEngine()


def granted_scope(**members):
    """A parent's granted scope; members override the defaults."""
    scope = {
        "allowed_tools": ["search", "read_file", "write_file"],
        "allowed_resources": [{"matcher": "Document::*"}],
        "allowed_intents": ["research"],
        "max_depth": 3,
        "time_budget_seconds": 600,
        "depth": 0,
    }
    scope.update(members)
    return json.dumps(scope)


def requested_scope(**members):
    """A sub-agent's requested scope; members override the defaults."""
    scope = {
        "allowed_tools": ["search"],
        "allowed_resources": [{"matcher": "Document::*"}],
        "allowed_intents": ["research"],
        "max_depth": 1,
        "time_budget_seconds": 60,
    }
    scope.update(members)
    return json.dumps(scope)
