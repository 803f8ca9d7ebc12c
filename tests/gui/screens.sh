#!/bin/bash
# Pictures of dspsim's real windows on a virtual X server.
#
#   screens.sh <dspsim> <output-dir>
#
# Runs the program twice under xvfb-run: with top-level windows
# (DSPSIM_MDI=0), writing one PNG per window (the splash, the main window,
# the Session, Command and List windows, a core Register window, a Memory window,
# an Assembly window, and a second device's Source and Watch windows on a
# program with source lines, opened by the start-up command file, the
# About dialog opened through the File menu with keys, the Set_Break
# dialog through the Execute menu, the Output_Open dialog through the
# File menu's Output entry), and with the windows inside the main window, tiled
# through the Window menu (main-mdi.png).  Fails when a window does not
# appear or a picture is blank (too few colours).
set -euo pipefail

here=$(dirname "$(readlink -f "$0")")
if [ "${1:-}" != "--inside" ]; then
    dspsim=$(readlink -f "$1")
    out=$(readlink -m "$2")
    mkdir -p "$out"
    rm -f "$out"/*.png
    exec xvfb-run -a -s "-screen 0 1800x1100x24" "$0" --inside "$dspsim" "$out"
fi
dspsim=$2
out=$3
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# A small file for the List window, and the start-up command file that
# opens the windows (a few registers and words set, a small program with
# a breakpoint, so that the pictures show more than zeros).
cp "$here/../e2e/win_source.cld" "$here/../e2e/win_source_main.asm" "$here/../e2e/win_source_util.asm" .
printf '%s\n' "; a listing to look at" "    move #\$12,x0" "    add x0,a" "    rts" > sample.asm
printf '%s\n' "wlist sample.asm" "change x0 \$123456" \
    "change x:\$2 \$abcdef" "change x:\$5 \$1" "wregister" "wmemory x" \
    "asm p:\$0 move #\$12,x0" "asm p:\$1 add x0,a x:(r0)+,y0" "asm p:\$2 jmp \$0" \
    "break p:\$2" "change pc \$1" "wasm" \
    "device dv1 dogwood-a" "device dv1" "load win_source" "change pc \$105" "break @14" \
    "change r0 \$1234" "wsource" "wwatch r0" "wwatch b r0" "wwatch x:\$100" "wwatch y:\$10+1" \
    "device dv0" > screens.cmd

fail() {
    echo "screens: $*" >&2
    exit 1
}

# The window id of the first visible window with exactly this title.  A
# search can end at once, with nothing, when a window closes while it
# walks the tree (the splash going away): it is asked again until 30
# seconds have passed.
wait_window() {
    local id= deadline=$((SECONDS + 30))
    while [ -z "$id" ] && [ "$SECONDS" -lt "$deadline" ]; do
        id=$(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] || sleep 0.2
    done
    [ -n "$id" ] || fail "no window \"$1\" appeared"
    sleep 0.7   # let it paint
    echo "$id"
}

# Writes the window's picture and checks that it shows something.
shoot() {
    local id=$1 name=$2 colours
    # Without a window manager top-level windows stay where they open, over
    # each other: each is moved to free screen space first (at $3 $4).
    if [ $# -ge 4 ]; then
        xdotool windowmove --sync "$id" "$3" "$4" 2>/dev/null || true
    fi
    xdotool windowraise "$id" 2>/dev/null || true
    sleep 0.7
    # Taken from the screen: a window Qt has resized can read back empty.
    eval "$(xdotool getwindowgeometry --shell "$id")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$name.png" ||
        fail "cannot take $name.png"
    colours=$(identify -format '%k' "$out/$name.png")
    [ "$colours" -ge 6 ] || fail "$name.png is blank ($colours colours)"
    echo "screens: $name.png ($colours colours)"
    # Windows moved into place are taken off the screen once shot, so
    # that none of them shows through a later picture (without a window
    # manager a raise is not always kept).
    if [ $# -ge 4 ]; then
        xdotool windowunmap --sync "$id" 2>/dev/null || true
    fi
}

start() {
    "$dspsim" --windows --prefs "$work/prefs.json" screens.cmd > "$work/session.txt" 2> "$work/errors.txt" &
    pid=$!
}

stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}

# Menu keys go to the focused main window.
menu_keys() {
    local id=$1
    shift
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    for k in "$@"; do
        xdotool key --delay 150 "$k"
        sleep 0.3
    done
}

export DSPSIM_MDI=0
start
shoot "$(wait_window Zuzelder)" splash
main=$(wait_window Zuzdogwood)
session=$(wait_window "Dv[0-9]+ Session")
list=$(wait_window "List Win1 sample.asm")
# The Command window opened by the start-up file goes first: it opens
# where the later pictures are taken.
shoot "$(wait_window Command)" command 1100 820
shoot "$session" session 1100 20
shoot "$list" list 1100 460
shoot "$(wait_window "Dv00 Assembly")" assembly 1030 460
# Below the main window: they stay above it wherever they are.
shoot "$(wait_window "Dv00 Register Win1 core")" register 0 770
shoot "$(wait_window "Dv00 Memory Win1 x")" memory 630 770
shoot "$(wait_window "Dv01 Source")" source 1100 20
shoot "$(wait_window "Dv01 Watch Win1")" watch 1100 460
shoot "$main" main
menu_keys "$main" alt+f a
shoot "$(wait_window "About Zuzdogwood")" about 1100 820
menu_keys "$main" alt+e b s
shoot "$(wait_window "Set Breakpoint")" set_break 560 300
# File > Output > Open...: the fifth entry of the File menu, then its first
menu_keys "$main" alt+f Down Down Down Down Right Return
shoot "$(wait_window "Open Output File")" output_open 560 300
stop

unset DSPSIM_MDI
start
main=$(wait_window Zuzdogwood)
sleep 3.5   # the start-up line opens the List window two seconds after the others
menu_keys "$main" alt+w Up Up Return
sleep 1
shoot "$main" main-mdi
stop
[ -s "$work/errors.txt" ] && sed 's/^/screens: dspsim said: /' "$work/errors.txt" >&2
exit 0
