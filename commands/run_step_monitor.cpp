// The step monitor: at every instruction boundary of a run in stop mode 5
// or above it follows calls and returns, source lines and target addresses
// and decides when `next`, `until`, `finish` and line stepping stop.  A
// call is an instruction whose mnemonic starts with "b" or "j" followed by
// "s" (but not the bit tests "bset"/"jset"...), a return one that starts
// with "rts".
//
// A call's return address alone does not say that the call has come back:
// a deeper activation of a recursive function returns to the same address
// first.  So the stack level at the call is recorded with the return
// address, and an arrival there counts only when the level is back to it
// (both stacks of the core grow toward higher addresses, so "back" is "not
// above"): the hardware stack pointer always, and the C stack pointer when
// the return address lies in a C function, whose callees keep it balanced.
#include <cstdio>
#include <cstring>

#include "commands/run_cmd.h"
#include "commands/dbg_info.h"
#include "commands/run_services.h"
#include "commands/sym_lookup.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_symbols.h"
#include "kernel/core_support.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"

namespace {

// The current source file of the view (-1 none).
int32_t current_file() {
    const dbg_info *d = dbg_cur();
    return d ? d->cur_file : -1;
}

void set_current_file(int32_t file) {
    if (dbg_info *d = dbg_cur()) d->cur_file = file;
}

uint32_t current_pc() {
    if (!cur_dev_state) return 0;
    int g, r;
    uint32_t v[3] = {0, 0, 0};
    int dev = cur_dev_state->dev_num;
    if (dev_reg_find_in(cur_dev_type, "pc", &g, &r) && dev_reg_read(dev, g, r, v)) return v[0];
    return cur_dev_state->pc;
}

bool read_named(const char *name, uint32_t *out) {
    int g, r;
    uint32_t v[3] = {0, 0, 0};
    if (!cur_dev_state || !dev_reg_find_in(cur_dev_type, name, &g, &r) ||
        !dev_reg_read(cur_dev_state->dev_num, g, r, v))
        return false;
    *out = v[0];
    return true;
}

// The C stack pointer, when the device type has a way to read it.
bool read_c_stack_pointer(uint32_t *out) {
    const cdb_frame_ops *ops = cdb_current_frame_ops();
    if (!ops || !ops->read_sp) return false;
    *out = ops->read_sp();
    return true;
}

// The stack level is back to (not deeper than) the one recorded with the
// step target.
bool level_is_back() {
    const dev_debug *dbg = cur_dev_debug;
    if (dbg->step_level_kind == 0) return true;
    uint32_t sp = 0;
    if (read_named("sp", &sp) && sp > dbg->step_level_sp) return false;
    uint32_t csp = 0;
    if (dbg->step_level_kind == 2 && read_c_stack_pointer(&csp) && csp > dbg->step_level_csp)
        return false;
    return true;
}

// The pc has come back from the call that the step target records.
bool returned_to_target(uint32_t pc) {
    return pc == cur_dev_debug->step_target && level_is_back();
}

int32_t space_of(int32_t space, uint32_t addr) {
    if (cur_dev_type && cur_dev_type->methods && cur_dev_type->methods->classify)
        return cur_dev_type->methods->classify(space, addr);
    return space;
}

bool text_is_call(const char *t) {
    return (t[0] == 'b' || t[0] == 'j') && t[1] == 's' && !(t[2] == 'e' && t[3] == 't');
}

// Counts one step: 1 when the count has run out (show and stop set).
bool count_step(int *show, int *stop) {
    if (dev_count_down(cur_dev_debug->run_count) <= 0) {
        *show = 1;
        *stop = 1;
        return true;
    }
    return false;
}

bool new_line_reached(uint32_t pc, int32_t space) {
    uint32_t line = coff_line_at_address(pc, space);
    if (line < 1) return false;
    return int32_t(line) != cur_dev_debug->step_line ||
           coff_source_file_index_at(pc, space) != current_file();
}

// A counted line step that did not stop: show in trace modes, next line mode.
void line_step_goes_on(bool trace, int *show) {
    if (trace) *show = 1;
    cur_dev_debug->run_stop_mode = src_step_line_mode(trace ? stop_trace_insn : stop_step_insn);
}

} // namespace

void src_mark_call_level() {
    dev_debug *dbg = cur_dev_debug;
    if (!dbg) return;
    dbg->step_level_kind = 0;
    if (!read_named("sp", &dbg->step_level_sp)) return;
    dbg->step_level_kind = 1;
    if (cdb_function_at(dbg->step_target) >= 0 && read_c_stack_pointer(&dbg->step_level_csp))
        dbg->step_level_kind = 2;
}

int src_insn_text(uint32_t address, char *text, int size) {
    uint32_t words[3] = {0, 0, 0};
    const mem_methods *mm = cur_dev_type ? cur_dev_type->methods : nullptr;
    for (int i = 0; i < 3 && mm && mm->read_word; i++) {
        uint32_t v[2] = {0, 0};
        if (mm->read_word(0, address + uint32_t(i), v)) words[i] = v[0];
    }
    char buf[256];
    buf[0] = 0;
    int n = 0;
    if (cur_core_support && cur_core_support->disassemble)
        n = cur_core_support->disassemble(words, buf, 0, 0, nullptr);
    snprintf(text, size_t(size), "%s", buf);
    return n < 1 ? 1 : n;
}

int src_insn_is_call(uint32_t address, int *length) {
    char text[256];
    *length = src_insn_text(address, text, sizeof text);
    return text_is_call(text) ? 1 : 0;
}

