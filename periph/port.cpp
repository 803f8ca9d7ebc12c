// Behaviour of the general-purpose ports: `portb` on the sixteen host
// interface pins, `portc` and `portd` on the pins of the two serial
// interfaces, `porte` on three pins of their own.  A port acts only when
// its registers are read or written; it has no clock and no interrupts.
//
// portc/d/e:  data (base + 0), direction (+ 1), control (+ 2).  A pin
// whose control bit is set belongs to the serial interface and is left
// alone; every other pin is general-purpose: an output when its direction
// bit is set, driving the data bit, else an input.
//
// portb:  hpcr (base + 2), hddr (+ 6), hdr (+ 7).  The pins it may drive
// come from hpcr (host_gpio_pins); the host interface keeps copies of the
// three registers and its answers to the write broadcast are the values
// `portb` stores.
//
// Input files: a program read of a data register with general-purpose
// input pins takes the next untimed value as the pin levels; timed values
// reach the pins through the kernel.  Every write that leaves a
// general-purpose output pin driven writes the driven data bits to the
// output files.
#include "kernel/group_ops.h"
#include "kernel/iof.h"
#include "periph/host.h"
#include "periph/per_models.h"

namespace {

enum portb_reg : int { portb_hddr = 0, portb_hdr = 1, portb_hpcr = 2 };
enum port_reg : int { port_control = 0, port_direction = 1, port_data = 2 };

// The next untimed input value as the levels of the row's pins.
void pull_input(int group) {
    dexp_value v;
    if (!iof_get_periph(group, &v)) return;
    per_input_drive_pins(group, v.low);
}

// Drives the pins of `affected`: the outputs among them take `data`, the
// others are released; the driven data bits go to the output files.
void drive(int group, uint32_t affected, uint32_t outputs, uint32_t data) {
    const reg_group &row = per_row(group);
    uint32_t driven = affected & outputs;
    const pin_group *now = per_pins_now(row.pin_group);
    uint32_t a = (now->mode_a & ~affected) | (data & driven);
    uint32_t b = (now->mode_b & ~affected) | driven;
    if (a != now->mode_a || b != now->mode_b) {
        pin_group *p = per_pins(row.pin_group);
        p->mode_a = a;
        p->mode_b = b;
    }
    if (driven) {
        uint32_t value = data & driven;
        iof_put_periph(group, &value, 0);
    }
}

// The data register's value: input levels on general-purpose inputs, the
// stored bits elsewhere.
uint32_t data_value(int group, uint32_t stored, uint32_t inputs, int flag) {
    const reg_group &row = per_row(group);
    if (flag == 1 && inputs) pull_input(group);
    uint32_t levels = per_pins_now(row.pin_group)->levels;
    return ((levels & inputs) | (stored & ~inputs)) & row.pin_mask;
}

// Reset kinds 1 and 2 clear the three registers in the given order; the
// pins keep their drive.
void clear_registers(int group, int kind, const int (&order)[3]) {
    if (kind == per_reset_stop) return;
    uint32_t *w = per_state(group);
    for (int r : order) {
        w[r] = 0;
        per_reg_update(group, r);
    }
}

// ---------------------------------------------------------------- portb

constexpr int8_t portb_decode[] = {-1, -1, portb_hpcr, -1, -1, -1, portb_hddr, portb_hdr};

// The program write path; a debugger write leaves the watch output to the
// update step that follows it.
void portb_write(int group, int r, uint32_t value, bool debugger) {
    const dev_type *type = cur_dev_type;
    const reg_group &row = per_row(group);
    uint32_t *w = per_state(group);
    const uint32_t gpio = host_gpio_pins(w[portb_hpcr]);
    const uint32_t address = row.base + portb_regs[r].offset;
    uint32_t stored = 0;
    for (int g = 0; g < type->group_count; g++) {
        const reg_group &other = type->groups[g];
        if (other.pin_group == row.pin_group && other.port_mask && other.ops->write_x)
            stored |= static_cast<uint32_t>(other.ops->write_x(g, address, value, 1));
    }
    w[r] = stored;
    uint32_t &flags = per_reg_flags(group)[r];
    flags |= per_flag_changed;
    uint32_t affected = gpio & portb_regs[r].writable;
    if (!affected) return;
    drive(group, affected, w[portb_hddr], w[portb_hdr]);
    if (!debugger && (flags & per_flag_watch)) per_watch_output(group, r);
}

void portb_read(int group, int r, uint32_t *out, int flag) {
    const uint32_t *w = per_state(group);
    if (r == portb_hddr || r == portb_hpcr) {
        out[0] = w[r];
    } else if (r == portb_hdr) {
        uint32_t inputs = per_row(group).pin_mask & ~w[portb_hddr];
        out[0] = data_value(group, w[portb_hdr], inputs, flag);
    }
}

int portb_get_reg(int group, int r, uint32_t *out) {
    portb_read(group, r, out, 0);
    return 1;
}

int portb_set_reg(int group, int r, const uint32_t *value) {
    if (r >= 0 && r <= portb_hpcr) portb_write(group, r, value[0], true);
    per_reg_update(group, r);
    return 1;
}

void portb_read_x(int group, uint32_t address, uint32_t *out, int flag) {
    int r = per_decode(group, address, portb_decode, sizeof portb_decode);
    if (r >= 0) portb_read(group, r, out, flag);
}

int portb_write_x(int group, uint32_t address, uint32_t value, int) {
    int r = per_decode(group, address, portb_decode, sizeof portb_decode);
    if (r >= 0) portb_write(group, r, value, false);
    return 0;
}

int portb_write_quiet(int group, uint32_t address) {
    return per_decode(group, address, portb_decode, sizeof portb_decode) < 0;
}

void portb_reset(int group, int kind, int32_t) {
    clear_registers(group, kind, {portb_hpcr, portb_hddr, portb_hdr});
}

// ---------------------------------------------------------------- portc, portd, porte

constexpr int8_t port_decode[] = {port_data, port_direction, port_control};

// The write path: a program write keeps the value as written (the update
// step of a debugger write cuts it afterwards).
void port_write(int group, int r, uint32_t value) {
    uint32_t *w = per_state(group);
    w[r] = value;
    per_reg_flags(group)[r] |= per_flag_changed;
    uint32_t gpio = per_row(group).pin_mask & ~w[port_control];
    if (gpio) drive(group, gpio, w[port_direction], w[port_data]);
}

void port_read(int group, int r, uint32_t *out, int flag) {
    const uint32_t *w = per_state(group);
    if (r == port_control || r == port_direction) {
        out[0] = w[r];
    } else if (r == port_data) {
        uint32_t inputs = per_row(group).pin_mask & ~w[port_control] & ~w[port_direction];
        out[0] = data_value(group, w[port_data], inputs, flag);
    }
}

int port_get_reg(int group, int r, uint32_t *out) {
    port_read(group, r, out, 0);
    return 1;
}

int port_set_reg(int group, int r, const uint32_t *value) {
    if (r >= 0 && r <= port_data) port_write(group, r, value[0]);
    per_reg_update(group, r);
    return 1;
}

void port_read_x(int group, uint32_t address, uint32_t *out, int flag) {
    int r = per_decode(group, address, port_decode, sizeof port_decode);
    if (r >= 0) port_read(group, r, out, flag);
}

int port_write_x(int group, uint32_t address, uint32_t value, int) {
    int r = per_decode(group, address, port_decode, sizeof port_decode);
    if (r >= 0) port_write(group, r, value);
    return 0;
}

// A write of the data or direction register moves no pin while every pin
// belongs to the serial interface; the control register hands pins over.
int port_write_quiet(int group, uint32_t address) {
    int r = per_decode(group, address, port_decode, sizeof port_decode);
    if (r < 0) return 1;
    return r != port_control && !(per_row(group).pin_mask & ~per_state(group)[port_control]);
}

void port_reset(int group, int kind, int32_t) {
    clear_registers(group, kind, {port_control, port_direction, port_data});
}

constexpr periph_ops port_ops(const reg_desc *regs) {
    return periph_ops{
        .get_reg = port_get_reg,
        .set_reg = port_set_reg,
        .read_x = port_read_x,
        .write_x = port_write_x,
        .clock = nullptr, // all the work is done at register accesses
        .reset = port_reset,
        .io_flags = 0x25,
        .state_words = 3,
        .reg_count = 3,
        .reg_table = regs,
        .write_quiet = port_write_quiet,
    };
}

} // namespace

constexpr periph_ops per_portb_ops = {
    .get_reg = portb_get_reg,
    .set_reg = portb_set_reg,
    .read_x = portb_read_x,
    .write_x = portb_write_x,
    .clock = nullptr, // all the work is done at register accesses
    .reset = portb_reset,
    .io_flags = 0x25,
    .state_words = 5,
    .reg_count = 3,
    .reg_table = portb_regs,
    .write_quiet = portb_write_quiet,
};

constexpr periph_ops per_portc_ops = port_ops(portc_regs);
constexpr periph_ops per_portd_ops = port_ops(portd_regs);
constexpr periph_ops per_porte_ops = port_ops(porte_regs);
