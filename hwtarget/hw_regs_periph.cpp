// Register operations of the hardware device types' peripheral groups:
// the X-memory-mapped peripherals (read through to the chip, masked by the
// register's writable bits), `jtag` (placeholders), `count` (the
// break-action counters CNT1-CNT4) and the debug port `emport`, whose 22
// registers are Relay registers 61 + index and live in the register cache
// between stops (otlcr only there: the Relay does not serve it).
#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_regs_internal.h"
#include "kernel/dev_access.h"
#include "kernel/mem_space.h"

// clang-format off
// name, writable mask, initial flags, attributes
const reg_desc hw_emport_rows[22] = {
    {.name = "oscr",   .writable = 0xFFFFFF,   .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "opdbr",  .writable = 0xFFFFFF,   .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "opilr",  .writable = 0xFFFFFF,   .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "ombc",   .writable = 0xFFFF,     .init_flags = 0x4010, .attrs = 0x10001001},
    {.name = "obcr",   .writable = 0xFFFF,     .init_flags = 0x4010, .attrs = 0x10001001},
    {.name = "omlr0",  .writable = 0xFFFF,     .init_flags = 0x4010, .attrs = 0x10001001},
    {.name = "omlr1",  .writable = 0xFFFF,     .init_flags = 0x4010, .attrs = 0x10001001},
    {.name = "ogdbr",  .writable = 0xFFFF,     .init_flags = 0x4010, .attrs = 0x10001001},
    {.name = "otc",    .writable = 0xFFFF,     .init_flags = 0x4010, .attrs = 0x10001001},
    {.name = "opabfr", .writable = 0xFFFF,     .init_flags = 0x4010, .attrs = 0x10001001},
    {.name = "opabdr", .writable = 0xFFFF,     .init_flags = 0x4010, .attrs = 0x10001001},
    {.name = "opabex", .writable = 0xFFFF,     .init_flags = 0x4010, .attrs = 0x10001001},
    {.name = "opabf0", .writable = 0x1FFFF,    .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "opabf1", .writable = 0x1FFFF,    .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "opabf2", .writable = 0x1FFFF,    .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "opabf3", .writable = 0x1FFFF,    .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "opabf4", .writable = 0x1FFFF,    .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "opabf5", .writable = 0x1FFFF,    .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "opabf6", .writable = 0x1FFFF,    .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "opabf7", .writable = 0x1FFFF,    .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "jidr",   .writable = 0xFFFFFFFF, .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "otlcr",  .writable = 0xFF,       .init_flags = 0x4010, .attrs = 0x40001001},
};

const reg_desc hw_jtag_rows[3] = {
    {.name = "id",  .writable = 0xFFFFFFFF, .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "ir",  .writable = 0xFF,       .init_flags = 0x4010, .attrs = 0x40001001},
    {.name = "bsr", .writable = 0xFFFFFFFF, .init_flags = 0x4010, .attrs = 0x4001001},
};

const reg_desc hw_count_rows[4] = {
    {.name = "cnt1", .writable = 0xFFFFFFFF, .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "cnt2", .writable = 0xFFFFFFFF, .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "cnt3", .writable = 0xFFFFFFFF, .init_flags = 0x4010, .attrs = 0x4001001},
    {.name = "cnt4", .writable = 0xFFFFFFFF, .init_flags = 0x4010, .attrs = 0x4001001},
};
// clang-format on

namespace {

// The group's base plus the row's offset, so one row table can describe a block of registers at
// whatever base the group gives it.
uint32_t periph_address(int group, int reg) {
    return cur_dev_type->groups[group].base + hw_row(group, reg).offset;
}

} // namespace

// Goes to the chip on each call and leaves the cache alone. The buffer starts at zero, and out is
// filled even when the access fails, so the caller has to look at the result before using the
// value.
int hw_periph_reg_read(int group, int reg, uint32_t *out) {
    uint32_t w[2] = {0, 0};
    int ok = dev_mem_read(hw_cur_device(), space_x, periph_address(group, reg), w);
    out[0] = w[0] & hw_row(group, reg).writable;
    return ok ? 1 : 0;
}

