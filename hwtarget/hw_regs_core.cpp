// The core group of the hardware device types: the simulator's core
// register table (66 rows without the cycle model's own) over the Relay's
// core registers 0-45, with the register cache in the device's records.
// Composite rows (a, b, x, y) travel as one register run; the system-stack
// rows follow sp (ssh and ssl read $FFFF on an empty stack; an ssh write
// is one Relay write: the dogwood driver, the only one a session puts on
// the chain, steps sp back itself so that its push replaces the top);
// a pc write is remembered for the next go; memory-mapped rows and bpmrg
// go to X memory.  Every write reads its register back.
#include <cstring>

#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_regs_internal.h"
#include "kernel/dev_access.h"
#include "kernel/mem_space.h"

namespace {

enum core_kind : uint8_t {
    kind_none,      // placeholder rows
    kind_plain,     // one Relay register
    kind_composite, // a, b, x, y
    kind_mapped,    // one X-memory word at the row's address
    kind_bpmrg,     // bpmrh:bpmrl as one 24-bit value
    kind_ogdb,      // not written
};

struct core_role {
    core_kind kind;
    int8_t relay; // Relay number of a plain row
};

// Relay core register numbers by name.
struct relay_reg {
    const char *name;
    int relay;
};
constexpr relay_reg relay_regs[] = {
    {"a0", 0},  {"a1", 1},  {"a2", 2},  {"b0", 3},  {"b1", 4},  {"b2", 5},  {"la", 6},
    {"lc", 7},  {"m0", 8},  {"m1", 9},  {"m2", 10}, {"m3", 11}, {"m4", 12}, {"m5", 13},
    {"m6", 14}, {"m7", 15}, {"n0", 16}, {"n1", 17}, {"n2", 18}, {"n3", 19}, {"n4", 20},
    {"n5", 21}, {"n6", 22}, {"n7", 23}, {"omr", 24}, {"r0", 25}, {"r1", 26}, {"r2", 27},
    {"r3", 28}, {"r4", 29}, {"r5", 30}, {"r6", 31}, {"r7", 32}, {"sp", 33}, {"sr", 34},
    {"ssh", 35}, {"ssl", 36}, {"x0", 37}, {"x1", 38}, {"y0", 39}, {"y1", 40}, {"ep", 41},
    {"sz", 42}, {"sc", 43}, {"vba", 44}, {"pc", 45},
};
constexpr int relay_core_count = 46;
static_assert(sizeof relay_regs / sizeof relay_regs[0] == relay_core_count);

// Composite rows: name, first Relay register, components.
struct composite_row {
    const char *name;
    int first, count;
};
constexpr composite_row composites[] = {{"a", 0, 3}, {"b", 3, 3}, {"x", 37, 2}, {"y", 39, 2}};

constexpr int max_rows = 128;

// Roles of the rows of a core table, and the row of each Relay register;
// built from the row names on the first call for a table.
struct core_layout {
    const reg_desc *table = nullptr;
    uint32_t count = 0;
    core_role roles[max_rows] = {};
    int row_of_relay[relay_core_count] = {};
    int composite_row_of[4] = {};
    int bpmrh = -1, bpmrl = -1;
};
core_layout layout_cache;

const core_layout &layout_of(int group) {
    const periph_ops *ops = cur_dev_type->groups[group].ops;
    core_layout &l = layout_cache;
    if (l.table == ops->reg_table && l.count == ops->reg_count) return l;
    l = core_layout{};
    l.table = ops->reg_table;
    l.count = ops->reg_count < max_rows ? ops->reg_count : max_rows;
    for (int &r : l.row_of_relay)
        r = -1;
    for (int &r : l.composite_row_of)
        r = -1;
    for (uint32_t i = 0; i < l.count; i++) {
        const reg_desc &row = l.table[i];
        core_role role = {kind_none, -1};
        for (const relay_reg &rr : relay_regs)
            if (!strcmp(rr.name, row.name)) role = {kind_plain, int8_t(rr.relay)};
        for (int c = 0; c < 4; c++)
            if (!strcmp(composites[c].name, row.name)) {
                role.kind = kind_composite;
                l.composite_row_of[c] = int(i);
            }
        if (!strcmp(row.name, "bpmrg"))
            role.kind = kind_bpmrg;
        else if (!strcmp(row.name, "ogdb"))
            role.kind = kind_ogdb;
        else if (role.kind == kind_none && row.offset != 0 && row.name[0] != ' ')
            role.kind = kind_mapped;
        if (!strcmp(row.name, "bpmrh")) l.bpmrh = int(i);
        if (!strcmp(row.name, "bpmrl")) l.bpmrl = int(i);
        l.roles[i] = role;
        if (role.kind == kind_plain) l.row_of_relay[role.relay] = int(i);
    }
    return l;
}

int composite_index(const core_layout &l, int row) {
    for (int c = 0; c < 4; c++)
        if (l.composite_row_of[c] == row) return c;
    return -1;
}

// A composite row takes the changed flag of its components.
void mark_composites(int group, const core_layout &l) {
    uint32_t *flags = hw_flags(group);
    for (int c = 0; c < 4; c++) {
        int row = l.composite_row_of[c];
        if (row < 0) continue;
        bool any = false;
        for (int k = 0; k < composites[c].count; k++) {
            int comp = l.row_of_relay[composites[c].first + k];
            if (comp >= 0 && (flags[comp] & hw_flag_changed)) any = true;
        }
        hw_mark(flags, row, any);
    }
}

// Reads Relay registers [first, first + count) into the cache, flagging
// those that changed.
int read_back(int group, const core_layout &l, int first, int count) {
    uint32_t v[4] = {};
    if (hw_read_core_regs(hw_cur_device(), uint32_t(first), count, v, nullptr) != hw_result_ok)
        return 0;
    uint32_t *cache = hw_cache(group);
    uint32_t *flags = hw_flags(group);
    for (int k = 0; k < count; k++) {
        int row = l.row_of_relay[first + k];
        if (row < 0) continue;
        uint32_t w = v[k] & l.table[row].writable;
        if (w != cache[row]) {
            cache[row] = w;
            flags[row] |= hw_flag_changed;
        }
    }
    return 1;
}

int write_relay(int first, int count, const uint32_t *values) {
    return hw_write_core_regs(hw_cur_device(), uint32_t(first), count, values, nullptr) ==
           hw_result_ok;
}

uint32_t cached(int group, const core_layout &l, int relay) {
    int row = l.row_of_relay[relay];
    return row >= 0 ? hw_cache(group)[row] : 0;
}

void remap(uint32_t omr) {
    if (cur_dev_type->methods && cur_dev_type->methods->remap) cur_dev_type->methods->remap(omr);
}

constexpr int relay_omr = 24, relay_sp = 33, relay_ssh = 35, relay_ssl = 36, relay_pc = 45;

int write_mapped(int group, int row, uint32_t value) {
    int dev = hw_cur_device();
    uint32_t addr = hw_row(group, row).offset;
    uint32_t back[2] = {0, 0};
    if (!dev_mem_write(dev, space_x, addr, &value) || !dev_mem_read(dev, space_x, addr, back))
        return 0;
    hw_cache(group)[row] = back[0];
    hw_flags(group)[row] |= hw_flag_changed;
    return 1;
}

int write_bpmrg(int group, const core_layout &l, uint32_t value) {
    if (l.bpmrh < 0) return 0;
    int dev = hw_cur_device();
    uint32_t addr = hw_row(group, l.bpmrh).offset;
    uint32_t words[2] = {value >> 16 & 0xFF, value & 0xFFFF};
    return dev_mem_write_words(dev, space_x, addr, 2, words);
}

} // namespace

