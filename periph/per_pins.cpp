// Pin use of the peripheral models.  Each pin group holds, per pin bit:
//
//   levels  input level          known   the level is known (driven from outside)
//   mode_a  output level         mode_b  output enable (the model drives the pin)
//
// The kernel copies every group to its previous-cycle half after each
// cycle; edges are found by comparing with that copy.
#include "periph/periph.h"

// A model drives its pins every cycle: a group is changed (and so copied
// at the end of the cycle) only when the drive changes it.
void per_pins_drive(int pg, uint32_t mask, uint32_t levels) {
    const pin_group *now = per_pins_now(pg);
    uint32_t a = (now->mode_a & ~mask) | (levels & mask), b = now->mode_b | mask;
    if (a == now->mode_a && b == now->mode_b) return;
    pin_group *p = per_pins(pg);
    p->mode_a = a;
    p->mode_b = b;
}

void per_pins_release(int pg, uint32_t mask) {
    const pin_group *now = per_pins_now(pg);
    if (!((now->mode_a | now->mode_b) & mask)) return;
    pin_group *p = per_pins(pg);
    p->mode_a &= ~mask;
    p->mode_b &= ~mask;
}

uint32_t per_pins_rising(int pg, uint32_t mask) {
    const pin_group *now = per_pins_now(pg);
    const pin_group *before = per_pins_prev(pg);
    uint32_t high_now = now->known & now->levels;
    uint32_t high_before = before->known & before->levels;
    return high_now & ~high_before & mask;
}

uint32_t per_pins_falling(int pg, uint32_t mask) {
    const pin_group *now = per_pins_now(pg);
    const pin_group *before = per_pins_prev(pg);
    uint32_t low_now = now->known & ~now->levels;
    uint32_t high_before = before->known & before->levels;
    return low_now & high_before & mask;
}
