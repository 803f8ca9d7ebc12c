// Input files in a running device: the step at the start of every cycle
// (timed values that fall due, untimed pins, ports and peripherals, pin
// links from other devices), the readers that the core and the peripheral
// models call when they read a target, and the pin links themselves.
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/iof.h"
#include "kernel/per_hooks.h"

namespace {

uint32_t &io_word(uint32_t group) {
    return cur_dev_debug->reg_flags[group].io_flags;
}

// The pin group of a row of the port table; -1 for a row the type lacks.
int32_t port_group(uint32_t port) {
    return port < uint32_t(cur_dev_type->port_count) ? cur_dev_type->ports[port].group : -1;
}

void drive_port(uint32_t port, uint32_t value) {
    if (port >= uint32_t(cur_dev_type->port_count)) return;
    const port_row &row = cur_dev_type->ports[port];
    if (row.group < 0 || row.group >= cur_dev_type->pin_group_count) return;
    pin_group &p = dev_pin_cur(cur_dev_state, row.group);
    p.levels = (p.levels & ~row.mask) | (value & row.mask);
    // Only the port's own pins become known; the others keep their state.
    p.known |= row.mask;
}

void step_timed(iof_file *f) {
    switch (f->kind) {
    case iof_mem:
        if (iof_timed_due(f)) {
            const mem_methods *mm = cur_dev_type->methods;
            uint32_t w[2] = {f->value.low, f->value.mid};
            if (mm && mm->write_word) mm->write_word(cur_dev_type->regions[f->a].space, f->b, w);
        }
        break;
    case iof_periph: {
        uint32_t &io = io_word(f->a);
        if (!(io & 0x1)) break;
        if (io & 0x2) {
            if (!(io & 0x8) && iof_timed_due(f)) io |= 0x18;
        } else {
            iof_timed_due(f);
            per_input_deliver(int(f->a), &f->value, f->value.low);
        }
        break;
    }
    case iof_port:
        iof_timed_due(f);
        drive_port(f->a, f->value.low);
        break;
    case iof_pin:
    case iof_pins:
    case iof_analog:
        iof_timed_due(f);
        break;
    case iof_reg:
        if (iof_timed_due(f)) {
            uint32_t w[3] = {f->value.low, 0, 0};
            cur_dev_type->groups[f->a].ops->set_reg(int(f->a), int(f->b), w);
        }
        break;
    default:
        break;
    }
}

void step_untimed(iof_file *f) {
    switch (f->kind) {
    case iof_periph: {
        uint32_t io = io_word(f->a);
        if ((io & 0x1) && !(io & 0x20)) {
            iof_next_value(f);
            per_input_deliver(int(f->a), &f->value, f->value.low);
        }
        break;
    }
    case iof_port:
        // The data bus's values go to the read accesses (iof_get_bus).
        if (port_group(f->a) == iof_data_bus_group) break;
        iof_next_value(f);
        drive_port(f->a, f->value.low);
        break;
    case iof_pin:
    case iof_pins:
    case iof_analog:
        iof_next_value(f);
        break;
    case iof_pin_link:
        iof_link_pin(f->src_dev, f->src_addr, f->b, f->radix == iof_float);
        break;
    case iof_pin_pullup:
        iof_link_pin_pullup(f->src_dev, f->src_addr, f->b);
        break;
    default:
        break;
    }
}

// The source pin of a link: its record in the source device, or null.
const pin_group *source_pin(int dev, uint32_t pin, uint32_t *mask) {
    if (dev < 0 || dev >= dev_max || !dev_states[dev]) return nullptr;
    const dev_state *st = dev_states[dev];
    const dev_type *type = dev_types[st->type_index];
    if (pin >= uint32_t(type->pin_count)) return nullptr;
    *mask = type->pins[pin].mask;
    return &dev_pins(st)[type->pins[pin].group].cur;
}

pin_group *dest_pin(uint32_t pin, uint32_t *mask) {
    if (pin >= uint32_t(cur_dev_type->pin_count)) return nullptr;
    *mask = cur_dev_type->pins[pin].mask;
    return &dev_pin_cur(cur_dev_state, cur_dev_type->pins[pin].group);
}

int highest_bit(uint32_t m) {
    return m ? 31 - __builtin_clz(m) : 0;
}

} // namespace

