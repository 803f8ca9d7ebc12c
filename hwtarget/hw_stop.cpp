// The stop service: what happens when a polled device is found stopped.
// In this order: the register cache is refreshed; a host-I/O request at
// the program's __send or __receive is served (with the planted pair
// stepped over); input and output files bound to the stop address are
// served; then, by run mode, breakpoints (go), the trace count (trace),
// the end of a step (step) or the source-level stepping logic (every other
// mode).  A stop that none of these claims is the program's own debug
// instruction.  A device whose stop asked for nothing more is started
// again at once.
//
// Debug-port status after a stop (oscr, or ocr where the type has no
// oscr):
//
//   0x04  a planted debug instruction stopped the core
//   0x08  the memory breakpoint unit stopped it
//   0x10  a trace (single step) ended
//
// opabex - 1 is the address of the instruction that stopped the core.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/dexp.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "cdb/cdb_value.h"
#include "commands/run_cmd.h"
#include "fe/fe_output.h"
#include "fe/fe_windows.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_stop.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/hio.h"

namespace {

// Bits are tested one by one, so a status of 0x0C counts both as a planted debug instruction and
// as a memory breakpoint.
constexpr uint32_t occ_debug = 0x4, occ_memory = 0x8, occ_trace = 0x10;
// Actions 1 to 4 have no name here: hw_brk_hit catches them by range, and action n adds one to
// cnt[n - 1].
constexpr int action_halt = 0, action_note = 5, action_show = 6, action_exec = 7;

// State of one stop, passed through the serving stages. A stage that recognises the stop sets
// handled, even if the device then goes on; if it is still 0 at the end, hw_service_stop treats
// the stop as the program's own debug instruction. db is captured before any action command runs,
// so it must not be used after one until dev_debugs has been checked again.
struct stop_ctx {
    int device;
    dev_debug *db;
    hw_debug_ext *ext;
    uint32_t oscr;
    int handled;
};

void report(const char *text) {
    gui_report_error(text);
}

// An opabex of 0x000101 gives 0x000100, and 0 wraps to 0xFFFFFF through the 24-bit mask. On a
// failed read *addr is left untouched.
bool stop_address(int device, uint32_t *addr) {
    uint32_t opabex = 0;
    if (!hw_reg_get(device, "opabex", nullptr, &opabex)) return false;
    *addr = (opabex - 1) & 0xFFFFFF;
    return true;
}

// Writing the pc clears the run count, which the stepping modes still need.
bool set_pc(int device, uint32_t pc) {
    dev_debug *db = dev_debugs[device];
    const int32_t count = db ? db->run_count : 0;
    const bool ok = hw_reg_set(device, "pc", nullptr, pc) != 0;
    if (db) db->run_count = count;
    return ok;
}

bool write_p(int device, uint32_t addr, uint32_t word) {
    uint32_t w[2] = {word & 0xFFFFFF, 0};
    return dev_mem_write(device, space_p, addr, w) != 0;
}

// The word is read back because a write that reports success need not have changed the memory.
// Only the low 24 bits are compared, the width of a program word.
bool plant_checked(int device, uint32_t addr, uint32_t opcode) {
    uint32_t back[2] = {0, 0};
    return write_p(device, addr, opcode) && dev_mem_read(device, space_p, addr, back) &&
           (back[0] & 0xFFFFFF) == (opcode & 0xFFFFFF);
}

// Tells whether a device that comes to rest must also have its breakpoints taken out: in go mode
// it must, in the other modes only when halt_at_breaks is set.
bool halting(const dev_debug *db) {
    return db->run_stop_mode == stop_go || db->halt_at_breaks;
}

// ---- host I/O

// The kernel's service looks at the pc; while the pair is planted the chip
// has run the debug instruction at the entry, so the entry is pc - 1.
int serve_hostio(stop_ctx &c) {
    const hw_hostio_pair &h = c.ext->hostio;
    uint32_t stop = 0;
    // Without the planted pair the cached pc is used as it stands, so the stop address is needed,
    // and its failure matters, only when the pair is installed.
    if (h.installed && !stop_address(c.device, &stop)) return -1;
    dev_state *st = dev_states[c.device];
    const uint32_t pc_before = st->pc;
    if (h.installed) st->pc = stop;
    dev_make_current(c.device);
    int r = hio_service();
    dev_make_current(c.device);
    // The adjusted pc was only for the kernel service. It is put back before the result is looked
    // at, so the later stages find the cached pc as it was, whether a request was served or not.
    st->pc = pc_before;
    if (r == 0) return 0;
    if (r != 1) return -1;
    c.handled = 1;
    if (!h.installed) return 0;
    // An address other than the send entry is taken to be the receive entry, since a served
    // request came from one of the two.
    const uint32_t word = stop == h.send_addr ? h.send_saved : h.recv_saved;
    // The order matters: the pc goes back to the entry, the program's own word replaces the debug
    // instruction, one step runs it, and only then is the debug instruction planted again.
    // Stepping before the word is back would run the debug instruction again; planting before the
    // step would do the same.
    if (!set_pc(c.device, stop) || !write_p(c.device, stop, word) || hw_step_off(c.device) < 0 ||
        !plant_checked(c.device, stop, h.opcode) || hw_refetch_planted(c.device, stop) < 0)
        return -1;
    return 0;
}

// ---- input and output files

int serve_files(stop_ctx &c) {
    // Cleared on every stop, before the status is even tested, so that serve_eof cannot match a
    // mark left by an earlier stop.
    c.ext->eof_mark = 0;
    if (!(c.oscr & occ_debug)) return 0;
    int in = 0, out = 0;
    if (hw_input_request(c.device, &in) < 0) return -1;
    if (hw_output_request(c.device, &out) < 0) return -1;
    if (in || out) c.handled = 1;
    return 0;
}

// ---- breakpoints (go mode)

// After a hit: stop, or show, or go on.  `planted` is the software
// breakpoint that must be stepped over when the device goes on.
int after_hit(stop_ctx &c, hw_brk_point *bp, int stop, int show, int display, bool planted,
              uint32_t addr) {
    // Clearing running is what keeps hw_service_stop from restarting the device. The breakpoints
    // come out before the report; if that fails nothing is shown and the error goes up.
    if (stop) {
        c.db->running = 0;
        if (halting(c.db) && hw_brk_remove_all(c.device) < 0) return -1;
        if (show) hw_stop_report(c.device, display);
        return 0;
    }
    // The device goes on, so the planted word has to be passed. The report sits between restoring
    // the word and stepping, so anything displayed is read while the program's own word is in
    // place and the pc is still at the breakpoint.
    if (planted) {
        if (!write_p(c.device, addr, bp->saved_word)) return -1;
        if (show) hw_stop_report(c.device, display);
        if (hw_step_off(c.device) < 0 || !plant_checked(c.device, addr, bp->debug_insn) ||
            hw_refetch_planted(c.device, addr) < 0)
            return -1;
        return 0;
    }
    if (show) hw_stop_report(c.device, display);
    return 0;
}

// Serves breakpoints on the end of a file. A file_number of 0 matches any file, otherwise it must
// equal eof_mark. A match claims the stop even when its condition fails; the first one whose
// condition holds takes the hit and ends the search.
int serve_eof(stop_ctx &c) {
    if (!(c.oscr & occ_debug)) return 0;
    uint32_t addr = 0;
    dev_state *st = dev_states[c.device];
    addr = st ? st->pc : 0;
    for (hw_brk_point *bp = c.ext->brk_list; bp && c.ext->eof_mark; bp = bp->next) {
        if (!bp->enabled || bp->kind != hw_kind_eof) continue;
        if (bp->file_number && bp->file_number != c.ext->eof_mark) continue;
        c.handled = 1;
        if (!hw_brk_condition_holds(c.device, bp, addr)) continue;
        int stop = 0, show = 0, display = 0;
        hw_brk_hit(c.device, bp, &stop, &show, &display);
        // An action command can delete the device, and c.db would then point at freed state, so
        // this test must come before any further use of the context.
        if (!dev_debugs[c.device]) return 0;
        if (stop) {
            c.db->running = 0;
            if (halting(c.db) && hw_brk_remove_all(c.device) < 0) return -1;
        }
        if (show) hw_stop_report(c.device, display);
        break;
    }
    return 0;
}

// Several breakpoints may share one address. The first whose condition holds takes the hit;
// any_here remembers that the address is ours even if none does, so the stop is not mistaken for
// the program's own debug instruction.
int serve_software(stop_ctx &c) {
    if (!(c.oscr & occ_debug)) return 0;
    uint32_t addr = 0;
    if (!stop_address(c.device, &addr)) return -1;
    hw_brk_point *hit = nullptr;
    bool any_here = false;
    for (hw_brk_point *bp = c.ext->brk_list; bp; bp = bp->next) {
        if (!bp->enabled || !hw_kind_is_planted(bp->kind) || bp->addr1 != addr) continue;
        any_here = true;
        if (hw_brk_condition_holds(c.device, bp, addr)) {
            hit = bp;
            break;
        }
    }
    if (!any_here) return 0;
    c.handled = 1;
    // The chip has already run the planted instruction, so the pc is moved back for the original
    // word to run when the device goes on.
    if (!set_pc(c.device, addr)) return -1;
    if (!hit) {
        // A condition that failed: the program goes on over the word.
        for (hw_brk_point *bp = c.ext->brk_list; bp; bp = bp->next)
            if (bp->enabled && hw_kind_is_planted(bp->kind) && bp->addr1 == addr)
                return after_hit(c, bp, 0, 0, 0, true, addr);
        return 0;
    }
    int stop = 0, show = 0, display = 0;
    // Copied before the hit is performed, because an action command may free the breakpoint.
    // Afterwards it is looked up again by number, never through the old pointer.
    const uint32_t saved = hit->saved_word, insn = hit->debug_insn;
    const int number = hit->number;
    hw_brk_hit(c.device, hit, &stop, &show, &display);
    if (!dev_debugs[c.device]) return 0;
    // An action command may have removed the breakpoint: step over the
    // word it had planted all the same.
    hw_brk_point *now = hw_brk_find(number);
    hw_brk_point copy{};
    if (!now) {
        copy.saved_word = saved;
        copy.debug_insn = insn;
        now = &copy;
    }
    return after_hit(c, now, stop, show, display, true, addr);
}

// The status bit does not say which breakpoint fired, so the first enabled hardware one whose
// condition holds takes the hit. If every condition fails the stop still counts as handled and the
// device is started again.
int serve_hardware(stop_ctx &c) {
    if (!(c.oscr & occ_memory)) return 0;
    dev_state *st = dev_states[c.device];
    const uint32_t addr = st ? st->pc : 0;
    for (hw_brk_point *bp = c.ext->brk_list; bp; bp = bp->next) {
        if (!bp->enabled || !hw_kind_is_hardware(bp->kind)) continue;
        c.handled = 1;
        if (!hw_brk_condition_holds(c.device, bp, addr)) continue;
        int stop = 0, show = 0, display = 0;
        hw_brk_hit(c.device, bp, &stop, &show, &display);
        if (!dev_debugs[c.device]) return 0;
        // bp may be gone after an action command. That does no harm here: with planted false,
        // after_hit does not read it.
        return after_hit(c, bp, stop, show, display, false, addr);
    }
    return 0;
}

// The three kinds are tried in turn, not as alternatives, since one stop can concern more than
// one. The device is checked between them because an action command in one may delete it.
int serve_breakpoints(stop_ctx &c) {
    if (serve_eof(c) < 0) return -1;
    if (!dev_debugs[c.device]) return 0;
    if (serve_software(c) < 0) return -1;
    if (!dev_debugs[c.device]) return 0;
    return serve_hardware(c);
}

// ---- trace, step and source step

void print_trace_count(int device, const dev_debug *db) {
    char text[96];
    snprintf(text, sizeof text, "Trace Count = %ld; dev:%d", long(db->run_count), device);
    fe_begin_update();
    gui_print_line(text);
    fe_end_update();
}

// With a run count of 3 the stops print 2, 1 and 0, and the third clears running. A count already
// at 0 or below is not lowered further and stops the device at once.
int serve_trace(stop_ctx &c) {
    if (!(c.oscr & occ_trace)) return 0;
    c.handled = 1;
    if (c.db->run_count > 0) c.db->run_count--;
    if (c.db->run_count <= 0) c.db->running = 0;
    print_trace_count(c.device, c.db);
    hw_stop_report(c.device, 0);
    return 0;
}

int serve_step(stop_ctx &c) {
    if (!(c.oscr & occ_trace)) return 0;
    c.handled = 1;
    c.db->running = 0;
    hw_stop_report(c.device, 0);
    return 0;
}

// The stepping logic runs after a finished single step or on reaching the temporary breakpoint
// that hw_restart sets for the run-to-target modes. Any other stop returns with handled unchanged.
int serve_source_step(stop_ctx &c) {
    bool logic = (c.oscr & occ_trace) != 0;
    hw_brk_point &t = c.ext->temp;
    if (!logic && (c.oscr & occ_debug)) {
        uint32_t addr = 0;
        if (!stop_address(c.device, &addr)) return -1;
        if (t.enabled && addr == t.addr1) {
            // The pc returns to the target and the temporary breakpoint is removed before the
            // logic runs, so the logic judges the target address itself and not the one after it.
            if (!set_pc(c.device, addr) || hw_brk_clear_temp(c.device) < 0) return -1;
            logic = true;
        } else if (!c.handled && t.enabled && hw_brk_clear_temp(c.device) < 0) {
            // Reached when a debug stop elsewhere was claimed by no earlier stage. The device will
            // be left stopped, so the temporary breakpoint must go. Had host I/O or a file claimed
            // the stop, it would stay for the run to continue.
            return -1;
        }
    }
    if (!logic) return 0;
    c.handled = 1;
    dev_make_current(c.device);
    // The step logic reads the pc through the register cache.
    uint32_t pc = 0;
    if (hw_reg_get(c.device, "pc", nullptr, &pc)) dev_states[c.device]->pc = pc;
    int show = 0, stop = 0;
    dev_make_current(c.device);
    // The arguments are show, then stop, the reverse of the order hw_brk_hit takes them in.
    src_step_check(&show, &stop);
    if (stop) {
        c.db->running = 0;
        // Go mode never comes here, so halt_at_breaks alone gives the answer that halting() would.
        if (c.db->halt_at_breaks && hw_brk_remove_all(c.device) < 0) return -1;
    }
    if (show) {
        const int m = c.db->run_stop_mode;
        if (m == stop_trace_line || m == stop_trace_line_call || m == stop_trace_line_body)
            print_trace_count(c.device, c.db);
        hw_stop_report(c.device, 0);
    }
    return 0;
}

// Modes that run at full speed to a temporary breakpoint at step_target. hw_restart starts every
// other mode except go with a single step, so a new mode missing from this list is stepped
// instruction by instruction.
bool is_target_mode(int32_t m) {
    return m == stop_next_insn_call || m == stop_next_line_call || m == stop_finish_call ||
           m == stop_cdb_finish_call || m == stop_step_line_body || m == stop_trace_line_body;
}

} // namespace

