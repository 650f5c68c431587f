#!/usr/bin/env bash
# The main job: set up, build the plug-in, install it for this user, and render a demo through it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${VELMOR_BUILD_DIR:-$here/build}"

bash "$here/tools/setup.sh"
bash "$here/tools/build.sh" VelmorDevuruVO_VST3 VelmorDevuruVO_LV2 VelmorDevuruVO_Standalone velmor-render

# Replaces an installed bundle by a complete copy, so a host scanning meanwhile never finds half of one.
install_bundle() {
  local bundle="$1" dest="$2" name
  name=$(basename "$bundle")
  mkdir -p "$dest"
  rm -rf "$dest/$name.new"
  cp -R "$bundle" "$dest/$name.new"
  rm -rf "$dest/$name"
  mv "$dest/$name.new" "$dest/$name"
  echo "installed: $dest/$name"
}

artefacts="$build/VelmorDevuruVO_artefacts/Release"
dest="$HOME/.vst3"
install_bundle "$artefacts/VST3/Velmor Devuru VO.vst3" "$dest"
install_bundle "$artefacts/LV2/Velmor Devuru VO.lv2" "$HOME/.lv2"
echo "standalone app: $artefacts/Standalone/Velmor Devuru VO"

# Render through the installed copy, exactly as a host would load it. Extra arguments go to the tool.
cd "$here"
"$build/tools/velmor-render" --plugin "$dest/Velmor Devuru VO.vst3" "$@"
