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

namespace {

// Every word of the result lands where it is written, or the write is
// refused as a whole (reported): true when it lands.
bool result_lands(int32_t space, uint32_t addr, int byte_flag, uint32_t words) {
    const mem_methods *mm = cur_dev_type->methods;
    if (!mm || !mm->probe_write) return true;
    for (uint32_t i = 0; i < words; i++) {
        uint32_t step = 3;
        if (byte_flag) {
            if (!dev_mem_check_writable(space, addr, 3)) return false;
        } else {
            int n = mm->probe_write(space, addr, mm->write_packed ? 1 : 0);
            if (n <= 0) {
                // The first address of the word that does not land.
                uint32_t refused = addr;
                dev_mem_find_unwritable(space, addr, mm->write_packed ? 2 : 1, 1, &refused);
                dev_mem_report_unwritable(space, refused);
                return false;
            }
            step = uint32_t(n);
        }
        addr += step;
    }
    return true;
}

} // namespace

int code_write_result(int32_t space, uint32_t addr, int byte_flag) {
    const asm_result_t &r = asm_result;
    int written = 0;
    uint32_t count = r.extra_count > 0 ? (r.extra_count < 8 ? r.extra_count : 8)
                                       : uint32_t(r.status < 3 ? r.status : 3);
    if (!result_lands(space, addr, byte_flag, count)) return -1;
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
    if (code_write_result(space, addr, byte_flag) < 0) return -1;
    if (cur_dev_debug->view_mode == 1) src_show_current_line(0);
    return 0;
}
