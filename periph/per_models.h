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

// The vectors of the models that raise interrupts (per_irq_vectors_fn).
int host_irq_vectors(int group, int32_t *out);
int rsi_irq_vectors(int group, int32_t *out);
int timer_irq_vectors(int group, int32_t *out);
int viac_irq_vectors(int group, int32_t *out);
int enc_irq_vectors(int group, int32_t *out);
int sap_irq_vectors(int group, int32_t *out);
int bbp_irq_vectors(int group, int32_t *out);
int dma_irq_vectors(int group, int32_t *out);
int dsc_irq_vectors(int group, int32_t *out);
int bbif_irq_vectors(int group, int32_t *out);

struct per_model_row {
    const char *name; // the model's short name
    const periph_ops *ops;
    const periph_module *module;
    // The vectors an instance raises (null: none), and the word that every
    // entry naming one of them in the device type's help list of
    // interrupt vectors holds, as written there.
    per_irq_vectors_fn irq_vectors;
    const char *irq_word;
};

extern const per_model_row per_models[];
extern const int per_model_count;

// The model whose operations table this is, or null.
const per_model_row *per_model_of(const periph_ops *ops);
