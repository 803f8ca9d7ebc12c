// The edit slots of debugger register writes, and the opcode of the
// instruction through which the pipeline loads each edited register (a
// move of the extension word into the register).  a, b, x and y are edited
// part by part: their row holds the number of parts, which take the slots
// that follow the whole register (a0 a1 a2, b0 b1 b2, x0 x1, y0 y1).
#include "core/core_reg.h"
#include "core/pipe_regs_services.h"
#include "pipeline/pipe_rollback.h"

namespace {

struct reg_write_row {
    core_reg reg;
    uint32_t opcode; // or the number of parts
};

// clang-format off
constexpr reg_write_row reg_write_rows[] = {
    {.reg = reg_a,   .opcode = 3},        {.reg = reg_b,   .opcode = 3},
    {.reg = reg_x,   .opcode = 2},        {.reg = reg_y,   .opcode = 2},
    {.reg = reg_a0,  .opcode = 0x50F400}, {.reg = reg_b0,  .opcode = 0x51F400},
    {.reg = reg_a2,  .opcode = 0x52F400}, {.reg = reg_b2,  .opcode = 0x53F400},
    {.reg = reg_a1,  .opcode = 0x54F400}, {.reg = reg_b1,  .opcode = 0x55F400},
    {.reg = reg_x0,  .opcode = 0x44F400}, {.reg = reg_x1,  .opcode = 0x45F400},
    {.reg = reg_y0,  .opcode = 0x46F400}, {.reg = reg_y1,  .opcode = 0x47F400},
    {.reg = reg_r0,  .opcode = 0x60F400}, {.reg = reg_r1,  .opcode = 0x61F400},
    {.reg = reg_r2,  .opcode = 0x62F400}, {.reg = reg_r3,  .opcode = 0x63F400},
    {.reg = reg_r4,  .opcode = 0x64F400}, {.reg = reg_r5,  .opcode = 0x65F400},
    {.reg = reg_r6,  .opcode = 0x66F400}, {.reg = reg_r7,  .opcode = 0x67F400},
    {.reg = reg_n0,  .opcode = 0x70F400}, {.reg = reg_n1,  .opcode = 0x71F400},
    {.reg = reg_n2,  .opcode = 0x72F400}, {.reg = reg_n3,  .opcode = 0x73F400},
    {.reg = reg_n4,  .opcode = 0x74F400}, {.reg = reg_n5,  .opcode = 0x75F400},
    {.reg = reg_n6,  .opcode = 0x76F400}, {.reg = reg_n7,  .opcode = 0x77F400},
    {.reg = reg_m0,  .opcode = 0x05F420}, {.reg = reg_m1,  .opcode = 0x05F421},
    {.reg = reg_m2,  .opcode = 0x05F422}, {.reg = reg_m3,  .opcode = 0x05F423},
    {.reg = reg_m4,  .opcode = 0x05F424}, {.reg = reg_m5,  .opcode = 0x05F425},
    {.reg = reg_m6,  .opcode = 0x05F426}, {.reg = reg_m7,  .opcode = 0x05F427},
    {.reg = reg_ep,  .opcode = 0x05F42A},
    {.reg = reg_vba, .opcode = 0x05F430}, {.reg = reg_sc,  .opcode = 0x05F431},
    {.reg = reg_sz,  .opcode = 0x05F438}, {.reg = reg_sr,  .opcode = 0x05F439},
    {.reg = reg_omr, .opcode = 0x05F43A}, {.reg = reg_sp,  .opcode = 0x05F43B},
    {.reg = reg_ssh, .opcode = 0x05F43C}, {.reg = reg_ssl, .opcode = 0x05F43D},
    {.reg = reg_la,  .opcode = 0x05F43E}, {.reg = reg_lc,  .opcode = 0x05F43F},
};
// clang-format on

struct reg_write_table {
    uint32_t opcode[cycle_edit_count] = {};
    constexpr reg_write_table() {
        for (const reg_write_row &r : reg_write_rows)
            opcode[r.reg] = r.opcode;
    }
};
constexpr reg_write_table reg_write_opcode;

// The parts of a whole register lie in the slots right after it.
static_assert(reg_a0 == reg_a + 1 && reg_a1 == reg_a + 2 && reg_a2 == reg_a + 3);
static_assert(reg_b0 == reg_b + 1 && reg_b1 == reg_b + 2 && reg_b2 == reg_b + 3);
static_assert(reg_x0 == reg_x + 1 && reg_x1 == reg_x + 2);
static_assert(reg_y0 == reg_y + 1 && reg_y1 == reg_y + 2);

} // namespace

uint32_t pipe_reg_write_opcode(uint32_t reg) {
    return reg < uint32_t(cycle_edit_count) ? reg_write_opcode.opcode[reg] : 0;
}

void pipe_edit_register(cycle_ctx *ctx, uint32_t reg, const uint32_t *value) {
    reg_edit *slots = cycle_ctx_edits(ctx);
    if (!slots || reg >= uint32_t(cycle_edit_count)) return;
    uint32_t parts = pipe_reg_write_opcode(reg);
    if (parts == 2 || parts == 3) {
        for (uint32_t k = 0; k < parts; k++)
            slots[reg + 1 + k] = {.value = value[k] & 0xffffff, .pending = 1};
    } else {
        slots[reg] = {.value = value[0] & 0xffffff, .pending = 1};
    }
    ctx->edits_pending = 1;
}

void pipe_clear_edits(cycle_ctx *ctx) {
    ctx->edits_pending = 0;
    if (reg_edit *slots = cycle_ctx_edits(ctx))
        for (int i = 0; i < cycle_edit_count; i++)
            slots[i].pending = 0;
}
