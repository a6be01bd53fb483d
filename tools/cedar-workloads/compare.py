#!/usr/bin/env python3
"""Prints the official engine's and our engine's median times side by side.

Usage: compare.py DIR

DIR holds the rounds of scripts/cedar-bench.sh: official-<workload>-<round>.jsonl, the
output of `cedar-oracle bench --only <workload>` (one JSON object), and
ours-<workload>-<round>.json, Google Benchmark JSON output of our benchmark run with
repetitions, so that it holds "median" aggregates; a benchmark belongs to workload W when its
run_name ends with "/W", or with "/W/iterations:N" for one that runs a fixed number of
rounds (the removals). Each engine's figure for a workload is the median of its per-round
medians, printed with the range across rounds. Labels (the decision, "allow"/"deny", or what
a removal leaves) are checked against the official ones. Exit status 1 when one differs,
else 0.
"""

import glob
import json
import os
import statistics
import sys

from folder_argument import folder_argument

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def read_official(path):
    with open(path, encoding="utf-8") as lines:
        return [json.loads(line) for line in lines if line.strip()]


def workload_name(run_name):
    """W of ".../W" and of ".../W/iterations:N"."""
    parts = run_name.split("/")
    if len(parts) > 1 and parts[-1].startswith("iterations:"):
        parts.pop()
    return parts[-1]


def read_ours(path):
    """Median time (ns) and label per workload name."""
    with open(path, encoding="utf-8") as source:
        report = json.load(source)
    ours = {}
    for run in report.get("benchmarks", []):
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        name = workload_name(run.get("run_name", run.get("name", "")))
        nanoseconds = run["real_time"] * UNIT_NS[run.get("time_unit", "ns")]
        ours[name] = (nanoseconds, run.get("label", ""))
    return ours


def collect(directory):
    """Per workload: official rows and our (time, label) pairs, one per round."""
    official, ours = {}, {}
    for path in sorted(glob.glob(os.path.join(directory, "official-*.jsonl"))):
        for row in read_official(path):
            official.setdefault(row["workload"], []).append(row)
    for path in sorted(glob.glob(os.path.join(directory, "ours-*.json"))):
        for name, measured in read_ours(path).items():
            ours.setdefault(name, []).append(measured)
    return official, ours


def spread(values):
    return "%.0f-%.0f" % (min(values), max(values)) if len(values) > 1 else ""


def main(argv):
    folder, status = folder_argument(argv, __doc__)
    if folder is None:
        return status
    official, ours = collect(folder)
    print("%-32s %8s %10s %12s %25s %12s %25s %9s" % ("workload", "policies", "decision", "official ns", "(rounds)",
                                                      "ours ns", "(rounds)", "speed-up"))
    disagreements = 0
    for name in sorted(official):
        rows = official[name]
        theirs = statistics.median(row["median_ns"] for row in rows)
        decision = rows[0]["decision"]
        mine_rounds = ours.get(name, [])
        for _, label in mine_rounds:
            if label and label != decision:
                disagreements += 1
                print("  %s: our result %r differs from the official %r" % (name, label, decision))
        mine = statistics.median(t for t, _ in mine_rounds) if mine_rounds else None
        ours_text = "%12.0f %25s" % (mine, spread([t for t, _ in mine_rounds])) if mine else "%12s %25s" % ("-", "")
        ratio = "%8.1fx" % (theirs / mine) if mine else "%9s" % "-"
        print("%-32s %8d %10s %12.0f %25s %s %s" % (name, rows[0]["policies"], decision, theirs,
                                                    spread([row["median_ns"] for row in rows]), ours_text, ratio))
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
