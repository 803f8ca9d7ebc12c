#!/bin/bash
# Every manual page formats without a warning.
# usage: check_man_pages.sh GROFF MAN_FOLDER
set -u
groff=$1 dir=$2
status=0
for page in "$dir"/*.1; do
    warnings=$("$groff" -ww -man -z "$page" 2>&1)
    if [ -n "$warnings" ]; then
        echo "FAILED: $page"; echo "$warnings"; status=1
    fi
done
exit $status
