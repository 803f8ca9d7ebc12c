// Preparing a call of a target function: the stack, the registers and the
// call stub laid out as the program's C compiler expects at a call.
//
// Stack layouts, from the old stack pointer upward (the stack grows up):
//
//   r6 family (714, 712, 715)    struct area, saved pc, arguments
//   r2 families (711, 713)       struct area, saved pc, arguments
//   r0 families (709, 710, 716)  saved r0, saved pc, struct area, arguments
//
// Every register and word the preparation writes is first recorded with
// its old value, so that a preparation that fails half-way puts the device
// back as it was: a call that cannot start leaves no trace.
#include <vector>

#include "cdb/cdb_call.h"
#include "cdb/cdb_convert.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_object_access.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "kernel/dexp.h"
#include "commands/sym_lookup.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

cdb_call_target_ops cdb_call_target = {};

namespace {

// One register or memory word as it was before the preparation wrote it.
struct undo_entry {
    bool is_reg;
    int group, reg;
    int32_t space;
    uint32_t address;
    uint32_t words[3];
};

struct undo_log {
    std::vector<undo_entry> entries;

    void put_back() {
        if (!cur_dev_state) return;
        const int dev = cur_dev_state->dev_num;
        for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
            if (e->is_reg)
                dev_reg_write(dev, e->group, e->reg, e->words);
            else
                dev_mem_write(dev, e->space, e->address, e->words);
        }
        dev_make_current(dev);
        entries.clear();
    }
};

// A register of the current device by name.
struct reg_ref {
    const char *name;
    int group = -1, reg = -1;
};

bool find_reg(reg_ref *r) {
    return cur_dev_type && dev_reg_find_in(cur_dev_type, r->name, &r->group, &r->reg);
}

bool read_reg(const reg_ref &r, uint32_t *value) {
    uint32_t w[3] = {0, 0, 0};
    if (!cur_dev_state || !dev_reg_read(cur_dev_state->dev_num, r.group, r.reg, w)) {
        cdb_errorf("unable to read register %s", r.name);
        return false;
    }
    *value = w[0];
    return true;
}

// Without a log (a placer called on its own) nothing is recorded.
bool remember_reg(undo_log *log, int group, int reg) {
    if (!log) return true;
    undo_entry e{.is_reg = true, .group = group, .reg = reg, .space = 0, .address = 0, .words = {0, 0, 0}};
    if (!cur_dev_state || !dev_reg_read(cur_dev_state->dev_num, group, reg, e.words)) return false;
    log->entries.push_back(e);
    return true;
}

bool write_reg(undo_log *log, const reg_ref &r, uint32_t value) {
    const uint32_t w[3] = {value, 0, 0};
    if (!remember_reg(log, r.group, r.reg) || !dev_reg_write(cur_dev_state->dev_num, r.group, r.reg, w)) {
        cdb_errorf("unable to write register %s", r.name);
        return false;
    }
    return true;
}

bool remember_word(undo_log *log, int32_t space, uint32_t address) {
    if (!log) return true;
    undo_entry e{.is_reg = false, .group = 0, .reg = 0, .space = space,
                 .address = address & cdb_params.addr_mask, .words = {0, 0, 0}};
    if (!cur_dev_state || !dev_mem_read(cur_dev_state->dev_num, space, e.address, e.words)) return false;
    log->entries.push_back(e);
    return true;
}

bool write_word(undo_log *log, int32_t space, uint32_t address, uint32_t value) {
    const uint32_t w[2] = {value, 0};
    if (!remember_word(log, space, address)) {
        cdb_error("unable to write memory");
        return false;
    }
    return cdb_word_write(space, address, w);
}

// Stack words live in the C data space, with l taken as y.
int32_t stack_space() {
    int32_t s = cdb_data_space();
    return s == cdb_space_l ? cdb_space_y : s;
}

// The log of the preparation in progress (one at a time: the debugger
// runs on one thread); the placers record into it.
undo_log *active_log;

