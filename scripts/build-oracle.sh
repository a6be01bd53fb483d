#!/usr/bin/env bash
# Builds tools/cedar-oracle: the official Cedar engine, used only as a test oracle and a
# benchmark peer (never linked into the product). Idempotent; a no-op when already built.
# The binary lands in tools/cedar-oracle/target/release/cedar-oracle.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
crate="$root/tools/cedar-oracle"
binary="$crate/target/release/cedar-oracle"

# rustup installs cargo under ~/.cargo/bin, which a non-login shell may not have on PATH.
if ! command -v cargo >/dev/null 2>&1 && [ -x "${CARGO_HOME:-$HOME/.cargo}/bin/cargo" ]; then
  PATH="${CARGO_HOME:-$HOME/.cargo}/bin:$PATH"
fi
if ! command -v cargo >/dev/null 2>&1; then
  echo "build-oracle: cargo not found; install Rust (rustup) to build the Cedar oracle" >&2
  exit 1
fi
if [ ! -x "$binary" ]; then
  echo "build-oracle: building the official Cedar engine (first build takes a minute or two)"
fi
# No debug info and no incremental state: the tool only needs to run, and builds faster so.
if ! CARGO_PROFILE_RELEASE_DEBUG=0 CARGO_INCREMENTAL=0 \
     cargo build --release --locked --quiet --manifest-path "$crate/Cargo.toml"; then
  echo "build-oracle: cargo build of tools/cedar-oracle failed (see above); the Cedar" \
       "differential test and benchmark need it" >&2
  exit 1
fi
