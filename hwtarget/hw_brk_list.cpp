// The breakpoint list of a hardware device: records made from the `break`
// command's marked tokens, modify, delete, enable and disable by numbers,
// and the listing.  The debug port has one memory breakpoint unit, so at
// most one hardware breakpoint is enabled at a time: a new one disables
// the others, and enabling picks the first.
#include <cstdio>
#include <cstring>

#include "fe/fe_output.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/brk_point.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/device.h"
#include "kernel/mem_store.h"

namespace {

// Turns the tokens that the parser marked in cmd_tok into breakpoint records, kept in one linked
// list per hardware device. Creating and modifying share create_from, which fills a fresh record
// through apply_tokens before it touches the list, then links it in by number. Delete, enable and
// disable pick records by the number tokens from slot 2 on, or take the whole list when there are
// none. The code changes only records, not the chip's memory, and the commands that change them
// refuse while the device runs.
constexpr const char *access_names[4] = {"   ", "w  ", "r  ", "rw "};
constexpr const char *relation_names[4] = {"!=", "==", "<", ">"};
constexpr const char *conj_names[3] = {"and", "or", "then"};
constexpr const char *bus_names[3] = {"pa", "xa", "ya"};
// Indexed by the action code 0-7. The last entry ends in a space because the listing prints the
// command text directly after it: action 7 with the command "wait 5" reads "x wait 5".
constexpr const char *action_names[8] = {"h", "i1", "i2", "i3", "i4", "n", "s", "x "};
// Access codes of the words r, rw, w.
constexpr int32_t access_codes[3] = {2, 3, 1};

// Null when there is no current device or it has no hardware record, so callers test the result
// before they touch the list.
hw_debug_ext *ext() {
    return cur_dev_state && cur_dev_state->hw ? cur_dev_state->hw->dbg : nullptr;
}

// True after the message when the device runs. Planted words are kept in the records (saved_word),
// so a record must not be replaced or freed between planting and removal.
bool refuse_running() {
    if (cur_dev_debug && cur_dev_debug->running) {
        gui_report_error("Device is not in debug mode");
        return true;
    }
    return false;
}

// `out` must hold hw_brk_text_max bytes. Longer text is cut to 255 characters, which leaves room
// for the closing zero; `in` needs no terminator, since n gives its length.
void copy_text(char *out, const char *in, size_t n) {
    if (n > size_t(hw_brk_text_max - 1)) n = hw_brk_text_max - 1;
    memcpy(out, in, n);
    out[n] = 0;
}

// A record owns its parsed condition tree, so both go together. The caller must have unlinked the
// record first.
void free_point(hw_brk_point *bp) {
    if (bp->c_tree) cdb_free_tree(bp->c_tree);
    dsp_free(bp);
}

// The kind of a hardware breakpoint at an address of this space.
uint32_t kind_of_space(int32_t space) {
    switch (hw_mem_relay_space(cur_dev_type, space)) {
    case 0:
        return hw_kind_pa;
    case 2:
        return hw_kind_ya;
    default:
        return hw_kind_xa;
    }
}

bool program_space(int32_t space) {
    return hw_mem_relay_space(cur_dev_type, space) == 0;
}

// Fills a record from the marked tokens from `first` on: 0, or -1 after a
// message when the line names more than two addresses.
int apply_tokens(hw_brk_point *bp, int first, const char *line) {
    int addresses = 0;
    int32_t spaces[2] = {0, 0};
    bool kind_set = false;
    // Token order decides which comparison a word belongs to: before the first address it fills
    // access1 and relation1, after it access2 and relation2. In "r p:10 and w p:20" the r gives
    // access1 = 2 and the w gives access2 = 1.
    for (int k = first; k <= cmd_tok->count; k++) {
        const tok_value &v = cmd_tok->values[k];
        int32_t *access = addresses == 0 ? &bp->access1 : &bp->access2;
        int32_t *relation = addresses == 0 ? &bp->relation1 : &bp->relation2;
        switch (cmd_tok->kinds[k]) {
        case tk_bus:
            bp->kind = v.first == 0 ? hw_kind_pa : v.first == 1 ? hw_kind_xa : hw_kind_ya;
            kind_set = true;
            break;
        case tk_cond_code:
            bp->kind = hw_kind_software + v.first;
            // The opcode replaces the plain DEBUG that create_from set. Index 4 (eq) gives kind
            // $40100004 and the instruction $00030A.
            bp->debug_insn = hw_cond_opcode(int(v.first));
            kind_set = true;
            break;
        case tk_keyword:
            if (strcmp(tok_work(k), "eof") == 0) {
                bp->kind = hw_kind_eof;
                bp->access1 = 0;
                kind_set = true;
            }
            break;
        case tk_access:
            // The checker's index follows the word order r, rw, w, while the record uses bits (1
            // write, 2 read), hence the table: index 1 (rw) becomes 3.
            if (v.first < 3) *access = access_codes[v.first];
            break;
        case tk_relop:
            *relation = int32_t(v.first & 3);
            break;
        case tk_conj:
            bp->combination = int32_t(v.first);
            break;
        case tk_addr:
        case tk_range:
        case tk_block:
            // Only two comparators exist. The parser accepts longer chains of addresses, so the
            // limit is enforced here, before the record is linked.
            if (addresses == 2) {
                gui_report_error("Too many addresses for hardware breakpoint");
                return -1;
            }
            spaces[addresses] = v.space;
            (addresses == 0 ? bp->addr1 : bp->addr2) = v.first;
            addresses++;
            break;
        case tk_count:
            bp->count = bp->remaining = int32_t(v.first);
            break;
        case tk_brk_number:
            // Slot 2 can only be the number of the breakpoint itself; a number further on is the
            // input file of an eof breakpoint.
            if (k > 2) bp->file_number = int32_t(v.first);
            break;
        case tk_brk_action:
            bp->action = int32_t(v.first & 7);
            break;
        case tk_present: {
            // The rest of the line as typed, up to the end of its last
            // token (a comment after it is no part of the command).
            const int n = cmd_tok->count;
            // For "break 20 x wait 5" the command starts at offset 11 and the last token at 16
            // with length 1, so end is 17 and the six characters "wait 5" are copied.
            const int end = cmd_tok->offsets[n] + int(strlen(tok_work(n)));
            const int start = cmd_tok->offsets[k];
            if (end > start && size_t(end) <= strlen(line))
                copy_text(bp->command, line + start, size_t(end - start));
            // The command took all remaining tokens, so the walk ends here and none of them is
            // read as a breakpoint word.
            k = n;
            break;
        }
        case tk_trigger_cmp:
        case tk_trigger_c: {
            const char *t = tok_typed(k);
            size_t n = strlen(t);
            // Drops the leading "t(" and the closing parenthesis: "t(x>3)" has length 6, so 3
            // characters from offset 2 give "x>3". The length test keeps the subtraction from
            // wrapping below zero.
            copy_text(bp->cond, t + 2, n >= 3 ? n - 3 : 0);
            bp->value = v;
            if (cmd_tok->kinds[k] == tk_trigger_c) {
                // The parser reads the copy in the record, so copy_text has to come first. The
                // resulting tree belongs to the record.
                bp->c_tree = cdb_parse_expr(bp->cond);
                cdb_last_scope(&bp->scope_fn, &bp->scope_block);
            }
            break;
        }
        default:
            break;
        }
    }
    // An address without a bus or condition word makes a hardware breakpoint on the bus of its
    // space.
    if (!kind_set && addresses > 0) bp->kind = kind_of_space(spaces[0]);
    if (hw_kind_is_hardware(bp->kind)) {
        // An access left out defaults to read for program space and to read or write for data.
        // This must precede the packing below, which needs the final codes.
        if (addresses > 0 && bp->access1 == 0) bp->access1 = program_space(spaces[0]) ? 2 : 3;
        if (addresses > 1 && bp->access2 == 0) bp->access2 = program_space(spaces[1]) ? 2 : 3;
        // Without a second access the combination is set to "or", since its initial 0 would mean
        // "and".
        if (bp->access2 == 0) bp->combination = 1;
        // Packs the comparisons into bits 10-17. An xa breakpoint with access 3, relation ==, no
        // second access and the default second relation == becomes $80800201 + $C00 + $1000 +
        // $10000 = $80811E01.
        bp->kind |= uint32_t(bp->access1) << 10 | uint32_t(bp->relation1) << 12 |
                    uint32_t(bp->access2) << 14 | uint32_t(bp->relation2) << 16;
    }
    return 0;
}

// Keeps the list sorted, on which lowest_free_number relies. Walking the address of each link
// makes the head no special case.
void link_point(hw_debug_ext *e, hw_brk_point *bp) {
    hw_brk_point **at = &e->brk_list;
    while (*at && (*at)->number <= bp->number)
        at = &(*at)->next;
    bp->next = *at;
    *at = bp;
}

// Needs the sorted list: with 1, 2 and 4 in use, n grows to 3 and the walk stops at 4. An empty
// list gives 1.
int lowest_free_number(const hw_debug_ext *e) {
    int n = 1;
    for (const hw_brk_point *p = e->brk_list; p; p = p->next) {
        if (p->number > n) break;
        if (p->number == n) n++;
    }
    return n;
}

// Unlinks and frees the record; does nothing when no record has the number, so modifying an unused
// number simply creates it.
void unlink_number(hw_debug_ext *e, int number) {
    for (hw_brk_point **at = &e->brk_list; *at; at = &(*at)->next)
        if ((*at)->number == number) {
            hw_brk_point *bp = *at;
            *at = bp->next;
            free_point(bp);
            return;
        }
}

// Makes a record from the tokens from `first` on, numbered `number` (0:
// the lowest free number).
int create_from(int first, int number, const char *line) {
    hw_debug_ext *e = ext();
    if (!e) return 0;
    auto *bp = static_cast<hw_brk_point *>(dsp_alloc(sizeof(hw_brk_point), 1));
    if (!bp) return 0; // the allocator reported it
    bp->action = 0;
    // Defaults for whatever the line leaves out: enabled, halt on the first hit, relation ==, no C
    // scope, plain DEBUG.
    bp->enabled = 1;
    bp->count = bp->remaining = 1;
    bp->relation1 = bp->relation2 = 1;
    bp->scope_fn = bp->scope_block = -1;
    bp->debug_insn = hw_op_debug;
    if (apply_tokens(bp, first, line) < 0) {
        free_point(bp);
        return 0;
    }
    // A modified record gives way only once its replacement stands.
    if (number > 0) unlink_number(e, number);
    bp->number = number > 0 ? number : lowest_free_number(e);
    link_point(e, bp);
    if (hw_kind_is_hardware(bp->kind))
        for (hw_brk_point *p = e->brk_list; p; p = p->next)
            if (p != bp && hw_kind_is_hardware(p->kind)) p->enabled = 0;
    return 0;
}

// Each number token is a range from first to second. A second value below the first means a single
// number: 1 and 5 match record 3, while 4 and 0 match only record 4. The walk is bounded by the
// slot table, not by the word count.
bool listed(const hw_brk_point *bp) {
    for (int k = 2; k < cmd_tok_slots && cmd_tok->kinds[k] == tk_brk_number; k++) {
        int32_t lo = int32_t(cmd_tok->values[k].first);
        int32_t hi = int32_t(cmd_tok->values[k].second);
        if (hi < lo) hi = lo;
        if (bp->number >= lo && bp->number <= hi) return true;
    }
    return false;
}

bool by_numbers() {
    return cmd_tok->count >= 2 && cmd_tok->kinds[2] == tk_brk_number;
}

// Reads the space from bits 20-23 of the kind. An eof kind has none of them set and so gets no
// prefix.
const char *prefix_of(uint32_t kind) {
    switch (kind & 0xF00000) {
    case 0x100000:
        return "p:";
    case 0x800000:
        return "x:";
    case 0x400000:
        return "y:";
    case 0x200000:
        return "l:";
    default:
        return "";
    }
}

} // namespace

