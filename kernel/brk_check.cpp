// The halt check after every cycle of a running device: aborts, illegal
// opcodes and illegal programs, the breakpoints that are due, the end of
// each instruction (register marks, access rings), the run counts of the
// stop modes, display refresh and the host-I/O service.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/dexp.h"
#include "fe/fe_windows.h"
#include "kernel/brk_point.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/dev_hooks.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/dev_run.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/display_state_log.h"
#include "kernel/hio.h"
#include "kernel/interp_link.h"

namespace {

// Whether the current device is still the one the check started on.
bool same_device(int dev, const dev_state *st) {
    return dev >= 0 && dev < dev_max && dev_states[dev] == st && cur_dev_state == st;
}

int ring_hits(const dbg_access_ring &ring, const brk_point *bp, uint32_t filter) {
    uint32_t count = dbg_ring_count(ring, cur_dev_debug->ring_epoch);
    int n = int(count < uint32_t(dbg_ring_size) ? count : dbg_ring_size);
    int hits = 0;
    for (int age = 0; age < n; age++) {
        int i = (ring.newest - age) & (dbg_ring_size - 1);
        uint32_t a = ring.addr[i];
        if (a < bp->value.first || a > bp->value.second) continue;
        if (filter && ring.tag[i] != filter) continue;
        hits++;
    }
    return hits;
}

int memory_hits(const brk_point *bp) {
    const dev_debug *dbg = cur_dev_debug;
    int region = bp->value.group;
    if (!dbg->region_display || region < 0 || region >= cur_dev_type->region_count) return 0;
    const dbg_region_display &rd = dbg->region_display[region];
    bool dma = bp->kind >= brk_dma_read;
    int k = dma ? bp->kind - brk_dma_read : bp->kind;
    uint32_t filter = dma ? 0x80000 : 0;
    int hits = 0;
    if (k == 0 || k == 1) hits += ring_hits(rd.reads, bp, filter);
    if (k == 1 || k == 2) hits += ring_hits(rd.writes, bp, filter);
    return hits;
}

uint32_t *reg_flag(const brk_point *bp) {
    const dev_debug *dbg = cur_dev_debug;
    int g = bp->value.group, r = bp->value.reg;
    if (!dbg->reg_flags || g < 0 || g >= cur_dev_type->group_count || r < 0) return nullptr;
    return dbg->reg_flags[g].flags ? &dbg->reg_flags[g].flags[r] : nullptr;
}

int register_hit(const brk_point *bp) {
    const uint32_t *f = reg_flag(bp);
    if (!f) return 0;
    static constexpr uint32_t marks[3] = {reg_flag_read, reg_flag_read | reg_flag_written,
                                          reg_flag_written};
    return (*f & marks[bp->kind - brk_reg_read]) != 0;
}

int expression_hit(dev_state *st, const brk_point *bp) {
    dexp_tb_line_count = 0;
    dev_reg_names = &bp->names;
    uint32_t mode = cur_dev_type->flags;
    dexp_code &code = bp->code;
    bool ready = dexp_code_ready(&code, mode);
    if (code.owner != cur_dev_type || (code.state == 1 && !ready)) {
        code = {};
        ready = false;
    }
    dexp_value *v;
    if (ready) {
        v = dexp_code_run(&code);
    } else {
        char text[brk_text_max];
        memcpy(text, bp->expr, sizeof text);
        sv_optr = text;
        if (code.state == 0) {
            code.owner = cur_dev_type;
            dexp_recording = &code;
        }
        v = dexp_eval(mode);
        dexp_recording = nullptr;
    }
    dev_reg_names = nullptr;
    if (dexp_tb_line_count) {
        st->run_flags |= run_testbench_hit;
        dexp_tb_line_count = 0;
    }
    if (!v) return 0;
    int hit;
    if (v->flags & dexp_integer)
        hit = (v->low | v->mid | v->ext) != 0;
    else
        hit = std::trunc(v->fval * 32768.0) != 0.0;
    dexp_free(v);
    return hit;
}

void put_cycle_count(uint32_t value) {
    cur_dev_state->cycle_count = value;
}

int compare_hit(const brk_point *bp) {
    uint32_t v[3] = {0, 0, 0};
    int dev = cur_dev_state->dev_num;
    dev_reg_read(dev, bp->value.group, bp->value.reg, v);
    dev_make_current(dev);
    uint32_t a = v[0], b = bp->value.first;
    switch (bp->value.relation) {
    case rel_ne:
        return a != b;
    case rel_le:
        return a <= b;
    case rel_lt:
        return a < b;
    case rel_ge:
        return a >= b;
    case rel_gt:
        return a > b;
    default:
        return a == b;
    }
}

int c_expr_hit(const brk_point *bp) {
    if (!bp->c_tree || !cdb_is_line_address(cur_dev_state->pc)) return 0;
    if (!cdb_scope_active(bp->scope_fn, bp->scope_block)) return 0;
    cdb_set_quiet(1);
    // Its own node stack: a call suspended by `evaluate` runs through here.
    cdb_node *node = nullptr;
    int hit = cdb_eval_aside(bp->c_tree, &node) == 1 && cdb_node_is_true(node);
    cdb_set_quiet(0);
    return hit;
}

// Tests one breakpoint; the number of hits.
int test_point(dev_state *st, const brk_point *bp) {
    switch (bp->kind) {
    case brk_mem_read:
    case brk_mem_access:
    case brk_mem_write:
    case brk_dma_read:
    case brk_dma_access:
    case brk_dma_write:
        return memory_hits(bp);
    case brk_reg_read:
    case brk_reg_access:
    case brk_reg_write:
        return register_hit(bp);
    case brk_expr:
        return expression_hit(st, bp);
    case brk_compare:
        return compare_hit(bp);
    case brk_address:
        return st->pc == (bp->value.first & 0xffff);
    case brk_c_expr:
        return c_expr_hit(bp);
    default:
        return 0;
    }
}

brk_point *still_listed(dev_debug *dbg, brk_point *bp, int number) {
    for (brk_point *p = dbg->brk_list; p; p = p->next)
        if (p == bp && p->number == number) return p;
    return nullptr;
}

// The first breakpoint numbered above `number` (the list is sorted).
brk_point *listed_after(dev_debug *dbg, int number) {
    for (brk_point *p = dbg->brk_list; p; p = p->next)
        if (p->number > number) return p;
    return nullptr;
}

void print_banner(const char *text) {
    fe_begin_update();
    gui_print_line(text);
    fe_end_update();
}

void end_of_instruction() {
    dev_debug *dbg = cur_dev_debug;
    for (const brk_point *bp = dbg->brk_list; bp; bp = bp->next)
        if (bp->kind >= brk_reg_read && bp->kind <= brk_reg_write)
            if (uint32_t *f = reg_flag(bp)) *f &= ~(reg_flag_read | reg_flag_written);
    dbg->boundary_word = 0;
    dbg->end_of_input = 0;
    dbg_mem_ring_counts_clear();
}

// The run count of the stop modes.
void count_down(dev_debug *dbg, int boundary, int *stop, int *refresh) {
    switch (dbg->run_stop_mode) {
    case 0:
        if (boundary && dbg->run_count == 0) *stop = 1;
        break;
    case 1:
        if (!boundary) break;
        *refresh = 1;
        if (dev_count_down(dbg->run_count) <= 0) *stop = 1;
        break;
    case 2: {
        *refresh = 1;
        if (dbg->run_count != 0) dbg->run_count--;
        if (boundary && dbg->run_count == 0) *stop = 1;
        char text[64];
        snprintf(text, sizeof text, "{Trace cycle count=%u}", uint32_t(dbg->run_count));
        print_banner(text);
        break;
    }
    case 3:
        if (!boundary) break;
        if (dev_count_down(dbg->run_count) <= 0) *stop = *refresh = 1;
        break;
    case 4:
        if (dbg->run_count != 0) dbg->run_count--;
        if (boundary && dbg->run_count == 0) *stop = *refresh = 1;
        break;
    default:
        if (boundary) src_step_check(refresh, stop);
        break;
    }
}

void clear_change_marks() {
    dbg_mem_rings_clear(1);
    dev_debug *dbg = cur_dev_debug;
    if (!dbg->reg_flags) return;
    for (int g = 0; g < cur_dev_type->group_count; g++) {
        uint32_t *f = dbg->reg_flags[g].flags;
        if (!f || !cur_dev_type->groups[g].ops) continue;
        uint32_t n = cur_dev_type->groups[g].ops->reg_count;
        for (uint32_t r = 0; r < n; r++)
            f[r] &= ~uint32_t(reg_flag_seen_read | reg_flag_seen_written);
    }
}

void refresh_displays(int stop) {
    if (cur_dev_state && cur_dev_state->clocks_owed) dev_clocks_settle();
    // The windows show every device: each model as it stands now.
    for (dev_state *d : dev_states)
        if (d) pipe_steady_settle(d);
    dbg_mark_changes(1);
    if (gui_active) {
        fe_refresh_windows(-2, 0);
        // The check goes on with the device it runs for, which need not be
        // the prompt's.
        int working = dev_working();
        for (int d = 0; d < dev_max; d++) {
            if (!dev_states[d] || (dev_states[d]->run_flags & run_switched_off)) continue;
            dev_make_current(d);
            cdb_free_frames();
        }
        dev_make_current(working);
    }
    if (cur_dev_debug && (cur_dev_debug->view_mode == 1 || cur_dev_debug->view_mode == 2))
        src_show_current_line(0x7fff);
    if (!stop) {
        gui_screen_repaint();
        clear_change_marks();
    }
}

} // namespace

