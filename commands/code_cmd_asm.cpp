// The asm command, one-line form: the argument checker has assembled the
// instruction already (into asm_result); the words are written at the
// address (or at the pc) one after another.
#include "commands/cmd_exec.h"
#include "commands/code_cmd.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

uint32_t code_write_word(int32_t space, uint32_t addr, uint32_t value, int byte_flag) {
    const mem_methods *mm = cur_dev_type->methods;
    int n = 0;
    if (mm && mm->write_packed) {
        n = mm->write_packed(space, addr, value, byte_flag);
    } else if (mm && mm->write_word) {
        uint32_t v[2] = {value, 0};
        n = mm->write_word(space, addr, v);
    }
    return n > 0 ? uint32_t(n) : 1;
}

int code_write_result(int32_t space, uint32_t addr, int byte_flag) {
    const asm_result_t &r = asm_result;
    int written = 0;
    if (r.extra_count > 0) {
        uint32_t n = r.extra_count < 8 ? r.extra_count : 8;
        for (uint32_t i = 0; i < n; i++, written++)
            addr += code_write_word(space, addr, r.extra_words[i], byte_flag);
        return written;
    }
    const uint32_t words[3] = {r.word0, r.word1, r.word2};
    for (int i = 0; i < 3 && i < r.status; i++, written++)
        addr += code_write_word(space, addr, words[i], byte_flag);
    return written;
}

void cmd_asm_line_target(uint32_t *addr, int32_t *space, int *byte_flag) {
    int p = 2;
    *byte_flag = 0;
    if (cmd_tok->kinds[2] == tk_keyword) {
        *byte_flag = 1;
        p = 3;
    }
    *addr = cmd_tok->values[2].first;
    *space = 0;
    if (cmd_tok->kinds[p] == tk_addr) {
        *addr = cmd_tok->values[p].first;
        *space = cmd_tok->values[p].space;
    }
}

int cmd_asm_run_line(const char *) {
    if (!cur_dev_debug || !cur_dev_type) return -1;
    uint32_t addr;
    int32_t space;
    int byte_flag;
    cmd_asm_line_target(&addr, &space, &byte_flag);
    code_write_result(space, addr, byte_flag);
    if (cur_dev_debug->view_mode == 1) src_show_current_line(0);
    return 0;
}
