// The copy command: copies a block of memory words, within one memory
// space or between spaces, through the device type's memory methods.  A
// block moved to a higher address of its own space is copied from its end
// downward so that no word is overwritten before it was read.
//
//   copy p:$100..$500 x:$500      copy x:0#100 p:0
#include "commands/cmd_exec.h"
#include "commands/cmd_rows_util.h"
#include "commands/help_texts.h"
#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

// One word (two for the long spaces) from src to dst; 0 when the write
// found no memory.
int copy_word(const mem_methods *m, int32_t src_space, uint32_t src, int32_t dst_space,
              uint32_t dst) {
    uint32_t v[2] = {0, 0};
    m->read_word(src_space, src, v);
    return m->write_word(dst_space, dst, v);
}

} // namespace

int cmd_copy_run(const char *) {
    if (!cur_dev_type || !cur_dev_state) return -1;
    const tok_value &from = cmd_tok->values[2];
    const tok_value &to = cmd_tok->values[3];
    const mem_methods *m = cur_dev_type->methods;
    uint32_t mask = cur_dev_type->regions[from.group].addr_mask;
    if (dev_type_flags_of(cur_dev_type) & 0x800) mask &= 0xffff;
    uint32_t start = from.first & mask;
    uint32_t end = (cmd_tok->kinds[2] == tk_addr ? from.first : from.second) & mask;
    uint32_t dst = to.first;
    bool upward = start >= dst;
    uint32_t src = upward ? start : end;
    uint32_t stop = upward ? end : start;
    // The whole destination lands, or nothing is copied.
    if (!dev_mem_check_writable(to.space, dst, uint64_t((end - start) & mask) + 1)) return -1;
    if (!upward) dst += end - start;
    // at most one pass over the address space, whatever the bounds
    for (uint64_t n = 0; n <= mask; n++) {
        if ((src & 0x1ff) == 0 && fe_poll_user_break()) return 0;
        if (!copy_word(m, from.space, src, to.space, dst)) {
            gui_report_error("Error writing memory");
            return -1;
        }
        if ((src & mask) == stop) break;
        src = upward ? (src + 1) & mask : (src - 1) & mask;
        dst = upward ? dst + 1 : dst - 1;
    }
    return 0;
}

namespace {

const cmd_action copy_action = {.run = cmd_copy_run, .flags = 0};
const cmd_action *copy_parse() {
    return cmd_arg_mem_range(2) && cmd_arg_mem_addr(3) && cmd_expect_end(4) ? &copy_action
                                                                            : nullptr;
}

} // namespace

// clang-format off
// name, abbreviation, topic, syntax, help, parse, device-list mode, while running
const cmd_row cmd_row_copy = {.name = "copy", .abbrev = "co", .topic = "copy", .syntax = syntax_copy, .help = help_copy, .parse = copy_parse, .dev_list_mode = 1, .while_running = 0};
// clang-format on
