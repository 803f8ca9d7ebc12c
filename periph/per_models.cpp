// The table of peripheral models: name, operations table and module of
// each.  A new model adds its row here.
#include "periph/per_models.h"

#include "periph/count.h"

// clang-format off
//  name              operations                 module                            interrupt vectors                  help word
constexpr per_model_row per_models[] = {
    {.name = "count",     .ops = &per_count_ops,      .module = &per_count_module,      .irq_vectors = nullptr,             .irq_word = nullptr},
    {.name = "host",      .ops = &per_host_ops,       .module = &per_host_module,       .irq_vectors = host_irq_vectors,    .irq_word = "Host"},
    {.name = "portb",     .ops = &per_portb_ops,      .module = &per_portb_module,      .irq_vectors = nullptr,             .irq_word = nullptr},
    {.name = "portc",     .ops = &per_portc_ops,      .module = &per_portc_module,      .irq_vectors = nullptr,             .irq_word = nullptr},
    {.name = "portd",     .ops = &per_portd_ops,      .module = &per_portd_module,      .irq_vectors = nullptr,             .irq_word = nullptr},
    {.name = "porte",     .ops = &per_porte_ops,      .module = &per_porte_module,      .irq_vectors = nullptr,             .irq_word = nullptr},
    {.name = "rsi",       .ops = &per_rsi_ops,        .module = &per_rsi_module,        .irq_vectors = rsi_irq_vectors,     .irq_word = "RSI"},
    {.name = "prescaler", .ops = &per_prescaler_ops,  .module = &per_prescaler_module,  .irq_vectors = nullptr,             .irq_word = nullptr},
    {.name = "timer",     .ops = &per_timer_ops,      .module = &per_timer_module,      .irq_vectors = timer_irq_vectors,   .irq_word = "TIMER"},
    {.name = "viac",      .ops = &per_viac_ops,       .module = &per_viac_module,       .irq_vectors = viac_irq_vectors,    .irq_word = "VIA"},
    {.name = "enc",       .ops = &per_enc_ops,        .module = &per_enc_module,        .irq_vectors = enc_irq_vectors,     .irq_word = "Encryption"},
    {.name = "sap",       .ops = &per_sap_ops,        .module = &per_sap_module,        .irq_vectors = sap_irq_vectors,     .irq_word = "SAP"},
    {.name = "bbp",       .ops = &per_bbp_ops,        .module = &per_bbp_module,        .irq_vectors = bbp_irq_vectors,     .irq_word = "BBP"},
    {.name = "dpd",       .ops = &per_dpd_ops,        .module = &per_dpd_module,        .irq_vectors = dma_irq_vectors,     .irq_word = "DPD"},
    {.name = "ddm",       .ops = &per_ddm_ops,        .module = &per_ddm_module,        .irq_vectors = nullptr,             .irq_word = nullptr},
    {.name = "dma",       .ops = &per_dma_ops,        .module = &per_dma_module,        .irq_vectors = dma_irq_vectors,     .irq_word = "DMA"},
    {.name = "dsc",       .ops = &per_dsc_ops,        .module = &per_dsc_module,        .irq_vectors = dsc_irq_vectors,     .irq_word = "DSC"},
    {.name = "xint",      .ops = &per_xint_ops,       .module = &per_xint_module,       .irq_vectors = nullptr,             .irq_word = nullptr},
    {.name = "bbif",      .ops = &per_bbif_ops,       .module = &per_bbif_module,       .irq_vectors = bbif_irq_vectors,    .irq_word = "BBIF"},
};
// clang-format on

constexpr int per_model_count = sizeof per_models / sizeof per_models[0];

// The match is on the address of the operations table, not on its contents or the model's name.
// That matters for portc, portd and porte, whose tables hold the same routines but are separate
// objects: given &per_portd_ops, the search passes count, host, portb and portc and returns the
// fifth row. The result points into the static table, so it stays valid for the whole run and the
// caller must not free it.
const per_model_row *per_model_of(const periph_ops *ops) {
    // The row is bound by reference because its address is returned; a by-value copy would leave
    // the caller with a dangling pointer. The first match wins, so each row needs an operations
    // table of its own, or the later row could not be found. Sharing a vector routine is harmless,
    // as dpd and dma do, since it takes no part in the search.
    for (const per_model_row &m : per_models)
        if (m.ops == ops) return &m;
    // A null `ops` ends here too, because every row holds the address of a real table. Callers
    // need to test the result before reading `module` or `irq_vectors` through it.
    return nullptr;
}
