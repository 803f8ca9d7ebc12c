// The device tables of the help command: the stack levels, the pins with
// their states, the on-chip io registers by address, the memory map, the
// ports, the register groups with their registers, and the memory regions.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/cmd_exec.h"
#include "commands/help_cmd.h"
#include "commands/regmem_util.h"
#include "kernel/core_support.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

// Prints tables that describe the current device, one text line at a time through gui_print_line.
// Most of the functions walk the row arrays of cur_dev_type and print nothing when no type is set.
// The tables with several cells to a line collect them in a column_printer, which the caller has
// to flush after its last cell. Pin states and live region ends come from cur_dev_state, and the
// stack table reads device registers, moving the stack pointer while it runs and putting it back
// afterwards. Long tables poll cmd_help_user_stop, where a negative result ends the output early.
void set_view_session() {
    if (cur_dev_debug) cur_dev_debug->view_mode = 0;
}

// Callers test bit 0x800 here to cut addresses to 16 bits.
uint32_t type_flags() {
    return dev_type_flags_of(cur_dev_type);
}

// Collects fixed-width columns and prints a line when it is full.
struct column_printer {
    // used counts the cells waiting in line; it returns to 0 at each flush.
    int width, per_line, used = 0;
    std::string line;
    void add(const char *text) {
        std::string cell(text);
        // The last cell of a line is not padded. A cell of width characters or more is neither cut
        // nor followed by a blank, so it pushes later columns to the right.
        if (used + 1 < per_line && cell.size() < static_cast<size_t>(width))
            cell.resize(static_cast<size_t>(width), ' ');
        line += cell;
        if (++used == per_line) flush();
    }
    // There is no destructor to do this, so a partly filled last line is lost unless the caller
    // flushes. With no cells waiting nothing is printed, so an extra call adds no blank line.
    void flush() {
        if (used) {
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            gui_print_line(line.c_str());
        }
        line.clear();
        used = 0;
    }
};

} // namespace

// ssh and ssl give the entry that sp selects, so each level is written to sp before the two are
// read. Once the first write has been tried, every way out must write kept back, or the program
// would go on with a wrong stack pointer.
void help_show_stack() {
    int dev = dev_working();
    int gsp, rsp, gsh, rsh, gsl, rsl;
    if (!dev_reg_find(dev, "sp", &gsp, &rsp) || !dev_reg_find(dev, "ssh", &gsh, &rsh) ||
        !dev_reg_find(dev, "ssl", &gsl, &rsl))
        return;
    uint32_t kept[3] = {0, 0, 0};
    if (!dev_reg_read(dev, gsp, rsp, kept)) {
        gui_report_error("Error reading stack");
        return;
    }
    // The low four bits are the level; bits 0x10 and 0x20 are the error flags tested at the end.
    // For example, 0x23 is level 3 with underflow.
    int current = static_cast<int>(kept[0] & 0xf);
    gui_print_line("SP    SSH     SSL    STACK LEVEL");
    gui_print_line("-- -------- -------- -----------");
    for (int level = 15; level >= 0; level--) {
        if (cmd_help_user_stop(0) < 0) break;
        uint32_t sp[3] = {static_cast<uint32_t>(level), 0, 0}, ssh[3] = {0, 0, 0},
                 ssl[3] = {0, 0, 0};
        // Level 0 is shown as zeros without touching the device.
        if (level > 0) {
            if (!dev_reg_write(dev, gsp, rsp, sp) || !dev_reg_read(dev, gsh, rsh, ssh) ||
                !dev_reg_read(dev, gsl, rsl, ssl)) {
                dev_reg_write(dev, gsp, rsp, kept);
                gui_report_error("Error reading stack");
                return;
            }
        }
        char line[64];
        snprintf(line, sizeof line, "{   %08x %08x level %02d}", ssh[0], ssl[0], level);
        // Index 3 is the blank just before the ssh value. With current at 3, levels 15 to 4 are
        // printed without the opening brace, level 3 gets the '>' and levels 2 to 0 keep the brace
        // only.
        if (level == current) line[3] = '>';
        gui_print_line(level > current ? line + 1 : line);
    }
    // Also reached when the user stops the listing, so sp is restored then too.
    dev_reg_write(dev, gsp, rsp, kept);
    // Underflow is tested first, so with both bits set only underflow is reported.
    if (kept[0] & 0x20)
        gui_print_line("{  STACK POINTER INDICATES STACK UNDERFLOW ERROR  }");
    else if (kept[0] & 0x10)
        gui_print_line("{  STACK POINTER INDICATES STACK OVERFLOW ERROR  }");
}

