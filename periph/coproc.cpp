// The register paths and clock-edge steps that `enc` and `viac` share.
#include "periph/coproc.h"

#include "core/core_pins.h"
#include "kernel/device.h"

constexpr coproc_tables coproc_sim_tables = {.name = "simulator", .reg_output_files = 1};
constexpr coproc_tables coproc_hw_tables = {.name = "hardware", .reg_output_files = 0};

namespace {

const coproc_tables *installed = &coproc_sim_tables;

void watch(int group, int r, uint32_t flags) {
    if ((flags & per_flag_watch) && installed->reg_output_files) per_watch_output(group, r);
}

} // namespace

void coproc_install(const coproc_tables *tables) {
    installed = tables ? tables : &coproc_sim_tables;
}

const coproc_tables &coproc_installed() {
    return *installed;
}

int coproc_reg_at(int group, uint32_t addr, int y, int count) {
    const reg_group &row = per_row(group);
    if ((row.y_space != 0) != (y != 0)) return -1;
    uint32_t off = addr - row.base;
    return off < uint32_t(count) ? int(off) : -1;
}

void coproc_note_read(int group, int r) {
    uint32_t &f = per_reg_flags(group)[r];
    f |= per_flag_read;
    watch(group, r, f);
}

void coproc_updated(int group, int r, uint32_t keep) {
    const periph_ops *ops = per_ops(group);
    if (r < 0 || uint32_t(r) >= ops->reg_count) return;
    per_state(group)[r] &= keep;
    uint32_t &f = per_reg_flags(group)[r];
    f |= per_flag_changed;
    watch(group, r, f);
    const reg_desc &desc = ops->reg_table[r];
    if (desc.attrs & (per_attr_read | per_attr_write)) per_touch_memory(per_row(group).base + desc.offset);
}

void coproc_read(const coproc_regs &m, int group, uint32_t addr, uint32_t *out, int y) {
    int r = coproc_reg_at(group, addr, y, m.count);
    if (r < 0) return;
    out[0] = m.view(per_state(group), r);
    coproc_note_read(group, r);
}

void coproc_wake() {
    if (dev_state *st = cur_dev_state; st && st->edges.parked) core_pins_park_wake(st);
}

void coproc_write(const coproc_regs &m, int group, uint32_t addr, uint32_t value, int y) {
    int r = coproc_reg_at(group, addr, y, m.count);
    if (r < 0) return;
    coproc_wake();
    m.store(group, r, value);
}

int coproc_claims(int group, uint32_t addr, int space, int count) {
    return coproc_reg_at(group, addr, space, count) >= 0 ? 1 : 0;
}

void coproc_edge_reset(const edge_ops &edges, uint32_t *bus, int group) {
    if (!bus) return;
    coproc_wake();
    bus[coproc_bus_reset] = 1;
    for (int pass = 0; pass < 2; pass++) {
        edges.t0_rise(bus, group);
        edges.t0_fall(bus, group);
        edges.t1_rise(bus, group);
        edges.t1_fall(bus, group);
    }
    bus[coproc_bus_reset] = 0;
}

void coproc_edge_free(int) {}

// ---------------------------------------------------------------- bus record

namespace {

// The words of the record.
enum : int {
    rec_queue = 0,    // two writes waiting for their address cycle: address
                      // (bit 31 set: taken), then data
    rec_flight = 4,   // the write in its address cycle: bit 31 its data goes
                      // on the bus at the end of the cycle, bit 30 its select
                      // is low; bits 0-15 the data
    rec_read = 5,     // bit 0: a read's select is low; bit 1: a read waits
                      // for the next t1 half, its address in bits 16-31
    rec_data = 6,     // bit 31: a write's data stands on the bus for the
                      // next t0 half, bits 0-15
    rec_pin = 7,      // bit 31: the model's own request word is known,
                      // bit 0 its value
};
static_assert(rec_pin < coproc_bus_words);

constexpr uint32_t taken = 0x80000000u, select_low = 0x40000000u;
constexpr int bus_address = 0, bus_select = 1, bus_data = 5, bus_phase = 26;
constexpr uint32_t read_low = 1, read_waits = 2;

uint32_t *record_of(const coproc_regs &m, int group) {
    return per_state(group) + m.bus_record;
}

} // namespace

void coproc_bus_read(const coproc_regs &m, int group, uint32_t addr, uint32_t *out, int y) {
    int r = coproc_reg_at(group, addr, y, m.count);
    if (r < 0) return;
    coproc_read(m, group, addr, out, y);
    if (m.bus_view) out[0] = m.bus_view(per_state(group), r);
    dev_state *st = cur_dev_state;
    if (!st || !st->bus_pins) return;
    uint32_t *bus = st->bus_pins;
    // The core's step runs in the t1 half, before its falling edge: the
    // select is low for that edge.  A transfer of a peripheral reads after
    // the cycle's edges (the bus in its t0 phase again): its select waits
    // for the next t1 half, since a select low in a t0 half is a write's.
    if (bus[bus_phase] & 1) {
        bus[bus_address] = addr & 0xffff;
        bus[bus_select] = 0;
        record_of(m, group)[rec_read] = read_low;
    } else {
        coproc_wake();
        record_of(m, group)[rec_read] = read_waits | (addr & 0xffff) << 16;
    }
}