// The C tree is used when there is one, otherwise the assembler text. A C condition is false away
// from a line address or outside its scope, where its names have no meaning. A condition that
// cannot be evaluated, or whose C value is not a scalar, counts as true, so the breakpoint hits
// rather than being passed unnoticed.
bool hw_brk_condition_holds(int device, const hw_brk_point *bp, uint32_t stop_addr) {
    if (bp->c_tree) {
        dev_make_current(device);
        if (!cdb_is_line_address(stop_addr) || !cdb_scope_active(bp->scope_fn, bp->scope_block))
            return false;
        cdb_set_quiet(1);
        cdb_node *node = nullptr;
        const int r = cdb_eval_aside(bp->c_tree, &node);
        cdb_set_quiet(0);
        if (r != 1 || !node || !node->value) return true;
        const cdb_type t = node->value->type;
        if (!cdb_is_integral(t) && !cdb_is_floating(t) && !cdb_is_pointer(t)) return true;
        return cdb_node_is_true(node) != 0;
    }
    if (!bp->cond[0]) return true;
    dev_make_current(device);
    // The evaluator takes its input through the global sv_optr, which is pointed at a local copy
    // so that the breakpoint's own text stays untouched.
    char text[hw_brk_text_max];
    memcpy(text, bp->cond, sizeof text);
    sv_optr = text;
    dexp_value *v = dexp_eval(cur_dev_type ? cur_dev_type->flags : 0);
    if (!v) return true;
    bool holds;
    // An integer is true if any of its three parts is nonzero. A fraction is cut towards zero
    // first, so 0.5 is false and -1.5 is true.
    if (v->flags & dexp_integer)
        holds = (v->low | v->mid | v->ext) != 0;
    else
        holds = std::trunc(v->fval) != 0.0;
    dexp_free(v);
    return holds;
}

