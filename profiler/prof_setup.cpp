// The static half of a profile: its trees, and what the load file says
// about the program before it runs.
#include "profiler/prof_setup.h"

#include "profiler/prof_data.h"
#include "profiler/prof_trap.h"

void prof_setup()
{
    prof_data *d = prof_profile;
    d->insns = prof_tree_create(order_insn_addr);
    d->locations = prof_tree_create(order_loc);
    d->symbols = prof_tree_create(order_sym);
    d->subroutines = prof_tree_create(order_sub_id);
}
