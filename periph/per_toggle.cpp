// Counting the half-rate toggle over clock calls that a model missed (see
// per_toggle.h).
#include "periph/per_toggle.h"

#include <algorithm>

#include "kernel/group_ops.h"
#include "periph/periph.h"

namespace {

// The `count` group of the current type: -1 none (the toggle never moves).
// Asked in every countdown and catch-up, so the answer for the last group
// table asked is kept (a table never changes).
int count_group() {
    static const reg_group *table;
    static int count = -1, group = -1;
    if (table != cur_dev_type->groups || count != per_group_count()) {
        group = -1;
        for (int g = 0; g < per_group_count(); g++)
            if (per_ops(g) == &per_count_ops) {
                group = g;
                break;
            }
        table = cur_dev_type->groups;
        count = per_group_count();
    }
    return group;
}

} // namespace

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

void per_toggle_catch_up(int group, uint32_t calls, uint32_t (*idle)(int, uint32_t),
                         void (*skip)(int, uint32_t, uint32_t), void (*clock)(int)) {
    sim_control *sc = per_sim_control();
    const uint32_t now = sc->toggle;
    const int c = count_group();
    // While owed calls are paid, a `count` group before this one has had
    // its calls paid already: the toggle has moved by `calls` flips.
    const bool before = c >= 0 && c < group;
    const uint32_t start = (before ? now ^ (calls & 1) : now) & 1;
    for (uint32_t done = 0; done < calls;) {
        uint32_t t = c >= 0 ? start ^ (done & 1) : start;
        uint32_t n = std::min(idle(group, t), calls - done);
        if (n) {
            skip(group, t, n);
            done += n;
            continue;
        }
        sc->toggle = before ? t ^ 1 : t;
        clock(group);
        sc->toggle = now;
        done++;
    }
}