void dev_warn(const char *text) {
    print_banner(text);
}

uint32_t brk_hits;
const dev_state *brk_boundary_open;

void brk_report_hit(brk_point *bp, int *stop, int *refresh) {
    dev_debug *dbg = cur_dev_debug;
    dev_state *st = cur_dev_state;
    brk_hits++;
    // What it prints and runs sees the device as it stands.
    pipe_steady_settle(st);
    int dev = st->dev_num;
    bool counts = bp->number == dbg->run_break_number;
    bool print = false;
    brk_point copy; // an executed breakpoint as it was before its command
    switch (bp->action) {
    case brk_halt:
        if (dbg->run_break_number == 0) counts = true;
        break;
    case brk_note:
        print = true;
        break;
    case brk_show:
        print = true;
        *refresh = 1;
        break;
    case brk_exec: {
        // The command may change or delete this breakpoint, or the device,
        // and may run the device into another action of its own: each
        // report keeps its own copy.
        copy = *bp;
        cmd_run_line(dev, copy.command);
        if (dev_states[dev] != st) return;
        dev_make_current(dev);
        bp = &copy;
        counts = true;
        break;
    }
    default:
        if (bp->action >= brk_count1 && bp->action <= brk_count4) {
            int32_t &c = dbg->cnt[bp->action - 1]; // a 32-bit counter: it wraps
            c = int32_t(uint32_t(c) + 1);
        }
        break;
    }
    if (dbg->run_stop_mode == 0 && counts && dbg->run_count != 0) {
        if (dev_count_down(dbg->run_count) == 0) {
            *stop = 1;
            print = true;
        }
    }
    if (counts && dbg->halt_at_breaks) {
        *stop = 1;
        print = true;
    }
    if (!print) return;
    char head[600];
    snprintf(head, sizeof head, "Break #%d %s%s %s %s", bp->number, brk_kind_text[bp->kind % 13], bp->expr,
             brk_action_text[bp->action & 7], bp->command);
    // A stop found between instruction boundaries takes place at the next
    // one: its line waits for it, so that it tells where the device stopped.
    if (*stop && !(st->run_flags & (run_insn_done | run_rep_done)) &&
        dbg->held_break_count < int32_t(sizeof dbg->held_breaks / sizeof dbg->held_breaks[0])) {
        snprintf(dbg->held_breaks[dbg->held_break_count++], sizeof dbg->held_breaks[0], "%s", head);
        return;
    }
    char text[700];
    snprintf(text, sizeof text, "%s;dev:%d pc:%04x cyc:%d", head, dev, unsigned(st->pc), int32_t(st->cycle_count));
    if (bp->action == brk_halt) fe_begin_update();
    gui_echo_line(text);
    if (bp->action == brk_halt) fe_end_update();
}

