#!/bin/bash
# Installs the build into an empty prefix and uses the installed tree as a
# user would: every program answers --help and --version, the object-file
# strip is dogwood-strip (never a bare strip that would hide binutils'),
# the manual pages are there, and the shell examples of README.md and
# docs/ run as written with the installed programs.
# usage: check_install.sh CMAKE BUILD_DIR SOURCE_DIR
set -u
cmake=$1 build=$2 source=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" > /dev/null || fail "cmake --install"
[ -e "$prefix/bin/strip" ] && fail "bin/ holds a file named strip"
for prog in dspsim tbdebug tbdebugcon relaysim romimage dogwood-strip loadsizes; do
    [ -x "$prefix/bin/$prog" ] || fail "bin/$prog is missing"
    for option in --help --version; do
        out=$("$prefix/bin/$prog" $option < /dev/null 2>&1) || fail "$prog $option: status $?: $out"
        [ -n "$out" ] || fail "$prog $option printed nothing"
    done
    page=$prog.1
    [ -f "$prefix/share/man/man1/$page" ] || fail "no manual page $page"
done
for module in libdogwoodcore.so libdualcore.so libcedarcore.so libportprobe.so; do
    [ -f "$prefix/lib/dogwood/$module" ] || fail "lib/dogwood/$module is missing"
done
[ -f "$prefix/share/dogwood/vevorev.html" ] || fail "the help page is missing"
[ -f "$prefix/share/dogwood/examples/fir.lod" ] || fail "the examples are missing"

exec "$source/tests/docs/run_doc_blocks.sh" "$prefix" "$prefix/share/dogwood/examples" \
    "$source/README.md" "$source"/docs/*.md
