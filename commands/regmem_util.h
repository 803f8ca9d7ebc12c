// Helpers of the register and memory commands (display, radix, change):
// the register tables of the current device type, the register flag words
// of the current device, the address mask of a memory region and the walk
// over a register range in table order.
#pragma once

#include <cstdint>

struct reg_desc;

int rm_reg_count(int group);
const reg_desc *rm_reg_desc(int group, int reg);
bool rm_reg_hidden(int group, int reg);
// The debugger flag word of a register of the current device (never null).
uint32_t &rm_reg_flags(int group, int reg);
// A region's address mask, cut to 16 bits on types with 16-bit addresses.
uint32_t rm_region_mask(int region);
// Table order of two registers: <0, 0 or >0.
int rm_reg_order(int g1, int r1, int g2, int r2);
// Calls fn(group, reg) for every register from (g1, r1) to (g2, r2),
// forward through the tables (wrapping to the first group after the last)
// or backward when `backward`; at most once per register.
template <class F> void rm_reg_walk(int g1, int r1, int g2, int r2, bool backward, F fn);
// Total registers of the current type.
int rm_reg_total();
// Writes one value at every address from start to end of a memory space
// (addresses cut with `mask`, wrapping at its top) through the type's fill
// method, in chunks of 64K values with the user break polled between them
// as the loaders poll it; 0 when a break ended the walk.
int rm_mem_fill(int32_t space, uint32_t start, uint32_t end, uint32_t mask,
                const uint32_t *words);

void dev_reg_next(int *reg, int *group);
void dev_reg_prev(int *reg, int *group);

template <class F> void rm_reg_walk(int g1, int r1, int g2, int r2, bool backward, F fn) {
    int g = g1, r = r1;
    int total = rm_reg_total();
    for (int n = 0; n < total; n++) {
        fn(g, r);
        if (g == g2 && r == r2) return;
        if (backward)
            dev_reg_prev(&r, &g);
        else
            dev_reg_next(&r, &g);
    }
}
