// The peripheral models: each model's operations table and module, and the
// table that pairs them.  The framework finds a group's module (layout,
// help, I/O-file hooks) through the operations table its row names.
#pragma once

#include "kernel/group_ops.h"
#include "periph/periph.h"

extern const periph_module per_count_module;
extern const periph_module per_host_module;
extern const periph_module per_portb_module;
extern const periph_module per_portc_module;
extern const periph_module per_portd_module;
extern const periph_module per_porte_module;
extern const periph_module per_rsi_module;
extern const periph_module per_prescaler_module;
extern const periph_module per_timer_module;
extern const periph_module per_viac_module;
extern const periph_module per_enc_module;
extern const periph_module per_sap_module;
extern const periph_module per_bbp_module;
extern const periph_module per_dpd_module;
extern const periph_module per_ddm_module;
extern const periph_module per_dma_module;
extern const periph_module per_dsc_module;
extern const periph_module per_xint_module;
extern const periph_module per_bbif_module;

struct per_model_row {
    const char *name; // the model's short name
    const periph_ops *ops;
    const periph_module *module;
};

extern const per_model_row per_models[];
extern const int per_model_count;

// The model whose operations table this is, or null.
const per_model_row *per_model_of(const periph_ops *ops);
