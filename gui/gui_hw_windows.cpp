// What tbdebug's windows read differently: nothing while a chip runs or is
// switched off, the breakpoints and I/O files in the hardware debugger's
// own formats, and breakpoints set by double click always planted ("al").
#include <cstdio>
#include <string>
#include <vector>

#include "gui/gui_target.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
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

void breakpoint_numbers(std::vector<int> *numbers)
{
    const hw_debug_ext *e = hw_debug_of(cur_dev_num);
    for (const hw_brk_point *bp = e ? e->brk_list : nullptr; bp; bp = bp->next)
        numbers->push_back(bp->enabled ? bp->number : -bp->number);
}

void iof_row(int output, const iof_file *f, char *text, size_t size)
{
    snprintf(text, size, output ? "#%d. Output file: %s at address p:$%lx" : "#%d. Input file: %s at address p:$%lx",
             int(f->number), f->path, static_cast<unsigned long>(f->b));
}

// The chip shows the level that sp selects: each level is read by writing
// its number into sp and reading the registers back; sp's own value is
// written back at the end, also after a failure.
bool read_stack(uint32_t sp, uint32_t words[16][2])
{
    const int dev = cur_dev_num;
    int g, r, hg, hr, lg, lr;
    if (!cur_dev_type || !dev_reg_find_in(cur_dev_type, "sp", &g, &r) ||
        !dev_reg_find_in(cur_dev_type, "ssh", &hg, &hr) || !dev_reg_find_in(cur_dev_type, "ssl", &lg, &lr))
        return false;
    bool ok = true;
    for (uint32_t level = 1; level < 16 && ok; level++) {
        uint32_t v = (sp & ~0xfu) | level;
        uint32_t h[4] = {}, l[4] = {};
        ok = dev_reg_write(dev, g, r, &v) && hw_core_block_read(dev, 0) == 0 && dev_reg_read(dev, hg, hr, h) &&
             dev_reg_read(dev, lg, lr, l);
        words[level][0] = h[0];
        words[level][1] = l[0];
    }
    const uint32_t kept = sp;
    if (!dev_reg_write(dev, g, r, &kept) || hw_core_block_read(dev, 0) != 0)
        ok = false;
    if (!ok)
        gui_report_error("Error reading stack");
    return ok;
}

bool read_block(int32_t space, uint32_t addr, uint32_t count, uint32_t *out)
{
    return hw_mem_read_words(space, addr, count, out) != 0;
}

int program_breakpoint_at(int device, uint32_t addr)
{
    const hw_debug_ext *e = hw_debug_of(device);
    for (const hw_brk_point *bp = e ? e->brk_list : nullptr; bp; bp = bp->next)
        if (hw_kind_is_planted(bp->kind) && bp->addr1 == addr)
            return bp->enabled ? bp->number : -bp->number;
    return 0;
}

constexpr gui_target_ops hw_target_ops = {
    .refresh_held = held,
    .breakpoint_rows = breakpoint_rows,
    .iof_row = iof_row,
    .asm_break_format = "break al p:$%.19s",
    .src_break_format = "break al @%d",
    .read_stack = read_stack,
    .read_block = read_block,
    .program_breakpoint_at = program_breakpoint_at,
    .breakpoint_numbers = breakpoint_numbers,
};

} // namespace

void hw_gui_install_windows() { gui_install_target_ops(&hw_target_ops); }
