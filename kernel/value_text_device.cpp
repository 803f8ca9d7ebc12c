// Value text of the current device's registers, memory and instruction
// lines: reads the words through the device access layer and the type's
// memory methods, then formats them with the pure formatters.
#include <cstdio>
#include <cstring>

#include "kernel/core_support.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/value_text.h"

// Turns registers, memory values and instructions of the current device into text: raw words are
// collected first, then handed to the vt_ formatters with the type's flags. Groups and registers
// are checked against the type's tables before they index them. dbg_disasm_line gathers status
// registers, four words and the address registers, lets the core's disassembler set the length and
// effective addresses, then adds symbols, a warning and the address part. Its address record is
// shared static state, rebuilt for each line, so two lines cannot be produced at the same time.
// The symbol hook starts null and is tested before each use.
const char *(*dbg_symbolic_address)(int32_t space, uint32_t addr);

namespace {

// Without a current type the flags are 0 and the formatters fall to their default widths, for
// example eight digits for an address.
uint32_t type_flags() { return cur_dev_type ? dev_type_flags_of(cur_dev_type) : 0; }

// Null covers a missing type, an index outside the tables and a group without registers, so
// callers need only the one test.
const reg_desc *reg_row(int group, int reg)
{
    if (!cur_dev_type || group < 0 || group >= cur_dev_type->group_count)
        return nullptr;
    const periph_ops *ops = cur_dev_type->groups[group].ops;
    if (!ops || !ops->reg_table || reg < 0 || static_cast<uint32_t>(reg) >= ops->reg_count)
        return nullptr;
    return &ops->reg_table[reg];
}

uint32_t region_width(int32_t space, uint32_t addr)
{
    // The count is tested first because the result of dev_region_find is used as an index. Width 0
    // names no width, which vt_format_mem shows as one word of eight hexadecimal digits.
    if (!cur_dev_type || cur_dev_type->region_count <= 0)
        return 0;
    return cur_dev_type->regions[dev_region_find(space, addr)].width;
}

// Reads a register of the current device by name; 0 when the type has no
// register of that name, -1 when it cannot be read.
int read_named(const char *name, uint32_t *value)
{
    int group, reg;
    // A missing name leaves *value as it was, so callers set it to 0 beforehand and treat only a
    // negative result as a failure.
    if (!dev_reg_find(dev_working(), name, &group, &reg))
        return 0;
    // A register may span three words; the read gets room for them, though only the low word is
    // handed back.
    uint32_t words[3] = {};
    if (!reg_row(group, reg) || !dev_reg_read(dev_working(), group, reg, words))
        return -1;
    *value = words[0];
    return 1;
}

} // namespace

int dbg_fmt_reg(int group, int reg, int format, char *out, size_t size)
{
    uint32_t words[3] = {};
    const reg_desc *row = reg_row(group, reg);
    if (!row || !dev_reg_read(dev_working(), group, reg, words)) {
        gui_report_error("Error reading register");
        if (size)
            *out = 0;
        return 0;
    }
    vt_format_reg(type_flags(), row->attrs, words, format, out, size);
    return 1;
}

int dbg_fmt_mem_value(int32_t space, uint32_t addr, const uint32_t *value, int format, char *out,
                      size_t size, const char *fw)
{
    uint32_t V = region_width(space, addr);
    // The second word is touched only when the region holds two-word values, so a caller with a
    // one-word region may pass a pointer to a single word.
    uint32_t w[2] = {value[0], (V & 2) ? value[1] : 0};
    vt_format_mem(type_flags(), V, w, format, fw, out, size);
    return 1;
}

int dbg_fmt_mem(int32_t space, uint32_t addr, int format, char *out, size_t size, const char *fw)
{
    uint32_t w[2] = {};
    if (!cur_dev_type || !cur_dev_type->methods || !cur_dev_type->methods->read_word ||
        !cur_dev_type->methods->read_word(space, addr, w)) {
        // A word that could not be read has no value to show.
        if (size)
            *out = 0;
        return 0;
    }
    dbg_fmt_mem_value(space, addr, w, format, out, size, fw);
    return 1;
}