// The value goes out unmasked: the writable mask is applied when the register is read, not here.
// Neither the cache nor the changed flag is touched.
int hw_periph_reg_write(int group, int reg, const uint32_t *value) {
    return dev_mem_write(hw_cur_device(), space_x, periph_address(group, reg), value) ? 1 : 0;
}

// Reads give zero and writes are accepted and dropped, both with success, so a command that walks
// all groups does not stop at this one.
int hw_jtag_reg_read(int, int, uint32_t *out) {
    out[0] = 0;
    return 1;
}

int hw_jtag_reg_write(int, int, const uint32_t *) {
    return 1;
}

// The counter itself lives in the device's debug record; the cache is only a copy made by the
// write. An index outside 0-3 reads as zero and still succeeds.
int hw_count_reg_read(int, int reg, uint32_t *out) {
    out[0] = reg >= 0 && reg < 4 ? uint32_t(dev_debugs[hw_cur_device()]->cnt[reg]) : 0;
    return 1;
}

int hw_count_reg_write(int group, int reg, const uint32_t *value) {
    if (reg < 0 || reg >= 4) return 1;
    // The value arrives as two 16-bit halves, low half first, so the caller must supply two words:
    // $5678 and $1234 give $12345678.
    uint32_t v = (value[0] & 0xFFFF) | (value[1] & 0xFFFF) << 16;
    uint32_t *cache = hw_cache(group);
    cache[reg] = v;
    // The counter is signed: $FFFFFFFF is stored as -1.
    dev_debugs[hw_cur_device()]->cnt[reg] = int32_t(v);
    // The row and flag accesses need a row in the group's table, hence the second test. The mask
    // is applied to the cached copy alone; the counter keeps all 32 bits.
    if (uint32_t(reg) < hw_reg_count(group)) {
        cache[reg] &= hw_row(group, reg).writable;
        hw_flags(group)[reg] |= hw_flag_changed | hw_flag_counter;
    }
    return 1;
}

// No chip access: this is the value of the last block read or of a later successful write.
int hw_emport_reg_read(int group, int reg, uint32_t *out) {
    out[0] = hw_cache(group)[reg];
    return 1;
}

int hw_emport_reg_write(int group, int reg, const uint32_t *value) {
    uint32_t v = value[0];
    // The chip comes first. If it refuses, the cache keeps the old value and so does not show
    // something the chip never took.
    if (hw_write_emport_regs(hw_cur_device(), reg, 1, &v, nullptr) != hw_result_ok) return 0;
    hw_cache(group)[reg] = v & hw_row(group, reg).writable;
    return 1;
}

// Refreshes the cached debug port registers in one request. With mark set, each flag tells whether
// the value differs from the cached one; with mark 0 the flags stay as they were. Returns 0 on
// success, -1 on failure.
int hw_emport_block_read(int device, int mark) {
    int group, reg;
    if (!dev_reg_find(device, "oscr", &group, &reg)) return -1;
    uint32_t values[hw_emport_count] = {};
    if (hw_read_emport_regs(device, 0, hw_emport_count, values, nullptr) != hw_result_ok)
        return -1;
    // The cache and flags are those of the current device, so the device being read has to be
    // current by now.
    uint32_t *cache = hw_cache(group);
    uint32_t *flags = hw_flags(group);
    for (int i = 0; i < hw_emport_count; i++) {
        // The Relay delivers no value for this one; copying its entry would wipe out what was last
        // written to the cache.
        if (i == hw_emport_unserved) continue;
        uint32_t v = values[i] & hw_row(group, i).writable;
        bool changed = v != cache[i];
        cache[i] = v;
        if (mark) hw_mark(flags, i, changed);
    }
    hw_target_ext *hw = cur_dev_state->hw;
    if (!hw) return 0;
    constexpr int opdbr = 1, opilr = 2;
    // The saved pair is what hw_go hands back to the chip to continue. After a pc write it holds
    // the pending jump instead, which must survive this read: with a pc of $100 written, opdbr
    // shows $100 in the cache, whatever the chip returned. A read without mark likewise keeps the
    // saved pair.
    if (mark && !hw->pc_changed) {
        hw->saved_insn = cache[opilr];
        hw->saved_second = cache[opdbr];
    } else {
        cache[opilr] = hw->saved_insn;
        cache[opdbr] = hw->saved_second;
    }
    return 0;
}
