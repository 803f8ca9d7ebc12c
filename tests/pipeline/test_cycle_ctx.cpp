// The cycle context record: block layout and the field-by-field image.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pipeline/cycle_ctx.h"

TEST(CycleCtx, RegisterFileLeadsLikeTheSideBlock) {
    EXPECT_EQ(offsetof(cycle_ctx, regs), offsetof(cycle_side, regs));
    EXPECT_EQ(offsetof(cycle_ctx, ssl_stack), offsetof(cycle_side, ssl_stack));
    EXPECT_EQ(offsetof(cycle_ctx, ssh_stack), offsetof(cycle_side, ssh_stack));
    EXPECT_EQ(csim_state_words, 0x890u);
    EXPECT_GE(core_state_words * 4, sizeof(core_state_block));
}

TEST(CycleCtx, ImageCoversEveryFieldExceptThePointers) {
    std::vector<uint8_t> raw(sizeof(cycle_ctx), 0xab);
    auto *src = new cycle_ctx;
    memcpy(static_cast<void *>(src), raw.data(), sizeof(cycle_ctx));
    std::vector<uint8_t> image(cycle_ctx_image_size());
    cycle_ctx_save(src, image.data());

    auto *dst = new cycle_ctx{};
    reg_edit edits[1];
    dst->edit_slots = edits;
    cycle_ctx_load(dst, image.data());
    EXPECT_EQ(dst->edit_slots, edits) << "the block pointers stay";

    // Every byte but the pointers and the padding before them and at the end
    // came through the image.
    size_t ptr_begin = offsetof(cycle_ctx, edit_slots);
    size_t ptr_end = offsetof(cycle_ctx, side_block) + sizeof(void *);
    size_t pad = ptr_begin - (offsetof(cycle_ctx, refill_state) + 4) +
                 (sizeof(cycle_ctx) - offsetof(cycle_ctx, patch_armed) - 4);
    const auto *d = reinterpret_cast<const uint8_t *>(dst);
    size_t missing = 0;
    for (size_t i = 0; i < sizeof(cycle_ctx); i++)
        if ((i < ptr_begin || i >= ptr_end) && d[i] != 0xab) missing++;
    EXPECT_EQ(missing, pad);
    EXPECT_EQ(image.size(), sizeof(cycle_ctx) - (ptr_end - ptr_begin) - pad);
    delete src;
    delete dst;
}

TEST(CycleCtx, ImageIsLittleEndianWordByWord) {
    auto *c = new cycle_ctx{};
    c->regs[0] = 0x11223344;
    c->regs[1] = 0x00a0b0c0;
    std::vector<uint8_t> image(cycle_ctx_image_size());
    cycle_ctx_save(c, image.data());
    EXPECT_EQ(image[0], 0x44);
    EXPECT_EQ(image[3], 0x11);
    EXPECT_EQ(image[4], 0xc0);
    EXPECT_EQ(image[6], 0xa0);
    delete c;
}

TEST(CycleCtx, BindBlocksPointsIntoTheStateBlocks) {
    std::vector<uint32_t> core(core_state_words), csim(csim_state_words);
    cycle_ctx *ctx = cycle_ctx_of(core.data());
    cycle_ctx_bind_blocks(ctx, core.data(), csim.data());
    auto *blk = reinterpret_cast<core_state_block *>(core.data());
    EXPECT_EQ(ctx->event_log, blk->log);
    EXPECT_EQ(ctx->edit_slots, blk->edits);
    EXPECT_EQ(static_cast<void *>(ctx->side_block), static_cast<void *>(csim.data()));
}
