#!/usr/bin/env bash
# Benchmarks our Cedar engine against the official one on the same workloads and prints,
# per workload, both median times and the speed-up (official / ours).
#
#   scripts/cedar-bench.sh [--no-build] [WORKLOAD...]
#
# Builds the oracle (scripts/build-oracle.sh) and our benchmark (target
# cedar_authorize_bench in BUILD_DIR, default build/) unless --no-build, writes the
# workloads (tools/cedar-workloads) into BUILD_DIR/cedar-workloads, and measures each
# workload (all of them, or those named) in ROUNDS rounds (default 5) that alternate the two
# engines: ours, official, ours, official, ... so that a change in the machine's load falls
# on both. Each engine's figure is the median of its per-round medians; the spread across
# rounds is printed beside it.
# Our benchmark reads the workload folder from HALVERN_CEDAR_WORKLOADS (and the one workload
# to load from HALVERN_CEDAR_ONLY) and registers one benchmark per workload named
# ".../<workload>" (see tools/cedar-workloads/README.md).
# Environment: CEDAR_ORACLE and CEDAR_AUTHORIZE_BENCH name the two programs explicitly;
# ROUNDS sets the number of rounds; BUILD_TYPE (default Release) the build of a new BUILD_DIR.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
workloads="$build/cedar-workloads"
oracle="${CEDAR_ORACLE:-$root/tools/cedar-oracle/target/release/cedar-oracle}"
rounds="${ROUNDS:-5}"

build_first=true
if [ "${1:-}" = "--no-build" ]; then
  build_first=false
  shift
fi
if $build_first; then
  "$root/scripts/build-oracle.sh"
  if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" >/dev/null
  fi
  cmake --build "$build" --target cedar_authorize_bench \
    || echo "cedar-bench: our benchmark (cedar_authorize_bench) did not build; measuring the official engine only" >&2
fi
ours="${CEDAR_AUTHORIZE_BENCH:-$(find "$build" -type f -name cedar_authorize_bench -perm -u+x 2>/dev/null | head -n 1 || true)}"

mkdir -p "$workloads"
python3 "$root/tools/cedar-workloads/generate.py" "$workloads"
work="$(mktemp -d "${TMPDIR:-/tmp}/cedar-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

if [ "$#" -gt 0 ]; then
  names=("$@")
else
  mapfile -t names < <(find "$workloads" -mindepth 2 -maxdepth 2 -name policies.cedar -printf '%h\n' | xargs -n1 basename | sort)
fi
have_ours=false
if [ -n "$ours" ] && [ -x "$ours" ]; then
  have_ours=true
else
  echo "cedar-bench: our benchmark is not built; official figures only" >&2
fi

for name in "${names[@]}"; do
  for round in $(seq 1 "$rounds"); do
    echo "cedar-bench: $name, round $round of $rounds" >&2
    if $have_ours; then
      HALVERN_CEDAR_WORKLOADS="$workloads" HALVERN_CEDAR_ONLY="$name" "$ours" --benchmark_format=json \
        --benchmark_min_time=0.3 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
        > "$work/ours-$name-$round.json"
    fi
    "$oracle" bench --workloads "$workloads" --only "$name" --samples 11 --min-time-ms 300 \
      > "$work/official-$name-$round.jsonl"
  done
done
python3 "$root/tools/cedar-workloads/compare.py" "$work"
