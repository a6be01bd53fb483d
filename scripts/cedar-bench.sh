#!/usr/bin/env bash
# Benchmarks our Cedar engine against the official one on the same workloads and prints,
# per workload, both median authorization times and the speed-up (official / ours).
#
#   scripts/cedar-bench.sh [--no-build]
#
# Builds the oracle (scripts/build-oracle.sh) and our benchmark (target
# cedar_authorize_bench in BUILD_DIR, default build/) unless --no-build, writes the
# workloads (tools/cedar-workloads) into BUILD_DIR/cedar-workloads, and runs both.
# Our benchmark reads the workload folder from HALVERN_CEDAR_WORKLOADS and registers one
# benchmark per workload named ".../<workload>" (see tools/cedar-workloads/README.md).
# Environment: CEDAR_ORACLE and CEDAR_AUTHORIZE_BENCH name the two programs explicitly;
# REPETITIONS (default 9) is passed to Google Benchmark.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
workloads="$build/cedar-workloads"
oracle="${CEDAR_ORACLE:-$root/tools/cedar-oracle/target/release/cedar-oracle}"

if [ "${1:-}" != "--no-build" ]; then
  "$root/scripts/build-oracle.sh"
  if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  fi
  cmake --build "$build" --target cedar_authorize_bench \
    || echo "cedar-bench: our benchmark (cedar_authorize_bench) did not build; measuring the official engine only" >&2
fi
ours="${CEDAR_AUTHORIZE_BENCH:-$(find "$build" -type f -name cedar_authorize_bench -perm -u+x 2>/dev/null | head -n 1 || true)}"

mkdir -p "$workloads"
python3 "$root/tools/cedar-workloads/generate.py" "$workloads"
work="$(mktemp -d "${TMPDIR:-/tmp}/cedar-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "cedar-bench: official engine ($oracle)" >&2
"$oracle" bench --workloads "$workloads" > "$work/official.jsonl"
if [ -n "$ours" ] && [ -x "$ours" ]; then
  echo "cedar-bench: our engine ($ours)" >&2
  HALVERN_CEDAR_WORKLOADS="$workloads" "$ours" --benchmark_format=json \
    --benchmark_repetitions="${REPETITIONS:-9}" --benchmark_report_aggregates_only=true > "$work/ours.json"
  python3 "$root/tools/cedar-workloads/compare.py" "$work/official.jsonl" "$work/ours.json"
else
  echo "cedar-bench: our benchmark is not built; official figures only" >&2
  python3 "$root/tools/cedar-workloads/compare.py" "$work/official.jsonl"
fi
