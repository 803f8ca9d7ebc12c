// The change display: after a stop, and when the `display` command asks,
// the registers and memory locations enabled for display (those read or
// written highlighted), the watch list and the instruction at the pc; and
// the register cursor that walks the current type's registers.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core_support.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/value_text.h"

// Turns the current device's register flags and region display lists into printed lines.
// dbg_mark_changes decides which registers are shown, has the memory lists rebuilt and then calls
// dbg_print_changes, which prints registers group by group, then memory region by region, the
// watch list if asked for, and the instruction at the pc. The printing half reads the shown bit
// and the shown lists as it finds them, so calling it alone repeats the last marking. Both work on
// cur_dev_type and cur_dev_debug, as does the register cursor at the end, which wraps around over
// the groups.
void (*dbg_print_watches)();

namespace {

constexpr int piece_max = 50;
constexpr int default_per_row = 4;

// Null for a group without a register table and for a register outside it; the unsigned compare
// turns a negative r into a huge number, so that is rejected too. g is not checked.
const reg_desc *desc_of(int g, int r)
{
    const periph_ops *ops = cur_dev_type->groups[g].ops;
    return ops && ops->reg_table && static_cast<uint32_t>(r) < ops->reg_count ? &ops->reg_table[r]
                                                                             : nullptr;
}

// A group without operations or a table counts as 0 registers, so loops bounded by this count skip
// it and may use desc_of without a null check.
int reg_count(int g)
{
    const periph_ops *ops = cur_dev_type->groups[g].ops;
    return ops && ops->reg_table ? static_cast<int>(ops->reg_count) : 0;
}

// Paints a screenful at a time while the device shows its session.
struct paged_output {
    // Set once by start, so that the begin and end calls stay paired even if the view mode changes
    // during the output. Each start needs a finish on every way out.
    bool paging;
    int lines;
    void start()
    {
        paging = cur_dev_debug && cur_dev_debug->view_mode == 0;
        lines = 0;
        if (paging)
            fe_begin_update();
    }
    void print(const char *text)
    {
        gui_print_line(text);
        if (paging && screen_grid.session_rows > 0 && ++lines >= screen_grid.session_rows) {
            fe_end_update();
            fe_begin_update();
            lines = 0;
        }
    }
    void finish()
    {
        if (paging)
            fe_end_update();
    }
};

// The first matching bit wins: with both the hex and decimal bits set (0x5000) the value prints in
// hex. No radix bit means a fraction.
int radix_of(uint32_t f)
{
    if (f & dbg_reg_radix_hex)
        return fmt_hex;
    if (f & dbg_reg_radix_dec)
        return fmt_decimal;
    if (f & dbg_reg_radix_unsigned)
        return fmt_unsigned;
    return fmt_fraction;
}

// One entry of a register row; returns 0 when the register cannot be read.
int put_piece(std::string &row, int g, int r, int piece, int name_w, bool *shown)
{
    uint32_t f = cur_dev_debug->reg_flags[g].flags[r];
    const reg_desc *d = desc_of(g, r);
    if (piece > piece_max)
        piece = piece_max;
    // A register that is not shown still fills its piece with blanks, so that the entries after it
    // in a layout row keep their columns.
    if (!d || !(f & dbg_reg_shown)) {
        row.append(static_cast<size_t>(piece), ' ');
        return 1;
    }
    char value[dbg_value_text_max];
    if (!dbg_fmt_reg(g, r, radix_of(f), value, sizeof value))
        return 0;
    const char *suffix = cur_dev_type->groups[g].suffix;
    std::string name = d->name;
    if (suffix)
        name += suffix;
    std::string text;
    if (static_cast<int>(name.size()) < name_w)
        text.append(static_cast<size_t>(name_w) - name.size(), ' ');
    text += name;
    text += '=';
    // The value is right-aligned in the piece: with piece 16, name width 3, name "x0" and a
    // seven-character value, " x0=" takes 4 and 5 blanks follow. The braces of a written register
    // are not counted, so such an entry comes out two characters wider.
    int pad = piece - static_cast<int>(text.size()) - static_cast<int>(strlen(value));
    if (pad > 0)
        text.append(static_cast<size_t>(pad), ' ');
    if (f & dbg_reg_was_written) {
        text += '{';
        text += value;
        text += '}';
    } else {
        text += value;
    }
    // A name or value wider than its piece must not run into the entry
    // before it.
    if (!row.empty() && row.back() != ' ' && text.front() != ' ')
        row += ' ';
    row += text;
    *shown = true;
    return 1;
}

// Prints the row without its trailing blanks, or drops it when no register in it was shown, so a
// layout row of blanks leaves no empty line. The row is emptied either way; the caller resets its
// shown flag.
void end_row(paged_output &out, std::string &row, bool shown)
{
    if (shown) {
        size_t e = row.find_last_not_of(' ');
        row.erase(e == std::string::npos ? 0 : e + 1);
        if (!row.empty())
            out.print(row.c_str());
    }
    row.clear();
}

// The registers of one group by its layout, or four to a row without one.
int print_group(paged_output &out, int g)
{
    const reg_layout *layout = cur_core_support && cur_core_support->reg_layout_of
                                   ? cur_core_support->reg_layout_of(cur_dev_state->type_index, g)
                                   : nullptr;
    std::string row;
    bool shown = false;
    if (layout) {
        for (int i = 0; i < layout->count; i++) {
            const reg_layout_entry &e = layout->entries[i];
            // Entry values below reg_layout_gap end the row, the gap value itself adds blanks, and
            // other values are register numbers. A number beyond the group's table is passed over
            // without taking up any columns.
            if (e.reg < reg_layout_gap) {
                end_row(out, row, shown);
                shown = false;
            } else if (e.reg == reg_layout_gap) {
                row.append(static_cast<size_t>(e.piece_width < piece_max ? e.piece_width : piece_max), ' ');
            } else if (e.reg < reg_count(g) &&
                       !put_piece(row, g, e.reg, e.piece_width, e.name_width, &shown)) {
                return 0;
            }
        }
        end_row(out, row, shown);
        return 1;
    }
    int name_w = 0;
    const char *suffix = cur_dev_type->groups[g].suffix;
    // The widest name is taken over all registers, hidden and unshown ones included, so the
    // columns do not move when the selection changes.
    for (int r = 0; r < reg_count(g); r++) {
        const reg_desc *d = desc_of(g, r);
        int w = static_cast<int>(strlen(d->name) + (suffix ? strlen(suffix) : 0));
        name_w = w > name_w ? w : name_w;
    }
    int piece = name_w + 13, in_row = 0;  // "name=" and an eleven-character value, two blanks
    for (int r = 0; r < reg_count(g); r++) {
        if (desc_of(g, r)->attrs & reg_attr_hidden)
            continue;
        // Without a layout the shown registers close up: unshown ones are skipped here and never
        // reach the blank filling in put_piece.
        if (!(cur_dev_debug->reg_flags[g].flags[r] & dbg_reg_shown))
            continue;
        if (!put_piece(row, g, r, piece, name_w, &shown))
            return 0;
        if (++in_row == default_per_row) {
            end_row(out, row, shown);
            shown = false;
            in_row = 0;
        }
    }
    end_row(out, row, shown);
    return 1;
}

// The shown addresses of one region; false when a user break or a failed
// read ended it.
bool print_region(paged_output &out, int i)
{
    const mem_region &rg = cur_dev_type->regions[i];
    const dbg_range *list = cur_dev_debug->region_display[i].shown;
    int width = 15;
    if (cur_core_support && cur_core_support->space_width && rg.space >= 0 &&
        rg.space < core_space_width_count)
        width = cur_core_support->space_width[rg.space];
    bool labels = cur_dev_debug->display_labels != 0;
    // A label follows its value on the line, so labelled addresses get a line each.
    int per_line = labels ? 1 : width <= 16 ? 4 : 2;
    bool multi = ((rg.width & 0xff400003) & 2) != 0;

    std::string line;
    int in_line = 0;
    for (const dbg_range *n = list; n; n = n->next) {
        if (!n->value)
            continue;
        uint32_t a = n->start;
        for (;;) {
            if (fe_poll_user_break())
                return false;
            if (line.empty()) {
                char addr[16];
                dbg_fmt_addr(a, addr, sizeof addr);
                line = std::string(rg.name) + ":$" + addr + "=";
            }
            int fmt = static_cast<int>(dbg_mem_fmt_get(i, a));
            char value[dbg_value_text_max];
            int words = dbg_fmt_mem(rg.space, a, fmt ? fmt : fmt_hex, value, sizeof value);
            if (words == 0) {
                // No value for a word that could not be read; nor for the
                // rest, which the same failure would meet.
                gui_report_error("Error reading memory");
                return false;
            }
            int pad = width - static_cast<int>(strlen(value));
            if (pad > 0)
                line.append(static_cast<size_t>(pad), ' ');
            line += n->value == dbg_shown_marked ? std::string("{") + value + "}" : value;
            if (labels && dbg_symbolic_address)
                line += dbg_symbolic_address(rg.space, a);
            in_line++;
            uint32_t next = a + static_cast<uint32_t>(words > 0 ? words : 1);
            // The second test catches an address that wraps past the top of 32 bits, which would
            // otherwise keep the loop running.
            bool last = next > n->end || next <= a;
            // Plain regions break lines at address multiples of per_line, not after a count: from
            // $5 with four per line, 5, 6 and 7 share a line and the next starts at $8. Multi and
            // labelled output counts entries instead.
            bool full = multi || labels ? in_line == per_line : next % per_line == 0;
            // Plain and marked addresses lie in separate nodes, so a line runs on into an
            // adjoining shown node: plain 0..1 and marked 2..2 print together as one line.
            bool continues = last && n->next && n->next->value && n->next->start == n->end + 1;
            if (full || (last && !continues)) {
                out.print(line.c_str());
                line.clear();
                in_line = 0;
            }
            if (last)
                break;
            a = next;
        }
    }
    if (!line.empty())
        out.print(line.c_str());
    return true;
}

} // namespace

