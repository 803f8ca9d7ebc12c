// Running a prepared call of a target function and taking its result.
//
// The call must leave no trace in the instruction and cycle counters: they
// are kept before the evaluation and put back after each call, so that
// after the last call of an expression they hold what they held before.
// The result comes from the core's return register, three words least
// significant first (a0, a1, a2 of the accumulator a):
//
//   type               value words
//   pointer            ival[0] = w1, ival[1] = the C data space
//   char .. int, enum  ival[0] = w1
//   long               ival[0] = w0, ival[1] = w1
//   float, double      joined-word cores: the float of w1:w0 (16 bits
//                      each); split-float cores: ival[0] = w0, ival[1] = w1;
//                      one-word cores: the float w0, the double w1:w0
//   void, struct       unchanged (a struct lies in the area set up for it)
#include <bit>
#include <cstdint>

#include "cdb/cdb_call.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "commands/run_cmd.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

// The counters of the count group that a call puts back.
struct kept_counter {
    const char *name;
    bool present;
    uint32_t words[3];
};

struct kept_call_state {
    int radix;
    kept_counter counters[2];
};

kept_call_state kept = {.radix = -1,
                        .counters = {{.name = "ictr", .present = false, .words = {0, 0, 0}},
                                     {.name = "cyc", .present = false, .words = {0, 0, 0}}}};

bool is_one_word_type(cdb_type t) {
    switch (t) {
    case cdb_t_char:
    case cdb_t_uchar:
    case cdb_t_short:
    case cdb_t_ushort:
    case cdb_t_int:
    case cdb_t_uint:
    case cdb_t_enum:
    case cdb_t_enum_member:
        return true;
    default:
        return false;
    }
}

// Reads a register by name into three words; a missing register gives 0.
int read_named(const char *name, uint32_t w[3]) {
    int group, reg;
    if (!cur_dev_type || !cur_dev_state || !dev_reg_find_in(cur_dev_type, name, &group, &reg)) return 0;
    if (!dev_reg_read(cur_dev_state->dev_num, group, reg, w)) return -1;
    return 1;
}

bool core_reads_no_result(int32_t id) {
    if (id == 715) return true;
    for (int32_t n : cdb_call_target.no_result_ids)
        if (n && n == id) return true;
    return false;
}

// The return register's words for a result of type t: false after
// "unable to read register".
bool read_result_words(cdb_type t, uint32_t w[3]) {
    const int32_t id = cdb_params.core_id;
    if (core_reads_no_result(id)) return true;
    const char *name = "a";
    if (id == 710) {
        if (cdb_is_pointer(t) || cdb_is_integral(t))
            name = "d0.l";
        else if (t == cdb_t_float)
            name = "d0.s";
        else if (t == cdb_t_double)
            name = "d0.d";
        else
            return true;
    }
    if (read_named(name, w) != 1) {
        cdb_error("unable to read register");
        return false;
    }
    if (id == 710 && !cdb_is_floating(t)) w[1] = w[0];
    return true;
}

void fill_floating(cdb_value *v, const uint32_t w[3]) {
    if (cdb_core_joined()) {
        v->fval = std::bit_cast<float>((w[1] << 16) | (w[0] & 0xffff));
    } else if (cdb_core_split_float()) {
        const uint32_t m = v->type == cdb_t_double ? cdb_params.word_mask : 0xffffffff;
        v->ival[0] = w[0] & m;
        v->ival[1] = w[1] & m;
    } else if (v->type == cdb_t_double) {
        v->dval = std::bit_cast<double>((uint64_t(w[1]) << 32) | w[0]);
    } else {
        v->fval = std::bit_cast<float>(w[0]);
    }
}

// Fills the call node's value from the result words; 0 after an
// internal-error report for a type no function returns.
int fill_result(cdb_value *v, const uint32_t w[3]) {
    const cdb_type t = v->type;
    if (cdb_is_pointer(t)) {
        v->ival[0] = w[1] & cdb_params.addr_mask;
        v->ival[1] = uint32_t(cdb_data_space());
    } else if (is_one_word_type(t)) {
        v->ival[0] = w[1] & cdb_params.word_mask;
        v->ival[1] = 0;
    } else if (cdb_is_long(t)) {
        v->ival[0] = w[0] & cdb_params.word_mask;
        v->ival[1] = w[1] & cdb_params.word_mask;
    } else if (cdb_is_floating(t)) {
        fill_floating(v, w);
    } else if (t != cdb_t_void && t != cdb_t_struct && t != cdb_t_union) {
        cdb_internal_error(cdb_module_util, 1364);
        return 0;
    }
    return 1;
}

} // namespace

int cdb_save_call_state(int radix) {
    kept.radix = radix;
    for (kept_counter &c : kept.counters) {
        c.present = false;
        const int r = read_named(c.name, c.words);
        if (r < 0) {
            cdb_error("unable to read register");
            return 0;
        }
        c.present = r == 1;
    }
    return 1;
}

void cdb_start_target_call() {
    dev_debug *dbg = cur_dev_debug;
    if (!dbg || !cur_dev_state) return;
    uint32_t pc[3] = {cur_dev_state->pc, 0, 0};
    read_named("pc", pc);
    // Breakpoints met inside the called function do not stop it.
    dbg->halt_at_breaks = 0;
    dbg->run_break_number = 0;
    dbg->run_stop_mode = stop_cdb_finish_call;
    dbg->step_target = pc[0] + 2;
    dbg->step_target_space = 0;
    src_mark_call_level();
    cdb_free_frames();
    dev_clear_run_state();
    dbg->running = 1;
    if (cdb_call_target.step_and_run && !cdb_call_target.step_and_run()) {
        gui_report_error("Error nexting");
        dbg->running = 0;
    }
}

int cdb_finish_target_call(int *radix) {
    *radix = kept.radix;
    for (const kept_counter &c : kept.counters) {
        if (!c.present) continue;
        int group, reg;
        if (!cur_dev_type || !dev_reg_find_in(cur_dev_type, c.name, &group, &reg) ||
            !dev_reg_write(cur_dev_state->dev_num, group, reg, c.words)) {
            cdb_error("unable to write register");
            return 0;
        }
    }
    cdb_node *call = cdb_pop_node();
    if (!call) return 0;
    call->done = 1;
    uint32_t w[3] = {0, 0, 0};
    if (!read_result_words(call->value->type, w)) return 0;
    if (!fill_result(call->value, w)) return 0;
    return cdb_push_node(call);
}
