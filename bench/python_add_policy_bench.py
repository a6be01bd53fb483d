"""Times PolicyEngine.add_policy: loading N policies (the authorize
benchmark's ten shapes, ids "policy-<i>") into a fresh engine, in the
process's CPU time, the fastest of --repeats loads per size.

    python bench/python_add_policy_bench.py [--sizes 1000,10000] [--repeats 3]
    python bench/python_add_policy_bench.py --compare DIR_A DIR_B [--rounds 10] [--sizes ...]

With --compare, DIR_A and DIR_B are directories holding a built module
(build/python): each round runs one process per directory, which goes first
alternating, so that a slow spell of a shared machine weighs on both alike.
Reported per size: each module's median time per policy over the rounds and
the median of the per-round ratios (B / A).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def load_times(sizes, repeats):
    """{size: fastest seconds to load size policies into a fresh engine}."""
    import halvern_engine

    sys.path.insert(0, HERE)
    from python_authorize_bench import policies

    times = {}
    for size in sizes:
        texts = [json.dumps({"id": policy_id, "name": f"Policy {policy_id}", "code": code})
                 for policy_id, code in policies(size)]
        best = float("inf")
        for _ in range(repeats):
            engine = halvern_engine.PolicyEngine()
            start = time.process_time()
            for text in texts:
                engine.add_policy(text)
            best = min(best, time.process_time() - start)
        times[size] = best
    return times


def one_process(directory, sizes, repeats):
    environment = dict(os.environ, PYTHONPATH=directory)
    arguments = [sys.executable, __file__, "--sizes", ",".join(map(str, sizes)), "--repeats", str(repeats), "--json"]
    output = subprocess.run(arguments, env=environment, check=True, capture_output=True, text=True).stdout
    return {int(size): seconds for size, seconds in json.loads(output).items()}


def compare(directories, sizes, rounds, repeats):
    samples = {directory: {size: [] for size in sizes} for directory in directories}
    for round_number in range(rounds):
        order = directories if round_number % 2 == 0 else directories[::-1]
        for directory in order:
            for size, seconds in one_process(directory, sizes, repeats).items():
                samples[directory][size].append(seconds / size)
    first, second = directories
    print(f"A = {first}\nB = {second}")
    print(f"{'policies':>9} {'A us/policy':>12} {'B us/policy':>12} {'B / A':>7}")
    for size in sizes:
        a, b = samples[first][size], samples[second][size]
        ratio = statistics.median(y / x for x, y in zip(a, b))
        print(f"{size:>9} {statistics.median(a) * 1e6:>12.2f} {statistics.median(b) * 1e6:>12.2f} {ratio:>7.3f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="1000,10000", help="policy counts, comma-separated")
    parser.add_argument("--repeats", type=int, default=3, help="loads per size in one process; the fastest counts")
    parser.add_argument("--rounds", type=int, default=10, help="alternating rounds with --compare")
    parser.add_argument("--compare", nargs=2, metavar="DIR", help="two directories holding a built module")
    parser.add_argument("--json", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    sizes = [int(size) for size in arguments.sizes.split(",")]
    if arguments.compare:
        compare(arguments.compare, sizes, arguments.rounds, arguments.repeats)
    elif arguments.json:
        print(json.dumps(load_times(sizes, arguments.repeats)))
    else:
        for size, seconds in load_times(sizes, arguments.repeats).items():
            print(f"{size:>9} policies: {seconds * 1e3:9.2f} ms, {seconds / size * 1e6:7.2f} us per policy")


if __name__ == "__main__":
    main()
