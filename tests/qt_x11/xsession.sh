#!/bin/bash
# Runs a program on a virtual X server of its own (Debian xvfb), with a
# window manager (Debian openbox) when --wm is given, and ends both when
# the program ends; the program's status is the script's.
#
#   xsession.sh [--wm] [--size WxH] program [args...]
#
# The server picks a free display number; DISPLAY names it, and
# DSP_TEST_WM is 1 with the window manager, 0 without.
set -euo pipefail

wm=0
size=1600x1000
while [ $# -gt 0 ]; do
    case "$1" in
    --wm) wm=1; shift ;;
    --size) size=$2; shift 2 ;;
    *) break ;;
    esac
done
[ $# -ge 1 ] || { echo "usage: xsession.sh [--wm] [--size WxH] program [args...]" >&2; exit 2; }

dir=$(mktemp -d)
xpid=
wmpid=
cleanup() {
    [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null && wait "$wmpid" 2>/dev/null || true
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.log" &
xpid=$!
for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$xpid" 2>/dev/null || { cat "$dir/xvfb.log" >&2; echo "xsession: Xvfb did not start" >&2; exit 2; }
    sleep 0.1
done
[ -s "$dir/display" ] || { echo "xsession: Xvfb gave no display number" >&2; exit 2; }
export DISPLAY=":$(head -1 "$dir/display")"
export DSP_TEST_WM=$wm

# The display answers before anything starts on it: a server that has just
# written its number can still refuse the first clients on a busy machine.
for _ in $(seq 100); do
    xdotool getdisplaygeometry > /dev/null 2>&1 && break
    kill -0 "$xpid" 2>/dev/null || { cat "$dir/xvfb.log" >&2; echo "xsession: Xvfb ended" >&2; exit 2; }
    sleep 0.1
done

if [ "$wm" = 1 ]; then
    # A config of its own: no user settings, no start-up programs.  Ready
    # once it has set up the desktops (_NET_NUMBER_OF_DESKTOPS); a window
    # manager that ends before that is started again, up to three times.
    for attempt in 1 2 3; do
        openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml > "$dir/openbox.log" 2>&1 &
        wmpid=$!
        for _ in $(seq 100); do
            xdotool get_num_desktops > /dev/null 2>&1 && break
            kill -0 "$wmpid" 2>/dev/null || break
            sleep 0.1
        done
        xdotool get_num_desktops > /dev/null 2>&1 && break
        kill "$wmpid" 2>/dev/null || true
        wait "$wmpid" 2>/dev/null || true
        wmpid=
        echo "xsession: openbox did not start (attempt $attempt):" >&2
        cat "$dir/openbox.log" >&2
        sleep 0.5
    done
    [ -n "$wmpid" ] || { echo "xsession: openbox did not start" >&2; exit 2; }
fi

status=0
"$@" || status=$?
exit "$status"