// The words of the struct and union arguments, read before the layout is
// written: a struct that an inner call returned lies just where the outer
// call's layout goes.
struct aggregate_words {
    const cdb_value *arg;
    std::vector<uint32_t> words;
};
std::vector<aggregate_words> aggregates;

bool is_aggregate(cdb_type t) {
    return t == cdb_t_struct || t == cdb_t_union;
}

bool read_aggregate(const cdb_value *arg) {
    cdb_value size{}, from{};
    if (!cdb_sizeof(arg, &size)) return false;
    if (arg->lvalue == 1) {
        if (!cdb_object_address(arg, &from)) return false;
    } else {
        from.ival[0] = arg->ival[0];
        from.ival[1] = arg->ival[1];
    }
    aggregate_words a{.arg = arg, .words = {}};
    for (uint32_t k = 0; k < size.ival[0]; k++) {
        uint32_t w[2] = {0, 0};
        if (!cdb_word_read(int32_t(from.ival[1]), from.ival[0] + k, w)) return false;
        a.words.push_back(w[0]);
    }
    aggregates.push_back(std::move(a));
    return true;
}

bool read_aggregates(cdb_arg_link *args) {
    aggregates.clear();
    for (cdb_arg_link *l = args; l; l = l->next)
        if (is_aggregate(l->arg->value->type) && !read_aggregate(l->arg->value)) return false;
    return true;
}

// Stores a copy of an argument's value as a stack object at *sp.
bool place_on_stack(cdb_value *arg, uint32_t *sp) {
    cdb_value size{};
    if (!cdb_sizeof(arg, &size)) return false;
    const uint32_t n = size.ival[0];
    const int32_t space = cdb_data_space();
    if (is_aggregate(arg->type)) {
        const aggregate_words *a = nullptr;
        for (const aggregate_words &x : aggregates)
            if (x.arg == arg) a = &x;
        if (!a && !read_aggregate(arg)) return false;
        if (!a) a = &aggregates.back();
        for (uint32_t k = 0; k < n && k < a->words.size(); k++)
            if (!write_word(active_log, stack_space(), *sp + k, a->words[k])) return false;
    } else {
        for (uint32_t k = 0; k < n; k++)
            if (!remember_word(active_log, space, *sp + k)) {
                cdb_error("unable to write memory");
                return false;
            }
        cdb_value copy = *arg;
        copy.lvalue = 1;
        copy.sclass = cdb_class_extern;
        copy.loc = *sp & cdb_params.addr_mask;
        copy.space = space;
        if (!cdb_store_value(&copy)) return false;
    }
    *sp += n;
    return true;
}

// Stores a copy of an argument's value in register number regno.
bool place_in_register(cdb_value *arg, int32_t regno) {
    const char *name = cdb_register_name(arg->type, regno);
    int group, reg;
    if (!name || !cur_dev_type || !dev_reg_find_in(cur_dev_type, name, &group, &reg)) {
        if (name) cdb_internal_error(cdb_module_eval, __LINE__);
        return false;
    }
    if (!remember_reg(active_log, group, reg)) {
        cdb_errorf("unable to read register %s", name);
        return false;
    }
    cdb_value copy = *arg;
    copy.lvalue = 1;
    copy.sclass = cdb_class_register;
    copy.loc = uint32_t(regno);
    return cdb_store_value(&copy) != 0;
}

// The placers that put the first two arguments in registers: register
// number (c - p) * scale for the argument at position p (1 = the last).
int push_args_in_regs(cdb_arg_link *args, uint32_t *sp, int scale) {
    int c = 0;
    for (cdb_arg_link *l = args; l; l = l->next)
        c++;
    int p = 1;
    for (cdb_arg_link *l = args; l; l = l->next, p++) {
        cdb_value *v = l->arg->value;
        if (!cdb_fetch_value(v)) return 0;
        const bool in_reg = (p == c || p == c - 1) && !is_aggregate(v->type);
        if (in_reg ? !place_in_register(v, (c - p) * scale) : !place_on_stack(v, sp)) return 0;
    }
    return 1;
}

