// Register tables, register flags, region masks and register order of the
// current device, and the fill of a memory range, for the register and
// memory commands.
#include "commands/regmem_util.h"

#include <algorithm>

#include "fe/fe_output.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"

// Gives 0 for no current type, a group out of range or one without a register table; the lookups
// below use it as their bound, so none indexes a missing table.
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

// A failed lookup returns one shared spare word, zeroed on each such call so that a value written
// through it does not reach the next caller.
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

int rm_mem_fill(int32_t space, uint32_t start, uint32_t end, uint32_t mask,
                const uint32_t *words) {
    const mem_methods *m = cur_dev_type->methods;
    // The first value is written alone because the result of this fill is also the address step
    // for the rest.
    uint32_t stride = uint32_t(m->fill(space, start, 1, words));
    // The hardware's fill answers whether the target took the words.
    if (stride == 0 && dev_props->set_reg_always) return 0;
    // With set_reg_always clear a zero is no failure; a step of 1 keeps the divisions below valid.
    if (stride == 0) stride = 1;
    // Counted in 64 bits, since a full 32-bit space holds 0x100000000 values. With mask 0xffff,
    // start 0xfffe, end 1 and step 1 the masked difference is 3, giving 4 values.
    uint64_t values = uint64_t((end - start) & mask) / stride + 1;
    uint32_t addr = (start + stride) & mask;
    constexpr uint64_t chunk = 0x10000;
    for (uint64_t done = 1; done < values;) {
        if (fe_poll_user_break()) return 0;
        // a chunk never runs past the top of the space
        uint64_t room = (uint64_t(mask) - addr) / stride + 1;
        // In that example addr is 0xffff here: room is 1, then addr wraps to 0 and the last 2
        // values go in one chunk.
        uint64_t n = std::min({chunk, values - done, room});
        if (!m->fill(space, addr, uint32_t(n), words) && dev_props->set_reg_always) return 0;
        done += n;
        addr = uint32_t((addr + n * stride) & mask);
    }
    return 1;
}
