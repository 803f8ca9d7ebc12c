// The `xint` instance of `dogwood-q`: the control register `xctrl` of an
// external interrupt controller, of which nothing else is modelled.  The
// program and the debugger read and write it; it never requests its
// vector, and no reset changes it (device creation clears it).
#include "periph/per_models.h"

namespace {

constexpr const char *help_xint_xctrl[] = {"XINT control register ", nullptr};

constexpr periph_layout xint_layout[] = {
    {.reg = 0},
    {.reg = per_layout_column_end},
};

constexpr const char *xint_help[] = {"CHERVILB Interrupt controler=========================",
                                     nullptr};

constexpr periph_title xint_topics[] = {
    {.name = "xint", .lines = xint_help, .description = "CHERVILB Interrupt controler"},
};

// clang-format off
constexpr reg_desc xint_regs[] = {
    {.name = "xctrl",  .writable = 0xffff,     .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_xint_xctrl},
};
// clang-format on

int xint_get_reg(int group, int r, uint32_t *out) {
    return per_get_reg_word(group, r, out);
}

int xint_set_reg(int group, int r, const uint32_t *value) {
    return per_set_reg_direct(group, r, value, 0xffffff);
}

void xint_read_x(int group, uint32_t address, uint32_t *out, int) {
    if (address == per_row(group).base) out[0] = per_state(group)[0];
}

// A program write: change marks and watch output, as every change of a
// register has.
int xint_write_x(int group, uint32_t address, uint32_t value, int) {
    if (address != per_row(group).base) return 0;
    per_state(group)[0] = value & 0xffff;
    per_reg_update_nomem(group, 0);
    return 0;
}

int32_t xint_irq_pending(int) {
    return -1;
}

void xint_irq_ack(int, int32_t) {}

uint32_t xint_req_mask(int) {
    return 0;
}

} // namespace

extern const periph_desc per_xint_desc;

constexpr periph_module per_xint_module = {
    .layout_count = sizeof xint_layout / sizeof xint_layout[0],
    .layout = xint_layout,
    .desc = &per_xint_desc,
};

constexpr periph_desc per_xint_desc = {
    .topic_count = 1,
    .topics = xint_topics,
    .module = per_xint_module,
};

// No clock and no reset: nothing happens on their calls.
constexpr periph_ops per_xint_ops = {
    .get_reg = xint_get_reg,
    .set_reg = xint_set_reg,
    .read_x = xint_read_x,
    .write_x = xint_write_x,
    .clock = nullptr,
    .reset = nullptr,
    .irq_pending = xint_irq_pending,
    .irq_ack = xint_irq_ack,
    .io_flags = 0x24,
    .state_words = 2,
    .reg_count = 1,
    .reg_table = xint_regs,
    .req_mask = xint_req_mask,
    .irq_marks = 1, // it never requests, so it never marks
};
