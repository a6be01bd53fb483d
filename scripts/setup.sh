#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian machine. Idempotent:
# packages already present are not fetched again. Runs as root or via sudo.
# --without-oracle leaves out the official Cedar engine, which only the tests
# and benchmarks run (scripts/run-example.sh needs none of it).
set -euo pipefail

DEBIAN_PACKAGES=(
  build-essential g++ cmake ninja-build ccache pkg-config
  libssl-dev zlib1g-dev libgtest-dev libbenchmark-dev rapidjson-dev
  clang-19 libclang-rt-19-dev libsimdjson-dev
  python3-dev python3-venv
  valgrind
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${DEBIAN_PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# From PyPI: the Python module's build backend and its test runner.
if command -v python3 >/dev/null 2>&1; then
  python3 -m pip --version >/dev/null 2>&1 || as_root apt-get install -y -qq python3-pip >/dev/null
  python3 -c 'import pytest' 2>/dev/null || python3 -m pip install -q pytest
  python3 -c 'import scikit_build_core' 2>/dev/null || python3 -m pip install -q 'scikit-build-core>=0.10'
fi

# The official Cedar engine, built as a test oracle and benchmark peer (never linked into the product).
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" != --without-oracle ] && [ -x "$root/scripts/build-oracle.sh" ]; then
  "$root/scripts/build-oracle.sh"
fi