void hw_brk_hit(int device, hw_brk_point *bp, int *stop, int *show, int *display) {
    dev_debug *db = dev_debugs[device];
    hw_debug_ext *e = hw_debug_of(device);
    *stop = *show = *display = 0;
    bool print = false;
    // While goto_number is set only that breakpoint counts, and its action is not performed. With
    // goto_count 2 the first hit prints its line and goes on, the second stops. Hits of other
    // breakpoints return with all three results 0, so the program passes them silently.
    if (e && e->goto_number) {
        if (bp->number != e->goto_number || e->goto_count == 0) return;
        if (--e->goto_count == 0) {
            *stop = 1;
            if (bp->action == action_halt || bp->action == action_exec) *show = 1;
        }
        print = true;
    } else {
        // With a count of 3, remaining goes 3, 2, 1 over two silent hits; the third performs the
        // action, and remaining is loaded from count again below.
        if (bp->remaining > 1) {
            bp->remaining--;
            return;
        }
        switch (bp->action) {
        case action_halt:
            *stop = *show = 1;
            break;
        case action_note:
        case action_show:
            *show = 1;
            // With view_mode 0, hw_stop_report skips the jump to the current source line.
            db->view_mode = 0;
            break;
        case action_exec: {
            char command[hw_brk_text_max];
            // The text and number are copied because the command may delete this breakpoint, or
            // the whole device. running is 0 while the command works, so it sees a stopped device,
            // and is set again afterwards; the caller then clears it because stop is returned as
            // 1.
            memcpy(command, bp->command, sizeof command);
            const int number = bp->number;
            db->running = 0;
            hw_dispatch_command(device, command);
            if (!dev_debugs[device]) return;
            dev_make_current(device);
            dev_debugs[device]->running = 1;
            *stop = *show = 1;
            // Null if the command removed the breakpoint; the reload of remaining and the hit line
            // are then skipped.
            bp = hw_brk_find(number);
            break;
        }
        default:
            if (bp->action >= 1 && bp->action <= 4) {
                int32_t &cnt = db->cnt[bp->action - 1];
                // Added as unsigned so that a full counter wraps to the lowest negative value
                // instead of overflowing a signed integer.
                cnt = int32_t(uint32_t(cnt) + 1);
            }
            break;
        }
        if (bp) bp->remaining = bp->count;
        // Counter actions print nothing, except under goto_number, where print is set regardless
        // of the action.
        print = bp && !(bp->action >= 1 && bp->action <= 4);
    }
    if (!print || !bp) return;
    if (bp->action == action_halt || bp->action == action_note || bp->action == action_show)
        fe_begin_update();
    char text[hw_brk_text_max * 2 + 64];
    static constexpr const char *names[8] = {"h", "i1", "i2", "i3", "i4", "n", "s", "x"};
    snprintf(text, sizeof text, "Break #%d %s %s %s;dev:%d", bp->number, bp->cond,
             names[bp->action & 7], bp->command, device);
    gui_print_line(text);
    if (bp->action == action_halt || bp->action == action_note || bp->action == action_show)
        fe_end_update();
}

