#!/usr/bin/env bash
# Builds everything and runs every test: unit, host (the built .vst3 in JUCE's VST3 host) and page tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMOR_BUILD_DIR:-$here/build}"

bash "$here/tools/setup.sh"
bash "$here/tools/build.sh"

run_headless() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

# A short, bounded fuzz run of the state and preset-file readers (longer runs: see the README).
VELMOR_FUZZ_SECONDS="${VELMOR_FUZZ_SECONDS:-20}" bash "$here/tools/fuzz.sh"

# Unit and host tests last, so their summary closes the run.
cd "$build"
run_headless ctest --output-on-failure --timeout 600 -j 2
