#!/bin/bash
# Builds the libFuzzer targets of the load-file readers with clang and runs
# each for the given number of seconds (default 60):
#   tests/objfile/fuzz/run_fuzz.sh [seconds] [target...]
# Targets: coff_load elf_load omf_load prof_setup_read append.  Work files go to
# build/fuzz/ in the source tree.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
secs="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(coff_load elf_load omf_load prof_setup_read append)
out="$root/build/fuzz"
mkdir -p "$out"
srcs=("$root"/commands/objfile/*.cpp "$root"/profiler/prof_coff.cpp)
flags=(-std=c++20 -O1 -g -I"$root" -I"$root/tests" -I"$root/tests/objfile")
for t in "${targets[@]}"; do
    clang++ "${flags[@]}" -DOBJ_FUZZ_TARGET="$t" -DOBJ_FUZZ_SEEDS \
        "$here/objfile_fuzz.cc" "${srcs[@]}" -o "$out/seeds_$t"
    clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -DOBJ_FUZZ_TARGET="$t" "$here/objfile_fuzz.cc" "${srcs[@]}" -o "$out/fuzz_$t"
    rm -rf "$out/corpus_$t"
    "$out/seeds_$t" "$out/corpus_$t"
    echo "== fuzzing $t for ${secs}s"
    (cd "$out" && ./"fuzz_$t" -max_total_time="$secs" -max_len=4096 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "corpus_$t" 2>&1 | tail -12)
done
