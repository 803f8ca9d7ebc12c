// Sampling of the interrupt inputs: falling edges of irqa-irqd in edge
// mode, of the dogwood-q core pins and of the device interrupt lines become
// pending bits, which stay until the interrupt is acknowledged.
#include "core/core_reg.h"
#include "kernel/device.h"
#include "pipeline/pipe_irq.h"

namespace {

const pin_group_pair *dev_lines() {
    const dev_state *st = cur_dev_state;
    if (!st || !dev_pins(st) || !cur_dev_type ||
        cur_dev_type->pin_group_count <= pin_group_dev_lines)
        return nullptr;
    return &dev_pins(st)[pin_group_dev_lines];
}

// Edge mode bit of irq i in iprc.
constexpr uint32_t iprc_edge(int i) {
    return 0x4u << (3 * i);
}

// Falling edges of the core's own interrupt pins.
void sample_core_edges(cycle_ctx *ctx, uint32_t deriv, uint32_t fell) {
    uint32_t iprc = ctx->regs[reg_iprc];
    int irq_count = deriv == deriv_a ? 3 : 4;
    for (int i = 0; i < irq_count; i++)
        if ((iprc & iprc_edge(i)) && (fell & (1u << i))) ctx->irq_pend_a |= 0x100u << i;

    if (deriv == deriv_q) {
        if (fell & (1u << 27)) ctx->irq_pend_a |= 0x8000;
        if (fell & (1u << 28)) ctx->irq_pend_a |= 0x2000;
        if (fell & (1u << 29)) ctx->irq_pend_a |= 0x4000;
        if (fell & (1u << 26)) ctx->irq_pend_a |= 0x1000;
    }
}

// The new requests of falling edges on the core's pins and on the device
// lines (out of line: most cycles have none).
[[gnu::noinline]] void sample_edges(cycle_ctx *ctx, uint32_t fell, uint32_t line_fell) {
    uint32_t deriv = cur_dev_type ? cur_dev_type->deriv_bit : deriv_a;
    if (fell) sample_core_edges(ctx, deriv, fell);
    if (!line_fell) return;
    if (deriv == deriv_g || deriv == deriv_h) {
        for (int k = 3; k <= 22; k++)
            if (line_fell & (1u << k)) ctx->irq_pend_a |= 1u << (k + 9);
    } else if (deriv == deriv_ijk || deriv == deriv_f) {
        ctx->irq_pend_b |= line_fell & 0x7fffff;
    }
}

} // namespace

void pipe_sample_irq_pins(cycle_ctx *ctx) {
    uint32_t fell = ctx->pin_levels_prev & ~ctx->pin_levels;
    const pin_group_pair *lines = dev_lines();
    uint32_t line_fell = lines ? lines->prev.levels & ~lines->cur.levels : 0;
    if (fell | line_fell) sample_edges(ctx, fell, line_fell);
}
