#!/usr/bin/env bash
# Fails when a folder includes one above it. The folders read bottom-up: the parameter table,
# the kernels, the engine, presets, the processor, the editor; each may include its own and
# those below it.
#   check-layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"
layers=(params dsp engine presets processor editor)

faults=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  folder=${layers[$i]}
  allowed=("${layers[@]:0:$((i + 1))}")
  while IFS=: read -r file line include; do
    target=${include#*\"}
    target=${target%%/*}
    if [[ " ${layers[*]} " == *" $target "* && " ${allowed[*]} " != *" $target "* ]]; then
      echo "$file:$line: $folder/ includes $target/, which lies above it"
      faults=$((faults + 1))
    fi
  done < <(grep -Hn '^#include "[a-z]*/' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done

if [ "$faults" -gt 0 ]; then
  exit 1
fi
echo "includes point down: ${layers[*]}"