hw_brk_point *hw_brk_find(int number) {
    hw_debug_ext *e = ext();
    for (hw_brk_point *p = e ? e->brk_list : nullptr; p; p = p->next)
        if (p->number == number) return p;
    return nullptr;
}

// With `all`, a hardware record shows its relations and the second comparison; without it, a
// differing nonzero second address is printed as the end of a range. `size` limits the text, so
// long conditions or commands are cut.
void hw_brk_format(const hw_brk_point *bp, int all, char *text, int size) {
    char where[128];
    const char *prefix = prefix_of(bp->kind);
    const bool hardware = hw_kind_is_hardware(bp->kind);
    if (hardware && all && bp->access2)
        snprintf(where, sizeof where, "%s %s$%lx %s %s %s %s$%lx", relation_names[bp->relation1 & 3],
                 prefix, (unsigned long)bp->addr1, conj_names[bp->combination % 3],
                 access_names[bp->access2 & 3], relation_names[bp->relation2 & 3], prefix,
                 (unsigned long)bp->addr2);
    else if (hardware && all)
        snprintf(where, sizeof where, "%s %s$%lx", relation_names[bp->relation1 & 3], prefix,
                 (unsigned long)bp->addr1);
    else if (bp->addr2 && bp->addr2 != bp->addr1)
        snprintf(where, sizeof where, "%s$%lx..$%lx", prefix, (unsigned long)bp->addr1,
                 (unsigned long)bp->addr2);
    else
        snprintf(where, sizeof where, "%s$%lx", prefix, (unsigned long)bp->addr1);
    // The condition holds at most 255 characters; the extra four bytes take "t(", ")" and the
    // closing zero.
    char cond[hw_brk_text_max + 4] = "";
    if (bp->cond[0]) snprintf(cond, sizeof cond, "t(%s)", bp->cond);
    const char *action = action_names[bp->action & 7];
    const char *off = bp->enabled ? "" : " disabled";
    if (bp->kind == hw_kind_eof)
        snprintf(text, size_t(size), "Break #%d eof #%ld %s %ld %s%s %s", bp->number,
                 long(bp->file_number), cond, long(bp->count), action, bp->command, off);
    else if (hardware)
        snprintf(text, size_t(size), "Break #%d %s %s %s %s %ld %s%s %s", bp->number,
                 access_names[bp->access1 & 3], bus_names[(bp->kind & 0xFF) % 3], where, cond,
                 long(bp->count), action, bp->command, off);
    else
        snprintf(text, size_t(size), "Break #%d %s %s %s %ld %s%s %s", bp->number,
                 hw_cond_names[(bp->kind - hw_kind_software) % hw_cond_count], where, cond,
                 long(bp->count), action, bp->command, off);
}

