#!/bin/bash
# The real windowed programs driven as a person drives them, on an X
# server with a window manager (run by tests/qt_x11/xsession.sh --wm):
# keys typed and cells clicked with xdotool at typing speed, what ran read
# back from a session log.
#
#   real_windows.sh <build-dir> <source-dir> <output-dir>
#
# dspsim: the start-up layout with the example program loaded and
# "display" run, kept as a picture (startup-fir.png in <output-dir>, for a
# person to look at); "break p:$44" typed into the Command window makes
# one breakpoint; a line typed right after it keeps its blanks; one click
# on a Memory cell, or on a Watch value, and typing runs one change line.
# tbdebug (on relaysim): a typed line runs once; one click on a Memory
# cell and typing runs one change line.  Both: --help, --version and an
# unknown option.
set -euo pipefail

build=$(readlink -f "$1")
source=$(readlink -f "$2")
out=$(readlink -m "$3")
mkdir -p "$out"
rm -f "$out"/startup-fir.png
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
cp "$source/examples/fir.lod" .

fail() {
    echo "real_windows: $*" >&2
    [ -f session.log ] && sed 's/^/real_windows: session: /' session.log >&2
    [ -s errors.txt ] && sed 's/^/real_windows: said: /' errors.txt >&2
    exit 1
}

# Waits until the session log has a line equal to $1 (the log is written
# line by line as the session goes).
wait_line() {
    local deadline=$((SECONDS + 40))
    until [ -f session.log ] && grep -qxF -- "$1" session.log; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no line \"$1\" in the session"
        kill -0 "$pid" 2>/dev/null || fail "the program ended"
        sleep 0.2
    done
}

wait_window() {
    local id= deadline=$((SECONDS + 40))
    while [ -z "$id" ] && [ "$SECONDS" -lt "$deadline" ]; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        [ -n "$id" ] || sleep 0.2
    done
    [ -n "$id" ] || fail "no window \"$1\" appeared"
    echo "$id"
}

# X, Y, WIDTH and HEIGHT of a window's inside on the screen (xdotool's
# own geometry counts a window manager's frame into the position).
geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { print "X=" $NF }
        /Absolute upper-left Y:/ { print "Y=" $NF }
        /^ *Width:/ { print "WIDTH=" $NF }
        /^ *Height:/ { print "HEIGHT=" $NF }'
}

# Lines typed into the window that has the keyboard, a key every 80 ms.
type_line() {
    xdotool type --delay 80 -- "$1"
    xdotool key Return
}

count() { grep -cxF -- "$1" session.log || true; }

stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}

# ---- options ----
for prog in dspsim tbdebug; do
    "$build/$prog" --help > help.txt || fail "$prog --help failed"
    grep -q "^Usage: $prog \[options\]" help.txt || fail "$prog --help printed no usage"
    "$build/$prog" --version | grep -q "VERSION" || fail "$prog --version printed no version"
    status=0
    "$build/$prog" --no-such-option > /dev/null 2> refused.txt || status=$?
    [ "$status" = 2 ] || fail "$prog took an unknown option (status $status)"
    grep -q "unknown option --no-such-option" refused.txt || fail "$prog did not name the unknown option"
done

# ---- dspsim: the start-up layout, typing into the Command window ----
printf '%s\n' "log s session.log" "load fir" "display" "wcommand" "wregister" "; ready" > first.cmd
"$build/dspsim" --windows --prefs "$work/prefs.json" first.cmd > /dev/null 2> errors.txt &
pid=$!
main=$(wait_window Zuzdogwood)
wait_line "; ready"
sleep 1.5
import -window "$main" "$out/startup-fir.png" || fail "cannot take startup-fir.png"
colours=$(identify -format '%k' "$out/startup-fir.png")
[ "$colours" -ge 6 ] || fail "startup-fir.png is blank"
echo "real_windows: startup-fir.png ($colours colours)"

# One click on the Command line (at the bottom right of the main window,
# above its help line and status bar) gives it the keyboard.
xdotool windowactivate --sync "$main" 2>/dev/null || true
eval "$(geometry "$main")"
xdotool mousemove --sync $((X + WIDTH - 200)) $((Y + HEIGHT - 80)) click 1
sleep 0.5
type_line 'break p:$44'
type_line 'change x:$10 x:$10+1'
type_line 'display x:$10'
type_line 'break'
type_line '; typed'
wait_line "; typed"
[ "$(count 'break p:$44')" = 1 ] || fail "\"break p:\$44\" ran $(count 'break p:$44') times"
grep -qx 'Break #1 p:$44 h' session.log || fail "no breakpoint #1"
grep -q '^Break #2' session.log && fail "a second breakpoint was made"
grep -qE '^x:\$0010= +\$0001$' session.log || fail "x:\$10 is not 1"
stop