void help_show_pins() {
    gui_print_line(
        "pin_index port_index:bit_number pin_name1,pin_name2,pin_name3 input_val,output_val");
    if (!cur_dev_type || !cur_dev_state) return;
    column_printer out{.width = 37, .per_line = 2};
    int number = 0;
    for (int i = 0; i < cur_dev_type->pin_count; i++) {
        const pin_row &pin = cur_dev_type->pins[i];
        // Pins that this derivative lacks are skipped before number is raised, so the printed
        // numbers have no gaps.
        if (!(pin.deriv & cur_dev_type->deriv_bit)) continue;
        if (cmd_help_user_stop(0) < 0) break;
        int bit = 0;
        // Finds the lowest set bit: mask 0x8 gives 3. The limit of 31 ends the search for an empty
        // mask.
        while (bit < 31 && !(pin.mask & (1u << bit)))
            bit++;
        char names[128], cell[160];
        snprintf(names, sizeof names, "%3d %d:%2d %s%s%s%s%s", ++number, pin.group, bit, pin.name,
                 pin.alt1 && *pin.alt1 ? "," : "", pin.alt1 ? pin.alt1 : "",
                 pin.alt2 && *pin.alt2 ? "," : "", pin.alt2 ? pin.alt2 : "");
        // Cuts the name part to 30 characters. The state adds 6, as in " {1,H}", so a cell has at
        // most 36 and fits the column width of 37 with a blank to spare.
        names[30] = 0;
        const pin_group &pg = dev_pins(cur_dev_state)[pin.group].cur;
        // The input is x unless its known bit is set; only then does levels decide between 1 and
        // 0.
        const char *in = !(pg.known & pin.mask) ? " {x," : (pg.levels & pin.mask) ? " {1," : " {0,";
        // The output is x while the mode_b bit is clear; otherwise mode_a selects H or L.
        const char *outv = !(pg.mode_b & pin.mask) ? "x}" : (pg.mode_a & pin.mask) ? "H}" : "L}";
        snprintf(cell, sizeof cell, "%s%s%s", names, in, outv);
        out.add(cell);
    }
    out.flush();
}

void help_show_io() {
    if (!cur_dev_type) return;
    column_printer out{.width = 24, .per_line = 3};
    uint32_t amask = (type_flags() & 0x800) ? 0xffff : 0xffffffff;
    for (int i = 0; i < cur_dev_type->region_count; i++) {
        const mem_region &m = cur_dev_type->regions[i];
        if (!(m.flags & 0x10000)) continue;
        // The counter has 64 bits so that a region ending at 0xffffffff can finish; a 32-bit one
        // would wrap to 0 and loop forever.
        for (uint64_t a = m.start & amask; a <= (m.end & amask); a++) {
            // Polls for a user stop once every 256 addresses, and prints the cells already
            // collected before leaving.
            if ((a & 0xff) == 0 && cmd_help_user_stop(0) < 0) {
                out.flush();
                return;
            }
            // Searching all groups for each address puts the output in address order, and
            // registers that share an address each get a cell.
            for (int g = 0; g < cur_dev_type->group_count; g++) {
                const reg_group &grp = cur_dev_type->groups[g];
                for (int r = 0; r < rm_reg_count(g); r++) {
                    const reg_desc *d = rm_reg_desc(g, r);
                    if (!(d->attrs & 0x60) || ((grp.base + d->offset) & amask) != a) continue;
                    char cell[96];
                    snprintf(cell, sizeof cell, "$%04x %s %s%s", static_cast<uint32_t>(a), grp.name,
                             d->name, grp.suffix ? grp.suffix : "");
                    out.add(cell);
                }
            }
        }
    }
    out.flush();
}

// The caller must make sure that cur_dev_type is set, as help_show_map does. Region 0 is left out,
// and so is a region with any of the bits in 0x5000004, among them the one cmd_help_run_mem marks
// as reserved.
void cmd_help_show_memory_map(int32_t space, int32_t classify_space) {
    const mem_methods *mm = cur_dev_type->methods;
    for (int i = 1; i < cur_dev_type->region_count; i++) {
        const mem_region &m = cur_dev_type->regions[i];
        if (m.space != space || (m.flags & 0x5000004)) continue;
        // The device's own end is preferred to the one of the type, so the map follows the current
        // state.
        uint32_t end = cur_dev_state ? cur_dev_state->regions[i].end : m.end;
        end &= m.addr_mask;
        bool disabled = cur_dev_state && cur_dev_state->regions[i].disabled;
        // A region counts as enabled if its end address classifies back to its own space and the
        // device has not disabled it. Without a classify method every region reads as disabled.
        bool enabled =
            mm && mm->classify && mm->classify(classify_space, end) == space && !disabled;
        char line[128];
        snprintf(line, sizeof line, "%s  from $%08x through $%08x%s", m.name, m.start & m.addr_mask,
                 end, enabled ? " enabled" : " disabled");
        gui_print_line(line);
    }
}

