#!/usr/bin/env bash
# Which policy texts parse: our parser against the official engine, on the texts of
# parse_forms.py (every stack of unary operators, and seeded random expressions).
#
#   tools/cedar-conformance/parse_differential.sh RUNNER [SEED] [COUNT]
#
# RUNNER is our cedar_conformance, which checks each line of `cedar-oracle parse` output.
# Skips (exit 77) when the oracle (scripts/build-oracle.sh) or the runner is not built.
# Environment: CEDAR_ORACLE names the oracle explicitly.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
oracle="${CEDAR_ORACLE:-$root/tools/cedar-oracle/target/release/cedar-oracle}"
runner="${1:?usage: parse_differential.sh RUNNER [SEED] [COUNT]}"
seed="${2:-$(date +%s)}"
count="${3:-5000}"
if [ ! -x "$oracle" ] || [ ! -x "$runner" ]; then
  echo "parse-differential: SKIPPED: needs the built oracle ($oracle) and runner ($runner)"
  exit 77
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/cedar-parse.XXXXXX")"
trap 'rm -rf "$work"' EXIT
echo "parse-differential: seed $seed, $count random expressions and the unary forms"
python3 "$here/parse_forms.py" "$seed" "$count" > "$work/texts.jsonl"
"$oracle" parse "$work/texts.jsonl" > "$work/answers.jsonl"
"$runner" "$work/answers.jsonl"