namespace {

// The held break lines at the boundary where the device stops.
void print_held_breaks(dev_state *st, dev_debug *dbg) {
    for (int32_t k = 0; k < dbg->held_break_count; k++) {
        char text[700];
        snprintf(text, sizeof text, "%s;dev:%d pc:%04x cyc:%d", dbg->held_breaks[k], st->dev_num, unsigned(st->pc),
                 int32_t(st->cycle_count));
        fe_begin_update();
        gui_echo_line(text);
        fe_end_update();
    }
    dbg->held_break_count = 0;
}

} // namespace

namespace {

constexpr uint32_t abort_flags = run_illegal_opcode | run_illegal_program | run_stop_requested;
// Cycles a user break waits for an instruction boundary.  The longest
// instruction completes in a few hundred (wait states of every access
// included); a stop or wait state marks a boundary every cycle.
constexpr uint32_t brk_break_wait_max = 10000;

// The whole check: anything to report, a breakpoint, a stop mode other than
// 0, or the running display every thousandth cycle.  Leaves the host-I/O
// service to the caller; -1 when an action command deleted the device.
[[gnu::noinline]] int full_check(dev_state *st, dev_debug *dbg, uint32_t flags) {
    int dev = st->dev_num;
    int boundary = (flags & (run_insn_done | run_rep_done)) != 0;
    int stop = 0, refresh = 0;

    // A user break waits for an instruction boundary, but not for ever: a
    // core that completes no instruction (an access waiting for an
    // acknowledge that never comes, say) is stopped where it stands.
    const bool break_now =
        st->user_break && (boundary || ++st->user_break_waited >= brk_break_wait_max);
    // At a boundary the aborts and illegal-program reports are asked for
    // only when one of them is there.
    if (break_now || (boundary && (flags & abort_flags))) {
        if (break_now) {
            st->user_break = 0;
            st->user_break_waited = 0;
            // user_break_asked stays set until the next command: a second
            // Ctrl-C after the stop ends the program, as the note said.
            print_banner("{SIMULATION ABORTED}");
            stop = 1;
        }
        if (boundary && (flags & run_illegal_opcode)) {
            print_banner("{Illegal Op-Code Encountered}");
            stop = 1;
        }
        if (boundary && (flags & run_illegal_program)) {
            print_banner(core_pending_error());
            stop = 1;
        }
        if (boundary && (flags & run_stop_requested)) {
            stop = 1;
            print_held_breaks(st, dbg);
        }
        if (stop) refresh = 1;
    }
    if (st->cycle_count % 1000 == 0 && (dbg->run_stop_mode == 0 || dbg->run_stop_mode > 4))
        cmd_show_running();

    {
        // The boundary is counted after the walk (the mark goes on every way
        // out of it; a check nested in an action's run has its own).
        struct boundary_mark {
            const dev_state *was;
            explicit boundary_mark(const dev_state *st) : was(brk_boundary_open) { brk_boundary_open = st; }
            ~boundary_mark() { brk_boundary_open = was; }
        } open_mark(boundary ? st : nullptr);
        for (brk_point *bp = dbg->brk_list; bp;) {
            bool due = bp->enabled &&
                       (boundary || (bp->mentions & brk_mentions_cyc) ||
                        ((bp->mentions & brk_mentions_pc) && (st->run_flags & run_pc_written)));
            if (!due) {
                bp = bp->next;
                continue;
            }
            int hits = test_point(st, bp);
            int number = bp->number;
            // A hit reports and may run commands: the groups are brought
            // up to date first (a driver burst may owe them calls).
            if (hits && st->clocks_owed) dev_clocks_settle();
            for (int h = 0; h < hits && bp; h++) {
                int was_stop = stop;
                brk_report_hit(bp, &stop, &refresh);
                if (!same_device(dev, st)) return -1;
                // (A stop between boundaries shows the displays where it takes
                // place, with its held line.)
                if (stop && !was_stop && boundary) refresh = 1;
                // An action command may have removed the breakpoint.
                bp = still_listed(dbg, bp, number);
            }
            // The walk goes on after the breakpoint's number, whatever an
            // action command removed.
            bp = bp ? bp->next : listed_after(dbg, number);
        }
    }

    if (boundary) end_of_instruction();
    st->run_flags &= ~run_pc_written;
    // Mode 0 (run until the count is out) inline: the other modes count in
    // count_down.
    if (dbg->run_stop_mode == 0) {
        if (boundary && dbg->run_count == 0) stop = 1;
    } else {
        count_down(dbg, boundary, &stop, &refresh);
    }
    if (refresh) refresh_displays(stop);
    return stop;
}

} // namespace

