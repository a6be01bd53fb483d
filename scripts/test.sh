#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Without debug info: every test program links the static libraries, and with
# it the build tree takes about 4 GB instead of a quarter of one. The Python
# module below is built the same way, so it reuses the compiled objects.
export BUILD_TYPE="${BUILD_TYPE:-Release}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
# The libraries must also compile with clang: an unoptimized compile catches
# what g++ alone accepts (tests and benchmarks are left to the g++ build).
cmake -S "$root" -B "$build-clang-libs" -G Ninja -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_BUILD_TYPE=None \
  -DHALVERN_BUILD_TESTS=OFF -DHALVERN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build-clang-libs" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
# Every reader and the service's paths at growing sizes (scripts/growth.sh), in
# the quick form (growth_bench.cc): judged on instruction counts, or CPU time
# where the kernel refuses them, it fails a quadratic cost (4x per doubling)
# or a call over two seconds, while a busy machine's noise stays under 3x.
"$build/bench/growth_bench" --quick
# The Python module as users install it (pip install . into a virtual
# environment), with the pytest suite run against that installation (the
# million-decision leak run is CTest's; a shorter one suffices here).
VENV="$build/venv" "$root/scripts/install-python.sh"
HALVERN_LEAK_AUTHORIZE_CALLS=100000 "$build/venv/bin/python" -m pytest -q -p no:cacheprovider "$root/tests/python"
