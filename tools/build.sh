#!/usr/bin/env bash
# Configures and builds the project (everything, or the targets given).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMOR_BUILD_DIR:-$here/build}"
jobs="${VELMOR_JOBS:-$(nproc)}"

if [ ! -f "$build/build.ninja" ]; then
  args=(-DCMAKE_BUILD_TYPE=Release)
  [ -z "${VELMOR_JUCE_DIR:-}" ] || args+=("-DVELMOR_JUCE_DIR=$VELMOR_JUCE_DIR")
  cmake -S "$here" -B "$build" -G Ninja "${args[@]}"
fi

if [ $# -gt 0 ]; then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi
