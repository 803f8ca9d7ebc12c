// The display and radix commands: the display set (registers and memory
// ranges shown by the change display), the display mode of registers and
// memory (always, when read, when written), the version and label forms,
// the default radix of expressions and the display radix of registers and
// memory ranges.
//
//   display [on|off|r|w|rw] [items]     items: reg, reg..reg, addr[_block],
//                                       peripheral, all, io, dsp
//   radix [b|d|f|h|u] [reg[_block]/addr[_block]]...
#include <cstring>

#include "commands/cmd_exec.h"
#include "commands/cmd_rows_util.h"
#include "commands/help_texts.h"
#include "commands/regmem_util.h"
#include "fe/fe_output.h"
#include "fe/fe_windows.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/display_state.h"
#include "kernel/device.h"

namespace {

// Register mode bits and memory mode values of off, on, r, rw, w.
constexpr uint32_t mode_reg_bits[] = {0x00, 0x10, 0x20, 0x60, 0x40};
// Both mode tables are indexed by the mode number held in the token, so a new mode needs an entry
// at the same place in each. The register bits of rw, 0x60, are those of r (0x20) and w (0x40)
// together.
constexpr uint32_t mode_mem_value[] = {0, 1, 2, 3, 4};
// Register radix bits of b, d, f, h, u (binary shows as hexadecimal).
constexpr uint32_t radix_reg_bits[] = {0x4000, 0x1000, 0x2000, 0x4000, 0x8000};
// Indexed by the same radix number as radix_reg_bits, so the order of the two tables must stay in
// step.
constexpr const char *radix_names[] = {"binary", "decimal", "fractional", "hexadecimal",
                                       "unsigned"};

// Handlers that walk registers or regions call this first, because they dereference the device
// type, the debug state and the register flags without further tests.
bool ready() {
    return cur_dev_type && cur_dev_debug && cur_dev_debug->reg_flags;
}

void set_view_session() {
    if (cur_dev_debug) cur_dev_debug->view_mode = 0;
}

// Calls fn(group, reg) for every register named by token p (a register, a
// register range, a peripheral, all, io or dsp); 0 when p names memory.
template <class F> int for_regs_of_token(int p, F fn) {
    const tok_value &v = cmd_tok->values[p];
    switch (cmd_tok->kinds[p]) {
    case tk_reg:
        fn(v.group, v.reg);
        return 1;
    case tk_reg_range:
        // A range token keeps its start in group and reg, its end group in third and its end
        // register in first.
        rm_reg_walk(v.group, v.reg, static_cast<int>(v.third), static_cast<int>(v.first), false,
                    fn);
        return 1;
    case tk_periph:
    case tk_periph_all: {
        int n = cur_dev_type->group_count;
        for (int g = 0; g < n; g++) {
            // A group number below n picks that group alone; n picks every group, n + 1 every
            // group but 0, and anything else group 0 alone. With n = 5, 3 takes group 3, 5 takes 0
            // to 4, 6 takes 1 to 4 and 7 takes 0.
            bool take =
                v.group < n ? g == v.group : v.group == n || (v.group == n + 1 ? g != 0 : g == 0);
            if (take)
                for (int r = 0; r < rm_reg_count(g); r++)
                    fn(g, r);
        }
        return 1;
    }
    // fn has not been called here, so a caller can go on to try the token as memory with
    // mem_of_token.
    default:
        return 0;
    }
}

// The memory range of token p: region, start, end (masked).
bool mem_of_token(int p, int *region, uint32_t *start, uint32_t *end) {
    const tok_value &v = cmd_tok->values[p];
    char k = cmd_tok->kinds[p];
    // On false the three outputs are left unset, so callers may read them only after a true
    // result.
    if (k != tk_addr && k != tk_range && k != tk_block) return false;
    if (v.group < 0 || v.group >= cur_dev_type->region_count) return false;
    // Both ends are cut to the region's address width: with a mask of 0xffff, 0x12345 becomes
    // 0x2345. A single address uses first for both ends and so becomes a range of one address.
    uint32_t mask = rm_region_mask(v.group);
    *region = v.group;
    *start = v.first & mask;
    *end = (k == tk_addr ? v.first : v.second) & mask;
    return true;
}

void range_set(dbg_range **list, int region, uint32_t start, uint32_t end, uint32_t value) {
    dbg_range_set(list, start, end, rm_region_mask(region), value);
}

// Makes the display set of the items from position p.
void set_display_items(int p) {
    // The old set is wiped before the items are read, both the memory ranges and the 0x800 bit of
    // each register, so the new items replace the set and do not add to it.
    for (int i = 0; i < cur_dev_type->region_count; i++)
        dbg_range_free(&cur_dev_debug->region_display[i].shown);
    for (int g = 0; g < cur_dev_type->group_count; g++)
        for (int r = 0; r < rm_reg_count(g); r++)
            rm_reg_flags(g, r) &= ~uint32_t{0x800};
    for (; p <= cmd_tok->count; p++) {
        int region;
        uint32_t start, end;
        // Hidden registers never get the 0x800 bit, even when named directly. The token still
        // counts as handled, so the loop goes on to the next one.
        if (for_regs_of_token(p, [](int g, int r) {
                if (!rm_reg_hidden(g, r)) rm_reg_flags(g, r) |= 0x800;
            })) {
            // The tags are rebuilt only for the token that selects every group; the ones that
            // select group 0 alone or all groups but 0 do not reach this call.
            const tok_value &v = cmd_tok->values[p];
            if (cmd_tok->kinds[p] == tk_periph_all && v.group == cur_dev_type->group_count)
                dbg_mem_tags_rebuild();
        } else if (mem_of_token(p, &region, &start, &end)) {
            range_set(&cur_dev_debug->region_display[region].shown, region, start, end, 1);
        } else {
            // The first token that is neither registers nor memory ends the list; items before it
            // stay in the set.
            break;
        }
    }
}

// The memory modes of a range (display mode items).
void set_mem_mode(int region, uint32_t start, uint32_t end, int mode) {
    // Mode on is stored for the named region alone, while the other modes spread over related
    // regions below.
    if (mode == 1) {
        range_set(&cur_dev_debug->region_display[region].modes, region, start, end, 1);
        return;
    }
    const mem_region &a = cur_dev_type->regions[region];
    const uint32_t reach = dbg_mem_row_reach(a.class_bits);
    for (int i = 0; i < cur_dev_type->region_count; i++) {
        const mem_region &r = cur_dev_type->regions[i];
        // A region takes part only if all its class bits lie within reach and its low byte equals
        // that of the named region. With reach 0x302 and a low byte of 0x02, class bits 0x102 pass
        // and 0x402 fail.
        if ((r.class_bits & reach) != r.class_bits ||
            (r.class_bits & 0xff) != (a.class_bits & 0xff))
            continue;
        // Regions without flag 0x2000 take no r, rw or w mode, but off still goes through so that
        // it clears them as well.
        if (!(r.flags & 0x2000) && mode != 0) continue;
        range_set(&cur_dev_debug->region_display[i].modes, i, start, end, mode_mem_value[mode]);
    }
}

int mode_of_token(int p) {
    return static_cast<int>(cmd_tok->values[p].first);
}

} // namespace

