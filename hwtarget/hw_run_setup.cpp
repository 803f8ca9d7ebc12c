// What the hardware programs change around the run commands: the
// source-level run set-ups read the instruction at the pc from the chip
// and give up after "Error reading memory"; the C debugger starts its
// target calls through the stop service and builds its frame tables from
// the pending memory blocks of a program not yet written; the command-file
// reader serves a running device before it reads a line.
#include "cdb/cdb_call.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_util.h"
#include "commands/run_cmd.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_stop.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"

namespace {

// The pc and the words of the instruction there can be read.
bool pc_readable(int device) {
    uint32_t pc = 0;
    uint32_t words[3] = {};
    if (!hw_reg_get(device, "pc", nullptr, &pc) ||
        !dev_mem_read_block(device, space_p, pc, 3, words)) {
        dev_make_current(device);
        gui_report_error("Error reading memory");
        return false;
    }
    dev_make_current(device);
    return true;
}

int step_and_run() {
    const int device = dev_working();
    return device >= 0 && hw_step(device, 1) ? 1 : 0;
}

int pending_word(int32_t space, uint32_t address, uint32_t *out) {
    const int device = dev_working();
    uint32_t word = 0;
    if (device < 0 || !hw_memblock_lookup(device, space, address, &word)) return 0;
    out[0] = word;
    return 1;
}

} // namespace

int hw_src_line_step_mode(int fallback) {
    const int device = dev_working();
    if (device < 0 || !pc_readable(device)) return -1;
    return src_step_line_mode(fallback);
}

int hw_src_finish_mode(uint32_t address) {
    const int device = dev_working();
    uint32_t words[3] = {};
    if (device < 0) return -1;
    if (!dev_mem_read_block(device, space_p, address, 3, words)) {
        dev_make_current(device);
        gui_report_error("Error reading memory");
        return -1;
    }
    dev_make_current(device);
    return src_finish_mode(address);
}

int hw_src_next_setup() {
    const int device = dev_working();
    if (device < 0 || !pc_readable(device)) return -1;
    src_next_setup();
    return 0;
}

void hw_start_target_call() {
    cdb_start_target_call();
}

void hw_run_install() {
    cdb_call_target.step_and_run = step_and_run;
    // The one-word core reads no result register on a chip, and takes the
    // frame-pointer preparer.
    cdb_call_target.no_result_ids[0] = 715;
    cdb_call_target.no_result_ids[1] = 716;
    cdb_call_target.r0r6_id = 715;
    cdb_frm_target.pending_word = pending_word;
    // The evaluator's per-core parameters: 709 to 714, 715 as a one-word core.
    cdb_target_rows_install(cdb_target_rows_hw, cdb_target_rows_hw_count);
}
