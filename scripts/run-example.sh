#!/usr/bin/env bash
# Sets up the machine, builds the project and runs the example program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"${BUILD_DIR:-$root/build}/examples/halvern_example"