namespace {

// The cycle-count register of the current device's type, as bp's memo
// keeps it (looked up once per type).
bool cycle_register(const brk_point *bp, int32_t *group, int32_t *reg) {
    brk_point::quiet_memo &m = bp->quiet;
    if (m.type != cur_dev_type) {
        int g = -1, r = -1;
        m = {};
        m.type = cur_dev_type;
        m.cyc_group = dev_reg_find_in(cur_dev_type, "cyc", &g, &r) ? g : -1;
        m.cyc_reg = r;
    }
    *group = m.cyc_group;
    *reg = m.cyc_reg;
    return m.cyc_group >= 0;
}

// The first count in [from, 2^32) at which an expression that compares the
// count with a number is true (2^32: at none), found by the evaluator on
// the steps kept of its first test.
bool first_expr_true(const brk_point *bp, uint32_t from, int32_t cyc_group, int32_t cyc_reg, uint64_t *first) {
    const dexp_code &code = bp->code;
    if (code.owner != cur_dev_type || !dexp_code_ready(&code, cur_dev_type->flags) || code.count != 3) return false;
    brk_point::quiet_memo &m = bp->quiet;
    if (m.valid && m.mode == code.mode && memcmp(m.steps, code.steps, sizeof m.steps) == 0 && from >= m.from &&
        from < m.until) {
        *first = m.until;
        return true;
    }
    int32_t group = -1, reg = -1;
    if (!dexp_code_relation(&code, &group, &reg) || group != cyc_group || reg != cyc_reg) return false;
    // The search gives the count every value it tries.
    dev_state *st = cur_dev_state;
    const uint32_t count = st->cycle_count;
    uint64_t until = 0;
    const bool found = dexp_code_first_true(&code, put_cycle_count, from, &until);
    st->cycle_count = count;
    if (!found) return false;
    m.valid = 1;
    m.mode = code.mode;
    memcpy(m.steps, code.steps, sizeof m.steps);
    m.from = from;
    m.until = until;
    *first = until;
    return true;
}

} // namespace

