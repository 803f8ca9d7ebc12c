// The dual-core chip's drivers: one library, three records sharing one
// kept host record.
//
//   dualcoredsp  the dogwood DSP core at chain position 1: the dogwood
//                driver's operations on a state of this library's own,
//                with the shared-port retries
//   dualcoremcu  the microcontroller core at chain position 2, reached
//                through an 8-bit command on the instruction register path
//                and a 128-bit state scan chain
//   dualcore     the chip as a whole: identifies the revision, sets the
//                MCU driver up for it, and runs, stops and steps both cores
//
// The records call each other's slots directly, always with device 0.
//
// The MCU state scan chain, bit 0 of byte 0 shifted first, fields least
// significant byte first:
//
//   bits   0-31  data field     the result, or the operand of a loading insn
//   bits  32-63  status field   processor status; bit 1 the alternate file
//   bits  64-95  pc field
//   bits  96-111 instruction field
//   bits 112-127 control field
//
// MCU command byte: bit 7 read | bit 6 GO | bit 5 EX | bits 4-0 select.
#pragma once

#include <stdint.h>

#include "plugins/cdrv.h"
#include "plugins/dogwoodcore/dogwood.h"

// The three exported records.
extern "C" const cdrv_record dualcore, dualcoremcu, dualcoredsp;

