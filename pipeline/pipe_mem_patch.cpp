// ROM patching: four patch address registers par0-par3, each armed by a
// write, replace the program word fetched from their address by a short
// jump (0x0C0000 + target) to their patch vector.
#include "core/core_reg.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_mem.h"

namespace {

constexpr uint32_t patch_words[4] = {0x0c0000, 0x0c0008, 0x0c0010, 0x0c0018};
constexpr uint32_t patch_words_alt[4] = {0x0c0018, 0x0c0078, 0x0c0098, 0x0c00f8};

void patch(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *word, const uint32_t *vec) {
    if (space != space_p || !cur_dev_type) return;
    if (!(ctx->patch_armed[0] | ctx->patch_armed[1] | ctx->patch_armed[2] | ctx->patch_armed[3]))
        return;
    if (core_mem_classify(space_p, addr) == space_pe) return;
    for (int k = 0; k < 4; k++) // a later register overrides an earlier one
        if (ctx->patch_armed[k] && ctx->regs[reg_par0 + k] == addr) *word = vec[k];
}

} // namespace

void pipe_patch_fetch(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *word) {
    patch(ctx, space, addr, word, patch_words);
}

void pipe_patch_fetch_alt(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *word) {
    patch(ctx, space, addr, word, patch_words_alt);
}

void pipe_patch_check(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *word) {
    // Nothing armed (the common case): no word is replaced.
    if (space != space_p ||
        !(ctx->patch_armed[0] | ctx->patch_armed[1] | ctx->patch_armed[2] | ctx->patch_armed[3]))
        return;
    if (cur_dev_type && cur_dev_type->deriv_bit == deriv_p)
        pipe_patch_fetch_alt(ctx, space, addr, word);
    else
        pipe_patch_fetch(ctx, space, addr, word);
}
