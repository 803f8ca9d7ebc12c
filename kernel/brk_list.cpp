// The breakpoint list of the current device: create and modify from the
// `break` command's tokens, delete, enable, disable and list.
#include <cstdio>
#include <cstring>

#include "kernel/brk_point.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/device.h"
#include "kernel/mem_store.h"

// Turns the token slots that the parse step filled into changes to the linked list of records
// hanging from cur_dev_debug. brk_create and brk_modify pass their slots through apply_tokens,
// which writes the settings into one record; deleting and switching go through for_listed, which
// matches records against the number slots. The list stays sorted by number: link_point inserts in
// order, and lowest_free_number depends on it. The list owns its records, and free_point releases
// a record together with its C expression tree. Without a current device the command functions
// change nothing.
const char *const brk_kind_text[13] = {"r ", "rw ", "w ",  "r ",   "rw ", "w ", "",
                                       "",   "",    "dr ", "drw ", "dw ", ""};
const char *const brk_action_text[8] = {"h", "i1", "i2", "i3", "i4", "n", "s", "x "};

namespace {

// Keeps at most brk_text_max - 1 characters so that the closing zero fits; `out` must have room
// for brk_text_max.
void copy_text(char *out, const char *in) {
    size_t n = strnlen(in, brk_text_max - 1);
    memcpy(out, in, n);
    out[n] = 0;
}

// Searches a lowercase copy, so PC and pc set the same bit while the stored expression keeps the
// case it was typed in.
uint32_t mentions_of(const char *text) {
    char low[brk_text_max];
    copy_text(low, text);
    for (char *p = low; *p; p++)
        if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
    uint32_t m = 0;
    if (cmd_str_find_word(low, "cyc") >= 0) m |= brk_mentions_cyc;
    if (cmd_str_find_word(low, "pc") >= 0) m |= brk_mentions_pc;
    return m;
}

void free_point(brk_point *bp) {
    if (bp->c_tree) cdb_free_tree(bp->c_tree);
    dsp_free(bp);
}

// Applies the tokens from `first` on to a record.  Returns 1 when a token
// set a value (the expression text was replaced).
int apply_tokens(brk_point *bp, int first, const char *line, int modifying) {
    int value_tok = -1;
    for (int k = first; k <= cmd_tok->count; k++) {
        tok_value &v = cmd_tok->values[k];
        switch (cmd_tok->kinds[k]) {
        case tk_brk_action:
            bp->action = int32_t(v.first);
            // Only the x action carries a command, so a change to any other action drops the old
            // text. For x, the tk_present slot that follows replaces it.
            if (modifying && bp->action != brk_exec) bp->command[0] = 0;
            break;
        case tk_access:
            bp->kind = int32_t(v.first);
            break;
        case tk_word:
            bp->kind = int32_t(v.first) + brk_dma_read;
            // Shifts the slot's value into the dma kinds: 2 becomes 2 + 9 = 11, brk_dma_write.
            break;
        case tk_reg:
            // The access slot before this one has already set the kind to a memory kind, and
            // adding 3 makes it the register kind: 2, brk_mem_write, becomes 5, brk_reg_write. The
            // slots must therefore be taken in order.
            bp->kind += brk_reg_read;
            bp->value = v;
            value_tok = k;
            if (cur_dev_debug && cur_dev_debug->reg_flags && v.group >= 0 && v.reg >= 0) {
                // Forgets reads and writes of this register that were recorded before the
                // breakpoint was set. Both the group's flag array and the table of arrays may be
                // absent.
                uint32_t *flags = cur_dev_debug->reg_flags[v.group].flags;
                if (flags) flags[v.reg] &= ~(reg_flag_read | reg_flag_written);
            }
            break;
        case tk_addr:
            bp->value = v;
            // A single address is stored as a range whose two ends are equal.
            bp->value.second = v.first;
            value_tok = k;
            break;
        case tk_range:
        case tk_block:
            bp->value = v;
            value_tok = k;
            break;
        case tk_compare:
            bp->kind = brk_compare;
            bp->value = v;
            value_tok = k;
            break;
        case tk_insn_addr:
            bp->kind = brk_address;
            bp->value = v;
            value_tok = k;
            break;
        case tk_float:
        case tk_int:
            bp->kind = brk_expr;
            bp->value = v;
            value_tok = k;
            break;
        case tk_c_expr: {
            // The record owns its tree, so the old one is freed before the pointer is overwritten
            // by the new parse.
            if (modifying && bp->kind == brk_c_expr && bp->c_tree) {
                cdb_free_tree(bp->c_tree);
                bp->c_tree = nullptr;
            }
            bp->kind = brk_c_expr;
            bp->value = v;
            bp->c_tree = cdb_parse_expr(tok_typed(k));
            // Must follow the parse directly, because it fetches the scope of the last one.
            cdb_last_scope(&bp->scope_fn, &bp->scope_block);
            value_tok = k;
            break;
        }
        case tk_present:
            copy_text(bp->command, line + cmd_tok->offsets[k]);
            // The command runs to the end of the line, so the remaining slots are part of it and
            // must not be applied as settings.
            k = cmd_tok->count;
            break;
        default:
            break;
        }
    }
    // With only an action given, the expression, its mentions and the kept evaluation still fit
    // each other and stay as they are.
    if (value_tok < 0) return 0;
    copy_text(bp->expr, tok_typed(value_tok));
    bp->mentions = mentions_of(bp->expr);
    bp->names = {};
    bp->code = {};
    return 1;
}

// Links a record in number order.
void link_point(brk_point *bp) {
    // Walks the links rather than the records, so inserting at the head needs no special case. A
    // record with an equal number goes in after the one already there.
    brk_point **at = &cur_dev_debug->brk_list;
    while (*at && (*at)->number <= bp->number)
        at = &(*at)->next;
    bp->next = *at;
    *at = bp;
}

int lowest_free_number() {
    // Relies on the list being sorted: with 1, 2 and 4 in use, n climbs to 3, and 4 > 3 ends the
    // search. An empty list gives 1.
    int n = 1;
    for (brk_point *p = cur_dev_debug->brk_list; p; p = p->next) {
        if (p->number > n) break;
        if (p->number == n) n++;
    }
    return n;
}

brk_point *find_point(int number) {
    for (brk_point *p = cur_dev_debug->brk_list; p; p = p->next)
        if (p->number == number) return p;
    return nullptr;
}

// Applies `fn` to every breakpoint in the ranges of the number tokens (or
// to all for a keyword first argument).
template <typename F> void for_listed(F fn) {
    brk_point **at = &cur_dev_debug->brk_list;
    // A keyword in slot 2, as in "break off", means that no numbers were given.
    bool all = cmd_tok->kinds[2] == tk_keyword;
    while (*at) {
        brk_point *bp = *at;
        bool hit = all;
        // Number slots start at 2 and end at the first slot of another kind, such as the tk_end
        // that cmd_arg_brk_numbers writes.
        for (int k = 2; !hit && k < cmd_tok_slots && cmd_tok->kinds[k] == tk_brk_number; k++) {
            int32_t lo = int32_t(cmd_tok->values[k].first);
            int32_t hi = int32_t(cmd_tok->values[k].second);
            // A reversed range shrinks to its first number: 5..3 selects only 5.
            if (hi < lo) hi = lo;
            hit = bp->number >= lo && bp->number <= hi;
        }
        // `fn` returns true to have the record unlinked and freed. `at` then stays put, because it
        // already points to the next record.
        if (hit && fn(bp)) {
            *at = bp->next;
            free_point(bp);
        } else {
            at = &bp->next;
        }
    }
}

void print_point(const brk_point *bp, int numbered) {
    char text[brk_line_max];
    brk_format(bp, numbered, text, sizeof text);
    gui_echo_line(text);
}

} // namespace

