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
# The binary is rebuilt only when the crate's sources change: a stamp beside it
# records their digest. Cargo's own tree is removed once the binary is out, as
# it takes some 400 MB that a CI machine's small disk needs for the build.
stamp="$binary.sources"
digest="$(cd "$crate" && find Cargo.toml Cargo.lock src -type f | LC_ALL=C sort | xargs sha256sum | sha256sum)"
if [ -x "$binary" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$digest" ]; then
  exit 0
fi
echo "build-oracle: building the official Cedar engine (first build takes a minute or two)"
scratch="$crate/target/cargo"
# No debug info and no incremental state: the tool only needs to run, and builds faster so.
if ! CARGO_TARGET_DIR="$scratch" CARGO_PROFILE_RELEASE_DEBUG=0 CARGO_INCREMENTAL=0 \
     cargo build --release --locked --quiet --manifest-path "$crate/Cargo.toml"; then
  echo "build-oracle: cargo build of tools/cedar-oracle failed (see above); the Cedar" \
       "differential test and benchmark need it" >&2
  exit 1
fi
mkdir -p "$(dirname "$binary")"
cp "$scratch/release/cedar-oracle" "$binary.new" && mv "$binary.new" "$binary"
echo "$digest" > "$stamp"
rm -rf "$scratch"
