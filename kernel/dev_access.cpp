// Device access layer: registers through the register group's operations,
// memory through the type's memory methods, memory-mapped peripheral
// registers through a broadcast to every group, and the lookups of
// registers and memory spaces by name.
#include <cstring>
#include <iterator>

#include "kernel/dev_access.h"
#include "kernel/pin_park.h"
#include "kernel/dev_run.h"
#include "kernel/device.h"
#include "kernel/display_state.h"

namespace {

// Points cur_dev_state and cur_dev_type at a device (cur_dev_debug stays).
bool select_state(int dev) {
    if (dev < 0 || dev >= dev_max || !dev_states[dev]) return false;
    cur_dev_state = dev_states[dev];
    cur_dev_type = dev_type_of_state(cur_dev_state);
    return true;
}

// Saves and restores cur_dev_state and cur_dev_type around a memory call.
struct state_guard {
    dev_state *st = cur_dev_state;
    const dev_type *type = cur_dev_type;
    ~state_guard() {
        cur_dev_state = st;
        cur_dev_type = type;
    }
};

// tolower of the "C" locale, which the debugger runs in, without the call:
// an expression breakpoint looks its register names up every cycle.
inline int lower(int c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// The debugger reads or writes a device: calls a burst owes its groups
// (kernel/dev_run.h) are paid first, so that the look sees every group as
// the per-cycle driver would have left it.  A register of a group without
// a clock (the core's own), or one that reads live values, needs nothing.
inline void pay_owed() {
    if (cur_dev_state->clocks_owed) dev_clocks_settle();
}
inline void pay_owed_for(int group) {
    const periph_ops *ops = cur_dev_type->groups[group].ops;
    if (cur_dev_state->clocks_owed && ops->clock && !ops->reads_live) dev_clocks_settle();
}

// The debugger reads or writes a register of `dev`: what the access logs
// (a memory-mapped register it changes, marked for the memory display; the
// accesses of the calls a burst owed) goes to that device's record, not to
// the one of the device last made current.
struct debug_record_of {
    dev_debug *saved = cur_dev_debug;
    explicit debug_record_of(int dev) {
        if (dev_debugs[dev]) cur_dev_debug = dev_debugs[dev];
    }
    ~debug_record_of() { cur_dev_debug = saved; }
};

// A group's get or set operation runs for the debugger: no access of the
// program's (dbg_mem_touch_periph).
struct debugger_access {
    int saved = dbg_debugger_access;
    debugger_access() { dbg_debugger_access = 1; }
    ~debugger_access() { dbg_debugger_access = saved; }
};

} // namespace

int dbg_name_cmp(const char *a, const char *b) {
    for (;; a++, b++) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca != cb) {
            ca = lower(ca);
            cb = lower(cb);
            if (ca != cb) return ca - cb;
        }
        if (!ca) return 0;
    }
}

int dbg_name_ncmp(const char *a, const char *b, int n) {
    for (int i = 0; i < n; i++, a++, b++) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca != cb) {
            ca = lower(ca);
            cb = lower(cb);
            if (ca != cb) return ca - cb;
        }
        if (!ca) return 0;
    }
    return 0;
}

int dev_space_name_cmp(const char *a, const char *b) {
    return dbg_name_cmp(a, b);
}

int dbg_str_lower(char *text) {
    for (; *text; text++)
        *text = char(lower(*text));
    return 1;
}

int dev_reg_read(int dev, int group, int reg, uint32_t *out) {
    if (!select_state(dev)) return 0;
    debug_record_of select(dev);
    pay_owed_for(group);
    debugger_access access;
    int r = cur_dev_type->groups[group].ops->get_reg(group, reg, out);
    return dev_props->set_reg_always ? (r ? 1 : 0) : 1;
}

int dev_reg_write(int dev, int group, int reg, const uint32_t *value) {
    if (!select_state(dev)) return 0;
    debug_record_of select(dev);
    pay_owed();
    return dev_reg_write_cur(group, reg, value);
}

