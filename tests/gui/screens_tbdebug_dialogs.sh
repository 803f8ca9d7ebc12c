#!/bin/bash
# Pictures of tbdebug's two-condition breakpoint dialog and its Go dialog
# as Qt draws them on a virtual X server: the Qt test of the dialogs run
# with DSP_SHOTS naming the output folder.
#
#   screens_tbdebug_dialogs.sh <build-dir> <output-dir>
#
# Fails when the test fails or a picture is missing or blank.
set -euo pipefail
build=$(readlink -f "$1")
out=$(readlink -m "$2")
mkdir -p "$out"
DSP_SHOTS="$out" xvfb-run -a -s "-screen 0 1280x900x24" \
    "$build/tests/test_qt_hw" --gtest_filter='QtTbdebug.TwoConditionBreakpointDialogOnRealWidgets'
for name in set_hw_break_cedar go_testbed; do
    [ -s "$out/$name.png" ] || { echo "screens_tbdebug_dialogs: no $name.png" >&2; exit 1; }
    colours=$(identify -format '%k' "$out/$name.png")
    [ "$colours" -ge 6 ] || { echo "screens_tbdebug_dialogs: $name.png is blank" >&2; exit 1; }
    echo "screens_tbdebug_dialogs: $name.png ($colours colours)"
done
