// STAND-IN until the subroutine call graph is built: records carry no
// directives, no step is followed and no call is counted.
#include "profiler/prof_count.h"

void prof_apply_directives(prof_insn_rec *, const char *) {}

void prof_callgraph_step(prof_insn_rec *, int, int, uint64_t) {}

uint64_t prof_callgraph_finish()
{
    return 0;
}
