// Acknowledge of the interrupt taken, and the clearing of a taken vector's
// pending bit that the instruction-level model does itself.
#include "core/core_pins.h"
#include "kernel/device.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/sim_mode.h"

namespace {

// Drives device line k (0-2) low: the bus-side acknowledge of a request
// that arrived on the pin-level bus.
void drive_line_low(int k) {
    dev_state *st = cur_dev_state;
    if (!dev_pins(st) || cur_dev_type->pin_group_count <= pin_group_dev_lines) return;
    pin_group &p = dev_pin_cur(st, pin_group_dev_lines);
    p.mode_b |= 1u << k;
    p.mode_a &= ~(1u << k);
}

bool even_in(uint32_t v, uint32_t lo, uint32_t hi) {
    return v >= lo && v <= hi && !(v & 1);
}

} // namespace

void pipe_irq_bus_touch() {
    if (dev_state *st = cur_dev_state; st && st->edges.parked) core_pins_park_wake(st);
}

void pipe_ack_irq(cycle_ctx *ctx) {
    const dev_type *type = cur_dev_type;
    if (!type || !cur_dev_state) return;
    int32_t source = int32_t(ctx->arb_source);
    uint32_t vec = ctx->arb_vector;
    if (source >= 0) {
        // The bare core has no register group of its own: its exceptions
        // (stack error, illegal instruction, trap) are acknowledged here.
        if (type->deriv_bit == deriv_core) {
            if (source == 0 && (vec == 0x02 || vec == 0x04 || vec == 0x08)) ctx->irq_pend_a &= ~(1u << (vec / 2));
            return;
        }
        if (source >= type->group_count) return;
        const periph_ops *ops = type->groups[source].ops;
        if (ops && ops->irq_ack) ops->irq_ack(source, int32_t(vec & ~1u));
        return;
    }
    // The step's vector cycle (pipe_irq_arbitrate.cpp) ends with the
    // acknowledge strobe, which the next arbitration releases.  The cycle
    // model raises it where it acknowledges a request of the bus lines;
    // its data bus half drives the word again from its own term (t1 half).
    dev_state *st = cur_dev_state;
    if (pipe_irq_bus_mode(st->sim)) {
        if (st->bus_pins && dev_type_pin_iface_on(type) &&
            type->pin_iface->bus_words > bus_irq_ack_strobe) {
            pipe_irq_bus_touch();
            st->bus_pins[bus_irq_ack_strobe] = 1;
        }
        return;
    }
    static constexpr uint32_t q_vec[3] = {0x70, 0x72, 0x28};
    static constexpr uint32_t gh_vec[3] = {0x1c, 0x1e, 0x4e};
    const uint32_t *vecs = nullptr;
    if (type->deriv_bit == deriv_q)
        vecs = q_vec;
    else if (type->deriv_bit == deriv_g || type->deriv_bit == deriv_h)
        vecs = gh_vec;
    if (!vecs) return;
    for (int k = 0; k < 3; k++)
        if (vec == vecs[k]) drive_line_low(k);
}

uint32_t pipe_clear_vector_flag(uint32_t word, uint32_t offset) {
    uint32_t deriv = cur_dev_type ? cur_dev_type->deriv_bit : deriv_a;
    if (even_in(offset, 0x10, 0x16)) return word & ~(0x100u << ((offset - 0x10) / 2));
    if (deriv == deriv_q) {
        switch (offset) {
        case 0x24:
            return word & ~0x1000u;
        case 0x64:
            return word & ~0x2000u;
        case 0x62:
            return word & ~0x4000u;
        case 0x60:
            return word & ~0x8000u;
        default:
            return word;
        }
    }
    if (deriv == deriv_g || deriv == deriv_h) {
        if (even_in(offset, 0x20, 0x3e)) return word & ~(1u << (12 + (offset - 0x20) / 2));
        if (even_in(offset, 0x62, 0x68)) return word & ~(1u << (28 + (offset - 0x62) / 2));
    }
    return word;
}

uint32_t pipe_clear_vector_flag_ext(uint32_t word, uint32_t offset) {
    uint32_t deriv = cur_dev_type ? cur_dev_type->deriv_bit : deriv_a;
    if (deriv != deriv_ijk && deriv != deriv_f) return word;
    if (even_in(offset, 0x60, 0x68)) return word & ~(1u << ((offset - 0x60) / 2));
    if (even_in(offset, 0x70, 0x92)) return word & ~(1u << (5 + (offset - 0x70) / 2));
    return word;
}