void coproc_bus_write(const coproc_regs &m, int group, uint32_t addr, uint32_t value, int y,
                      bool now) {
    int r = coproc_reg_at(group, addr, y, m.count);
    if (r < 0) return;
    coproc_wake();
    uint32_t *rec = record_of(m, group);
    dev_state *st = cur_dev_state;
    uint32_t *bus = st ? st->bus_pins : nullptr;
    // The port's write in a t0 half, with no write of the record in its
    // address cycle: the select is low for this half's falling edge.
    if (now && bus && !(bus[bus_phase] & 1) && !(rec[rec_flight] & taken) &&
        !(rec[rec_queue] & taken)) {
        bus[bus_address] = addr & 0xffff;
        bus[bus_select] = 0;
        rec[rec_flight] = taken | select_low | (value & 0xffff);
        uint32_t &f = per_reg_flags(group)[r];
        f |= per_flag_changed;
        watch(group, r, f);
        return;
    }
    // the first free place; a third write in one cycle takes the last
    int at = !(rec[rec_queue] & taken) ? rec_queue : rec_queue + 2;
    rec[at] = taken | (addr & 0xffff);
    rec[at + 1] = value & 0xffff;
    uint32_t &f = per_reg_flags(group)[r];
    f |= per_flag_changed;
    watch(group, r, f);
}

void coproc_bus_edge(uint32_t *rec, uint32_t *bus, core_edge edge) {
    switch (edge) {
    case edge_t0_rise:
        // The data put out at the end of the last cycle, again: a state
        // file of the earlier format, loaded between the two halves,
        // brings no bus words along.
        if (rec[rec_data] & taken) bus[bus_data] = rec[rec_data] & 0xffff;
        if (rec[rec_queue] & taken) {
            bus[bus_address] = rec[rec_queue] & 0xffff;
            bus[bus_select] = 0;
            rec[rec_flight] = taken | select_low | (rec[rec_queue + 1] & 0xffff);
            rec[rec_queue] = rec[rec_queue + 2];
            rec[rec_queue + 1] = rec[rec_queue + 3];
            rec[rec_queue + 2] = rec[rec_queue + 3] = 0;
        }
        break;
    case edge_t0_fall:
        rec[rec_data] = 0; // taken by the model's phase 0
        if (rec[rec_flight] & select_low) {
            bus[bus_select] = 1;
            rec[rec_flight] &= ~select_low;
        }
        break;
    case edge_t1_rise:
        if (rec[rec_read] & read_waits) {
            bus[bus_address] = rec[rec_read] >> 16;
            bus[bus_select] = 0;
            rec[rec_read] = read_low;
        }
        break;
    case edge_t1_fall:
        if (rec[rec_read] & read_low) {
            bus[bus_select] = 1;
            rec[rec_read] = 0;
        }
        if (rec[rec_flight] & taken) {
            bus[bus_data] = rec[rec_flight] & 0xffff;
            rec[rec_data] = taken | (rec[rec_flight] & 0xffff);
            rec[rec_flight] = 0;
        }
        break;
    }
}

void coproc_bus_clear(uint32_t *rec, uint32_t *bus) {
    if (bus && ((rec[rec_read] & read_low) || (rec[rec_flight] & select_low))) bus[bus_select] = 1;
    for (int i = 0; i < coproc_bus_words; i++)
        rec[i] = 0;
}

// A model whose request word is not known yet (since the record was
// cleared) finds it high, no request: not the word another model left.
void coproc_pin_enter(const uint32_t *rec, uint32_t *bus) {
    bus[coproc_bus_request] = coproc_pin_held(rec);
}

// The second queued write waits only behind a first one, whose data word
// goes with its address word.
bool coproc_bus_quiet(const uint32_t *rec) {
    return (rec[rec_queue] | rec[rec_flight] | rec[rec_read] | rec[rec_data]) == 0;
}

uint32_t coproc_pin_held(const uint32_t *rec) {
    return rec[rec_pin] & taken ? rec[rec_pin] & 1 : 1;
}

void coproc_pin_still(const uint32_t *rec, uint32_t *bus) {
    bus[coproc_bus_request] = coproc_pin_held(rec);
}

void coproc_pin_leave(uint32_t *rec, const uint32_t *bus) {
    rec[rec_pin] = taken | (bus[coproc_bus_request] & 1);
}

bool coproc_bus_idle(const uint32_t *rec) {
    for (int i = 0; i < rec_pin; i++)
        if (rec[i]) return false;
    return true;
}
