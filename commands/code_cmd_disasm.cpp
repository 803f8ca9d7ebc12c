// The disassemble command: lists the instructions of memory a page at a
// time (going on where the last listing stopped), for a word count or up
// to an end address.  Lines wider than the screen take two lines.
#include <cstring>

#include "commands/cmd_exec.h"
#include "commands/code_cmd.h"
#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/value_text.h"

namespace {

// A line of 80 or more characters is shown as two rows, cut at this column.
constexpr int screen_cols = 80;
constexpr int page_lines = 21;

} // namespace

// Looks the register up by name on the working device and gives 0 when it has no "pc". As a side
// effect the working device is left current, so code after the call acts on that device.
uint32_t code_pc_now() {
    int g = 0, r = 0;
    uint32_t v[3] = {0, 0, 0};
    int dev = dev_working();
    if (dev_reg_find(dev, "pc", &g, &r)) dev_reg_read(dev, g, r, v);
    dev_make_current(dev);
    return v[0];
}

// The step comes from really reading the word and taking the method's return value, with the
// packed reader preferred. Without a reader, or when nothing was read, it is 1, so a walk that
// multiplies by it still advances.
uint32_t code_unit_step(int32_t space, uint32_t addr, int byte_flag) {
    const mem_methods *mm = cur_dev_type->methods;
    uint32_t v[2] = {0, 0};
    int n = 0;
    if (mm && mm->read_packed)
        n = mm->read_packed(space, addr, v, byte_flag);
    else if (mm && mm->read_word)
        n = mm->read_word(space, addr, v);
    return n > 0 ? uint32_t(n) : 1;
}

// Type flag 0x800 cuts the region's mask to 16 bits, so 0xffffff becomes 0xffff. A zero mask would
// fold every address to 0, hence the fallback.
uint32_t code_space_mask(int32_t space, uint32_t addr) {
    int row = dev_region_find(space, addr);
    uint32_t mask = cur_dev_type->regions ? cur_dev_type->regions[row].addr_mask : 0xffff;
    if (dev_type_flags_of(cur_dev_type) & 0x800) mask &= 0xffff;
    return mask ? mask : 0xffff;
}

int cmd_disassemble_run(const char *) {
    dev_debug *dbg = cur_dev_debug;
    if (!dbg || !cur_dev_type) return -1;
    dbg->view_mode = 0;
    int p = 2;
    int byte_flag = 0;
    if (cmd_tok->count >= 2 && cmd_tok->kinds[2] == tk_keyword) {
        byte_flag = 1;
        p = 3;
    }
    uint32_t start;
    int32_t space;
    uint32_t end;
    // The limit counts rows in page mode and instructions for a block; a negative one means no
    // limit. A page therefore holds 20 rows.
    int limit = page_lines - 1;
    bool page_mode = true;
    if (p > cmd_tok->count) {
        if (dbg->disasm_continue) {
            start = dbg->disasm_next;
            space = dbg->disasm_space;
        } else {
            start = code_pc_now();
            space = 0;
            dbg->disasm_continue = 0;
        }
        // An end just before the start lets a page run on through the top of the space; only a
        // full turn would reach it.
        end = start - 1;
    } else {
        const tok_value &v = cmd_tok->values[p];
        start = v.first;
        space = v.space;
        dbg->disasm_space = space;
        end = start - 1;
        if (cmd_tok->kinds[p] == tk_block) {
            // A block from 0x100 to 0x113 gives 20, and that many instructions are listed,
            // whatever their length in words.
            limit = int(v.second - v.first + 1);
            end = start - 2;
            page_mode = false;
        } else if (cmd_tok->kinds[p] == tk_range) {
            end = v.second;
            limit = -1;
            page_mode = false;
        }
    }
    uint32_t step = code_unit_step(space, start, byte_flag);
    uint32_t mask = code_space_mask(space, start);
    uint32_t addr = start;
    uint32_t masked_start = start & mask;
    end &= mask;
    bool range = p <= cmd_tok->count && cmd_tok->kinds[p] == tk_range;
    // The units of a range still to show: the walk ends at the range's last
    // address even where the next address wraps at the top of the space.
    uint64_t left = range ? uint64_t((end - masked_start) & mask) + 1 : 0;
    int printed = 0;
    bool stopped = false;
    while (limit < 0 || limit > 0) {
        addr &= mask;
        char text[512];
        int n = dbg_disasm_line(space, addr, text, sizeof text, byte_flag);
        if (n < 0) break;
        bool long_line = int(strlen(text)) > screen_cols - 1;
        // A long line costs two rows of the page. With one row left it is not started, and addr
        // stays on it so that the next listing begins there.
        if (long_line && page_mode) {
            if (limit <= 1) break;
            limit--;
        }
        if (long_line) {
            char tail[512];
            // The tail has to be copied first, since the cut overwrites its first character.
            strcpy(tail, text + screen_cols);
            text[screen_cols] = 0;
            gui_echo_line(text);
            gui_echo_line(tail);
        } else {
            gui_echo_line(text);
        }
        if (limit > 0) limit--;
        uint32_t words = uint32_t(n > 1 ? n : 1);
        uint32_t next = (addr + words * step) & mask;
        bool last;
        // For 0x100..0x105 with step 1, left starts at 6 and a two-word instruction brings it to
        // 4. An instruction that runs past the end is still shown whole.
        if (range) {
            uint64_t used = uint64_t(words) * step;
            last = used >= left;
            if (!last) left -= used;
        } else {
            last = (end >= masked_start && next > end) ||
                   (end < masked_start && next < addr && next > end) || addr == end ||
                   (n == 2 && addr == end - step) || (n == 3 && addr == end - 2 * step);
        }
        if (last) {
            stopped = true;
            break;
        }
        // Instructions are counted here, not rows, so a page of 20 never gets this far; longer
        // listings can be interrupted after every 21.
        if (++printed % page_lines == 0) {
            gui_screen_repaint();
            fe_end_update();
            fe_begin_update();
            if (fe_poll_user_break()) {
                // The break skips the assignment at the foot of the loop, so addr is moved on
                // here.
                addr = next;
                stopped = true;
                break;
            }
        }
        addr = next;
    }
    (void)stopped;
    dbg->disasm_next = addr;
    dbg->disasm_space = space;
    dbg->disasm_continue = 1;
    return 0;
}
