// The disassembly view: from the first shown address, one instruction per
// row with the pc marked, the label at the address (or the nearest one and
// the offset from it) and the symbolic effective addresses of its operands.
#include <algorithm>
#include <cstring>
#include <string>

#include "asm/dis.h"
#include "commands/dbg_info.h"
#include "commands/src_view.h"
#include "commands/sym_lookup.h"
#include "kernel/core_support.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"

namespace {

// Lists program memory as one decoded instruction per row in the shared view buffer. A pass first
// settles the start address from the scroll amount or the pc, then reads the registers that
// effective addresses depend on, and then walks memory, the length of one instruction giving the
// address of the next row. The disassembler leaves flags and addresses in one record, which the
// annotation step turns into symbolic text. A failed block read is passed on through the global
// src_view_read_failed, which the row loop clears before its first read and tests after each one.
bool read_reg(const char *name, uint32_t *out)
{
    int dev = cur_dev_state->dev_num;
    int group, reg;
    uint32_t value[4] = {0, 0, 0, 0}; // a register may fill up to three words
    bool ok = dev_reg_find(dev, name, &group, &reg) && dev_reg_read(dev, group, reg, value);
    dev_make_current(dev);
    *out = value[0];
    return ok;
}

// Looks the name up without reading a value, so a register the device type lacks can be told from
// one that fails to read.
bool has_reg(const char *name)
{
    int dev = cur_dev_state->dev_num;
    int group, reg;
    bool ok = dev_reg_find(dev, name, &group, &reg) != 0;
    dev_make_current(dev);
    return ok;
}

// Reads the registers of the effective-address record; false after
// reporting the first one that cannot be read.
bool read_ea_registers(dis_ea_info *ea, uint32_t *sr, uint32_t *omr)
{
    uint32_t sp = 0;
    if (!read_reg("sr", sr)) {
        gui_report_error("Error reading register");
        return false;
    }
    if (has_reg("sp"))
        read_reg("sp", &sp);
    if (!read_reg("omr", omr)) {
        gui_report_error("Error reading register");
        return false;
    }
    // The presence of r5 tells eight registers of a kind from four. With four, the upper slots of
    // the record keep the zeros the caller put there.
    int count = has_reg("r5") ? 8 : 4;
    static constexpr char kinds[3] = {'r', 'n', 'm'};
    for (char k : kinds)
        for (int i = 0; i < count; i++) {
            // Kind 'n' and i 3 make the name "n3", whose value goes to ea->n[3].
            char name[4] = {k, static_cast<char>('0' + i), 0, 0};
            uint32_t *slot = k == 'r' ? &ea->r[i] : k == 'n' ? &ea->n[i] : &ea->m[i];
            if (!read_reg(name, slot)) {
                gui_report_error("Error reading register");
                return false;
            }
        }
    return true;
}

} // namespace

// The flag orders differ: the session view lists l before the third
// address, the Assembly window y (third) before l.
std::string src_view_annotation(const dis_ea_info &ea, bool window_order)
{
    struct piece {
        uint32_t flag;
        int32_t space;
        int which; // 0 first, 1 second, 2 third address
    };
    static constexpr piece view_pieces[] = {
        {.flag = 0x01, .space = 0, .which = 0}, {.flag = 0x02, .space = 1, .which = 1},
        {.flag = 0x40, .space = 0, .which = 1}, {.flag = 0x08, .space = 3, .which = 1},
        {.flag = 0x10, .space = 2, .which = 1}, {.flag = 0x04, .space = 2, .which = 2},
        {.flag = 0x20, .space = 1, .which = 2}, {.flag = 0x80, .space = 0, .which = 2},
    };
    static constexpr piece window_pieces[] = {
        {.flag = 0x01, .space = 0, .which = 0}, {.flag = 0x02, .space = 1, .which = 1},
        {.flag = 0x40, .space = 0, .which = 1}, {.flag = 0x04, .space = 2, .which = 2},
        {.flag = 0x08, .space = 3, .which = 1}, {.flag = 0x10, .space = 2, .which = 1},
        {.flag = 0x20, .space = 1, .which = 2}, {.flag = 0x80, .space = 0, .which = 2},
    };
    if (!ea.ea_flags)
        return "";
    std::string text = " ;";
    // The order must match the `which` numbers in the tables above.
    const uint32_t addrs[3] = {ea.p_addr, ea.x_addr, ea.y_addr};
    // Text follows table order, not bit order: for flags 0x0c the session view prints the 0x08
    // piece first, the Assembly window the 0x04 piece.
    for (const piece &p : window_order ? window_pieces : view_pieces)
        if (ea.ea_flags & p.flag)
            text += std::string(coff_format_symbolic_address(p.space, addrs[p.which])).substr(0, 47);
    // An address without a symbol adds no text, so a lone " ;" is dropped.
    return text == " ;" ? "" : text;
}