void hw_stop_report(int device, int display_flag) {
    if (!dev_debugs[device]) return;
    dev_make_current(device);
    fe_begin_update();
    if (display_flag == 0) dbg_mark_changes(1);
    if (gui_active) {
        dev_debug *db = dev_debugs[device];
        // The windows are drawn with the device marked as stopped. The flag is then restored,
        // because a breakpoint that only shows is followed by a restart, which depends on it.
        const int32_t running = db->running;
        db->running = 0;
        fe_refresh_windows(device, 0);
        db->running = running;
    }
    gui_screen_repaint();
    const dev_debug *db = dev_debugs[device];
    if (db && (db->view_mode == 1 || db->view_mode == 2)) src_show_current_line(0x7fff);
    fe_end_update();
}

int hw_restart(int device) {
    dev_debug *db = dev_debugs[device];
    if (!db) return 0;
    int ok;
    if (db->run_stop_mode == stop_go) {
        ok = hw_go(device);
    } else if (is_target_mode(db->run_stop_mode)) {
        // The target is planted anew on each restart, since serve_source_step clears it once
        // reached. If it cannot be set the device is not started, as it would run on with nothing
        // to stop it at the target.
        if (hw_brk_set_temp(device, db->step_target) < 0) {
            db->running = 0;
            return 0;
        }
        ok = hw_go(device);
    } else {
        ok = hw_step(device, 1);
    }
    db->running = ok ? 1 : 0;
    return db->running;
}

