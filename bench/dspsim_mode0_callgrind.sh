#!/bin/sh
# Host instructions per simulated cycle of the real dspsim in mode 0 on the
# cases of bench_dspsim_mode0, counted by valgrind's callgrind: each case's
# command file is run to two cycle counts and the difference of the host
# instructions is taken over the difference of the cycles, so that the
# start-up and the assembling drop out.  A figure the machine's load does
# not change.
#   bench/dspsim_mode0_callgrind.sh [build dir] [cycles1 cycles2] [cases...]
# (defaults: build/bench, 80000 100000 (hexadecimal), every case).  Needs
# valgrind.
set -eu
build=${1:-build/bench}
lo=${2:-80000}
hi=${3:-100000}
[ $# -gt 3 ] && shift 3 || set -- "FIR example" "loop, dogwood" "loop, dogwood-a idle" \
    "loop, dogwood-a timer+rsi" "loop, dogwood-g idle" "branching loop, dogwood"
build=$(cd "$build" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
bench="$build/bench/bench_dspsim_mode0"
dspsim="$build/dspsim"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$src/examples/fir.lod" "$tmp/"
# host instructions and cycles of a run
count() {
    "$bench" write "$1" "$2" >"$tmp/mode0.cmd"
    (cd "$tmp" && valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" \
        "$dspsim" --headless mode0.cmd >"$tmp/session.txt" 2>"$tmp/vg.txt" </dev/null)
    ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$tmp/cg.out")
    [ -z "$ir" ] && ir=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$tmp/cg.out")
    cyc=$(sed -n 's/.*cyc=[ {]*\([0-9]*\).*/\1/p' "$tmp/session.txt" | tail -n 1 | sed 's/^0*\([0-9]\)/\1/')
    echo "$ir $cyc"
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
    echo "$c: $(( (ir2 - ir1) / (n2 - n1) )) host instructions per cycle ($((ir2 - ir1)) over $((n2 - n1)))"
done