namespace dual {

// The library's one host record, kept by the shared binding.
extern cdrv_host dc_host;
// The DSP record's driver state.
extern dogwood::module_state dc_dsp;
// The shared binding in slot 0 of the three records.
void dc_bind_host(cdrv_host host);
// Each record drives one core of the one chip: device 0.  A slot refuses
// any other device (6) rather than taking it for that one.
constexpr bool dc_unknown_device(uint32_t device)
{
    return device != 0;
}
// Slot 21 of the two core records: device 0 only.
relay_status dc_attach_one(uint32_t index);
// The most bytes one memory slot of the MCU record moves or fills: far more
// than a Relay message carries, and a bound on the time a slot takes.
constexpr uint32_t mcu_max_bytes = 1u << 20;

// ---- MCU core -----------------------------------------------------------

enum : uint32_t {
    mcu_param_count = 13,
    mcu_param_generation = 0,
    mcu_param_model = 1,
    mcu_param_chain_bits = 6,
    mcu_param_byte_order = 7,
    mcu_param_traced = 8,
    mcu_param_extra_wait = 9,
    mcu_param_last_ok = 12,      // 7 and 12 answer 0, the others 1
};

// Generation and model codes of the two MCU cores: values of our own.  Only
// the later generation code changes what the driver does.
enum : uint32_t {
    mcu_gen_earlier = 0x0401,
    mcu_model_earlier = 0x0A21,
    mcu_gen_later = 0x0502,
    mcu_model_later = 0x0B33,
};

enum : uint8_t {
    mcu_bit_read = 0x80,
    mcu_bit_go = 0x40,
    mcu_bit_exit = 0x20,
    mcu_sel_chain = 0x0B,        // the state scan chain
    mcu_sel_run = 0x0C,          // GO | EX: one bit, 1 resume, 0 run the chain's insn
    mcu_sel_aux = 0x18,          // aux registers by sub-address
    mcu_sel_reg82 = 0x02,
    mcu_ir_enable = 3,           // 4-bit instruction that brings the MCU in
};

// Selects $80-$84 name the chain's fields (buffer only; $84 sends it).
enum : uint32_t {
    mcu_field_data = 0,
    mcu_field_status = 1,
    mcu_field_pc = 2,
    mcu_field_insn = 3,
    mcu_field_control = 4,
    mcu_fields = 5,
    mcu_sel_field0 = 0x80,
};

// Debug-port positions used by name.
enum : uint32_t {
    mcu_pos_control = 5,         // debug control register
    mcu_pos_status = 6,          // debug status register
    mcu_pos_trace = 7,           // trace counter
    mcu_positions = 22,
};

enum : uint32_t {
    mcu_dcr_request = 0x8000,
    mcu_dcr_trace = 0x2000,
    mcu_dcr_kept_mask = ~0xE000u, // copies keep bits 13-15 clear
    mcu_ctl_plain = 0xFEDB,      // control of an executed insn
    mcu_ctl_loading = 0xFFDB,    // the same, operand from the data field
    mcu_ctl_go = 0xFE4F,         // control of a resume by go
    mcu_ctl_jump_step = 0xFECF,  // control of a step after a pc write
    mcu_ctl_bit = 0x80,
    mcu_status_exec = 0x80000000,
    mcu_status_alt = 0x2,
    mcu_status_step = 0x100,
    mcu_insn_nop = 0x0001,
    mcu_idle_moves = 5,
    mcu_exec_wait = 50,
    mcu_request_polls = 100,
    mcu_enter_polls = 10,
    mcu_chain_bytes = 16,
    mcu_gprs = 48,               // general register numbers 0-47
};

// Core modes of the debug status register's bits 0-1 (3: no valid mode).
enum : uint32_t { mcu_mode_execute = 0, mcu_mode_sleep = 1, mcu_mode_debug = 2 };

struct mcu_port_reg {
    const char *name;
    uint8_t select;
    uint8_t width;
};
extern const mcu_port_reg mcu_emport_regs[mcu_positions];

struct mcu_aux_reg {
    uint8_t sub_address;
    uint8_t width;
};
enum { mcu_aux_count = 12 };
extern const mcu_aux_reg mcu_aux_regs[mcu_aux_count];

// Loads and stores of a memory unit (address in r0, store data in r1).
struct mcu_mem_insn {
    uint32_t unit;
    uint32_t load, store;
};
extern const mcu_mem_insn mcu_mem_insns[3];

struct mcu_state {
    uint32_t params[mcu_param_count];
    bool little_endian;
    uint32_t invalid;            // 1: the copies are not valid
    bool pc_written;
    uint32_t copy[mcu_fields];   // chain fields at the stop
    uint32_t copy_dcr, copy_trace, copy_gpr0, copy_gpr1;
    uint32_t control_bit;        // bit 7 of the control field on resume
    uint8_t chain[mcu_chain_bytes];
    bool stale;                  // the chain buffer may not be the core's
    uint32_t saved_trace;        // of an access bracket
    bool aux_loaded;             // command $18 is loaded
};
extern mcu_state dc_mcu;

// Debug-port access.
relay_status mcu_cmd_write(mcu_state &m, uint32_t select, uint32_t width, bool go, bool ex,
                           uint32_t value);
relay_status mcu_cmd_read(mcu_state &m, uint32_t select, uint32_t width, uint32_t *value);
relay_status mcu_reg_read(mcu_state &m, uint32_t position, uint32_t *value);
relay_status mcu_reg_write(mcu_state &m, uint32_t position, uint32_t value);
relay_status mcu_chain_capture(mcu_state &m);
relay_status mcu_chain_field(mcu_state &m, uint32_t field, uint32_t *value);
void mcu_chain_set_field(mcu_state &m, uint32_t field, uint32_t value);
relay_status mcu_exec(mcu_state &m, uint32_t insn, uint32_t data, uint32_t control);
relay_status mcu_gpr_read(mcu_state &m, uint32_t n, uint32_t *value);
relay_status mcu_gpr_write(mcu_state &m, uint32_t n, uint32_t value);
relay_status mcu_access_begin(mcu_state &m);
relay_status mcu_access_end(mcu_state &m);
relay_status mcu_read_status(mcu_state &m, relay_core_mode *mode);
relay_status mcu_wait_debug(mcu_state &m, uint32_t n);
relay_status mcu_debug_request(mcu_state &m);
relay_status mcu_reload(mcu_state &m, bool full);
relay_status mcu_restore(mcu_state &m, bool full);
relay_status mcu_resume(mcu_state &m, const uint32_t fields[mcu_fields]);
relay_status mcu_aux_read(mcu_state &m, uint32_t index, uint32_t *value);
relay_status mcu_aux_write(mcu_state &m, uint32_t index, uint32_t value);
// The pc of the stopped core from the pc copy (pc-written: the copy).
uint32_t mcu_stopped_pc(const mcu_state &m);
// The state after cdrv_open.
void mcu_open_state(mcu_state &m);

// Memory values in the byte order of parameter 7.
void mcu_put32(const mcu_state &m, uint8_t *b, uint32_t v);
void mcu_put16(const mcu_state &m, uint8_t *b, uint32_t v);
uint32_t mcu_get32(const mcu_state &m, const uint8_t *b);
uint32_t mcu_get16(const mcu_state &m, const uint8_t *b);

// MCU slots the other files of the library fill the record with.
relay_status mcu_get_state(uint32_t device, relay_core_mode *mode);
relay_status mcu_go(uint32_t device);
relay_status mcu_halt(uint32_t device);
relay_status mcu_step(uint32_t device, int32_t count);
relay_status mcu_enter_debug(uint32_t device, uint32_t reload);
relay_status mcu_read_register(uint32_t device, uint32_t number, uint32_t *value);
relay_status mcu_write_register(uint32_t device, uint32_t number, uint32_t value);
relay_status mcu_read_memory(uint32_t device, uint32_t space, uint32_t unit, uint32_t address,
                             uint32_t count, uint8_t *buffer);
relay_status mcu_write_memory(uint32_t device, uint32_t space, uint32_t unit, uint32_t address,
                              uint32_t count, const uint8_t *buffer);
relay_status mcu_fill_memory(uint32_t device, uint32_t space, uint32_t unit, uint32_t address,
                             uint32_t count, const uint8_t *value);

// ---- synchronization object ---------------------------------------------

// A chip revision by its JTAG identification code and the MCU parameters
// 0, 1, 8 and 6 it takes.
struct sync_chip_row {
    uint32_t idcode;
    uint32_t generation, model, traced, chain_bits;
};
enum { sync_chip_rows = 12 };
extern const sync_chip_row sync_chip_table[sync_chip_rows];
// The row of an identification code; without a match, the last row's
// values.
const sync_chip_row &sync_chip_lookup(uint32_t idcode);

}  // namespace dual
