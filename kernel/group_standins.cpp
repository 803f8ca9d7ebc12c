// Stand-in operations for the register groups whose models are not built
// yet: no registers, no-op clock and reset, no interrupts.  Each model
// that lands deletes its rows here and defines the real table under the
// same name (see kernel/group_ops.h).
#include "kernel/group_ops.h"

namespace {

int standin_get_reg(int, int, uint32_t *out) {
    out[0] = 0;
    return 1;
}
int standin_set_reg(int, int, const uint32_t *) {
    return 1;
}
void standin_read(int, uint32_t, uint32_t *, int) {}
int standin_write(int, uint32_t, uint32_t, int) {
    return 0;
}
void standin_clock(int) {}
void standin_reset(int, int, int32_t) {}

constexpr periph_ops standin_ops = {
    .get_reg = standin_get_reg,
    .set_reg = standin_set_reg,
    .read_x = standin_read,
    .write_x = standin_write,
    .clock = standin_clock,
    .reset = standin_reset,
};

void standin_edge(uint32_t *, int) {}
void standin_edge_free(int) {}
int standin_claims(int, uint32_t, int) {
    return 0;
}

constexpr edge_ops standin_edges = {
    .init = standin_edge,
    .t0_rise = standin_edge,
    .t0_fall = standin_edge,
    .t1_rise = standin_edge,
    .t1_fall = standin_edge,
    .free = standin_edge_free,
    .reset = standin_edge,
    .claims_address = standin_claims,
};

constexpr periph_ops standin_edge_model_ops = {
    .get_reg = standin_get_reg,
    .set_reg = standin_set_reg,
    .read_x = standin_read,
    .write_x = standin_write,
    .edge_ops = &standin_edges,
};

} // namespace

const periph_ops per_host_ops = standin_ops;
const periph_ops per_rsi_ops = standin_ops;
const periph_ops per_port_ops = standin_ops;
const periph_ops per_count_ops = standin_ops;
const periph_ops per_prescaler_ops = standin_ops;
const periph_ops per_timer_ops = standin_ops;
const periph_ops per_viac_ops = standin_edge_model_ops;
const periph_ops per_enc_ops = standin_edge_model_ops;
const periph_ops per_sap_ops = standin_ops;
const periph_ops per_bbp_ops = standin_ops;
const periph_ops per_dpd_ops = standin_ops;
const periph_ops per_ddm_ops = standin_ops;
const periph_ops per_dma_ops = standin_ops;
const periph_ops per_dsc_ops = standin_ops;
const periph_ops per_xint_ops = standin_ops;
const periph_ops per_bbif_ops = standin_ops;

const pin_map per_viac_pin_map = {};
const pin_map per_enc_pin_map = {};

