#!/bin/bash
# Runs the shell blocks of the user documents as a user would: the blocks
# fenced as ```sh of each document, in order, in one shell, in a fresh copy
# of the examples folder, with the programs of an installed tree first on
# the PATH.  A block fails the test when a command in it fails or when the
# programs report an error line ("{...}" alone on a line).
#
# usage: run_doc_blocks.sh PREFIX EXAMPLES DOCUMENT...
set -u
prefix=$1 examples=$2
shift 2
status=0
for doc in "$@"; do
    work=$(mktemp -d)
    cp -r "$examples"/. "$work"/
    script="$work/.doc_script.sh"
    {
        echo 'set -euo pipefail'
        echo 'trap '"'"'kill $(jobs -p) 2>/dev/null || true'"'"' EXIT'
        awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0; next } inside { print }' "$doc"
    } > "$script"
    if [ "$(wc -l < "$script")" -le 1 ]; then
        rm -rf "$work"
        continue
    fi
    # Servers a document starts in the background end with its script.
    (cd "$work" && PATH="$prefix/bin:$PATH" HOME="$work" timeout 300 bash "$script" > "$work/.out" 2>&1)
    rc=$?
    errors=$(grep -E '^\{[^}]*\}$' "$work/.out" || true)
    if [ $rc -ne 0 ] || [ -n "$errors" ]; then
        echo "FAILED: $doc (status $rc)"
        [ -n "$errors" ] && echo "error lines:" && echo "$errors"
        echo "--- output"; tail -40 "$work/.out"
        status=1
    else
        echo "ok: $doc"
    fi
    rm -rf "$work"
done
exit $status
