#!/bin/sh
# Host instructions per DSP instruction of the real dspsim on the cases of
# bench_dspsim_loop, counted by valgrind's callgrind: each case's command
# file is run with two outer counts and the difference of the host
# instructions is taken over the difference of the DSP instructions (every
# device's), so that the start-up and the assembling drop out.  A figure
# the machine's load does not change.
#   bench/dspsim_loop_callgrind.sh [build dir] [outer1 outer2] [cases...]
# (defaults: build/bench, 20 40 (hexadecimal), the cases below).  Needs
# valgrind.
set -eu
build=${1:-build/bench}
lo=${2:-20}
hi=${3:-40}
[ $# -gt 3 ] && shift 3 || set -- "dogwood" "2 devices running" "8 devices running" \
    "32 devices running" "dogwood-a" "dogwood-g" "external p, no wait" \
    "external p, 1 wait state" "body of 16 words" "body of 24000 words"
build=$(cd "$build" && pwd)
bench="$build/bench/bench_dspsim_loop"
dspsim="$build/dspsim"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# host instructions and DSP instructions (ictr times the devices) of a run
count() {
    "$bench" write "$1" "$2" >"$tmp/loop.cmd"
    (cd "$tmp" && valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" \
        "$dspsim" --headless loop.cmd >"$tmp/session.txt" 2>"$tmp/vg.txt" </dev/null)
    ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$tmp/cg.out")
    [ -z "$ir" ] && ir=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$tmp/cg.out")
    ictr=$(sed -n 's/.*ictr=[ {]*\([0-9]*\).*/\1/p' "$tmp/session.txt" | tail -n 1 | sed 's/^0*\([0-9]\)/\1/')
    running=$(grep -c '^device dv[0-9]*$' "$tmp/loop.cmd" || true)
    [ "$running" -gt 1 ] || running=1
    echo "$ir $((ictr * running))"
}
for c in "$@"; do
    set -- $(count "$lo" "$c")
    ir1=$1 n1=$2
    set -- $(count "$hi" "$c")
    ir2=$1 n2=$2
    if [ "$n2" -le "$n1" ]; then
        echo "$c: no figure (see $tmp)" >&2
        exit 1
    fi
    echo "$c: $(( (ir2 - ir1) / (n2 - n1) )) host instructions per DSP instruction ($((ir2 - ir1)) over $((n2 - n1)))"
done
