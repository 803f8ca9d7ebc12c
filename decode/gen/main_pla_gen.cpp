// pla_gen TABLE OUTPUT: reads one decoder table (decode/tables/*.pla) and
// writes the decoder's C++ source.  The build runs it for every table; a
// table with a fault stops the build with the file and line of the fault.
#include <cstdio>
#include <fstream>
#include <string>

#include "decode/gen/pla_emit.h"
#include "decode/gen/pla_table.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pla_gen TABLE OUTPUT\n");
        return 2;
    }
    pla_table t;
    std::string err;
    if (!pla_load(argv[1], t, err)) {
        std::fprintf(stderr, "pla_gen: %s\n", err.c_str());
        return 1;
    }
    std::string code = pla_emit_cpp(t);
    // Write beside the output and rename, so that a failed run never leaves
    // a half-written source for the next build to compile.
    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << code;
        if (!out.flush()) {
            std::fprintf(stderr, "pla_gen: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "pla_gen: cannot rename %s to %s\n", tmp.c_str(), argv[2]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