int hw_service_stop(int device) {
    if (device < 0 || device >= dev_max || !dev_states[device] || !dev_debugs[device]) return -1;
    dev_make_current(device);
    hw_debug_ext *ext = hw_debug_of(device);
    if (!ext) return -1;
    const int polled = hw_poll_service_request(device);
    if (polled == 0) return 0;
    if (polled < 0) {
        report("Error checking for service request");
        return -1;
    }
    dev_make_current(device);
    // Stack frames worked out at an earlier stop no longer fit once the program has run, so they
    // are dropped before any condition or display can use them.
    cdb_free_frames();
    if (!hw_check_registers(device)) {
        report("Error reading registers");
        return -1;
    }
    stop_ctx c = {.device = device, .db = dev_debugs[device], .ext = ext, .oscr = 0, .handled = 0};
    hw_reg_get(device, "oscr", "ocr", &c.oscr);
    if (serve_hostio(c) < 0) {
        report("Error servicing host io");
        return -1;
    }
    if (serve_files(c) < 0) {
        report("Error servicing io");
        return -1;
    }
    int r;
    const char *failure;
    // Host I/O and files were served above whatever the mode, so handled may already be 1 here and
    // a mode stage that finds nothing of its own leaves it so.
    switch (c.db->run_stop_mode) {
    case stop_go:
        r = serve_breakpoints(c);
        failure = "Error servicing breakpoints";
        break;
    case stop_trace_insn:
        r = serve_trace(c);
        failure = "Error tracing";
        break;
    case stop_step_insn:
        r = serve_step(c);
        failure = "Error steping";
        break;
    default:
        r = serve_source_step(c);
        failure = "Error servicing source debug";
        break;
    }
    // An action command may have deleted the device.
    if (!dev_debugs[device] || dev_debugs[device] != c.db) return 0;
    dev_make_current(device);
    if (r < 0) {
        report(failure);
        return -1;
    }
    if (!c.handled) {
        if (halting(c.db) && hw_brk_remove_all(device) < 0) {
            report("Error removing breakpoints");
            return -1;
        }
        c.db->running = 0;
        report("Stopped at debug instruction in user program");
        if (gui_active) fe_refresh_windows(device, 0);
    }
    // Still set only if no stage decided to stop. The user's break is polled here just for the
    // stepping modes, which could otherwise go from stop to stop for a long time; a break ends the
    // run without an error.
    if (c.db->running) {
        if (c.db->run_stop_mode != stop_go && fe_poll_user_break()) {
            c.db->running = 0;
        } else if (!hw_restart(device)) {
            report("Error restarting execution");
            return -1;
        }
    }
    return 0;
}

