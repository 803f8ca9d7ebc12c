// Frame analysis of the default core, second half: the frame operations
// that every device type installs, answered from the stack-offset tables.
//
// At a pc inside a function, with r6 = sp there:
//   entry sp      = sp - stack offset (pc)          the caller's sp at the call
//   frame pointer = entry sp + frame base           r6 at the body start
//   return addr   = x/y:(entry sp + saved offset)   once the function saved it,
//                   else the hardware stack, below the two levels of every
//                   hardware loop that the function is running
#include "cdb/cdb_frame.h"
#include "cdb/cdb_frm_table.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "kernel/core_support.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

const cdb_epilogue_entry *epilogue_rows(int32_t *count) {
    *count = cur_dev_debug ? cur_dev_debug->epilogue_count : 0;
    return cur_dev_debug ? cur_dev_debug->epilogue_table : nullptr;
}

// Walking back from the last epilogue row at or before the address, the
// first row of one of the two kinds; null when there is none.
const cdb_epilogue_entry *nearest_of(uint32_t address, int32_t kind_a, int32_t kind_b) {
    int32_t count = 0;
    const cdb_epilogue_entry *rows = epilogue_rows(&count);
    for (int32_t k = cdb_frm_last_at(rows, count, address); k >= 0; k--)
        if (rows[k].kind == kind_a || rows[k].kind == kind_b) return &rows[k];
    return nullptr;
}

bool find_register(const char *name, int *group, int *reg) {
    return cur_dev_state && cur_dev_type && dev_reg_find_in(cur_dev_type, name, group, reg);
}

uint32_t read_register(const char *name) {
    int group = 0, reg = 0;
    uint32_t words[3] = {0, 0, 0};
    if (!find_register(name, &group, &reg)) return 0;
    dev_reg_read(cur_dev_state->dev_num, group, reg, words);
    return words[0];
}

// The ssh word at a level of the hardware stack.  The core's stack reader
// leaves sp alone; without one, sp is pointed at the level (and put back
// by the caller).
uint32_t stack_word(int32_t level, bool *moved_sp) {
    uint32_t out[2] = {0, 0};
    if (cur_core_support && cur_core_support->read_stack_level)
        return cur_core_support->read_stack_level(level & 0xf, out) ? out[0] : 0;
    int group = 0, reg = 0;
    if (!find_register("sp", &group, &reg)) return 0;
    const uint32_t value[3] = {uint32_t(level), 0, 0};
    dev_reg_write(cur_dev_state->dev_num, group, reg, value);
    *moved_sp = true;
    return read_register("ssh");
}

uint32_t stack_mask(uint32_t value) {
    return value & cdb_params.addr_mask;
}

uint32_t frm_caller_pc(uint32_t pc, uint32_t, uint32_t sp, int32_t *hw_level) {
    const uint32_t entry = stack_mask(sp - uint32_t(cdb_frm_stack_offset(pc)));
    const cdb_epilogue_entry *e = nearest_of(pc, cdb_epi_return_saved, cdb_epi_function_start);
    if (!e) return 0;
    if (e->kind == cdb_epi_function_start) return cdb_frm_hw_return(hw_level) & 0xffff;
    uint32_t word = 0;
    if (!cur_dev_state ||
        !dev_mem_read(cur_dev_state->dev_num, cdb_data_space(), stack_mask(entry + uint32_t(e->value)),
                      &word))
        return 0;
    return word & 0xffff;
}

uint32_t frm_caller_sp(uint32_t pc, uint32_t sp, uint32_t) {
    return stack_mask(sp - uint32_t(cdb_frm_stack_offset(pc)));
}

// The caller's frame pointer is its own frame base over its entry sp: its
// sp at the call (our entry sp) less its stack offset at the return
// address.
uint32_t frm_caller_fp(uint32_t pc, uint32_t, uint32_t sp, uint32_t caller_pc) {
    if (sp == 0) return 0;
    const uint32_t caller_sp = frm_caller_sp(pc, sp, caller_pc);
    return cdb_frm_frame_base(caller_pc,
                              stack_mask(caller_sp - uint32_t(cdb_frm_stack_offset(caller_pc))));
}

// 0 when r6 cannot be found or read.
uint32_t frm_read_sp() {
    return read_register("r6");
}

uint32_t frm_read_fp() {
    const uint32_t pc = cur_dev_state ? cur_dev_state->pc : 0;
    const uint32_t sp = frm_read_sp();
    return cdb_frm_frame_base(pc, stack_mask(sp - uint32_t(cdb_frm_stack_offset(pc))));
}

} // namespace

const cdb_frame_ops cdb_frm_ops = {
    .init = cdb_frm_init,
    .caller_pc = frm_caller_pc,
    .caller_sp = frm_caller_sp,
    .caller_fp = frm_caller_fp,
    .read_sp = frm_read_sp,
    .read_fp = frm_read_fp,
};

int32_t cdb_frm_stack_offset(uint32_t pc) {
    if (!cur_dev_debug) return 0;
    const cdb_prologue_entry *rows = cur_dev_debug->prologue_table;
    int32_t k = cdb_frm_last_at(rows, cur_dev_debug->prologue_count, pc);
    return k < 0 ? 0 : rows[k].offset;
}

uint32_t cdb_frm_frame_base(uint32_t pc, uint32_t entry_sp) {
    const cdb_epilogue_entry *e = nearest_of(pc, cdb_epi_frame_base, cdb_epi_frame_base);
    return e ? stack_mask(entry_sp + uint32_t(e->value)) : entry_sp;
}

bool cdb_frm_is_loop_start(uint32_t address) {
    const cdb_epilogue_entry *e = nearest_of(address, cdb_epi_loop_start, cdb_epi_function_start);
    return e && e->kind == cdb_epi_loop_start && e->address == address;
}

// The walk stops at level 0 or below: with stack words that keep looking
// like loop starts it would otherwise step on past the bottom.
uint32_t cdb_frm_hw_return(int32_t *level) {
    int32_t l = *level;
    if (l <= 0) {
        *level = 0;
        return 0;
    }
    const uint32_t kept_sp = read_register("sp");
    bool moved_sp = false;
    uint32_t value = 0;
    for (;;) {
        value = stack_word(l, &moved_sp);
        if (!cdb_frm_is_loop_start(value)) break;
        l -= 2;
        if (l <= 0) break;
    }
    uint32_t result = 0;
    if (l > 0) {
        result = value;
        *level = l - 1;
    } else {
        *level = 0;
    }
    if (moved_sp) {
        int group = 0, reg = 0;
        const uint32_t words[3] = {kept_sp, 0, 0};
        if (find_register("sp", &group, &reg)) dev_reg_write(cur_dev_state->dev_num, group, reg, words);
    }
    return result;
}
