// A plain register-file model: the registers of the table are words of the
// state block, readable and writable at base + offset as their attributes
// allow, with the register update step and no further behaviour.  It
// stands in for the models whose own behaviour is not built yet, so that
// their instances already show, change, watch and map their registers.
#include "periph/per_generic.h"

namespace {

// The register at `address`, among those with attribute `access`; -1 none.
int find_reg(int group, uint32_t address, uint32_t access) {
    const reg_group &row = per_row(group);
    const periph_ops *ops = row.ops;
    for (uint32_t r = 0; r < ops->reg_count; r++) {
        const reg_desc &d = ops->reg_table[r];
        if ((d.attrs & access) && row.base + d.offset == address) return static_cast<int>(r);
    }
    return -1;
}

void read_reg(int group, uint32_t address, uint32_t *out) {
    int r = find_reg(group, address, per_attr_read);
    if (r >= 0) out[0] = per_state(group)[r];
}

void write_reg(int group, uint32_t address, uint32_t value) {
    int r = find_reg(group, address, per_attr_write);
    if (r < 0) return;
    per_state(group)[r] = value & per_ops(group)->reg_table[r].writable;
    per_reg_update(group, r);
}

} // namespace

int per_generic_get_reg(int group, int r, uint32_t *out) {
    return per_get_reg_word(group, r, out);
}

int per_generic_set_reg(int group, int r, const uint32_t *value) {
    return per_set_reg_direct(group, r, value, 0xffffff);
}

void per_generic_read_x(int group, uint32_t address, uint32_t *out, int) {
    if (!per_row(group).y_space) read_reg(group, address, out);
}

int per_generic_write_x(int group, uint32_t address, uint32_t value, int) {
    if (!per_row(group).y_space) write_reg(group, address, value);
    return 0;
}

void per_generic_read_y(int group, uint32_t address, uint32_t *out, int) {
    if (per_row(group).y_space) read_reg(group, address, out);
}

int per_generic_write_y(int group, uint32_t address, uint32_t value, int) {
    if (per_row(group).y_space) write_reg(group, address, value);
    return 0;
}
