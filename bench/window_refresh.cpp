// One refresh pass of the debugger windows after a `step`, on the kit's
// headless back end: a core Register window, a 16 x 8 Memory window, an
// Assembly window, the Stack and the Breakpoints windows of one device
// running the FIR example.  The step itself is not timed; the refresh and
// the paint pass that follows it are.  Prints the mean and the slowest
// pass; the mean should stay under 2 ms in a release build.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_exec.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_model.h"

namespace {

bool run(const char *line)
{
    if (gui_execute_command(line) != 1) {
        fprintf(stderr, "refused: %s\n", line);
        return false;
    }
    kit_drive_advance(2000000000);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int passes = argc > 1 ? atoi(argv[1]) : 2000;
    kit_headless_start("dspsim");
    gui_register_resources();
    fe_windowed_install(false);
    gui_active = 1;
    dev_type_build_maps();
    if (!dev_create(0, "dogwood-a"))
        return 1;
    dev_select(0);
    const char *setup[] = {
        "load " DSP_SOURCE_DIR "/examples/fir.lod",
        "change pc $40",
        "break p:$4e",
        "break rw x:$100 n",
        "wregister",
        "wmemory x $100",
        "wasm",
        "wstack",
        "wbreakpoint",
    };
    for (const char *line : setup)
        if (!run(line))
            return 1;
    // The Memory window shows 16 rows of 8 values.
    if (kit_window *mem = kit_find_window("Dv00 Memory Win1 x")) {
        kit_drive_resize(mem, 8 * 104 + 104 + 16, 24 + 16 * 16 + 4);
        kit_drive_advance(1000000);
    }
    double total = 0, slowest = 0;
    for (int i = 0; i < passes; i++) {
        cmd_run_line(0, "step");
        auto start = std::chrono::steady_clock::now();
        gui_refresh_windows(0, 0);
        kit_flush_paints();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        slowest = std::max(slowest, ms);
    }
    printf("window refresh after a step: %d passes, mean %.3f ms, slowest %.3f ms (target: mean under 2 ms)\n", passes,
           total / passes, slowest);
    gui_close_windows(-2);
    kit_shutdown();
    dev_delete_all();
    return 0;
}
