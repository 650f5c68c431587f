#!/usr/bin/env bash
# Fails unless a module defines exactly the given dynamic symbols: its format's entry points, and
# nothing a host could bind another module's calls to.
#   check-exports.sh MODULE NAME...
set -euo pipefail
module=$1
shift

actual=$("${NM:-nm}" -D --defined-only "$module" | awk '{ print $NF }' | sort)
expected=$(printf '%s\n' "$@" | sort)

if [ "$actual" != "$expected" ]; then
  echo "$module exports $(wc -l <<< "$actual") symbols:"
  sed 's/^/  /' <<< "$actual"
  echo "expected exactly:"
  sed 's/^/  /' <<< "$expected"
  exit 1
fi
echo "exports exactly:" $expected
