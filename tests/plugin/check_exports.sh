#!/usr/bin/env bash
# A plug-in binary exports exactly its format's entry points and nothing else.
# usage: check_exports.sh BINARY SYMBOL...
set -euo pipefail
binary="$1"
shift
expected="$(printf '%s\n' "$@" | sort)"
actual="$(nm -D --defined-only "$binary" | awk '{ print $NF }' | sort)"
if [ "$actual" != "$expected" ]; then
    echo "$binary exports:"
    echo "$actual" | head -50
    echo "expected only:"
    echo "$expected"
    exit 1
fi
echo "$(basename "$binary"): exports only $*"
