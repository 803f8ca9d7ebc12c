// The cycle context record: block layout and the field-by-field image.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pipeline/cycle_ctx.h"

// Code that reaches the registers and both stacks through either record relies on these equal
// offsets, so a field inserted ahead of them in only one record fails here. The last check keeps
// the core block within its allotted 32-bit words.
TEST(CycleCtx, RegisterFileLeadsLikeTheSideBlock) {
    EXPECT_EQ(offsetof(cycle_ctx, regs), offsetof(cycle_side, regs));
    EXPECT_EQ(offsetof(cycle_ctx, ssl_stack), offsetof(cycle_side, ssl_stack));
    EXPECT_EQ(offsetof(cycle_ctx, ssh_stack), offsetof(cycle_side, ssh_stack));
    EXPECT_EQ(csim_state_words, 0x890u);
    EXPECT_GE(core_state_words * 4, sizeof(core_state_block));
}

// Fills a context with 0xab and sends it through save and load into a zeroed one. A byte that
// either direction skips arrives as 0 and is counted, so a new field must be handled by both.
TEST(CycleCtx, ImageCoversEveryByte) {
    static_assert(sizeof(cycle_ctx) % 4 == 0);
    std::vector<uint8_t> raw(sizeof(cycle_ctx), 0xab);
    auto *src = new cycle_ctx;
    memcpy(static_cast<void *>(src), raw.data(), sizeof(cycle_ctx));
    std::vector<uint8_t> image(cycle_ctx_image_size());
    cycle_ctx_save(src, image.data());

    auto *dst = new cycle_ctx{};
    cycle_ctx_load(dst, image.data());
    const auto *d = reinterpret_cast<const uint8_t *>(dst);
    size_t missing = 0;
    for (size_t i = 0; i < sizeof(cycle_ctx); i++)
        if (d[i] != 0xab) missing++;
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(image.size(), sizeof(cycle_ctx));
    delete src;
    delete dst;
}

// Each pair of names must share storage: a value written through one is read back through the
// other.
TEST(CycleCtx, PcWordsHaveTheNamesOfBothModels) {
    cycle_ctx c{};
    c.lat.cm_pc = 0x123;
    c.lat.cm_fetch = 0x456;
    EXPECT_EQ(c.lat.report_pc, 0x123u);
    EXPECT_EQ(c.lat.retire_addr, 0x456u);
}

// The word 0x11223344 must be stored as 44 33 22 11, and regs[1] starts at byte 4, so its 0xa0
// lands at byte 6.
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

// The context is found from the core block, and binding must yield pointers into the caller's two
// buffers, not copies.
TEST(CycleCtx, BindBlocksPointsIntoTheStateBlocks) {
    std::vector<uint32_t> core(core_state_words), csim(csim_state_words);
    cycle_ctx *ctx = cycle_ctx_of(core.data());
    cycle_ctx_bind_blocks(ctx, core.data(), csim.data());
    auto *blk = reinterpret_cast<core_state_block *>(core.data());
    EXPECT_EQ(cycle_ctx_log(ctx), blk->log);
    EXPECT_EQ(cycle_ctx_edits(ctx), blk->edits);
    EXPECT_EQ(static_cast<void *>(cycle_ctx_side(ctx)), static_cast<void *>(csim.data()));
    cycle_ctx other{};
    EXPECT_EQ(cycle_ctx_side(&other), nullptr) << "only the bound context has blocks";
    EXPECT_EQ(cycle_ctx_edits(&other), nullptr);
}