void help_show_map() {
    if (!cur_dev_type) return;
    // Each pair holds the region space to list and the space argument for classify; the order of
    // the pairs is the order of printing.
    static constexpr int32_t spaces[][2] = {{15, 0},  {14, 0},  {11, 0},  {12, 0},
                                            {292, 0}, {293, 0}, {290, 1}, {19, 1},
                                            {20, 1},  {291, 2}, {24, 2},  {25, 2}};
    for (const auto &s : spaces)
        cmd_help_show_memory_map(s[0], s[1]);
}

void help_show_ports() {
    for (int i = 0; cur_dev_type && i < cur_dev_type->port_count; i++) {
        char line[128];
        snprintf(line, sizeof line, "port:%s, index:%d ,mask:0x%x", cur_dev_type->ports[i].name, i,
                 cur_dev_type->ports[i].mask);
        gui_print_line(line);
    }
}

// Steps through a group in name order without sorting it: start with prev -1, pass each result
// back in, and stop at -1. Equal names follow by index. For the names b, a, a the calls return 1,
// 2, 0 and then -1.
int cmd_help_next_register(int group, int prev) {
    const reg_desc *p = prev >= 0 ? rm_reg_desc(group, prev) : nullptr;
    int best = -1;
    for (int r = 0; r < rm_reg_count(group); r++) {
        const char *name = rm_reg_desc(group, r)->name;
        if (p) {
            int c = strcmp(name, p->name);
            if (c < 0 || (c == 0 && r <= prev)) continue;
        }
        if (best < 0) {
            best = r;
            continue;
        }
        int c = strcmp(name, rm_reg_desc(group, best)->name);
        // The strict comparison keeps the lower index among equal names, which the skip test above
        // relies on to visit each duplicate once.
        if (c < 0) best = r;
    }
    return best;
}

int cmd_help_run_reg(const char *) {
    set_view_session();
    for (int g = 0; cur_dev_type && g < cur_dev_type->group_count; g++) {
        // A user stop ends the listing with 0, so it does not count as a failure.
        if (cmd_help_user_stop(0) < 0) return 0;
        const reg_group &grp = cur_dev_type->groups[g];
        char line[128];
        gui_print_line("");
        snprintf(line, sizeof line, "peripheral index:%d, name:%s, number of registers:%d", g,
                 grp.name, rm_reg_count(g));
        gui_print_line(line);
        column_printer out{.width = 20, .per_line = 4};
        for (int r = cmd_help_next_register(g, -1); r >= 0; r = cmd_help_next_register(g, r)) {
            const reg_desc *d = rm_reg_desc(g, r);
            // Bit 4 outranks bit 2, so attrs with both set give size 3.
            int size = (d->attrs & 4) ? 3 : (d->attrs & 2) ? 2 : 1;
            snprintf(line, sizeof line, "%s%s, #%d, sz:%d", d->name, grp.suffix ? grp.suffix : "",
                     r, size);
            out.add(line);
        }
        out.flush();
    }
    return 0;
}

int cmd_help_run_periph(const char *) {
    // On hardware the table is refused while the chip runs a program.
    if (fe_hardware_build && cur_dev_debug && cur_dev_debug->running) {
        gui_report_error("Device is not in debug mode");
        return -1;
    }
    // Comes after the refusal above, so a refused command leaves the view mode alone.
    set_view_session();
    for (int g = 0; cur_dev_type && g < cur_dev_type->group_count; g++) {
        const reg_group &grp = cur_dev_type->groups[g];
        char line[160];
        snprintf(line, sizeof line,
                 "peripheral index:%d, name:%s, registers:%d, port index:%d, port mask:0x%x", g,
                 grp.name, rm_reg_count(g), grp.pin_group, grp.pin_mask);
        gui_print_line(line);
    }
    return 0;
}

int cmd_help_run_mem(const char *) {
    set_view_session();
    for (int i = 0; cur_dev_type && i < cur_dev_type->region_count; i++) {
        const mem_region &m = cur_dev_type->regions[i];
        uint32_t start = m.start, end = m.end;
        // For these types only the low 16 bits are shown: 0x12345 prints as 2345.
        if (type_flags() & 0x800) {
            start &= 0xffff;
            end &= 0xffff;
        }
        const char *help = "";
        // The help text is optional at each step; a missing table, a space out of range or a null
        // entry leaves it empty.
        if (cur_core_support && cur_core_support->space_help && m.space >= 0 &&
            m.space < core_space_help_count && cur_core_support->space_help[m.space])
            help = cur_core_support->space_help[m.space];
        char line[256];
        // The reserved bit is tested first, so a region with both bits is not marked SHARED.
        snprintf(line, sizeof line, "%s:%x..%x, %s%s", m.name, start, end, help,
                 (m.flags & 0x4000000)   ? "      (reserved)"
                 : (m.flags & 0x8000000) ? "      SHARED"
                                         : "");
        gui_print_line(line);
    }
    return 0;
}