int dbg_fmt_mem_word(int region, uint32_t addr, int format, char *out, size_t size,
                     uint32_t value)
{
    if (!cur_dev_type || region < 0 || region >= cur_dev_type->region_count) {
        if (size)
            *out = 0;
        return 0;
    }
    const mem_region &rg = cur_dev_type->regions[region];
    uint32_t w[2] = {value, 0};
    // For a two-word region the caller's single word is not enough: it is dropped and both words
    // are read from the region's space. They start as 0, which is what gets formatted when the
    // type has no read method.
    if ((rg.width & 0xff400003) & 2) {
        w[0] = 0;
        if (cur_dev_type->methods && cur_dev_type->methods->read_word)
            cur_dev_type->methods->read_word(rg.space, addr, w);
    }
    // This formatter leaves the text empty when the buffer is shorter than dbg_value_text_max, and
    // the length returned is then 0.
    vt_format_mem_word(type_flags(), rg.width, w, format, out, size);
    return static_cast<int>(strlen(out));
}

void dbg_fmt_addr(uint32_t addr, char *out, size_t size) { vt_format_addr(type_flags(), addr, out, size); }

namespace {

// The kernel's one effective-address record, filled for every line.
dis_ea_info disasm_ea;

// Ties one bit of ea_flags to the address field it speaks of and the space in which that address
// is looked up.
struct ea_note {
    uint32_t flag;
    int which;  // 0 p_addr, 1 x_addr, 2 y_addr
    int32_t space;
};
// The order here is the order of the symbols on the line. One field can serve several spaces:
// x_addr is looked up in x for 0x2, but in p for 0x40.
constexpr ea_note ea_notes[] = {
    {.flag = 0x1, .which = 0, .space = space_p},  {.flag = 0x2, .which = 1, .space = space_x},
    {.flag = 0x40, .which = 1, .space = space_p}, {.flag = 0x4, .which = 2, .space = space_y},
    {.flag = 0x8, .which = 1, .space = space_l},  {.flag = 0x10, .which = 1, .space = space_y},
    {.flag = 0x20, .which = 2, .space = space_x}, {.flag = 0x80, .which = 2, .space = space_p},
};

void append(char *out, size_t size, const char *s)
{
    // The length is measured on every call, so text that no longer fits is cut and the NUL stays
    // within size.
    size_t len = strlen(out);
    if (len + 1 < size)
        snprintf(out + len, size - len, "%s", s);
}

// r0-r7, n0-n7, m0-m7 into the record; types without r5 have a1 and b1 in
// the places of r4 and r5.  Returns 0 when a register cannot be read.
int read_address_registers(dis_ea_info *ea)
{
    uint32_t probe;
    // The presence of r5 decides between the layouts: eight registers of each kind, or four with
    // a1 and b1 filling the gap.
    bool eight = read_named("r5", &probe) == 1;
    int count = eight ? 8 : 4;
    for (int i = 0; i < count; i++) {
        char name[16];
        const char prefixes[3] = {'r', 'n', 'm'};
        uint32_t *dst[3] = {&ea->r[i], &ea->n[i], &ea->m[i]};
        for (int k = 0; k < 3; k++) {
            snprintf(name, sizeof name, "%c%d", prefixes[k], i);
            // Only an unreadable register stops the line; one the type does not have keeps the 0
            // of the cleared record.
            if (read_named(name, dst[k]) < 0)
                return 0;
        }
    }
    if (!eight) {
        if (read_named("a1", &ea->r[4]) < 0 || read_named("b1", &ea->r[5]) < 0)
            return 0;
    }
    return 1;
}

} // namespace