bool brk_cycle_quiet(const brk_point *bp, uint32_t *n) {
    dev_state *st = cur_dev_state;
    if (!st || !cur_dev_type || bp->kind != brk_expr || !(bp->mentions & brk_mentions_cyc)) return false;
    int32_t cyc_group = -1, cyc_reg = -1;
    if (!cycle_register(bp, &cyc_group, &cyc_reg)) return false;
    // The halt checks of the next cycles see the counts after them.
    const uint32_t from = st->cycle_count + 1;
    uint64_t first = 0;
    if (!first_expr_true(bp, from, cyc_group, cyc_reg, &first)) return false;
    const uint64_t left = first > from ? first - from : 0;
    // (~0u stays the plan's word for no such breakpoint.)
    *n = left > 0xfffffffeu ? 0xfffffffeu : uint32_t(left);
    return *n > 0;
}

int brk_check() {
    dev_state *st = cur_dev_state;
    dev_debug *dbg = cur_dev_debug;
    if (!st || !dbg) return 0;
    uint32_t flags = st->run_flags;
    fe_poll_user_break();
    // The common cycle of `go`: no breakpoint, nothing to report and no
    // running display due.  What is left is the end of an instruction, the
    // run count and the host-I/O service.
    constexpr uint32_t boundary = run_insn_done | run_rep_done;
    int stop;
    if (dbg->brk_list || dbg->run_stop_mode != 0 || st->user_break || (flags & abort_flags) ||
        st->cycle_count % 1000 == 0) {
        stop = full_check(st, dbg, flags);
        if (stop < 0) return 0;
        if (!(flags & boundary)) return stop;
    } else {
        // The user-break poll leaves the run flags as read.
        st->run_flags = flags & ~run_pc_written;
        if (!(flags & boundary)) return 0;
        // The end of an instruction without breakpoints.
        dbg->boundary_word = 0;
        dbg->end_of_input = 0;
        dbg_mem_ring_counts_clear();
        stop = dbg->run_count == 0;
    }
    if (dbg->hio.enabled) {
        // A request at an entry reads and writes the device.
        const hio_state &h = dbg->hio;
        if ((h.send_entry && h.send_entry == st->pc) || (h.recv_entry && h.recv_entry == st->pc))
            pipe_steady_settle(st);
        hio_service();
    }
    return stop;
}