// The name is right-aligned in 8 characters, then come a plus sign and four digits: 12 past
// "start" gives "   start+0012". Exactly on the symbol, five blanks take the place of the offset.
std::string src_view_label_field(uint32_t addr, int32_t space)
{
    int local = 0;
    int sym = coff_symbol_at_address(addr, space, &local);
    char field[64];
    if (sym == sym_none)
        return std::string(13, ' ');
    const coff_syment &e = dbg_cur()->syms[sym];
    // The mark of a local label counts towards the 8 characters, so a long local name loses one
    // more of its own.
    std::string name = std::string(local ? "_" : "") + coff_symbol_name(&e);
    uint32_t off = addr - e.value;
    if (off)
        snprintf(field, sizeof field, "%8.8s+%04u", name.c_str(), off);
    else
        snprintf(field, sizeof field, "%8.8s     ", name.c_str());
    return field;
}

bool src_view_read_failed;

namespace {

// One block of `row_words` words for a row of program memory, where a
// block read costs one request (the hardware debuggers): 1 read, 0 not
// such a row, -1 the read failed.
int read_row_block(int32_t space, uint32_t a, uint32_t mask, uint32_t *words, uint32_t row_words)
{
    // Keeps the count within the ten words of the block below.
    row_words = std::clamp<uint32_t>(row_words, 1, 10);
    const mem_methods *mm = cur_dev_type->methods;
    // Block reads are for the hardware build, with a block method and one word per address; a
    // result of 0 sends the caller to its word-by-word path.
    if (!fe_hardware_build || !mm->read_words || mem_space_value_words(space) != 1)
        return 0;
    int region = dev_region_find(space, a & mask);
    if (region < 0 || region >= cur_dev_type->region_count ||
        !(cur_dev_type->regions[region].flags & 0x1000))  // program memory
        return 0;
    // With mask 0xffff and eight words, a start of 0xfff8 still fits, since 0xfff8 + 7 is 0xffff.
    // 0xfff9 goes to the word-by-word path, which wraps each address.
    if ((a & mask) + row_words - 1 > mask)  // a row across the top of the space
        return 0;
    uint32_t block[10] = {};
    int ok = mm->read_words(space, a & mask, row_words, block);
    // All ten words are written: those past the row, or every one after a failure, become 0.
    for (uint32_t k = 0; k < 10; k++)
        words[k] = ok && k < row_words ? block[k] : 0;
    return ok ? 1 : -1;
}

}  // namespace

uint32_t src_view_read_insn_words(int32_t space, uint32_t a, uint32_t mask, uint32_t *words,
                                  uint32_t row_words)
{
    const mem_methods *mm = cur_dev_type->methods;
    uint32_t per_value = 1;
    switch (read_row_block(space, a, mask, words, row_words)) {
    case 1:
        return 1;
    case -1:
        // This function never clears the flag, so a caller has to do that before its first read.
        src_view_read_failed = true;
        return 1;
    default:
        break;
    }
    if (mm->read_packed) {
        uint32_t at = a;
        for (int k = 0; k < 10; k++) {
            uint32_t v[2] = {0, 0};
            int step = mm->read_packed(space, at & mask, v, 0);
            // A step below 1 is raised to 1 so that the walk moves forward.
            step = step < 1 ? 1 : step;
            // The step of the first word is what the caller gets, to turn a length in words into
            // addresses: step 2 and a two-word instruction put the next row 4 addresses on.
            if (k == 0)
                per_value = static_cast<uint32_t>(step);
            words[k] = v[0];
            at += static_cast<uint32_t>(step);
        }
    } else {
        for (int k = 0; k < 10; k++) {
            uint32_t v[2] = {0, 0};
            mm->read_word(space, (a + static_cast<uint32_t>(k)) & mask, v);
            words[k] = v[0];
        }
    }
    return per_value;
}