int hw_core_reg_read(int group, int reg, uint32_t *out) {
    const core_layout &l = layout_of(group);
    if (reg < 0 || uint32_t(reg) >= l.count) return 0;
    const core_role &role = l.roles[reg];
    uint32_t *cache = hw_cache(group);
    int dev = hw_cur_device();
    if (role.kind == kind_composite) {
        const composite_row &c = composites[composite_index(l, reg)];
        for (int k = 0; k < c.count; k++) {
            int row = l.row_of_relay[c.first + k];
            out[k] = row >= 0 ? cache[row] & l.table[row].writable : 0;
        }
        return 1;
    }
    if (role.kind == kind_plain && (role.relay == relay_ssh || role.relay == relay_ssl) &&
        cached(group, l, relay_sp) == 0) {
        out[0] = 0xFFFF;
        return 1;
    }
    if (role.kind == kind_plain && (role.relay == 2 || role.relay == 5)) {
        out[0] = cache[reg] & l.table[reg].writable;
        return 1;
    }
    if (role.kind == kind_mapped) {
        uint32_t w[2] = {0, 0};
        if (!dev_mem_read(dev, space_x, l.table[reg].offset, w)) return 0;
        cache[reg] = w[0];
        out[0] = w[0];
        return 1;
    }
    if (role.kind == kind_bpmrg) {
        if (l.bpmrh < 0) return 0;
        uint32_t w[2] = {0, 0};
        if (!dev_mem_read_block(dev, space_x, l.table[l.bpmrh].offset, 2, w)) return 0;
        cache[reg] = (w[0] & 0xFF) << 16 | (w[1] & 0xFFFF);
        out[0] = cache[reg];
        return 1;
    }
    out[0] = cache[reg];
    return 1;
}

