// Counting the half-rate toggle over clock calls that a model missed (see
// per_toggle.h).
#include "periph/per_toggle.h"

#include "kernel/group_ops.h"
#include "periph/periph.h"

namespace {

// The `count` group of the current type: -1 none (the toggle never moves).
int count_group() {
    for (int g = 0; g < per_group_count(); g++)
        if (per_ops(g) == &per_count_ops) return g;
    return -1;
}

} // namespace

uint32_t per_toggle_before_skip(int group, uint32_t calls) {
    uint32_t toggle = per_sim_control()->toggle & 1;
    int c = count_group();
    return (c >= 0 && c < group) ? toggle ^ (calls & 1) : toggle;
}

uint32_t per_toggle_highs(int group, uint32_t toggle, uint32_t calls) {
    int c = count_group();
    toggle &= 1;
    if (c < 0) return toggle ? calls : 0;
    // The first call sees the flipped toggle when count runs before it.
    uint32_t first = c < group ? toggle ^ 1 : toggle;
    return first ? calls - calls / 2 : calls / 2;
}

uint32_t per_toggle_calls_before(int group, uint32_t toggle, uint32_t highs) {
    int c = count_group();
    toggle &= 1;
    uint32_t spare = highs - 1;
    if (c < 0) return toggle ? spare : per_clock_idle;
    uint32_t first = c < group ? toggle ^ 1 : toggle;
    return first ? 2 * spare : 2 * spare + 1;
}
