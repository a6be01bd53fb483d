#!/usr/bin/env bash
# Runs a coverage-guided fuzzing campaign on one target of fuzz/ (see
# fuzz/CMakeLists.txt for the list):
#   scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UBSan
# into build-fuzz/ (BUILD_DIR overrides; FUZZ_CXX names the compiler), then
# runs TARGET for SECONDS (default 60) over its working corpus
# build-fuzz/corpus/TARGET, seeded with the committed fuzz/corpus/TARGET.
# A finding (crash-*, timeout-*, oom-*, leak-*) is saved in
# build-fuzz/findings/TARGET/; reproduce it with
#   build-fuzz/fuzz/fuzz_TARGET FILE
# and, with the fault fixed, commit the file as
# fuzz/corpus/TARGET/regressions/NAME so that every build replays it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]}"
seconds="${2:-60}"
shift $(( $# < 2 ? $# : 2 ))
if [[ ! -d "$root/fuzz/corpus/$target" ]]; then
  echo "unknown fuzz target '$target'; targets: $(ls "$root/fuzz/corpus" | tr '\n' ' ')" >&2
  exit 2
fi
build="${BUILD_DIR:-$root/build-fuzz}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++-19}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVERN_FUZZ=ON -DHALVERN_BUILD_TESTS=OFF -DHALVERN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "fuzz_$target"

case "$target" in
  json_reader) dict=json ;;
  cedar_policy) dict=cedar ;;
  cedar_*) dict=cedar_json ;;
  authorization_request | authorize) dict=requests ;;
  service_program) dict=service_program ;;
  *) dict=records ;;
esac
# Inputs long enough for nesting thousands of levels deep; the policy target
# ignores inputs above its own bound, and the service program target reads
# at most 64 operations of a few symbols each, so neither is offered longer
# ones.
case "$target" in
  cedar_policy) max_len=16384 ;;
  service_program) max_len=4096 ;;
  *) max_len=65536 ;;
esac
mkdir -p "$build/corpus/$target" "$build/findings/$target"
# Every input is decided in well under a second, so one that takes longer is
# a finding (timeout-*), as a crash is.
exec "$build/fuzz/fuzz_$target" "$build/corpus/$target" "$root/fuzz/corpus/$target" \
  -dict="$root/fuzz/dict/$dict.dict" -max_total_time="$seconds" -timeout=1 -max_len="$max_len" \
  -rss_limit_mb=2048 -artifact_prefix="$build/findings/$target/" -print_final_stats=1 "$@"
