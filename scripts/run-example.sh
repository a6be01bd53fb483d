#!/usr/bin/env bash
# Sets up the machine, builds only what the examples run (the libraries, the
# example program and the Python module: no tests, benchmarks or fuzz
# replays), runs the example program, then the Python example against the
# module as built (build/python). scripts/test.sh builds the rest in the same
# build folder and installs the module with pip.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The build type of scripts/test.sh, so that the two share one build folder.
export BUILD_TYPE="${BUILD_TYPE:-Release}"
"$root/scripts/setup.sh" --without-oracle
build="${BUILD_DIR:-$root/build}"
BUILD_TARGETS="halvern_example halvern_engine" "$root/scripts/build.sh"
"$build/examples/halvern_example"
PYTHONPATH="$build/python" "${PYTHON:-python3}" "$root/examples/policy_engine.py"
