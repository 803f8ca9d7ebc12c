// The generated help topic "stack_ext": occupancy and contents of the
// system stack's extension in data memory, from the current device's omr,
// sp, sc, sz and ep.
//
//   omr bit 12 SEN  extension enabled      bit 8 XYS  extension in Y (else X)
//   omr bit 11 WRP  stack wrap             bit 9 EUN, bit 10 EOV  under-/overflow
#include <cstdio>

#include "core/core_support_impl.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"

namespace {

constexpr int stack_lines_max = 135;
constexpr int stack_line_len = 80;

char stack_text[stack_lines_max][stack_line_len];
const char *stack_lines[stack_lines_max + 1];

uint32_t read_reg(const char *name)
{
    int group, reg;
    uint32_t w[3] = {};
    if (dev_reg_find(dev_working(), name, &group, &reg))
        dev_reg_read(dev_working(), group, reg, w);
    return w[0];
}

uint32_t read_ext_word(int32_t space, uint32_t addr)
{
    uint32_t w[2] = {};
    const mem_methods *mm = cur_dev_type ? cur_dev_type->methods : nullptr;
    if (mm && mm->read_word) {
        int32_t s = mm->classify ? mm->classify(space, addr) : space;
        mm->read_word(s, addr, w);
    }
    return w[0];
}

} // namespace

const char *const *core_show_stack_ext()
{
    int n = 0;
    auto add = [&](const char *fmt, auto... args) {
        if (n < stack_lines_max - 1) {  // keep room for the closing empty line
            snprintf(stack_text[n], stack_line_len, fmt, args...);
            stack_lines[n] = stack_text[n];
            n++;
        }
    };
    uint32_t omr = read_reg("omr");
    if (!(omr & 0x1000)) {
        add("%s", "Stack extension is disabled.");
    } else {
        char sp_letter = (omr & 0x100) ? 'y' : 'x';
        int32_t space = (omr & 0x100) ? space_y : space_x;
        int32_t sp = static_cast<int32_t>(read_reg("sp")), sc = static_cast<int32_t>(read_reg("sc"));
        int32_t sz = static_cast<int32_t>(read_reg("sz"));
        uint32_t ep = read_reg("ep");
        int32_t ext = sp - sc > 0 ? sp - sc : 0;
        int32_t vacant = sz - sp > 0 ? sz - sp : 0;
        add("Extension is located in %c: memory.", sp_letter);
        add("Occupancy: Hardware = %d Extension = %d Vacant ext. entries = %d", sc, ext, vacant);
        if (ext > 0) {
            add("%s", "S:ADDR          LOW        HIGH");
            add("%s", "---------     -------     ------");
            uint32_t a = (ep - 2 * static_cast<uint32_t>(ext)) & 0xffff;
            // Stops when the listing is full: the extension can hold more
            // entries than the 135 lines show.
            for (; a < ep && n < stack_lines_max - 3; a += 2)
                add("%c:$%06x =   $%06x     $%06x", sp_letter, a, read_ext_word(space, a),
                    read_ext_word(space, a + 1));
        } else if (omr & 0x800) {
            add("%s", "{OMR indicates stack wrap}");
        }
        if (omr & 0x200)
            add("%s", "{OMR indicates stack underflow error}");
        if (omr & 0x400)
            add("%s", "{OMR indicates stack overflow error}");
    }
    stack_text[n][0] = 0;
    stack_lines[n] = stack_text[n];
    stack_lines[n + 1] = nullptr;
    return stack_lines;
}