// How a core family lays out a call.
struct call_family {
    const char *stack_reg;  // the stack pointer
    const char *frame_reg;  // the frame pointer, pushed first (null: none)
    const char *struct_reg; // takes the address of a struct result
    int (*place)(cdb_arg_link *args, uint32_t *sp);
    int32_t size_offset; // where the stub takes -size (0: the stub is patched at d+1 only)
    int internal_line;   // of the report when a register is missing
};

constexpr call_family family_r6 = {.stack_reg = "r6", .frame_reg = nullptr, .struct_reg = "r7",
                                   .place = cdb_push_args_reg, .size_offset = 6, .internal_line = 2506};
constexpr call_family family_r2 = {.stack_reg = "r2", .frame_reg = nullptr, .struct_reg = "a1",
                                   .place = cdb_push_args_stack, .size_offset = 7, .internal_line = 2251};
constexpr call_family family_r2_alt = {.stack_reg = "r2", .frame_reg = nullptr, .struct_reg = "a1",
                                       .place = cdb_push_args_stack, .size_offset = 7, .internal_line = 2378};
constexpr call_family family_r0 = {.stack_reg = "r6", .frame_reg = "r0", .struct_reg = "a1",
                                   .place = cdb_push_args_stack, .size_offset = 0, .internal_line = 2127};
constexpr call_family family_r0r6 = {.stack_reg = "r6", .frame_reg = "r0", .struct_reg = "r7",
                                     .place = cdb_push_args_reg3, .size_offset = 0, .internal_line = 2635};

// The size of a struct or union result in words; 0 for any other type.
bool result_size(const cdb_value *result, uint32_t *size) {
    *size = 0;
    if (!is_aggregate(result->type)) return true;
    cdb_value s{};
    if (!cdb_sizeof(result, &s)) return false;
    *size = s.ival[0];
    return true;
}

// The struct area at *sp: its address into the struct register and the
// call's value; the stack pointer moves over it.
bool reserve_struct_area(undo_log *log, const reg_ref &struct_reg, cdb_value *result, uint32_t size,
                         uint32_t *sp) {
    if (!is_aggregate(result->type)) return true;
    if (!write_reg(log, struct_reg, *sp)) return false;
    result->ival[0] = *sp & cdb_params.addr_mask;
    result->ival[1] = uint32_t(cdb_data_space());
    *sp += size;
    return true;
}

bool push_word(undo_log *log, uint32_t value, uint32_t *sp) {
    if (!write_word(log, stack_space(), *sp, value)) return false;
    *sp += 1;
    return true;
}

uint32_t function_address(const cdb_value *f) {
    return f->lvalue == 1 && cdb_is_function(f->type) ? f->loc : f->ival[0];
}

bool prepare_steps(const call_family &fam, cdb_node *callee, cdb_node *call, undo_log *log) {
    reg_ref sp_reg{.name = fam.stack_reg}, fp_reg{.name = fam.frame_reg}, st_reg{.name = fam.struct_reg},
        pc_reg{.name = "pc"};
    if (!find_reg(&sp_reg) || !find_reg(&st_reg) || !find_reg(&pc_reg) || (fam.frame_reg && !find_reg(&fp_reg))) {
        cdb_internal_error(cdb_module_eval, fam.internal_line);
        return false;
    }
    uint32_t sp, pc, fp = 0;
    if (!read_reg(sp_reg, &sp) || (fam.frame_reg && !read_reg(fp_reg, &fp)) || !read_reg(pc_reg, &pc))
        return false;
    uint32_t size;
    if (!result_size(call->value, &size) || !read_aggregates(callee->args)) return false;
    uint32_t frame = 0;
    if (fam.frame_reg) {
        if (!push_word(log, fp, &sp) || !push_word(log, pc, &sp)) return false;
        frame = sp;
        if (!reserve_struct_area(log, st_reg, call->value, size, &sp)) return false;
    } else {
        if (!reserve_struct_area(log, st_reg, call->value, size, &sp)) return false;
        if (!push_word(log, pc, &sp)) return false;
    }
    const uint32_t base = sp;
    active_log = log;
    const int placed = fam.place(callee->args, &sp);
    active_log = nullptr;
    if (!placed) return false;
    const uint32_t n = sp - base;

    dexp_value stub{};
    if (!coff_lookup_symbol("dummy_call", &stub)) {
        cdb_error("command-line function calls aren't supported in your crt0 file");
        return false;
    }
    const uint32_t d = stub.addr;
    if (!write_reg(log, pc_reg, d)) return false;
    if (!write_word(log, 0, d + 1, function_address(callee->value))) return false;
    if (fam.size_offset) {
        if (!write_word(log, 0, d + 3, uint32_t(-int32_t(n + 1))) ||
            !write_word(log, 0, d + uint32_t(fam.size_offset), uint32_t(-int32_t(size))))
            return false;
    }
    if (fam.frame_reg && !write_reg(log, fp_reg, frame)) return false;
    return write_reg(log, sp_reg, sp);
}