namespace {

[[gnu::noinline]] void step_inputs() {
    for (iof_file *f = cur_dev_debug->iof_in_timed; f; f = f->next)
        step_timed(f);
    for (iof_file *f = cur_dev_debug->iof_in_untimed; f; f = f->next)
        step_untimed(f);
}

} // namespace

void iof_step_inputs() {
    const dev_debug *db = cur_dev_debug;
    if (!db || !cur_dev_state || !cur_dev_type) return;
    // Every cycle: nothing to do unless an input file is open.
    if (db->iof_in_timed || db->iof_in_untimed) step_inputs();
}

int iof_get_mem(int region, uint32_t addr, uint32_t *value) {
    if (!cur_dev_debug || !cur_dev_debug->iof_in_untimed || !cur_dev_debug->region_display ||
        region < 0 || region >= cur_dev_type->region_count)
        return 0;
    uint32_t mask = cur_dev_type->regions[region].addr_mask;
    uint32_t tag = dbg_range_get(cur_dev_debug->region_display[region].in_tags, addr & mask);
    if (!tag) return 0;
    iof_file *f = iof_find_by_id(cur_dev_debug->iof_in_untimed, int32_t(tag));
    if (!f) {
        *value = 0;
        return int(tag);
    }
    if (f->kind == iof_mem_link) {
        int dev = f->src_dev;
        if (dev >= 0 && dev < dev_max && dev_states[dev]) {
            const dev_type *st = dev_types[dev_states[dev]->type_index];
            if (f->src_region >= 0 && f->src_region < st->region_count) {
                uint32_t w[2] = {};
                if (dev_mem_read(dev, st->regions[f->src_region].space, f->src_addr, w))
                    f->value.low = w[0];
            }
        }
    } else {
        iof_next_value(f);
    }
    *value = f->value.low;
    return int(tag);
}

int iof_get_port(int port, uint32_t *value) {
    if (!cur_dev_debug) return 0;
    for (iof_file *f = cur_dev_debug->iof_in_untimed; f; f = f->next)
        if (f->kind == iof_port && f->a == uint32_t(port)) {
            iof_next_value(f);
            *value = f->value.low;
            return 1;
        }
    return 0;
}

int iof_get_bus(int pin_group, uint32_t *value) {
    if (!cur_dev_debug || !cur_dev_type) return 0;
    for (iof_file *f = cur_dev_debug->iof_in_untimed; f; f = f->next)
        if (f->kind == iof_port && port_group(f->a) == pin_group) {
            iof_next_value(f);
            *value = f->value.low & cur_dev_type->ports[f->a].mask;
            return 1;
        }
    return 0;
}

int iof_get_reg(int group, int reg, uint32_t *value) {
    if (!cur_dev_debug) return 0;
    iof_file *f = iof_find(cur_dev_debug->iof_in_untimed, iof_reg, uint32_t(group), uint32_t(reg));
    if (!f) return 0;
    iof_next_value(f);
    *value = f->value.low;
    return 1;
}

int iof_get_periph(int group, dexp_value *value) {
    if (!cur_dev_debug) return 0;
    for (iof_file *f = cur_dev_debug->iof_in_untimed; f; f = f->next)
        if (f->kind == iof_periph && f->a == uint32_t(group)) {
            iof_next_value(f);
            *value = f->value;
            return 1;
        }
    return 0;
}

int iof_get_periph_timed(int group, dexp_value *value) {
    if (!cur_dev_debug) return 0;
    for (iof_file *f = cur_dev_debug->iof_in_timed; f; f = f->next)
        if (f->kind == iof_periph && f->a == uint32_t(group)) {
            if (!iof_timed_due(f)) return 0;
            *value = f->value;
            return 1;
        }
    return 0;
}

