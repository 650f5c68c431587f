#!/usr/bin/env bash
# Builds the libFuzzer targets (state restore, user preset file reader) with clang in their own
# build folder and runs each for a short, bounded time on the committed seed corpus.
#   VELMOR_FUZZ_SECONDS   seconds per target (default 30)
#   VELMOR_FUZZ_BUILD_DIR build folder (default build-fuzz)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMOR_FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${VELMOR_FUZZ_SECONDS:-30}"
jobs="${VELMOR_JOBS:-$(nproc)}"

if [ ! -f "$build/build.ninja" ]; then
  args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
        -DVELMOR_BUILD_TESTS=OFF -DVELMOR_BUILD_FUZZERS=ON)
  [ -z "${VELMOR_JUCE_DIR:-}" ] || args+=("-DVELMOR_JUCE_DIR=$VELMOR_JUCE_DIR")
  cmake -S "$here" -B "$build" -G Ninja "${args[@]}"
fi
cmake --build "$build" -j "$jobs" --target velmor_fuzz_state velmor_fuzz_user_presets

# The fuzzers add what they find to a working copy of the seeds, never to the committed corpus.
mkdir -p "$build/artifacts"
for name in state user_presets; do
  work="$build/corpus/$name"
  mkdir -p "$work"
  cp -n "$here/fuzz/corpus/$name/"* "$work/"
  echo "fuzz: $name for ${seconds}s"
  "$build/fuzz/velmor_fuzz_$name" "$work" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1
done
echo "fuzz: no crash found"
