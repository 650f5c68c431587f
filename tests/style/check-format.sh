#!/usr/bin/env bash
# Fails, naming each file, when a C++ file of ours differs from what clang-format makes of it
# (the rules are in .clang-format at the top of the tree).
#   check-format.sh SOURCE_DIR
set -euo pipefail
cd "$1"
format=$(command -v clang-format-14 || command -v clang-format)

differ=0
while IFS= read -r file; do
  if ! "$format" --style=file "$file" | cmp -s - "$file"; then
    echo "$file: not as clang-format writes it (run: $(basename "$format") -i $file)"
    differ=$((differ + 1))
  fi
done < <(git ls-files '*.cpp' '*.h')

if [ "$differ" -gt 0 ]; then
  echo "$differ file(s) differ"
  exit 1
fi
echo "every C++ file is as clang-format writes it"
