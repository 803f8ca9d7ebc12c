// The core layout of the Register window (see gui_register_layout.h):
//
//   x    y
//   a    b
//   .    .    x1   x0   r7   n7   m7
//   .    .    y1   y0   r6   n6   m6
//   .    a2   a1   a0   r5   n5   m5
//   .    b2   b1   b0   r4   n4   m4
//   .    .    .    .    r3   n3   m3
//   pc   .    sr   omr  r2   n2   m2
//   la   lc   .    r1   n1   m1
//   ssh  ssl  sp   r0   n0   m0
//   ep   sz   sc   vba
//   iprc iprp bcr
//   par0 par1 par2 par3
//   bpmrg bpmrh bpmrl
//   idr
#include "gui/gui_register_layout.h"

#include <algorithm>
#include <cstring>

#include "kernel/dev_type.h"

namespace {

// "" is an empty slot, nullptr ends a row.
constexpr const char *core_layout[] = {
    "x", "y", nullptr,
    "a", "b", nullptr,
    "", "", "x1", "x0", "r7", "n7", "m7", nullptr,
    "", "", "y1", "y0", "r6", "n6", "m6", nullptr,
    "", "a2", "a1", "a0", "r5", "n5", "m5", nullptr,
    "", "b2", "b1", "b0", "r4", "n4", "m4", nullptr,
    "", "", "", "", "r3", "n3", "m3", nullptr,
    "pc", "", "sr", "omr", "r2", "n2", "m2", nullptr,
    "la", "lc", "", "r1", "n1", "m1", nullptr,
    "ssh", "ssl", "sp", "r0", "n0", "m0", nullptr,
    "ep", "sz", "sc", "vba", nullptr,
    "iprc", "iprp", "bcr", nullptr,
    "par0", "par1", "par2", "par3", nullptr,
    "bpmrg", "bpmrh", "bpmrl", nullptr,
    "idr", nullptr,
};

int core_reg_index(const dev_type *type, const char *name)
{
    if (!*name || type->group_count < 1 || !type->groups[0].ops)
        return reg_slot_empty;
    const periph_ops *ops = type->groups[0].ops;
    for (uint32_t r = 0; r < ops->reg_count; r++)
        if (ops->reg_table[r].name && strcmp(ops->reg_table[r].name, name) == 0)
            return int(r);
    return reg_slot_empty;
}

} // namespace

void gui_core_layout_extent(int *rows, int *max_slots)
{
    *rows = *max_slots = 0;
    int slots = 0;
    for (const char *name : core_layout) {
        if (name) {
            slots++;
            continue;
        }
        ++*rows;
        *max_slots = std::max(*max_slots, slots);
        slots = 0;
    }
}

int gui_core_layout_build(int type_index, int cells[reg_layout_rows][reg_layout_slots], int *max_slots)
{
    for (int r = 0; r < reg_layout_rows; r++)
        std::fill(cells[r], cells[r] + reg_layout_slots, reg_slot_empty);
    *max_slots = 0;
    if (type_index < 0 || type_index >= dev_type_slots || !dev_types[type_index])
        return 0;
    const dev_type *type = dev_types[type_index];
    int row = 0, slot = 0;
    for (const char *name : core_layout) {
        if (row >= reg_layout_rows)
            break;
        if (name) {
            if (slot < reg_layout_slots)
                cells[row][slot] = core_reg_index(type, name);
            slot++;
            continue;
        }
        slot = std::min(slot, reg_layout_slots);
        if (slot < reg_layout_slots)
            cells[row][slot] = reg_slot_row_end;
        *max_slots = std::max(*max_slots, slot);
        row++;
        slot = 0;
    }
    return row;
}