int prepare(const call_family &fam, cdb_node *callee, cdb_node *call) {
    undo_log log;
    if (prepare_steps(fam, callee, call, &log)) return 1;
    log.put_back();
    return 0;
}

} // namespace

int cdb_push_args_stack(cdb_arg_link *args, uint32_t *sp) {
    for (cdb_arg_link *l = args; l; l = l->next)
        if (!cdb_fetch_value(l->arg->value) || !place_on_stack(l->arg->value, sp)) return 0;
    return 1;
}

int cdb_push_args_reg(cdb_arg_link *args, uint32_t *sp) {
    return push_args_in_regs(args, sp, 1);
}

int cdb_push_args_reg3(cdb_arg_link *args, uint32_t *sp) {
    return push_args_in_regs(args, sp, 3);
}

int cdb_dummy_call_r6(cdb_node *callee, cdb_node *call) {
    return prepare(family_r6, callee, call);
}
int cdb_dummy_call_r2(cdb_node *callee, cdb_node *call) {
    return prepare(family_r2, callee, call);
}
int cdb_dummy_call_r2_alt(cdb_node *callee, cdb_node *call) {
    return prepare(family_r2_alt, callee, call);
}
int cdb_dummy_call_r0(cdb_node *callee, cdb_node *call) {
    return prepare(family_r0, callee, call);
}
int cdb_dummy_call_r0r6(cdb_node *callee, cdb_node *call) {
    return prepare(family_r0r6, callee, call);
}

namespace {

// The preparer of each core id; any other id takes the r0/r6 preparer.
struct preparer_row {
    int32_t core_id;
    int (*prepare)(cdb_node *callee, cdb_node *call);
};
constexpr preparer_row preparers[] = {
    {.core_id = 709, .prepare = cdb_dummy_call_r0},
    {.core_id = 711, .prepare = cdb_dummy_call_r2},
    {.core_id = 712, .prepare = cdb_dummy_call_r6},
    {.core_id = 713, .prepare = cdb_dummy_call_r2_alt},
    {.core_id = 714, .prepare = cdb_dummy_call_r6},
    {.core_id = 715, .prepare = cdb_dummy_call_r6},
};

auto preparer_of(int32_t core_id) {
    if (core_id == cdb_call_target.r0r6_id) return cdb_dummy_call_r0r6;
    for (const preparer_row &r : preparers)
        if (r.core_id == core_id) return r.prepare;
    return cdb_dummy_call_r0r6;
}

} // namespace

int cdb_target_call(cdb_node *callee, cdb_node *call) {
    cdb_value *f = callee->value;
    // A pointer to a function held in a variable: its value is the address.
    if (f->lvalue == 1 && !cdb_is_function(f->type) && !cdb_fetch_value(f)) return 0;
    if (!preparer_of(cdb_params.core_id)(callee, call)) return 0;
    cdb_start_target_call();
    return 1;
}
