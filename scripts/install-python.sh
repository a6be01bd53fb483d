#!/usr/bin/env bash
# Builds the Python module with pip (pyproject.toml, scikit-build-core) and
# installs it into a virtual environment, VENV (default build/venv), which
# sees the system's site-packages (pytest, scikit-build-core from setup.sh).
#
#   scripts/install-python.sh            # then: build/venv/bin/python -c 'import halvern_engine'
#
# The wheel build keeps its CMake tree in build-wheel/ between runs. It uses
# the build type of scripts/build.sh (BUILD_TYPE, default RelWithDebInfo) and
# tells ccache to leave the build folder out of its hash, so the libraries
# that scripts/build.sh compiled are taken from the cache, not compiled again.
# A plain `pip install .` builds a Release module the same way.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
venv="${VENV:-$root/build/venv}"
if [ ! -x "$venv/bin/python" ]; then
  "${PYTHON:-python3}" -m venv --system-site-packages "$venv"
fi
CCACHE_NOHASHDIR=true "$venv/bin/python" -m pip install --quiet --no-build-isolation \
  --config-settings=cmake.build-type="${BUILD_TYPE:-RelWithDebInfo}" "$root"
echo "install-python: halvern_engine installed into $venv"
