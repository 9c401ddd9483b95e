#!/usr/bin/env bash
# The LV2 bundle's Turtle validates against the LV2 schemas (lv2-dev's
# lv2_validate, which runs sord_validate over them) with no error and no warning.
# usage: check_lv2_metadata.sh BUNDLE_DIR
set -euo pipefail
bundle="$1"
report="$(lv2_validate "$bundle"/*.ttl 2>&1 | grep -v '^Skipping file ' || true)"
echo "$report"
if ! grep -q '^Found 0 errors ' <<<"$report" || grep -q '^warning' <<<"$report"; then
    echo "$(basename "$bundle"): the LV2 metadata does not validate"
    exit 1
fi
