// Register tables, register flags, region masks and register order of the
// current device, for the register and memory commands.
#include "commands/regmem_util.h"

#include "kernel/device.h"

int rm_reg_count(int group) {
    if (!cur_dev_type || group < 0 || group >= cur_dev_type->group_count) return 0;
    const periph_ops *ops = cur_dev_type->groups[group].ops;
    return ops && ops->reg_table ? static_cast<int>(ops->reg_count) : 0;
}

const reg_desc *rm_reg_desc(int group, int reg) {
    if (reg < 0 || reg >= rm_reg_count(group)) return nullptr;
    return &cur_dev_type->groups[group].ops->reg_table[reg];
}

bool rm_reg_hidden(int group, int reg) {
    const reg_desc *d = rm_reg_desc(group, reg);
    return !d || (d->attrs & reg_attr_hidden);
}

uint32_t &rm_reg_flags(int group, int reg) {
    static uint32_t spare;
    if (!cur_dev_debug || !cur_dev_debug->reg_flags || reg < 0 || reg >= rm_reg_count(group) ||
        !cur_dev_debug->reg_flags[group].flags) {
        spare = 0;
        return spare;
    }
    return cur_dev_debug->reg_flags[group].flags[reg];
}

uint32_t rm_region_mask(int region) {
    if (!cur_dev_type || region < 0 || region >= cur_dev_type->region_count) return 0xffff;
    uint32_t mask = cur_dev_type->regions[region].addr_mask;
    if (dev_type_flags_of(cur_dev_type) & 0x800) mask &= 0xffff;
    return mask;
}

int rm_reg_order(int g1, int r1, int g2, int r2) {
    return g1 != g2 ? g1 - g2 : r1 - r2;
}

int rm_reg_total() {
    int n = 0;
    for (int g = 0; cur_dev_type && g < cur_dev_type->group_count; g++)
        n += rm_reg_count(g);
    return n;
}