int cmd_display_run(const char *) {
    set_view_session();
    dbg_mark_changes(0);
    return 0;
}

int cmd_display_run_items(const char *) {
    if (!ready()) return -1;
    set_view_session();
    // The set must be complete before dbg_print_changes runs, since the output is meant to follow
    // the new items.
    set_display_items(2);
    dbg_print_changes(0);
    return 0;
}

int cmd_display_run_mode_items(const char *) {
    if (!ready()) return -1;
    int mode = mode_of_token(2);
    uint32_t bits = mode_reg_bits[mode];
    // Items start at 3 because token 2 holds the mode. A token that is neither registers nor
    // memory is passed over and the loop continues.
    for (int p = 3; p <= cmd_tok->count; p++) {
        int region;
        uint32_t start, end;
        if (for_regs_of_token(p, [bits](int g, int r) {
                uint32_t &f = rm_reg_flags(g, r);
                // Only the mode bits in 0x70 are replaced: flags 0x820 with mode on become 0x810,
                // so the 0x800 display bit survives.
                f = (f & ~uint32_t{0x70}) | bits;
            }))
            continue;
        if (mem_of_token(p, &region, &start, &end)) set_mem_mode(region, start, end, mode);
    }
    return 0;
}

// Without items the mode goes to every register, hidden ones included, and to the full address
// range of each region.
int cmd_display_run_mode(const char *) {
    if (!ready()) return -1;
    int mode = mode_of_token(2);
    for (int g = 0; g < cur_dev_type->group_count; g++)
        for (int r = 0; r < rm_reg_count(g); r++) {
            uint32_t &f = rm_reg_flags(g, r);
            f = (f & ~uint32_t{0x70}) | mode_reg_bits[mode];
        }
    for (int i = 0; i < cur_dev_type->region_count; i++) {
        uint32_t value = 0;
        // Regions without flag 0x4000 are set to 0 whatever the mode. For the others, on is stored
        // as 3, the same value as rw, unlike the 1 that set_mem_mode stores for a named range.
        if (cur_dev_type->regions[i].flags & 0x4000) value = mode == 1 ? 3 : mode_mem_value[mode];
        range_set(&cur_dev_debug->region_display[i].modes, i, 0, rm_region_mask(i), value);
    }
    return 0;
}

int cmd_display_run_version(const char *) {
    set_view_session();
    gui_echo_line(sim_banner);
    return 0;
}

