#!/usr/bin/env bash
# Saves a picture of the plug-in's editor as a host shows it: the test build of the .vst3 loaded
# by JUCE's VST3 host, its editor opened in a window (under a virtual X server when there is no display).
#   tools/screenshot.sh [editor.png] [--script "JS run on the page first, e.g. to open a dialog"]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMOR_BUILD_DIR:-$here/build}"
out="${1:-editor.png}"

bash "$here/tools/setup.sh"
bash "$here/tools/build.sh" velmor-editor-host

if [ -n "${DISPLAY:-}" ]; then
  "$build/tools/velmor-editor-host" --screenshot "$out" "${@:2}"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tools/velmor-editor-host" --screenshot "$out" "${@:2}"
fi
