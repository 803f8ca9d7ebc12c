// The register display of "help <register>": title with access and
// address, the register's help lines, and its bits between rulers with
// the bit numbers below.
//
//   --------.-------
//    0 0 0 1 0 0 1 0 < Bit States
//   --------.-------
//    0 0 0 0 0 0 0 0 < Bit Number
//    7 6 5 4 3 2 1 0
//
// The dashed ruler is cut from its start, the bit numbers from their end.
#include <cstdio>
#include <string>

#include "commands/help_cmd.h"
#include "commands/regmem_util.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

// All the rulers are 64 characters long: 64 bits at one column each, or 32 bits at two columns
// each.
constexpr const char *dash_ruler =
    "--------.-------.-------.-------.-------.-------.-------.-------";
// The num1 pair gives the tens and units of bits 63 to 0 without gaps; the num2 pair covers bits
// 31 to 0 with a blank before each digit.
constexpr const char *num1_hi = "6666555555555544444444443333333333222222222211111111110000000000";
constexpr const char *num1_lo = "3210987654321098765432109876543210987654321098765432109876543210";
constexpr const char *num2_hi = " 3 3 2 2 2 2 2 2 2 2 2 2 1 1 1 1 1 1 1 1 1 1 0 0 0 0 0 0 0 0 0 0";
constexpr const char *num2_lo = " 1 0 9 8 7 6 5 4 3 2 1 0 9 8 7 6 5 4 3 2 1 0 9 8 7 6 5 4 3 2 1 0";

// The last n characters of a fixed ruler.
std::string tail(const char *text, size_t n) {
    // The numbers count down to 0 at the right, so the end of the text fits any width: 16
    // characters of num2_lo give bits 7 to 0.
    std::string s(text);
    return n >= s.size() ? s : s.substr(s.size() - n);
}

// Rounds the highest writable bit up to a display width of 8, 16, 24 or 32: 0xffff gives 16,
// 0x10000 gives 24 and 0 gives 8.
int low_bits(uint32_t writable) {
    if (writable > 0xffffff) return 32;
    if (writable > 0xffff) return 24;
    return writable > 0xff ? 16 : 8;
}

void add_bits(std::string &line, uint32_t word, int bits, bool wide) {
    for (int b = bits - 1; b >= 0; b--) {
        if (wide) line += ' ';
        line += ((word >> b) & 1) ? '1' : '0';
    }
}

} // namespace

void cmd_help_show_register(int g, int r) {
    const reg_desc *d = rm_reg_desc(g, r);
    if (!d || !cur_dev_type) return;
    const reg_group &grp = cur_dev_type->groups[g];
    uint32_t flags = dev_type_flags_of(cur_dev_type);
    uint32_t writable = d->writable;
    // The cap affects only the width from low_bits, which then shows the low word with 16 bits at
    // most.
    if (cur_dev_type->core_id == 714 && writable > 0xfffe &&
        ((d->attrs & 0x10000000) || (d->attrs & 0x200000) ||
         ((d->attrs & 0x2000000) && !(d->attrs & 2))))
        writable = 0xffff;
    char line[160];
    if (d->attrs & 0x60) {
        const char *access = (d->attrs & 0x60) == 0x60 ? "Read-Write"
                             : (d->attrs & 0x20)       ? "Read-Only"
                                                       : "Write-Only";
        uint32_t addr = grp.base + d->offset;
        // The shown address is cut to 16 bits, so 0xffff80 appears as ff80.
        if (flags & 0x800) addr &= 0xffff;
        snprintf(line, sizeof line,
                 grp.y_space ? "%s %s register. Y:%04x" : "%s %s register. X:%04x", access,
                 grp.name, addr);
    } else {
        snprintf(line, sizeof line, "%s register", grp.name);
    }
    gui_print_line(line);
    for (const char *const *h = d->help; h && *h; h++)
        gui_print_line(*h);
    // The three-word attribute wins when both are set. v[0] is the low word and v[2] the top one,
    // so the bits are added from v[2] down.
    bool three = d->attrs & 4, two = !three && (d->attrs & 2);
    // These registers get only their title and help lines; the value is not read.
    if (three && (flags & 0x2000000)) return;
    uint32_t v[3] = {0, 0, 0};
    int dev = dev_working();
    if (!dev_reg_read(dev, g, r, v)) {
        gui_report_error("Error reading register");
        return;
    }
    // Three words need the narrow form: 8 + 24 + 24 bits fill 56 columns, while two columns a bit
    // would take 112, more than the rulers have.
    bool narrow = three || (two && (flags & 0x6000000));
    int mid_bits = (flags & 0x10000000) ? 16 : (flags & 0x2000000) ? 32 : 24;
    std::string bits;
    int width = 0;
    if (three) {
        add_bits(bits, v[2], 8, !narrow);
        width += 8;
    }
    if (three || two) {
        add_bits(bits, v[1], mid_bits, !narrow);
        width += mid_bits;
    }
    int lb = low_bits(writable);
    add_bits(bits, v[0], lb, !narrow);
    width += lb;
    // Rulers and bits share this width: a 16-bit register in the wide form takes 32 columns.
    size_t n = narrow ? static_cast<size_t>(width) : static_cast<size_t>(2 * width);
    std::string ruler = std::string(dash_ruler).substr(0, n);
    gui_print_line(ruler.c_str());
    gui_print_line((bits + " < Bit States").c_str());
    gui_print_line(ruler.c_str());
    gui_print_line((tail(narrow ? num1_hi : num2_hi, n) + " < Bit Number").c_str());
    gui_print_line(tail(narrow ? num1_lo : num2_lo, n).c_str());
}