int hw_core_reg_write(int group, int reg, const uint32_t *value) {
    const core_layout &l = layout_of(group);
    if (reg < 0 || uint32_t(reg) >= l.count) return 0;
    const core_role &role = l.roles[reg];
    uint32_t *cache = hw_cache(group);
    uint32_t *flags = hw_flags(group);
    int ok = 1;
    switch (role.kind) {
    case kind_none:
    case kind_ogdb:
        return 1;
    case kind_composite: {
        const composite_row &c = composites[composite_index(l, reg)];
        ok = write_relay(c.first, c.count, value) && read_back(group, l, c.first, c.count);
        if (ok) flags[reg] |= hw_flag_changed;
        break;
    }
    case kind_mapped:
        ok = write_mapped(group, reg, value[0]);
        break;
    case kind_bpmrg: {
        if (!write_bpmrg(group, l, value[0])) return 0;
        uint32_t w[2] = {0, 0};
        if (!dev_mem_read_block(hw_cur_device(), space_x, l.table[l.bpmrh].offset, 2, w)) return 0;
        cache[reg] = (w[0] & 0xFF) << 16 | (w[1] & 0xFFFF);
        flags[reg] |= hw_flag_changed;
        break;
    }
    case kind_plain:
        if (role.relay == relay_sp) {
            ok = write_relay(relay_sp, 1, value) && read_back(group, l, relay_sp, 1) &&
                 read_back(group, l, relay_ssh, 2);
            if (ok)
                for (int r : {relay_sp, relay_ssh, relay_ssl})
                    if (l.row_of_relay[r] >= 0) flags[l.row_of_relay[r]] |= hw_flag_changed;
        } else if (role.relay == relay_ssh) {
            // Stepping sp back here as well would land the word one level
            // low and leave sp there.
            if (cached(group, l, relay_sp) != 0)
                ok = write_relay(relay_ssh, 1, value) && read_back(group, l, relay_ssh, 1);
            if (ok) flags[reg] |= hw_flag_changed;
        } else if (role.relay == relay_pc) {
            uint32_t v = value[0] & l.table[reg].writable;
            if (!write_relay(relay_pc, 1, &v)) return 0;
            if (hw_target_ext *hw = cur_dev_state->hw) {
                hw->pc_changed = 1;
                hw->saved_insn = hw_saved_jump;
                hw->saved_second = v;
            }
            cur_dev_state->pc = v & 0xFFFF;
            dev_debugs[cur_dev_state->dev_num]->run_count = 0;
            cache[reg] = v;
            flags[reg] |= hw_flag_changed;
        } else {
            ok = write_relay(role.relay, 1, value) && read_back(group, l, role.relay, 1);
            if (ok) flags[reg] |= hw_flag_changed;
        }
        break;
    }
    if (ok && role.kind == kind_plain && role.relay == relay_omr) remap(cache[reg]);
    mark_composites(group, l);
    return ok;
}

int hw_pc_read(int device, uint32_t *pc) {
    uint32_t v = 0;
    if (hw_read_core_regs(device, relay_pc, 1, &v, nullptr) != hw_result_ok) return -1;
    *pc = v;
    return 0;
}

int hw_core_block_read(int device, int mark) {
    if (!dev_make_current(device)) return -1;
    int group = 0;
    while (group < cur_dev_type->group_count && strcmp(cur_dev_type->groups[group].name, "core"))
        group++;
    if (group >= cur_dev_type->group_count) return -1;
    const core_layout &l = layout_of(group);
    uint32_t v[relay_core_count] = {};
    if (hw_read_core_regs(device, 0, relay_core_count, v, nullptr) != hw_result_ok) return -1;
    uint32_t *cache = hw_cache(group);
    uint32_t *flags = hw_flags(group);
    for (int r = 0; r < relay_pc; r++) {
        int row = l.row_of_relay[r];
        if (row < 0) continue;
        bool changed = v[r] != cache[row];
        cache[row] = v[r];
        if (mark) hw_mark(flags, row, changed);
    }
    uint32_t pc = 0;
    if (hw_pc_read(device, &pc) < 0) return -1;
    int pc_row = l.row_of_relay[relay_pc];
    if (pc_row >= 0) {
        pc &= l.table[pc_row].writable;
        cache[pc_row] = pc;
        if (mark) flags[pc_row] |= hw_flag_changed;
    }
    cur_dev_state->pc = pc;
    if (mark) mark_composites(group, l);
    remap(cached(group, l, relay_omr));
    return 0;
}

int hw_check_registers(int device) {
    return hw_emport_block_read(device, 1) == 0 && hw_core_block_read(device, 1) == 0 ? 1 : 0;
}
