// STAND-IN, replaced by the per-cycle driver (the per-cycle driver of the kernel): until
// it lands a running device cannot be clocked, so a cycle only ends the
// run with a note.  Delete this file when dev_step_cycle is defined there.
#include "gui/fe_output.h"
#include "commands/run_cmd.h"
#include "kernel/device.h"

void dev_step_cycle(int dev)
{
    if (dev < 0 || dev >= dev_max || !dev_debugs[dev])
        return;
    dev_debugs[dev]->running = 0;
    gui_print_line("{Simulation engine not available in this build}");
}
