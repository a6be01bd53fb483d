#!/usr/bin/env bash
# Differential test of our Cedar engine against the official one: the oracle generates
# random cases with the official engine's answers, and our conformance runner checks our
# engine against them.
#
#   scripts/cedar-differential.sh [--no-build] [--schema] [SEED] [COUNT]
#   scripts/cedar-differential.sh --check-oracle CASES
#
# SEED defaults to a fresh one (printed, so a failure can be replayed); COUNT to 500.
# --schema generates cases with a schema, schema-conforming data and validated requests.
# Without --no-build the oracle and the runner are built first (BUILD_DIR, default build/).
# With --no-build (as CTest runs it) a missing oracle or runner skips the test: exit 77.
# Environment: CEDAR_ORACLE and CEDAR_CONFORMANCE name the two programs explicitly.
# A failing run keeps its cases and says how to regenerate a single one.
# --check-oracle checks the oracle itself: it must reproduce every expected answer of CASES
# (the shared conformance file); skipped (77) when the oracle or the file is missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
SKIP=77

oracle="${CEDAR_ORACLE:-$root/tools/cedar-oracle/target/release/cedar-oracle}"
if [ "${1:-}" = "--check-oracle" ]; then
  reference="${2:?--check-oracle needs the conformance cases file}"
  if [ ! -x "$oracle" ] || [ ! -f "$reference" ]; then
    echo "cedar-differential: SKIPPED: needs the built oracle ($oracle) and $reference"
    exit $SKIP
  fi
  exec "$oracle" decide --check "$reference"
fi

build_first=1
generate_flags=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build_first=0; shift ;;
    --schema) generate_flags+=(--schema); shift ;;
    *) break ;;
  esac
done
seed="${1:-$(date +%s)}"
count="${2:-500}"

find_runner() {
  if [ -n "${CEDAR_CONFORMANCE:-}" ]; then echo "$CEDAR_CONFORMANCE"; return; fi
  find "$build" -type f -name cedar_conformance -perm -u+x 2>/dev/null | head -n 1 || true
}

if [ "$build_first" = 1 ]; then
  "$root/scripts/build-oracle.sh"
  if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  fi
  cmake --build "$build" --target cedar_conformance
fi

runner="$(find_runner)"
if [ ! -x "$oracle" ]; then
  echo "cedar-differential: SKIPPED: the official engine is not built ($oracle); run scripts/build-oracle.sh"
  exit $SKIP
fi
if [ -z "$runner" ] || [ ! -x "$runner" ]; then
  echo "cedar-differential: SKIPPED: our conformance runner (cedar_conformance) is not built"
  exit $SKIP
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/cedar-differential.XXXXXX")"
cases="$work/cases-seed-$seed.jsonl"
echo "cedar-differential: seed $seed, $count cases ${generate_flags[*]:-}"
"$oracle" generate --seed "$seed" --count "$count" "${generate_flags[@]}" > "$cases"
if "$runner" "$cases"; then
  rm -rf "$work"
else
  status=$?
  echo "cedar-differential: FAILED (seed $seed); the cases are kept in $cases" >&2
  echo "  one case again: $oracle generate --seed $seed --from INDEX --count 1 ${generate_flags[*]:-}" \
       "  (INDEX: the last part of the failing case's name)" >&2
  exit $status
fi
