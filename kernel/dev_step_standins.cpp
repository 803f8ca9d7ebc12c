// Interim services of the profiler that the per-cycle
// driver and the halt check call.  They are weak: the real definitions
// replace them when their subsystems are linked in; delete this file then.
#include "kernel/dev_step.h"

__attribute__((weak)) int prof_enabled = 0;
__attribute__((weak)) void prof_cycle_hook(int) {}
