#!/usr/bin/env python3
"""Prints the official engine's and our engine's median authorization times side by side.

Usage: compare.py OFFICIAL_JSONL [OURS_JSON]

OFFICIAL_JSONL: the output of `cedar-oracle bench` (one JSON object per workload).
OURS_JSON: Google Benchmark JSON output of our benchmark, run with repetitions so that it
holds "median" aggregates; a benchmark belongs to workload W when its run_name ends with
"/W". Its label, when set, is the decision ("allow"/"deny") and is checked against the
official one. Exit status 1 when a decision differs, else 0.
"""

import json
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def read_official(path):
    with open(path, encoding="utf-8") as lines:
        return [json.loads(line) for line in lines if line.strip()]


def read_ours(path):
    """Median time (ns) and label per workload name."""
    if not path:
        return {}
    with open(path, encoding="utf-8") as source:
        report = json.load(source)
    ours = {}
    for run in report.get("benchmarks", []):
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        name = run.get("run_name", run.get("name", "")).rsplit("/", 1)[-1]
        nanoseconds = run["real_time"] * UNIT_NS[run.get("time_unit", "ns")]
        ours[name] = (nanoseconds, run.get("label", ""))
    return ours


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    official = read_official(argv[1])
    ours = read_ours(argv[2] if len(argv) == 3 else None)
    print("%-24s %8s %9s %14s %14s %9s" % ("workload", "policies", "decision", "official ns", "ours ns", "speed-up"))
    disagreements = 0
    for row in official:
        name = row["workload"]
        theirs = row["median_ns"]
        mine, label = ours.get(name, (None, ""))
        if label and label != row["decision"]:
            disagreements += 1
            print("  %s: our decision %r differs from the official %r" % (name, label, row["decision"]))
        ours_text = "%14.0f" % mine if mine else "%14s" % "-"
        ratio = "%8.1fx" % (theirs / mine) if mine else "%9s" % "-"
        print("%-24s %8d %9s %14.0f %s %s" % (name, row["policies"], row["decision"], theirs, ours_text, ratio))
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
