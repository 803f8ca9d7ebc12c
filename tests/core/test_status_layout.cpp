// The two layouts of sr and omr: the conversions round-trip, and the copy
// between the register files applies them.
#include <gtest/gtest.h>

#include <memory>

#include "core/core_regs.h"

namespace {

TEST(StatusLayout, RoundTripsEveryImage) {
    auto ctx = std::make_unique<cycle_ctx>();
    auto side = std::make_unique<cycle_side>();
    for (uint32_t v = 0; v < 0x10000; v++) {
        ctx->regs[reg_sr] = v;
        ctx->regs[reg_omr] = v;
        core_copy_shadow_regs(side.get(), ctx.get(), 0);
        ASSERT_EQ(side->regs[reg_sr], core_sr_to_csim(v));
        ASSERT_EQ(side->regs[reg_sr] & 0x22000, 0x22000u) << std::hex << v;
        ASSERT_EQ(side->regs[reg_omr], core_omr_to_csim(v));
        ctx->regs[reg_sr] = ctx->regs[reg_omr] = 0xdead;
        core_copy_shadow_regs(side.get(), ctx.get(), 1);
        ASSERT_EQ(ctx->regs[reg_sr], v) << std::hex << v << ": every sr image bit has a place";
        ASSERT_EQ(ctx->regs[reg_omr], v & 0xff7f) << std::hex << v << ": omr bit 7 has none";
    }
}

// Every 24-bit value built from the fields the layout defines comes back.
TEST(StatusLayout, RoundTripsEveryLegalWideValue) {
    auto ctx = std::make_unique<cycle_ctx>();
    auto side = std::make_unique<cycle_side>();
    const uint32_t sr_fields = 0x8fff | 0x300000 | 0x10000;
    const uint32_t omr_fields = 0xe05f | 0x1f0000 | 0x100;
    // Enumerate the subsets of each field mask.
    for (uint32_t s = sr_fields;; s = (s - 1) & sr_fields) {
        const uint32_t v = s | 0x22000;
        side->regs[reg_sr] = v;
        core_copy_shadow_regs(side.get(), ctx.get(), 1);
        side->regs[reg_sr] = 0;
        core_copy_shadow_regs(side.get(), ctx.get(), 0);
        ASSERT_EQ(side->regs[reg_sr], v) << std::hex << v;
        if (!s) break;
    }
    for (uint32_t s = omr_fields;; s = (s - 1) & omr_fields) {
        side->regs[reg_omr] = s;
        core_copy_shadow_regs(side.get(), ctx.get(), 1);
        side->regs[reg_omr] = 0;
        core_copy_shadow_regs(side.get(), ctx.get(), 0);
        ASSERT_EQ(side->regs[reg_omr], s) << std::hex << s;
        if (!s) break;
    }
}

} // namespace