# ---- dspsim, windows of their own: one click on a Memory cell ----
rm -f session.log
printf '%s\n' "log s session.log" "wmemory x \$100" "; ready" > first.cmd
DSPSIM_MDI=0 "$build/dspsim" --windows --prefs "$work/prefs.json" first.cmd > /dev/null 2> errors.txt &
pid=$!
mem=$(wait_window "Dv00 Memory Win1 x")
wait_line "; ready"
sleep 1
xdotool windowactivate --sync "$mem" 2>/dev/null || true
eval "$(geometry "$mem")"
# The first row of cells lies below the 24 pixels of the Scroll_To field;
# the middle of the window is a value cell.
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + 32)) click 1
sleep 0.5
type_line '$12'
sleep 0.5
xdotool key Escape
xdotool windowactivate --sync "$(wait_window Command)" 2>/dev/null || true
type_line '; clicked'
wait_line "; clicked"
changes=$(grep -c '^change x:\$01' session.log || true)
[ "$changes" = 1 ] || fail "one click and typing ran $changes change lines"
grep -qE '^change x:\$010[0-9a-f] \$12$' session.log || fail "the change line is not the typed value"
stop

# ---- dspsim, windows of their own: one click on a Watch value ----
rm -f session.log
printf '%s\n' "log s session.log" "wwatch x:\$100" "; ready" > first.cmd
DSPSIM_MDI=0 "$build/dspsim" --windows --prefs "$work/prefs.json" first.cmd > /dev/null 2> errors.txt &
pid=$!
watch=$(wait_window "Dv00 Watch Win1")
wait_line "; ready"
sleep 1
xdotool windowactivate --sync "$watch" 2>/dev/null || true
eval "$(geometry "$watch")"
# Below the 20-pixel ruler, the first row; its value column starts 180
# pixels in (the number, radix and expression columns before it).
xdotool mousemove --sync $((X + 240)) $((Y + 28)) click 1
sleep 0.5
type_line '$34'
sleep 0.5
xdotool key Escape
xdotool windowactivate --sync "$(wait_window Command)" 2>/dev/null || true
type_line '; clicked'
wait_line "; clicked"
changes=$(grep -c '^change ' session.log || true)
[ "$changes" = 1 ] || fail "one click on a Watch value and typing ran $changes change lines"
grep -qE '^change x:\$0?100 \$34$' session.log || fail "the Watch's change line is not the typed value"
stop

# ---- tbdebug on relaysim: a typed line runs once ----
rm -f session.log
"$build/relaysim" --port 0 --port-file port > relay.txt 2>&1 &
relay=$!
for _ in $(seq 50); do [ -s port ] && break; sleep 0.1; done
[ -s port ] || fail "relaysim did not start"
printf '%s\n' "log s session.log" "wcommand" "; ready" > first.cmd
"$build/tbdebug" --windows --prefs "$work/prefs.json" -d "SERVER:127.0.0.1:$(cat port)" first.cmd \
    > /dev/null 2> errors.txt &
pid=$!
main=$(wait_window "Zuz.*")
wait_line "; ready"
sleep 1
xdotool windowactivate --sync "$main" 2>/dev/null || true
type_line 'change x:$10 x:$10+1'
type_line 'display x:$10'
type_line '; typed'
wait_line "; typed"
[ "$(count 'change x:$10 x:$10+1')" = 1 ] || fail "tbdebug ran the typed line $(count 'change x:$10 x:$10+1') times"
grep -qE '^x:\$0010= +\$0001$' session.log || fail "tbdebug: x:\$10 is not 1"
stop

# ---- tbdebug, windows of their own: one click on a Memory cell ----
rm -f session.log
printf '%s\n' "log s session.log" "wmemory x \$100" "; ready" > first.cmd
"$build/tbdebug" --windows --single-document --prefs "$work/prefs.json" -d "SERVER:127.0.0.1:$(cat port)" \
    first.cmd > /dev/null 2> errors.txt &
pid=$!
mem=$(wait_window "Dv00 Memory Win1 x")
wait_line "; ready"
sleep 1
xdotool windowactivate --sync "$mem" 2>/dev/null || true
eval "$(geometry "$mem")"
# The first row of cells, below the 24 pixels of the Scroll_To field.
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + 32)) click 1
sleep 0.5
type_line '$56'
sleep 0.5
xdotool key Escape
xdotool windowactivate --sync "$(wait_window Command)" 2>/dev/null || true
type_line '; clicked'
wait_line "; clicked"
changes=$(grep -c '^change ' session.log || true)
[ "$changes" = 1 ] || fail "tbdebug: one click on a Memory cell and typing ran $changes change lines"
grep -qE '^change x:\$010[0-9a-f] \$56$' session.log || fail "tbdebug: the change line is not the typed value"
stop
echo "real_windows: passed"