int dev_reg_write_cur(int group, int reg, const uint32_t *value) {
    debugger_access access;
    const reg_group &grp = cur_dev_type->groups[group];
    const periph_ops *ops = grp.ops;
    if (dev_props->set_reg_always) return ops->set_reg(group, reg, value) ? 1 : 0;
    if (reg >= 0 && uint32_t(reg) < ops->reg_count && ops->reg_table &&
        (ops->reg_table[reg].attrs & reg_attr_bus_write)) {
        dev_bus_write(grp.base + ops->reg_table[reg].offset, value[0], 1);
        return 1;
    }
    ops->set_reg(group, reg, value);
    return 1;
}

dev_reg_name_memo *dev_reg_names;

int dev_reg_find(int dev, const char *name, int *group, int *reg) {
    if (!select_state(dev)) return 0;
    dev_reg_name_memo *memo = dev_reg_names;
    if (!memo || !name) return dev_reg_find_in(cur_dev_type, name, group, reg);
    if (memo->type != cur_dev_type) {
        memo->type = cur_dev_type;
        memo->count = 0;
    }
    for (int i = 0; i < memo->count; i++) {
        const dev_reg_name_row &row = memo->rows[i];
        if (strcmp(row.name, name) != 0) continue;
        if (row.found) *group = row.group, *reg = row.reg;
        return row.found;
    }
    int g = 0, r = 0;
    int found = dev_reg_find_in(cur_dev_type, name, &g, &r);
    if (found) *group = g, *reg = r;
    size_t len = strlen(name);
    if (memo->count < int(std::size(memo->rows)) && len < sizeof memo->rows[0].name) {
        dev_reg_name_row &row = memo->rows[memo->count++];
        memcpy(row.name, name, len + 1);
        row.found = found;
        row.group = g;
        row.reg = r;
    }
    return found;
}

int dev_reg_find_in(const dev_type *type, const char *name, int *group, int *reg) {
    if (!name || !*name) return 0;
    // Most names differ from the one sought in their first letter.
    const int first = lower(static_cast<unsigned char>(name[0]));
    for (int g = 0; g < type->group_count; g++) {
        const reg_group &grp = type->groups[g];
        if (grp.suffix && grp.suffix[0]) continue;
        const periph_ops *ops = grp.ops;
        for (uint32_t r = 0; ops->reg_table && r < ops->reg_count; r++) {
            const char *rn = ops->reg_table[r].name;
            if (lower(static_cast<unsigned char>(rn[0])) != first) continue;
            if (dbg_name_cmp(rn, name) == 0) {
                *group = g;
                *reg = int(r);
                return 1;
            }
        }
    }
    size_t len = strlen(name);
    char suffix = name[len - 1];
    for (int g = 0; g < type->group_count; g++) {
        const reg_group &grp = type->groups[g];
        if (!grp.suffix || grp.suffix[0] != suffix) continue;
        const periph_ops *ops = grp.ops;
        for (uint32_t r = 0; ops->reg_table && r < ops->reg_count; r++) {
            const char *rn = ops->reg_table[r].name;
            if (strlen(rn) + 1 == len && dbg_name_ncmp(rn, name, int(len - 1)) == 0) {
                *group = g;
                *reg = int(r);
                return 1;
            }
        }
    }
    return 0;
}

namespace {

// Before a program access reaches the register groups, they are brought up
// to date: the tight loop may owe them clock calls (kernel/dev_run.h), and
// the models' parked clock edges wake (core/core_pins_park.cpp).  A quiet
// write (write_quiet) changes nothing that a clock call reads, so the
// calls owed before it stay owed: paid later, they see what they would
// have seen.
inline void bus_reached(bool counted = true) {
    dev_bus_accesses += counted;
    if (dev_state *st = cur_dev_state) {
        if (st->clocks_owed && counted) dev_clocks_settle_in_cycle();
        if (st->edges.parked) core_pins_park_wake(st);
    }
}

// Whether every group that takes program writes calls a write of `addr`
// quiet (periph_ops::write_quiet): the groups' answers to the clock rule
// and their requests stand after it, so it is not counted as an access
// that makes the tight loop or the driver's burst plan again.  Parked
// clock edges, which any access wakes, count it.
bool write_quiet(uint32_t addr) {
    const dev_state *st = cur_dev_state;
    const dev_type *type = cur_dev_type;
    if (!st || !type || st->edges.parked) return false;
    for (int g = 0; g < type->group_count; g++) {
        const periph_ops *ops = type->groups[g].ops;
        if (ops->write_x && !(ops->write_quiet && ops->write_quiet(g, addr))) return false;
    }
    return true;
}

} // namespace

