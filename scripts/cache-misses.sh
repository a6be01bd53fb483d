#!/usr/bin/env bash
# Instructions and simulated cache misses per call of one function, under
# valgrind's callgrind with a 48 KiB first-level data cache and a 2 MiB last
# level: on a machine shared with other work, times move by a third from run
# to run, these counts by a few per cent at most, so a change to what a call
# touches shows here first. The last level stands for a core's own L2: a
# response over a thousand policies reads some 2 MiB, so what fits in it
# decides the time.
#
#   scripts/cache-misses.sh BENCHMARK FILTER FUNCTION [MIN_TIME]
#   scripts/cache-misses.sh authz_pipeline_bench pipeline_text/all_selected/1000 halvern::AuthzService::authorize_text
#
# BENCHMARK is a program of BUILD_DIR/bench (default build/), FILTER one of its
# benchmarks (matched whole), FUNCTION the qualified name (a prefix of it)
# whose calls are counted; only what runs inside it is collected. Prints
# instructions (Ir), first-level read misses (D1mr), last-level read misses
# (DLmr) and write misses (D1mw, DLmw), per call.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
[ $# -ge 3 ] || { sed -n '2,17p' "$0" >&2; exit 2; }
program="$build/bench/$1"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --cache-sim=yes --D1=49152,12,64 --LL=2097152,16,64 --callgrind-out-file="$out" \
  --toggle-collect="$3*" "$program" --benchmark_filter="^$2\$" --benchmark_min_time="${4:-0.3}" >/dev/null 2>&1
python3 - "$out" "$3" "$2" <<'PY'
import re, sys
path, function, name = sys.argv[1:4]
names, calls, pending, events, totals = {}, 0, None, [], []
for line in open(path, errors="replace"):
    if line.startswith("events:"):
        events = line.split()[1:]
    elif line.startswith(("summary:", "totals:")):
        totals = [int(x) for x in line.split()[1:]]
    match = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
    if match:
        if match.group(2):
            names[match.group(1)] = match.group(2)
        pending = names.get(match.group(1), "") if line.startswith("cfn=") else None
    elif line.startswith("calls=") and pending is not None:
        if pending.startswith(function) and "{lambda" not in pending:
            calls += int(line.split()[0][len("calls="):])
        pending = None
if calls == 0:
    sys.exit(f"cache-misses: no call of {function} in {name}")
per_call = {event: total // calls for event, total in zip(events, totals)}
print(f"{name}: {calls} calls; per call " +
      ", ".join(f"{event} {per_call[event]:,}" for event in ("Ir", "D1mr", "DLmr", "D1mw", "DLmw")))
PY