int hw_service_pass_with(int (*serve)(int device)) {
    // Output of a served stop may wait for a key, which polls again.
    static bool busy;
    // A nested call returns 0 without polling, so the devices are not served from inside a stop
    // that is still being served.
    if (busy || !serve) return 0;
    busy = true;
    // The working device and the selected one are separate settings, and serving changes both, so
    // each is saved here and put back at the end.
    const int working = dev_working();
    const int prompt = cur_dev_num;
    int running = 0;
    for (int d = 0; d < dev_max; d++) {
        dev_state *st = dev_states[d];
        dev_debug *db = dev_debugs[d];
        if (!st || !db || !st->hw || (st->run_flags & run_switched_off) || !db->running ||
            st->hw->poll_error)
            continue;
        // The served device is the selected one, so its output comes
        // under its own header.
        cur_dev_num = d;
        // The service may have deleted the device, so its state is looked up again instead of
        // going through st.
        if (serve(d) < 0 && dev_states[d] && dev_states[d]->hw)
            dev_states[d]->hw->poll_error = 1;
        if (dev_debugs[d] && dev_debugs[d]->running && dev_states[d]->hw &&
            !dev_states[d]->hw->poll_error)
            running++;
    }
    cur_dev_num = prompt;
    // The device that was working may have been deleted during the pass; then the selection is
    // left as the last service made it.
    if (working >= 0 && working < dev_max && dev_states[working]) dev_make_current(working);
    busy = false;
    return running;
}

int hw_service_pass() {
    return hw_service_pass_with(hw_service_stop);
}

void hw_serve_before_line(int n) {
    if (n < 0 || n >= dev_max || !dev_states[n] || !dev_debugs[n]) return;
    hw_target_ext *hw = dev_states[n]->hw;
    if (!hw || hw->poll_error || !dev_debugs[n]->running) return;
    // A device that cannot be selected is passed over without setting its poll error.
    if (!hw_select_device(n)) return;
    if (hw_service_stop(n) < 0 && dev_states[n] && dev_states[n]->hw) dev_states[n]->hw->poll_error = 1;
}
