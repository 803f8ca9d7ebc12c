#!/bin/sh
# Host instructions per simulated cycle of the cycle model (mode 0) on the
# FIR loop of bench_cycle_fir, counted by valgrind's callgrind over the
# measured rounds only: a figure the machine's load does not change.
#   bench/cycle_fir_callgrind.sh [bench_cycle_fir path] [driver calls] [types...]
# (defaults: build/bench/bench/bench_cycle_fir, 100000 calls, dogwood
# dogwood-a dogwood-p).  Needs valgrind.
set -eu
bench=${1:-build/bench/bench/bench_cycle_fir}
calls=${2:-100000}
[ $# -gt 2 ] && shift 2 || set -- dogwood dogwood-a dogwood-p
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for type in "$@"; do
    DSP_BENCH_CALLS=$calls valgrind --tool=callgrind --collect-atstart=no \
        --callgrind-out-file="$tmp/cg.out" "$bench" "$type" >"$tmp/run.txt" 2>"$tmp/vg.txt"
    cycles=$(sed -n 's/.* (best of 5 rounds; \([0-9]*\) cycles in .*/\1/p' "$tmp/run.txt")
    ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$tmp/cg.out")
    [ -z "$ir" ] && ir=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$tmp/cg.out")
    if [ -z "$cycles" ] || [ -z "$ir" ] || [ "$cycles" -eq 0 ]; then
        echo "$type: no figure (see $bench's output)" >&2
        cat "$tmp/run.txt" >&2
        exit 1
    fi
    echo "$type mode 0 FIR: $((ir / cycles)) host instructions per simulated cycle ($ir over $cycles cycles)"
done
