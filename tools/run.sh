#!/usr/bin/env bash
# The main job: set up, build the plug-in, install it for this user, and render a demo through it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMOR_BUILD_DIR:-$here/build}"

bash "$here/tools/setup.sh"
bash "$here/tools/build.sh" VelmorDevuruVO_VST3 VelmorDevuruVO_Standalone velmor-render

bundle="$build/VelmorDevuruVO_artefacts/Release/VST3/Velmor Devuru VO.vst3"
dest="$HOME/.vst3"
mkdir -p "$dest"
rm -rf "$dest/Velmor Devuru VO.vst3.new"
cp -R "$bundle" "$dest/Velmor Devuru VO.vst3.new"
rm -rf "$dest/Velmor Devuru VO.vst3"
mv "$dest/Velmor Devuru VO.vst3.new" "$dest/Velmor Devuru VO.vst3"
echo "installed: $dest/Velmor Devuru VO.vst3"
echo "standalone app: $build/VelmorDevuruVO_artefacts/Release/Standalone/Velmor Devuru VO"

# Render through the installed copy, exactly as a host would load it. Extra arguments go to the tool.
cd "$here"
"$build/tools/velmor-render" --plugin "$dest/Velmor Devuru VO.vst3" "$@"