void dbg_mark_changes(int show_watches)
{
    if (!cur_dev_type || !cur_dev_debug || !cur_dev_debug->reg_flags)
        return;
    for (int g = 0; g < cur_dev_type->group_count; g++) {
        for (int r = 0; r < reg_count(g); r++) {
            if (desc_of(g, r)->attrs & reg_attr_hidden)
                continue;
            uint32_t &f = cur_dev_debug->reg_flags[g].flags[r];
            // A register shows if it is always on, or if its condition matches what happened:
            // on-write with was-written (0x80040) shows, on-write with only was-read (0x40040)
            // does not. The else branch clears the bit left by the previous marking.
            bool show = (f & dbg_reg_on) || ((f & dbg_reg_on_read) && (f & dbg_reg_was_read)) ||
                        ((f & dbg_reg_on_write) && (f & dbg_reg_was_written));
            f = show ? f | dbg_reg_shown : f & ~uint32_t{dbg_reg_shown};
        }
    }
    // The rebuild has to come before the printing, which reads the shown lists it produces.
    dbg_mem_tags_rebuild();
    dbg_print_changes(show_watches);
}

void dbg_print_changes(int show_watches)
{
    if (!cur_dev_type || !cur_dev_debug || !cur_dev_state || !cur_dev_debug->reg_flags)
        return;
    paged_output out{};
    out.start();
    for (int g = 0; g < cur_dev_type->group_count; g++) {
        // A register that cannot be read ends the whole display, memory and instruction included;
        // finish still runs to close the open update.
        if (!print_group(out, g)) {
            out.finish();
            return;
        }
    }
    if (cur_dev_debug->region_display) {
        // A user break or failed read skips the remaining regions only; the watches and the
        // instruction line still follow.
        for (int i = 0; i < cur_dev_type->region_count; i++)
            if (!print_region(out, i))
                break;
    }
    if (show_watches && dbg_print_watches)
        dbg_print_watches();
    char line[dbg_line_text_max];
    if (dbg_disasm_line(space_p, cur_dev_state->pc, line, sizeof line, 0) >= 0) {
        int cols = screen_grid.cols > 0 ? screen_grid.cols : 80;
        // With 80 columns a text of 100 characters goes out as 80 and 20. The second part is not
        // split again.
        if (static_cast<int>(strlen(line)) > cols - 1) {
            std::string first(line, static_cast<size_t>(cols));
            out.print(first.c_str());
            out.print(line + cols);
        } else {
            out.print(line);
        }
    }
    out.finish();
}

