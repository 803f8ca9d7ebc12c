// The operations tables that the device-type tables name: the core and
// `csim` groups (one table per register-table variant), the peripheral
// models, the pin maps of the models with edge operations and the core's
// pin-level interface.  Each is defined by the model that owns it.
#pragma once

#include "kernel/dev_type.h"
#include "kernel/reg_group.h"

// Core and csim groups, variants 1 to 7 of the register tables.
extern const periph_ops core_ops_v1, core_ops_v2, core_ops_v3, core_ops_v4, core_ops_v5,
    core_ops_v6, core_ops_v7;
extern const periph_ops csim_ops_v1, csim_ops_v2, csim_ops_v3, csim_ops_v4, csim_ops_v5,
    csim_ops_v6, csim_ops_v7;

// Peripheral models.
extern const periph_ops per_host_ops;
extern const periph_ops per_rsi_ops;
extern const periph_ops per_portb_ops;
extern const periph_ops per_portc_ops;
extern const periph_ops per_portd_ops;
extern const periph_ops per_porte_ops;
extern const periph_ops per_count_ops;
extern const periph_ops per_prescaler_ops;
extern const periph_ops per_timer_ops;
extern const periph_ops per_viac_ops;
extern const periph_ops per_enc_ops;
extern const periph_ops per_sap_ops;
extern const periph_ops per_bbp_ops;
extern const periph_ops per_dpd_ops;
extern const periph_ops per_ddm_ops;
extern const periph_ops per_dma_ops;
extern const periph_ops per_dsc_ops;
extern const periph_ops per_xint_ops;
extern const periph_ops per_bbif_ops;

// Pin maps of the models with edge operations.
// `viac`: its request line on dogwood-g/-h, -f/-i/-k and -j/-q.
extern const pin_map per_viac_pin_map_gh;
extern const pin_map per_viac_pin_map_fik;
extern const pin_map per_viac_pin_map_jq;
// `enc`: on dogwood-g/-h and dogwood-q.
extern const pin_map per_enc_pin_map_gh;
extern const pin_map per_enc_pin_map_q;

// The core's pin-level clock-edge interface.
extern const core_pin_ops core_pins_ops;