void dev_bus_write(uint32_t addr, uint32_t value, int flag) {
    bus_reached(!write_quiet(addr));
    const dev_type *type = cur_dev_type;
    for (int g = 0; g < type->group_count; g++)
        if (type->groups[g].ops->write_x) type->groups[g].ops->write_x(g, addr, value, flag);
}

void dev_bus_read(uint32_t addr, uint32_t *out, int flag) {
    bus_reached();
    *out = 0;
    const dev_type *type = cur_dev_type;
    for (int g = 0; g < type->group_count; g++)
        if (type->groups[g].ops->read_x) type->groups[g].ops->read_x(g, addr, out, flag);
}

void dev_bus_write_alt(uint32_t addr, uint32_t value, int flag) {
    bus_reached();
    const dev_type *type = cur_dev_type;
    for (int g = 0; g < type->group_count; g++)
        if (type->groups[g].ops->write_y) type->groups[g].ops->write_y(g, addr, value, flag);
}

void dev_bus_read_alt(uint32_t addr, uint32_t *out, int flag) {
    bus_reached();
    *out = 0;
    const dev_type *type = cur_dev_type;
    for (int g = 0; g < type->group_count; g++)
        if (type->groups[g].ops->read_y) type->groups[g].ops->read_y(g, addr, out, flag);
}

int dev_mem_read(int dev, int32_t space, uint32_t addr, uint32_t *out) {
    state_guard guard;
    if (!select_state(dev)) return 0;
    pay_owed();
    return cur_dev_type->methods->read_word(space, addr, out);
}

int dev_mem_write(int dev, int32_t space, uint32_t addr, const uint32_t *in) {
    state_guard guard;
    if (!select_state(dev)) return 0;
    pay_owed();
    return cur_dev_type->methods->write_word(space, addr, in);
}

int dev_mem_write_block(int dev, int32_t space, uint32_t addr, uint32_t count,
                        const uint32_t *value) {
    state_guard guard;
    if (!select_state(dev)) return 0;
    pay_owed();
    return cur_dev_type->methods->fill(space, addr, count, value);
}

int dev_mem_read_block(int dev, int32_t space, uint32_t addr, uint32_t count, uint32_t *out) {
    state_guard guard;
    if (!select_state(dev)) return 0;
    pay_owed();
    const mem_methods *m = cur_dev_type->methods;
    if (m->read_words) return m->read_words(space, addr, count, out);
    return mem_words_each(m->read_word, space, addr, count, out);
}

int dev_mem_write_words(int dev, int32_t space, uint32_t addr, uint32_t count,
                        const uint32_t *in) {
    state_guard guard;
    if (!select_state(dev)) return 0;
    pay_owed();
    const mem_methods *m = cur_dev_type->methods;
    if (m->write_words) return m->write_words(space, addr, count, in);
    return mem_words_each(m->write_word, space, addr, count, in);
}

int dev_mem_read_any(int dev, int32_t space, uint32_t addr, uint32_t *out) {
    state_guard guard;
    if (!select_state(dev)) return 0;
    pay_owed();
    const mem_methods *m = cur_dev_type->methods;
    if (cur_dev_type->core_id == 715 && m->read_packed) return m->read_packed(space, addr, out, 1);
    return m->read_word(space, addr, out);
}

int dev_mem_write_any(int dev, int32_t space, uint32_t addr, const uint32_t *in) {
    state_guard guard;
    if (!select_state(dev)) return 0;
    pay_owed();
    const mem_methods *m = cur_dev_type->methods;
    if (cur_dev_type->core_id == 715 && m->write_packed)
        return m->write_packed(space, addr, in[0], 1);
    return m->write_word(space, addr, in);
}

int dev_space_find(int dev, const char *name, int32_t *space) {
    if (dev < 0 || dev >= dev_max || !dev_states[dev] || !name) return 0;
    const dev_type *type = dev_types[dev_states[dev]->type_index];
    for (int i = 0; i < type->region_count; i++) {
        if (dev_space_name_cmp(type->regions[i].name, name) == 0) {
            *space = type->regions[i].space;
            return 1;
        }
    }
    return 0;
}
