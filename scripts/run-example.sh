#!/usr/bin/env bash
# Sets up the machine, builds the project and runs the example program; then
# installs the Python module (build/venv) and runs the Python example.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"${BUILD_DIR:-$root/build}/examples/halvern_example"
VENV="${BUILD_DIR:-$root/build}/venv" "$root/scripts/install-python.sh"
"${BUILD_DIR:-$root/build}/venv/bin/python" "$root/examples/policy_engine.py"