void iof_link_pin(int src_dev, uint32_t src_pin, uint32_t dst_pin, int analog) {
    uint32_t sm = 0, dm = 0;
    const pin_group *s = source_pin(src_dev, src_pin, &sm);
    pin_group *d = dest_pin(dst_pin, &dm);
    if (!s || !d) return;
    if (analog) {
        d->analog[highest_bit(dm)] = s->analog[highest_bit(sm)];
        cur_dev_state->analog_pins = 1;
        return;
    }
    if (s->mode_b & sm) {
        d->levels = (s->mode_a & sm) ? d->levels | dm : d->levels & ~dm;
        d->known |= dm;
    } else {
        d->known &= ~dm;
    }
}

namespace {

// Whether a step of the link would change nothing (see iof_link_pin and
// iof_link_pin_pullup).
bool link_settled(const iof_file *f) {
    uint32_t sm = 0, dm = 0;
    const pin_group *s = source_pin(f->src_dev, f->src_addr, &sm);
    if (!s || f->b >= uint32_t(cur_dev_type->pin_count)) return true;
    dm = cur_dev_type->pins[f->b].mask;
    const pin_group &d = dev_pins(cur_dev_state)[cur_dev_type->pins[f->b].group].cur;
    bool known = d.known & dm, high = d.levels & dm;
    bool s1 = s->mode_a & sm, s2 = s->mode_b & sm;
    if (f->kind == iof_pin_link) return s2 ? known && high == s1 : !known;
    bool follow = s2 && (!(d.mode_b & dm) || (d.mode_a & dm));
    bool level = !s2 ? true : follow ? s1 : high;
    return known && high == level;
}

// Whether the source of a link is a pin of an on-chip peripheral of its
// device, outside the core's pin group: only the peripheral's clock and
// its register writes move such a pin, never the core on its own.
bool peripheral_source(const iof_file *f) {
    int dev = f->src_dev;
    if (dev < 0 || dev >= dev_max || !dev_states[dev]) return false;
    const dev_type *type = dev_types[dev_states[dev]->type_index];
    if (f->src_addr >= uint32_t(type->pin_count) || type->group_count < 1) return false;
    const pin_row &pin = type->pins[f->src_addr];
    if (pin.group == type->groups[0].pin_group) return false;
    for (int g = 1; g < type->group_count; g++)
        if (type->groups[g].pin_group == pin.group && (type->groups[g].pin_mask & pin.mask))
            return true;
    return false;
}

// Whether a file is the input of a group that pulls its values in its own
// clock calls and can have those calls paid in step (clock_quiet): no one
// but the group reads the file, whenever the calls are paid.
bool pulled_in_step(const iof_file *f) {
    if (f->kind != iof_periph || f->a >= uint32_t(cur_dev_type->group_count)) return false;
    const periph_ops *ops = cur_dev_type->groups[f->a].ops;
    return ops && ops->clock_quiet && (cur_dev_debug->reg_flags[int(f->a)].io_flags & per_io_pull);
}

} // namespace

int iof_inputs_only_links(bool *settled) {
    *settled = true;
    const dev_debug *db = cur_dev_debug;
    if (!db || !cur_dev_state || !cur_dev_type) return 0;
    if (db->iof_in_timed) return 0;
    for (const iof_file *f = db->iof_in_untimed; f; f = f->next) {
        if (pulled_in_step(f)) continue;
        bool digital_link = (f->kind == iof_pin_link && f->radix != iof_float) ||
                            f->kind == iof_pin_pullup;
        if (!digital_link || !peripheral_source(f)) return 0;
        if (*settled && !link_settled(f)) *settled = false;
    }
    return 1;
}

void iof_link_pin_pullup(int src_dev, uint32_t src_pin, uint32_t dst_pin) {
    uint32_t sm = 0, dm = 0;
    const pin_group *s = source_pin(src_dev, src_pin, &sm);
    pin_group *d = dest_pin(dst_pin, &dm);
    if (!s || !d) return;
    bool s1 = s->mode_a & sm, s2 = s->mode_b & sm;
    bool d1 = d->mode_a & dm, d2 = d->mode_b & dm;
    bool follow = s2 && (!d2 || d1);
    if (!s2)
        d->levels |= dm;
    else if (follow)
        d->levels = s1 ? d->levels | dm : d->levels & ~dm;
    d->known |= dm;
}
