#!/bin/bash
# A picture of tbdebug's real windows on a virtual X server, stopped at a
# breakpoint on relaysim's chip: the main window with the Session,
# Command, Register, Memory, Assembly and Breakpoints windows inside it.
#
#   screens_tbdebug.sh <build-dir> <output-dir>
#
# Fails when the main window does not appear or the picture is blank.
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
    build=$(readlink -f "$1")
    out=$(readlink -m "$2")
    mkdir -p "$out"
    exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" --inside "$build" "$out"
fi
build=$2
out=$3
work=$(mktemp -d)
pid=
relay=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    [ -n "$relay" ] && kill "$relay" 2>/dev/null && wait "$relay" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

"$build/relaysim" --port 0 --port-file port > relay.txt 2>&1 &
relay=$!
for _ in $(seq 50); do [ -s port ] && break; sleep 0.1; done
[ -s port ] || { echo "screens_tbdebug: relaysim did not start" >&2; exit 1; }

printf '%s\n' "asm p:\$100 move (r0)+" "asm p:\$101 nop" "asm p:\$102 nop" "asm p:\$103 jmp \$100" \
    "change r0 0" "change x:\$10 \$1234" "break al p:\$102" "go \$100" "wait b" \
    "wregister" "wmemory x \$10" "wasm" "wbreakpoint" > shot.cmd
"$build/tbdebug" --windows --prefs "$work/prefs.json" -d "SERVER:127.0.0.1:$(cat port)" shot.cmd \
    > session.txt 2> errors.txt &
pid=$!
id=$(timeout 30 xdotool search --sync --onlyvisible --name "^Zuzdogwood\$" | head -1)
[ -n "$id" ] || { echo "screens_tbdebug: no main window" >&2; exit 1; }
sleep 6   # splash, restore, start-up file, the stop and the windows
main=$(xdotool search --onlyvisible --name "^Zuzdogwood\$" | head -1)
# Window > Tile, so that every window shows.
xdotool windowfocus --sync "$main" 2>/dev/null || true
for k in alt+w Up Up Return; do xdotool key --delay 150 "$k"; sleep 0.3; done
sleep 1
eval "$(xdotool getwindowgeometry --shell "$main")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/tbdebug-break.png"
colours=$(identify -format '%k' "$out/tbdebug-break.png")
[ "$colours" -ge 6 ] || { echo "screens_tbdebug: the picture is blank" >&2; exit 1; }
echo "screens_tbdebug: tbdebug-break.png ($colours colours)"
exit 0