int hw_brk_create(const char *line) {
    if (refuse_running()) return 0;
    return create_from(2, 0, line);
}

// Slot 2 holds the number, so the new description starts at token 3. The record is rebuilt from
// defaults, so settings that the line does not repeat are lost.
int hw_brk_modify(const char *line) {
    hw_debug_ext *e = ext();
    if (!e || refuse_running()) return 0;
    return create_from(3, int(cmd_tok->values[2].first), line);
}

int hw_brk_delete(const char *) {
    hw_debug_ext *e = ext();
    if (!e || refuse_running()) return 0;
    if (!by_numbers()) {
        hw_brk_free_all();
        return 0;
    }
    for (hw_brk_point **at = &e->brk_list; *at;) {
        hw_brk_point *bp = *at;
        // After a removal `at` stays where it is, because it already points at the link to the
        // next record.
        if (listed(bp)) {
            *at = bp->next;
            free_point(bp);
        } else {
            at = &bp->next;
        }
    }
    return 0;
}

int hw_brk_enable(const char *) {
    hw_debug_ext *e = ext();
    if (!e || refuse_running()) return 0;
    const bool numbers = by_numbers();
    const hw_brk_point *first_hw = nullptr;
    for (hw_brk_point *bp = e->brk_list; bp; bp = bp->next) {
        if (numbers && !listed(bp)) continue;
        if (hw_kind_is_hardware(bp->kind)) {
            if (!first_hw) first_hw = bp;
            // The list is sorted, so the lowest selected number wins: with hardware records 2 and
            // 5, enabling all leaves 2 on and 5 off.
            bp->enabled = bp == first_hw;
        } else {
            bp->enabled = 1;
        }
    }
    // One memory breakpoint unit: only the chosen hardware record stays on.
    if (first_hw)
        for (hw_brk_point *bp = e->brk_list; bp; bp = bp->next)
            if (bp != first_hw && hw_kind_is_hardware(bp->kind)) bp->enabled = 0;
    return 0;
}

int hw_brk_disable(const char *) {
    hw_debug_ext *e = ext();
    if (!e || refuse_running()) return 0;
    const bool numbers = by_numbers();
    for (hw_brk_point *bp = e->brk_list; bp; bp = bp->next)
        if (!numbers || listed(bp)) bp->enabled = 0;
    return 0;
}

int hw_brk_list(const char *) {
    hw_debug_ext *e = ext();
    if (!e) return 0;
    cur_dev_debug->view_mode = 0;
    char text[brk_line_max + 256];
    // One number prints the short form of that record, and an unknown number prints nothing; the
    // full listing uses the comparison form.
    if (by_numbers()) {
        if (const hw_brk_point *bp = hw_brk_find(int(cmd_tok->values[2].first))) {
            hw_brk_format(bp, 0, text, sizeof text);
            gui_print_line(text);
        }
        return 0;
    }
    for (const hw_brk_point *bp = e->brk_list; bp; bp = bp->next) {
        hw_brk_format(bp, 1, text, sizeof text);
        gui_print_line(text);
    }
    return 0;
}

void hw_brk_free_list(hw_debug_ext *e) {
    if (!e) return;
    hw_brk_point *bp = e->brk_list;
    // The head is cleared before the records are freed, so the list never leads to freed memory.
    e->brk_list = nullptr;
    while (bp) {
        hw_brk_point *next = bp->next;
        free_point(bp);
        bp = next;
    }
}

void hw_brk_free_all() {
    hw_brk_free_list(ext());
}