void brk_format(const brk_point *bp, int numbered, char *text, size_t size) {
    // The remainder and the mask keep both table indexes in range. A halt breakpoint 3 on reading
    // r0 gives "Break #3 r r0 h", or "3. r r0 h" when numbered.
    snprintf(text, size, numbered ? "%d. %s%s %s%s%s" : "Break #%d %s%s %s%s%s", bp->number,
             brk_kind_text[bp->kind % 13], bp->expr, brk_action_text[bp->action & 7], bp->command,
             bp->enabled ? "" : " disabled");
}

int brk_create(const char *line) {
    if (!cur_dev_debug) return 0;
    brk_point *bp = static_cast<brk_point *>(dsp_alloc(sizeof(brk_point), 1));
    if (!bp) return 0; // the allocator reported it
    bp->action = brk_halt;
    bp->enabled = 1;
    // Defaults for whatever the tokens leave out: halt, enabled, the expression "0" and no C
    // scope.
    bp->kind = brk_expr;
    bp->scope_fn = bp->scope_block = -1;
    strcpy(bp->expr, "0");
    int requested = -1;
    if (cmd_tok->kinds[2] == tk_brk_number) requested = int32_t(cmd_tok->values[2].first);
    apply_tokens(bp, 2, line, 0);
    // A requested number arrives here through brk_modify, which found no record with it, so it can
    // be used without a duplicate check.
    bp->number = requested > 0 ? requested : lowest_free_number();
    link_point(bp);
    return 0;
}

int brk_modify(const char *line) {
    if (!cur_dev_debug) return 0;
    brk_point *bp = find_point(int32_t(cmd_tok->values[2].first));
    if (!bp) {
        // Setting an unused number creates the breakpoint, but an action alone has nothing to
        // attach to and is ignored.
        if (cmd_tok->kinds[3] != tk_brk_action) brk_create(line);
        return 0;
    }
    apply_tokens(bp, 3, line, 1);
    return 0;
}

int brk_delete(const char *) {
    if (cur_dev_debug) for_listed([](brk_point *) { return true; });
    return 0;
}

int brk_enable(const char *) {
    // The comma expression sets the flag and yields false, which tells for_listed to keep the
    // record.
    if (cur_dev_debug) for_listed([](brk_point *bp) { return bp->enabled = 1, false; });
    return 0;
}

int brk_disable(const char *) {
    if (cur_dev_debug) for_listed([](brk_point *bp) { return bp->enabled = 0, false; });
    return 0;
}

int brk_list(const char *) {
    if (!cur_dev_debug) return 0;
    cur_dev_debug->view_mode = 0;
    // Slot 2 counts only when the line has a second token. A number that is not in the list prints
    // nothing.
    if (cmd_tok->count >= 2 && cmd_tok->kinds[2] == tk_brk_number) {
        if (brk_point *bp = find_point(int32_t(cmd_tok->values[2].first))) print_point(bp, 1);
        return 0;
    }
    for (brk_point *bp = cur_dev_debug->brk_list; bp; bp = bp->next)
        print_point(bp, 0);
    return 0;
}

void brk_delete_all() {
    if (!cur_dev_debug) return;
    brk_point *bp = cur_dev_debug->brk_list;
    // The list is emptied before any record is freed, so the device never points at released
    // records.
    cur_dev_debug->brk_list = nullptr;
    while (bp) {
        brk_point *next = bp->next;
        free_point(bp);
        bp = next;
    }
}