void src_view_disassembly(int scroll, uint32_t pc, int32_t space)
{
    dbg_info *d = dbg_cur();
    if (scroll != src_view_show_pc) {
        // Scrolling counts addresses, not instructions. A negative scroll works through unsigned
        // wrap-around, and the mask below brings the result back into the space.
        d->first_addr += static_cast<uint32_t>(scroll);
    } else if (!(space == d->first_space && pc >= d->first_addr && pc <= d->last_addr)) {
        // Restarts at the pc only when it is outside the addresses drawn last time or in another
        // space; otherwise the listing stays put and the mark moves.
        d->first_addr = pc;
        d->first_space = space;
    }
    int region = dev_region_find(space, pc);
    // Used when the pc lies in no known region.
    uint32_t mask = 0xffff;
    if (region >= 0 && region < cur_dev_type->region_count)
        mask = cur_dev_type->regions[region].addr_mask;
    uint32_t a = d->first_addr & mask;
    d->first_addr = d->view_top = a;
    d->view_extent = mask;
    // A later scroll in the source view takes its file from here, so it opens the file of the
    // listing's top row.
    d->cur_file = coff_source_file_index_at(a, d->first_space);

    int rows = screen_grid.rows < 2 ? 2 : screen_grid.rows > 100 ? 100 : screen_grid.rows;
    int cols = screen_grid.cols < 1 ? 1 : screen_grid.cols > 256 ? 256 : screen_grid.cols;
    for (int i = 1; i < rows; i++) {
        // Instruction text is copied in without padding, and rows after an error are not written
        // at all, so both rely on these blanks.
        memset(src_view_buffer[i], ' ', static_cast<size_t>(cols));
        src_view_buffer[i][cols] = 0;
    }
    dis_ea_info ea{};
    uint32_t sr = 0, omr = 0;
    if (!read_ea_registers(&ea, &sr, &omr)) {
        // Leaves an empty range: a start of 0x100 gives 0x100 to 0xff, which holds no pc, so the
        // next request to show the pc starts afresh.
        d->last_addr = a - 1;
        return;
    }
    // Address digits follow the mask: 0xffff prints four, 0xffffff six, and a mask with bit 24 set
    // eight.
    const char *fmt = (mask & 0x1000000) ? "%s%08x %s %s%s" : (mask & 0x10000) ? "%s%06x %s %s%s"
                                                                                : "%s%04x %s %s%s";
    src_view_read_failed = false;
    for (int i = 1; i < rows; i++) {
        uint32_t words[10] = {};
        uint32_t per_value = src_view_read_insn_words(d->first_space, a, mask, words);
        if (src_view_read_failed) {
            gui_report_error("Error reading memory");
            break;
        }
        ea.pc = a;
        // The record is reused from row to row; without this reset a row could show the addresses
        // of the one before.
        ea.ea_flags = 0;
        char text[dis_text_max + 1] = "";
        int used = cur_core_support && cur_core_support->disassemble
                       ? cur_core_support->disassemble(words, text, sr, omr, &ea)
                       : 0;
        // An undecoded word counts as one, so the listing goes on with the next.
        if (used < 1)
            used = 1;
        std::string row_text(512, '\0');
        snprintf(row_text.data(), row_text.size(), fmt, a == pc ? "=>" : "  ", a,
                 src_view_label_field(a, d->first_space).c_str(), text, src_view_annotation(ea, false).c_str());
        // Cut at the width so the terminator at index cols survives.
        size_t n = strnlen(row_text.c_str(), static_cast<size_t>(cols));
        memcpy(src_view_buffer[i], row_text.c_str(), n);
        a = (a + static_cast<uint32_t>(used) * per_value) & mask;
    }
    // The address before the next instruction, so the range covers all words of the last row.
    d->last_addr = a - 1;
}