// Steps forward, passing over empty groups: with groups of 8, 0 and 4 registers, register 7 of
// group 0 is followed by register 0 of group 2. *group must be a valid index on entry. The guard
// ends the search when no group has registers.
void dev_reg_next(int *reg, int *group)
{
    if (!cur_dev_type || cur_dev_type->group_count <= 0)
        return;
    int g = *group, r = *reg + 1;
    for (int guard = 0; r >= reg_count(g) && guard <= cur_dev_type->group_count; guard++) {
        g = (g + 1) % cur_dev_type->group_count;
        r = 0;
    }
    *group = g;
    *reg = r;
}

void dev_reg_prev(int *reg, int *group)
{
    if (!cur_dev_type || cur_dev_type->group_count <= 0)
        return;
    int g = *group, r = *reg;
    // r is one past the wanted register here, so 0 means the previous group is needed, and an
    // empty group yields 0 again and is passed over. With groups of 8, 0 and 4, stepping back from
    // register 0 of group 2 gives r = 8 in group 0, stored as 7.
    for (int guard = 0; r <= 0 && guard <= cur_dev_type->group_count; guard++) {
        g = (g + cur_dev_type->group_count - 1) % cur_dev_type->group_count;
        r = reg_count(g);
    }
    *group = g;
    *reg = r - 1;
}