int dbg_disasm_line(int32_t space, uint32_t addr, char *out, size_t size, int byte_flag)
{
    if (size)
        *out = 0;
    // Reports one word with an empty text, so a caller that advances by the result still moves on.
    if (!cur_dev_type || !cur_dev_type->methods || size == 0)
        return 1;
    uint32_t F = type_flags();
    // Bits above the type's word are dropped before decoding: with vt_words24, 0x12345678 becomes
    // 0x345678.
    uint32_t mask = F & vt_words24 ? 0xffffff : F & vt_data16 ? 0xffff : 0xffffffff;
    // Cleared for each line, or flags and addresses left by the previous instruction would produce
    // notes on this one.
    dis_ea_info *ea = &disasm_ea;
    *ea = dis_ea_info{};
    uint32_t sr = 0, omr = 0;
    if (read_named("sr", &sr) < 0 || read_named("omr", &omr) < 0) {
        gui_report_error("Error reading register");
        return -1;
    }

    // The instruction words, each read after the units of the one before.
    const mem_methods *mm = cur_dev_type->methods;
    // Four words are fetched before decoding because the instruction's length is known only once
    // the disassembler has run.
    uint32_t words[4] = {};
    bool failed[4] = {};
    uint32_t pos = addr;
    for (int i = 0; i < 4; i++) {
        uint32_t v[2] = {};
        int units;
        if (mm->read_packed)
            units = mm->read_packed(space, pos, v, byte_flag);
        else
            units = mm->read_word && mm->read_word(space, pos, v) ? 1 : 0;
        // A failed read still advances by one unit so the following words can be tried. The
        // failure is only noted here, since the word may lie beyond the instruction.
        if (units <= 0) {
            units = 1;
            failed[i] = true;
        }
        words[i] = v[0] & mask;
        pos += static_cast<uint32_t>(units);
    }

    ea->pc = addr;
    if (!read_address_registers(ea)) {
        gui_report_error("Error reading register");
        return -1;
    }
    char text[dis_text_max + 1];
    int n;
    if (cur_core_support && cur_core_support->disassemble) {
        n = cur_core_support->disassemble(words, text, sr, omr, ea);
    } else {
        // Without a disassembler the line shows the low 24 bits as a one-word constant.
        snprintf(text, sizeof text, "dc $%06x", unsigned(words[0] & 0xffffff));
        n = 1;
    }
    if (n <= 0)
        n = 1;

    char body[dbg_line_text_max];
    snprintf(body, sizeof body, "%s", text);
    if (ea->ea_flags) {
        size_t mark = strlen(body);
        // The separator goes in before it is known whether a symbol exists; if nothing follows its
        // two characters, the test after the loop cuts the text back to mark.
        append(body, sizeof body, " ;");
        for (const ea_note &note : ea_notes) {
            if (!(ea->ea_flags & note.flag) || !dbg_symbolic_address)
                continue;
            uint32_t a = note.which == 0 ? ea->p_addr : note.which == 1 ? ea->x_addr : ea->y_addr;
            const char *sym = dbg_symbolic_address(note.space, a);
            if (sym)
                append(body, sizeof body, sym);
        }
        if (strlen(body) == mark + 2)
            body[mark] = 0;
    }
    bool missing = false;
    // Only words that belong to the instruction count: with n = 1 a failure in words[1] gives no
    // warning.
    for (int i = 0; i < n && i < 4; i++)
        missing |= failed[i];
    if (missing) {
        append(body, sizeof body, " ;*** MEMORY LOCATION DOESN'T EXIST");
        if (screen_grid.cols > 0 && strlen(body) > static_cast<size_t>(screen_grid.cols))
            body[screen_grid.cols] = 0;
    }

    // The address part: region name, address and words in their widths.
    int adigits = F & vt_addr_short ? 4 : F & vt_addr19 ? 4 : F & vt_eight_digit_pc ? 8 : 6;
    int wdigits = F & vt_words32 ? 8 : F & vt_words24 ? 6 : 4;
    const char *rname = cur_dev_type->region_count > 0
                            ? cur_dev_type->regions[dev_region_find(space, addr)].name
                            : "p";
    int len = snprintf(out, size, "%s:$%0*x %0*x ", rname, adigits, addr, wdigits, words[0]);
    // snprintf returns the length the full text would have had, so len can pass size once the text
    // is cut. The test then stops the loop before size - len could wrap around.
    for (int i = 1; i < n && i < 4 && len >= 0 && static_cast<size_t>(len) < size; i++)
        len += snprintf(out + len, size - len, "%0*x ", wdigits, words[i]);
    if (len >= 0 && static_cast<size_t>(len) < size) {
        // A one-word line gets blanks as wide as a second word, so its "=" stands in the same
        // column as that of a two-word line.
        if (n == 1)
            snprintf(out + len, size - len, "%*s = %s", wdigits, "", body);
        else
            snprintf(out + len, size - len, "= %s", body);
    }
    return n;
}
