#!/usr/bin/env bash
# The bundle's Turtle files against the LV2 vocabularies (and the schemas they build on) that
# Debian's lv2-dev installs: sord_validate must find nothing to complain about.
set -euo pipefail
bundle="$1"
system_lv2="$(pkg-config --variable=prefix lv2)/lib/lv2"

vocabularies=()
for manifest in "$system_lv2"/*.lv2/manifest.ttl; do
  # Vocabulary bundles only: installed plug-ins are not ours to judge.
  if grep -q -E 'lv2:Specification|owl:Ontology' "$manifest"; then
    vocabularies+=("$(dirname "$manifest")"/*.ttl)
  fi
done
[ ${#vocabularies[@]} -gt 0 ] || { echo "no LV2 vocabularies under $system_lv2 (install lv2-dev)" >&2; exit 1; }

ours=("$bundle"/*.ttl)
for expected in manifest.ttl dsp.ttl ui.ttl presets.ttl; do
  [ -f "$bundle/$expected" ] || { echo "missing $expected in $bundle" >&2; exit 1; }
done

report=$(sord_validate -l "${vocabularies[@]}" "${ours[@]}" 2>&1) || true
echo "$report" | tail -n 1
if ! echo "$report" | grep -q -E '^Found 0 errors'; then
  echo "$report" | grep -E '^error' >&2 || echo "$report" >&2
  exit 1
fi
