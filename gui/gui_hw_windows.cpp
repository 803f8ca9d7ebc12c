// What tbdebug's windows read differently: nothing while a chip runs or is
// switched off, the breakpoints and I/O files in the hardware debugger's
// own formats, and breakpoints set by double click always planted ("al").
#include <cstdio>
#include <string>
#include <vector>

#include "gui/gui_target.h"
#include "hwtarget/hw_brk.h"
#include "kernel/brk_point.h"
#include "kernel/device.h"
#include "kernel/iof.h"

void hw_gui_install_windows();

namespace {

bool held(int d)
{
    if (d < 0 || d >= dev_max || !dev_states[d] || !dev_debugs[d])
        return false;
    return dev_debugs[d]->running || (dev_states[d]->run_flags & run_switched_off);
}

void breakpoint_rows(std::vector<std::string> *rows)
{
    const hw_debug_ext *e = hw_debug_of(cur_dev_num);
    if (!e)
        return;
    for (const hw_brk_point *bp = e->brk_list; bp; bp = bp->next) {
        char text[brk_line_max + 256];
        hw_brk_format(bp, 1, text, sizeof text);
        rows->push_back(text);
    }
}

void iof_row(int output, const iof_file *f, char *text, size_t size)
{
    snprintf(text, size, output ? "#%d. Output file: %s at address p:$%lx" : "#%d. Input file: %s at address p:$%lx",
             int(f->number), f->path, static_cast<unsigned long>(f->b));
}

constexpr gui_target_ops hw_target_ops = {
    .refresh_held = held,
    .breakpoint_rows = breakpoint_rows,
    .iof_row = iof_row,
    .asm_break_format = "break al p:$%.19s",
    .src_break_format = "break al @%d",
};

} // namespace

void hw_gui_install_windows() { gui_install_target_ops(&hw_target_ops); }
