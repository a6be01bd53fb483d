#!/usr/bin/env bash
# Builds the growth harness (bench/growth_bench.cc) in a Release build and runs
# it: every reader and the service's add_policy and authorize paths on
# adversarial shapes at growing sizes. It prints a table (shape, size, fastest
# time, growth per doubling, verdict) and exits non-zero when a shape grows
# faster than near-linear (over 2.6x per doubling over its last doublings),
# when one call of a size takes over a second, or when a size crashes.
#
#   scripts/growth.sh [--no-build] [--quick] [SUBSTRING...]
#
# SUBSTRINGs select shapes by name (growth_bench --list lists them); --quick
# is the form CI runs (a quadratic growth or a two-second call fails). BUILD_DIR
# (default build/) is configured as a Release build when it does not exist;
# an existing one must be a Release build without sanitizers, as
# scripts/test.sh makes it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

build_first=true
if [ "${1:-}" = "--no-build" ]; then
  build_first=false
  shift
fi
if $build_first; then
  if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cache="$build/CMakeCache.txt"
  build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")"
  if [ "$build_type" != Release ] || grep -Eq '^HALVERN_(SANITIZE|TSAN|FUZZ):BOOL=ON' "$cache"; then
    echo "growth: $build is not a plain Release build; time it in one (BUILD_DIR=build-release scripts/growth.sh)" >&2
    exit 2
  fi
  cmake --build "$build" --target growth_bench
fi
exec "$build/bench/growth_bench" "$@"
