// The table of peripheral models: name, operations table and module of
// each.  A new model adds its row here.
#include "periph/per_models.h"

#include "periph/count.h"

// clang-format off
//  name           operations             module
constexpr per_model_row per_models[] = {
    {.name = "count",     .ops = &per_count_ops,     .module = &per_count_module},
    {.name = "host",      .ops = &per_host_ops,      .module = &per_host_module},
    {.name = "portb",     .ops = &per_portb_ops,     .module = &per_portb_module},
    {.name = "portc",     .ops = &per_portc_ops,     .module = &per_portc_module},
    {.name = "portd",     .ops = &per_portd_ops,     .module = &per_portd_module},
    {.name = "porte",     .ops = &per_porte_ops,     .module = &per_porte_module},
    {.name = "rsi",       .ops = &per_rsi_ops,       .module = &per_rsi_module},
    {.name = "prescaler", .ops = &per_prescaler_ops, .module = &per_prescaler_module},
    {.name = "timer",     .ops = &per_timer_ops,     .module = &per_timer_module},
    {.name = "viac",      .ops = &per_viac_ops,      .module = &per_viac_module},
    {.name = "enc",       .ops = &per_enc_ops,       .module = &per_enc_module},
    {.name = "sap",       .ops = &per_sap_ops,       .module = &per_sap_module},
    {.name = "bbp",       .ops = &per_bbp_ops,       .module = &per_bbp_module},
    {.name = "dpd",       .ops = &per_dpd_ops,       .module = &per_dpd_module},
    {.name = "ddm",       .ops = &per_ddm_ops,       .module = &per_ddm_module},
    {.name = "dma",       .ops = &per_dma_ops,       .module = &per_dma_module},
    {.name = "dsc",       .ops = &per_dsc_ops,       .module = &per_dsc_module},
    {.name = "xint",      .ops = &per_xint_ops,      .module = &per_xint_module},
    {.name = "bbif",      .ops = &per_bbif_ops,      .module = &per_bbif_module},
};
// clang-format on

constexpr int per_model_count = sizeof per_models / sizeof per_models[0];

const per_model_row *per_model_of(const periph_ops *ops) {
    for (const per_model_row &m : per_models)
        if (m.ops == ops) return &m;
    return nullptr;
}
