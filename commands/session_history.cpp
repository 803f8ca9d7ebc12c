// The history command: the last executed instructions (up to 32) from the
// device's executed-instruction ring, oldest first, each with its address,
// its words and its disassembly.
#include <cstdio>
#include <cstring>

#include "commands/cmd_exec.h"
#include "kernel/core_support.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"

namespace {

// Goes through the ring by age and prints one entry at a time; an entry holds the address first
// and the instruction words after it. The disassembler supplies the text and the number of words
// to show. sr and omr are read once, so old instructions are decoded with the present register
// values, or with 0 for a register that is not found.
uint32_t read_named(const char *name) {
    int g, r;
    uint32_t v[3] = {0, 0, 0};
    if (dev_reg_find(dev_working(), name, &g, &r)) dev_reg_read(dev_working(), g, r, v);
    return v[0];
}

struct history_formats {
    const char *first;
    const char *more;
};

// The test for both bits must come first, since the second test would also accept such flags.
history_formats formats_of(uint32_t flags) {
    if ((flags & 0x10000000) && (flags & 0x4000000)) return {"P:$%04x %06x ", "%06x "};
    if (flags & 0x10000000) return {"P:$%04x %04x ", "%04x "};
    if (flags & 0x200) return {"P:$%06x %06x ", "%06x "};
    if (flags & 0x2000000) return {"P:$%08x %08x ", "%08x "};
    return {"P:$%04x %06x ", "%06x "};
}

} // namespace

int cmd_history_run(const char *) {
    dev_debug *dbg = cur_dev_debug;
    if (!dbg) return -1;
    dbg->view_mode = 0;
    uint32_t sr = read_named("sr");
    uint32_t omr = read_named("omr");
    if (!dbg->hist || dbg->hist_count <= 0) return 0;
    int n = dbg->hist_count < dev_history_size ? dbg->hist_count : dev_history_size;
    history_formats f = formats_of(dev_type_flags_of(cur_dev_type));
    for (int k = n - 1; k >= 0; k--) {
        // k is the age, 0 for the newest entry. Adding the size keeps the left side of % from
        // going negative: with size 32, hist_index 3 and k = 5 this gives 30.
        int index = (dbg->hist_index - k + dev_history_size) % dev_history_size;
        const uint32_t *e = dbg->hist[index];
        char text[256] = "";
        int words = 1;
        if (cur_core_support && cur_core_support->disassemble) {
            uint32_t w[2] = {e[1], e[2]};
            words = cur_core_support->disassemble(w, text, sr, omr, nullptr);
        }
        if (words < 1) words = 1;
        if (words > dev_history_words - 1) words = dev_history_words - 1;
        char line[512];
        int len = snprintf(line, sizeof line, f.first, e[0], e[1]);
        // snprintf returns the length it wanted to write, so len can pass the end of the buffer
        // and is checked before each further write.
        for (int i = 2; i <= words && len < int(sizeof line); i++)
            len += snprintf(line + len, sizeof line - size_t(len), f.more, e[i]);
        if (len < int(sizeof line)) snprintf(line + len, sizeof line - size_t(len), "= %s", text);
        if (strlen(line) > 79) {
            char tail[512];
            // The rest is copied before the cut, which overwrites its first character.
            snprintf(tail, sizeof tail, "%s", line + 80);
            line[80] = 0;
            gui_print_line(line);
            gui_print_line(tail);
        } else {
            gui_print_line(line);
        }
    }
    return 0;
}
