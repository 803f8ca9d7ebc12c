// Classification of the data addresses the two address units form: is an
// X access outside internal memory (external, or in the peripheral space
// at the top), below the peripheral space, and is a Y access external.
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/pipe_agu.h"

void pipe_classify_data_addr(cycle_ctx *ctx, uint32_t a1, uint32_t a2, int x_by_1, int y_by_1,
                             int x_by_2, int y_by_2, int short_mode) {
    cycle_agu_signals &s = ctx->sig.agu;
    s.x1_outside = s.x2_outside = s.y1_ext = s.y2_ext = 0;
    s.x1_low = s.x2_low = s.x1_valid = s.x2_valid = s.x_valid = 1;
    uint32_t periph = 0xffff80;
    if (short_mode) {
        a1 &= 0xffff;
        a2 &= 0xffff;
        periph = 0xff80;
    }
    auto x_outside = [&](uint32_t a) {
        return core_mem_classify(space_x, a) == space_xe || a >= periph;
    };
    if (x_by_1) {
        s.x1_low = a1 < periph;
        s.x1_outside = x_outside(a1);
    } else if (x_by_2) {
        s.x2_low = a2 < periph;
        s.x2_outside = x_outside(a2);
    }
    if (y_by_1)
        s.y1_ext = core_mem_classify(space_y, a1) == space_ye;
    else if (y_by_2)
        s.y2_ext = core_mem_classify(space_y, a2) == space_ye;
    if (x_by_1) {
        s.x_outside = s.x1_outside;
        s.x_low = s.x1_low;
    } else if (x_by_2) {
        s.x_outside = s.x2_outside;
        s.x_low = s.x2_low;
    }
    s.x_low2 = s.x_low;
    if (y_by_1 || y_by_2) s.y_ext = y_by_1 ? s.y1_ext : s.y2_ext;
}
