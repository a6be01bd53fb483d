#!/usr/bin/env bash
# Times PolicyEngine.authorize against the official engine's Python binding
# (cedarpy, from PyPI; benchmark tooling only) on the same policies, request
# entities and context, at 10, 1,000 and 10,000 policies, in the text form and
# the dict form: bench/python_authorize_bench.py (its docstring says what is
# timed).
#
#   scripts/python-bench.sh [--sizes 10,1000,10000] [--rounds 15] [--round-seconds 0.1] [--clock wall|cpu] [--ours-only]
#
# Installs the module into VENV (default build/venv-bench) as a Release
# build with plain `pip install .`, and cedarpy beside it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
venv="${VENV:-$root/build/venv-bench}"
if [ ! -x "$venv/bin/python" ]; then
  "${PYTHON:-python3}" -m venv --system-site-packages "$venv"
fi
"$venv/bin/python" -m pip install --quiet --no-build-isolation "$root"
"$venv/bin/python" -c 'import cedarpy' 2>/dev/null || "$venv/bin/python" -m pip install --quiet cedarpy
cd "$root/bench" && "$venv/bin/python" python_authorize_bench.py "$@"
