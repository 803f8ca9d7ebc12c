// The hardware debuggers' `asm`: the simulator's row and checker (which
// assemble the line into asm_result), with a one-line form that writes the
// words into the chip and says so when a write fails.  The interactive
// form is the simulator's: it reaches the chip through the type's memory
// methods already.
#include "commands/cmd_exec.h"
#include "commands/code_cmd.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_brk.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

// Writes one assembled word: the number of addresses it took, 0 when the
// write failed.  Byte-wide words go through the packed write, whose
// answer is their step; every other word is one word of the space.
int write_word(int32_t space, uint32_t addr, uint32_t value, int byte_flag) {
    const mem_methods *mm = cur_dev_type->methods;
    if (!mm) return 0;
    if (byte_flag && mm->write_packed) return mm->write_packed(space, addr, value, byte_flag);
    if (!mm->write_word) return 0;
    uint32_t v[2] = {value, 0};
    return mm->write_word(space, addr, v) ? 1 : 0;
}

int run_line(const char *) {
    if (!cur_dev_debug || !cur_dev_type) return -1;
    uint32_t addr;
    int32_t space;
    int byte_flag;
    cmd_asm_line_target(&addr, &space, &byte_flag);
    const asm_result_t &r = asm_result;
    const uint32_t words[3] = {r.word0, r.word1, r.word2};
    int step = 0;
    for (int i = 0; i < 3 && i < r.status; i++) {
        int n = write_word(space, addr + uint32_t(i * step), words[i], byte_flag);
        if (n <= 0) {
            gui_report_error("Error writing memory");
            return -1;
        }
        if (i == 0) step = n;
    }
    if (cur_dev_debug->view_mode == 1) src_show_current_line(0);
    return 0;
}

const cmd_action line_action = {.run = run_line, .flags = 0};

} // namespace

const cmd_action *hw_asm_parse() {
    const cmd_action *a = cmd_row_asm.parse();
    return a && a->run == cmd_asm_run_line ? &line_action : a;
}