int cmd_display_run_labels(const char *) {
    if (cur_dev_debug) cur_dev_debug->display_labels = 1;
    return 0;
}

int cmd_display_run_labels_off(const char *) {
    if (cur_dev_debug) cur_dev_debug->display_labels = 0;
    return 0;
}

int cmd_radix_run(const char *) {
    if (!cur_dev_debug) return -1;
    set_view_session();
    int r = cur_dev_debug->default_radix;
    // A stored radix outside 0 to 4 is reported as hexadecimal, which keeps the table index in
    // range.
    gui_printf("The current default radix is {%s}.", radix_names[r >= 0 && r <= 4 ? r : 3]);
    return 0;
}

int cmd_radix_run_set(const char *) {
    if (!ready()) return -1;
    int radix = static_cast<int>(cmd_tok->values[2].first);
    if (cmd_tok->count == 2) {
        // Fractional cannot become the default radix of expressions: 2 is stored as 1, decimal.
        // The other numbers are stored unchanged.
        cur_dev_debug->default_radix = radix == 2 ? 1 : radix;
        return 0;
    }
    // Binary is turned into hexadecimal for display. The register bits are equal for both, so this
    // matters for dbg_mem_fmt_range, which receives the radix number itself.
    if (radix == 0) radix = 3;
    uint32_t bits = radix_reg_bits[radix];
    auto set_bits = [bits](int g, int r) {
        uint32_t &f = rm_reg_flags(g, r);
        // Only the radix bits in 0xf000 change: flags 0x4810 set to decimal become 0x1810.
        f = (f & ~uint32_t{0xf000}) | bits;
    };
    for (int p = 3; p <= cmd_tok->count; p++) {
        const tok_value &v = cmd_tok->values[p];
        int region;
        uint32_t start, end;
        if (cmd_tok->kinds[p] == tk_reg) {
            set_bits(v.group, v.reg);
        } else if (cmd_tok->kinds[p] == tk_reg_range) {
            int g2 = static_cast<int>(v.third), r2 = static_cast<int>(v.first);
            // The ends may be given in either order. A negative order means that the end comes
            // before the start, and the walk is then told so by its flag.
            rm_reg_walk(v.group, v.reg, g2, r2, rm_reg_order(g2, r2, v.group, v.reg) < 0, set_bits);
        } else if (mem_of_token(p, &region, &start, &end)) {
            dbg_mem_fmt_range(region, start, end, static_cast<uint32_t>(radix));
        } else {
            break;
        }
    }
    return 0;
}

namespace {

// display_parse picks entries by index, so the order here and the numbers there must change
// together.
const cmd_action display_actions[] = {
    {.run = cmd_display_run, .flags = 0},
    {.run = cmd_display_run_items, .flags = 0},
    {.run = cmd_display_run_mode_items, .flags = 0},
    {.run = cmd_display_run_mode, .flags = 0},
    {.run = cmd_display_run_version, .flags = 0},
    {.run = cmd_display_run_labels, .flags = 0},
    {.run = cmd_display_run_labels_off, .flags = 0},
};

const cmd_action *display_parse() {
    if (cmd_expect_end(2)) return &display_actions[0];
    // The fixed words are tried before the mode and item matchers. Each test also requires the
    // command to end there, so a longer line falls through to the later forms.
    if (cmd_words_end(2, "v")) return &display_actions[4];
    if (cmd_words_end(2, "l")) return &display_actions[5];
    if (cmd_words_end(2, "l", "off")) return &display_actions[6];
    if (cmd_arg_display_mode(2)) {
        if (cmd_expect_end(3)) return &display_actions[3];
        // Null tells the caller that no form fits; after a mode word the rest must be a valid item
        // list.
        return cmd_args_display(3) ? &display_actions[2] : nullptr;
    }
    return cmd_args_display(2) ? &display_actions[1] : nullptr;
}

const cmd_action radix_actions[] = {
    {.run = cmd_radix_run, .flags = 0},
    {.run = cmd_radix_run_set, .flags = 0},
};

const cmd_action *radix_parse() {
    if (cmd_expect_end(2)) return &radix_actions[0];
    if (!cmd_arg_radix(2)) return nullptr;
    // Both the bare radix and the radix with items lead to cmd_radix_run_set, which tells them
    // apart by the token count.
    return cmd_expect_end(3) || cmd_args_reg_or_mem(3) ? &radix_actions[1] : nullptr;
}

} // namespace

// clang-format off
// name, abbreviation, topic, syntax, help, parse, device-list mode, while running
const cmd_row cmd_row_display = {.name = "display", .abbrev = "d", .topic = "display", .syntax = syntax_display, .help = help_display, .parse = display_parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_radix = {.name = "radix", .abbrev = "r", .topic = "radix", .syntax = syntax_radix, .help = help_radix, .parse = radix_parse, .dev_list_mode = 2, .while_running = 1};
// clang-format on