int src_step_line_mode(int fallback) {
    uint32_t pc = current_pc();
    int32_t space = space_of(0, pc);
    uint32_t line = coff_line_at_address(pc, space);
    if (line < 1) return fallback;
    set_current_file(coff_source_file_index_at(pc, space));
    cur_dev_debug->step_line = int32_t(line);
    int mode = fallback == stop_step_insn ? stop_step_line : stop_trace_line;
    int len;
    if (src_insn_is_call(pc, &len))
        mode = mode == stop_step_line ? stop_step_line_call : stop_trace_line_call;
    return mode;
}

int src_finish_mode(uint32_t address) {
    int32_t m = cur_dev_debug->run_stop_mode;
    bool cdb = m >= stop_cdb_finish && m <= stop_cdb_finish_return;
    char text[256];
    int len = src_insn_text(address, text, sizeof text);
    if (strncmp(text, "rts", 3) == 0) return cdb ? stop_cdb_finish_return : stop_finish_return;
    if (text_is_call(text)) {
        cur_dev_debug->step_target_space = 0;
        cur_dev_debug->step_target = address + uint32_t(len);
        src_mark_call_level();
        return cdb ? stop_cdb_finish_call : stop_finish_call;
    }
    return cdb ? stop_cdb_finish : stop_finish;
}

void src_next_setup() {
    dev_debug *dbg = cur_dev_debug;
    uint32_t pc = current_pc();
    int32_t space = space_of(0, pc);
    int len;
    int call = src_insn_is_call(pc, &len);
    dbg->step_target_space = 0;
    dbg->step_target = pc + uint32_t(len);
    if (call) src_mark_call_level();
    int base = stop_next_insn;
    if ((dbg->next_unit == 0 && (dbg->view_mode == 2 || dbg->source_window_open)) ||
        dbg->next_unit == 2) {
        uint32_t line = coff_line_at_address(pc, space);
        if (line >= 1) {
            dbg->step_line = int32_t(line);
            set_current_file(coff_source_file_index_at(pc, space));
            base = stop_next_line;
        }
    }
    dbg->run_stop_mode = base + call;
}

void src_step_check(int *show, int *stop) {
    dev_debug *dbg = cur_dev_debug;
    dev_state *st = cur_dev_state;
    if (!dbg || !st) return;
    if ((st->sim && st->sim->stop) || (st->run_flags & run_illegal_opcode)) {
        *show = 1;
        *stop = 1;
    }
    uint32_t pc = current_pc();
    int32_t space = space_of(0, pc);
    bool counted = false;
    switch (dbg->run_stop_mode) {
    case stop_next_insn:
        counted = true;
        break;
    case stop_next_insn_call:
        counted = returned_to_target(pc);
        break;
    case stop_next_line_call:
        if (!returned_to_target(pc)) break;
        [[fallthrough]];
    case stop_next_line: {
        if (new_line_reached(pc, space)) {
            counted = true;
            break;
        }
        int len;
        int call = src_insn_is_call(pc, &len);
        dbg->step_target_space = 0;
        dbg->step_target = pc + uint32_t(len);
        if (call) src_mark_call_level();
        dbg->run_stop_mode = call ? stop_next_line_call : stop_next_line;
        break;
    }
    case stop_until:
        if (pc == dbg->step_target && space_of(dbg->step_target_space, pc) == space) {
            *show = 1;
            *stop = 1;
        }
        break;
    case stop_finish:
    case stop_cdb_finish:
        dbg->run_stop_mode = src_finish_mode(pc);
        break;
    case stop_finish_call:
    case stop_cdb_finish_call:
        if (returned_to_target(pc)) dbg->run_stop_mode = src_finish_mode(pc);
        break;
    case stop_finish_return:
        *show = 1;
        *stop = 1;
        break;
    case stop_cdb_finish_return:
        // The stub has returned: the evaluation takes the result and either
        // starts its next call or ends the run (the result printed).
        if (!cmd_evaluate_call_returned()) *stop = 1;
        break;
    case stop_step_line_call:
    case stop_trace_line_call: {
        bool trace = dbg->run_stop_mode == stop_trace_line_call;
        uint32_t body = cdb_function_body_address(pc);
        if (body == 0) {
            dbg->run_stop_mode = trace ? stop_trace_line : stop_step_line;
            goto line_mode;
        }
        if (body == pc) {
            if (!count_step(show, stop)) line_step_goes_on(trace, show);
        } else {
            dbg->step_target_space = 0;
            dbg->step_target = body;
            dbg->run_stop_mode = trace ? stop_trace_line_body : stop_step_line_body;
        }
        break;
    }
    case stop_step_line:
    case stop_trace_line:
    line_mode : {
        bool trace = dbg->run_stop_mode == stop_trace_line;
        if (new_line_reached(pc, space)) {
            if (!count_step(show, stop)) line_step_goes_on(trace, show);
        } else {
            int len;
            if (src_insn_is_call(pc, &len))
                dbg->run_stop_mode = trace ? stop_trace_line_call : stop_step_line_call;
        }
        break;
    }
    case stop_step_line_body:
    case stop_trace_line_body:
        if (pc == dbg->step_target) {
            bool trace = dbg->run_stop_mode == stop_trace_line_body;
            if (!count_step(show, stop)) line_step_goes_on(trace, show);
        }
        break;
    default:
        break;
    }
    if (counted && !count_step(show, stop)) src_next_setup();
    // A call's run that ends before the call has come back (a break, an
    // illegal instruction) leaves its evaluation unfinished for good.
    if (*stop && dbg->run_stop_mode >= stop_cdb_finish && dbg->run_stop_mode <= stop_cdb_finish_return)
        cmd_evaluate_drop_call();
}
