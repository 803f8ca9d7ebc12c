// The cedar core driver: a cedar DSP core reached through its JTAG test
// logic and its on-chip debug port.
//
// The core status is the instruction register capture (binary ss01: 1
// execute, 5 sleep, 9 wait, 13 debug); instruction 6 selects the debug port,
// 7 requests debug mode, 2 the identification register.  With instruction 6
// loaded, every debug-port access is an 8-bit command scan followed by a
// data scan of the register's width:
//
//   command  bit 7 read | bit 6 GO | bit 5 EX | bits 4-0 select code
//
// GO executes the word written to opdbr (after a word written without GO,
// the two make one two-word instruction); EX leaves debug mode after it.
// Core registers and memory are reached by making the halted core execute
// moves to X:$FFFFFC, which the debug port shows as ogdb.
//
// Each attached device keeps its own cache of the debug-port registers; the
// cache is filled once per stop and answers register reads until the core
// runs again.
#pragma once

#include <stdint.h>

#include <vector>

#include "plugins/cdrv.h"
#include "plugins/cdrv_insn_length.h"

namespace cedar {

// JTAG instructions and debug-port commands.
enum : uint8_t {
    ir_idcode = 2,
    ir_debug_port = 6,
    ir_debug_request = 7,
    cmd_read = 0x80,
    cmd_write_opdbr = 0x0A,
    cmd_go = 0x4A,        // write opdbr and execute
    cmd_go_exit = 0x6A,   // write opdbr, execute and leave debug mode
};

enum : uint32_t {
    status_debug = 13,
    poll_limit = 20,           // status reads after an executed word or a request
    insn_jump = 0x0AF080,      // jump to the absolute address in the next word
    insn_clear_sr13 = 0x0AC44D,
    insn_clear_sr17 = 0x0AC451,
    sr_bit13 = 0x2000,
    sr_bit17 = 0x20000,
    word_mask = 0xFFFFFF,
};

// Register numbers at the interface.
enum : uint32_t {
    reg_a2 = 2,
    reg_b2 = 5,
    reg_m0 = 8,
    reg_r0 = 25,
    reg_sp = 33,
    reg_sr = 34,
    reg_ssh = 35,
    reg_ssl = 36,
    reg_x0 = 37,
    reg_x1 = 38,
    reg_ep = 41,
    reg_sc = 43,
    core_regs = 45,
    reg_port_first = 45,       // debug-port positions 0-33
    reg_port_last = 78,
    reg_jtag_id = 79,
    reg_pc = 80,
    reg_none = 81,             // and above: no register
};

// Debug-port positions the driver uses by name.
enum : uint32_t {
    pos_oscr = 0,
    pos_ogdb = 5,
    pos_trace_count = 6,
    pos_opdbr = 16,
    pos_opilr = 17,
    pos_opabfr = 18,
    pos_opabdr = 19,
    pos_opabex = 20,
    pos_trace_first = 21,      // twelve trace-buffer entries, oldest first
    pos_trace_newest = 32,
    port_positions = 34,
};

struct reg_insn {
    const char *name;
    uint32_t read;    // moves the register to X:$FFFFFC
    uint32_t write;   // loads it from the immediate word that follows
};

struct port_position {
    uint8_t select;
    uint8_t width;
};

struct mem_insn {
    uint32_t read;    // moves a word to X:$FFFFFC, (r0)+
    uint32_t read_y;  // l only: the y word, after `read` took the x word at (r0)
    uint32_t write;   // stores x0 at (r0)+ (l: x1 to x, x0 to y)
};

// The word 8 that slot 5 reports, directly followed by the instruction
// length rows, so a reader of four words sees 8, $050400, $FF0C20, 1.
struct pattern_block {
    uint32_t lead;
    cdrv_insn_length_row rows[cdrv_insn_length_rows];
};

extern const reg_insn cdrv_reg_insns[core_regs];
extern const port_position cdrv_emport_positions[port_positions];
extern const mem_insn cdrv_mem_insns[4];
extern const pattern_block cdrv_pattern;
extern const uint32_t cdrv_status_insn, cdrv_request_insn;

// One attached device; a new one has nothing cached and no pc pending.
struct cdrv_device {
    uint32_t cache[port_positions] = {};   // debug-port registers by position
    uint32_t pending_pc = 0;               // valid while pc_written
    uint32_t last_trace = 0;               // cache[32] before the last refresh or step
    uint32_t saved_sr = 0;                 // sr as the program left it or the debugger wrote it
    bool pc_written = false;
    bool cache_invalid = true;
};

// Device indexes from here up are refused: no scan chain is that long.
enum : uint32_t { max_devices = 1024 };

// Module state: the kept host record and the device table.
struct module_state {
    cdrv_host host;
    std::vector<cdrv_device> devices;
};
extern module_state cdrv_module;

cdrv_device *cdrv_find_device(uint32_t device);

// JTAG and debug-port access.
relay_status cdrv_tap_status(uint32_t *status);
relay_status cdrv_need_debug();
relay_status cdrv_emport_command(uint8_t command, unsigned width, uint32_t *value);
relay_status cdrv_emport_read(uint32_t position, uint32_t *value);
relay_status cdrv_emport_write(uint32_t position, uint32_t value);
relay_status cdrv_exec(uint32_t word);
relay_status cdrv_exec_imm(uint32_t word, uint32_t immediate);
relay_status cdrv_core_read(uint32_t number, uint32_t *value);
relay_status cdrv_core_write(uint32_t number, uint32_t value);
relay_status cdrv_exit_resume(uint32_t latch, uint32_t data);
relay_status cdrv_exit_jump(uint32_t address);
relay_status cdrv_read_jtag_id(uint32_t *value);

// The cache and what is derived from it.
relay_status cdrv_cache_refresh(cdrv_device &d);
relay_status cdrv_save_sr(uint32_t *saved);
relay_status cdrv_compute_pc(uint32_t device, cdrv_device &d, uint32_t *pc);

// The operation slots.
void cdrv_bind_host(cdrv_host host);
relay_status cdrv_open();
relay_status cdrv_set_param(uint32_t device, uint32_t index, uint32_t value);
relay_status cdrv_get_state(uint32_t device, relay_core_mode *mode);
relay_status cdrv_get_info(uint32_t device, cdrv_info *info);
relay_status cdrv_get_pattern_table(uint32_t *length, const uint32_t **pattern, uint32_t *flag);
relay_status cdrv_select(uint32_t device);
relay_status cdrv_enter_debug(uint32_t device, uint32_t reload);
relay_status cdrv_read_memory(uint32_t device, uint32_t space, uint32_t bytes_per_word,
                              uint32_t address, uint32_t count, uint8_t *buffer);
relay_status cdrv_write_memory(uint32_t device, uint32_t space, uint32_t bytes_per_word,
                               uint32_t address, uint32_t count, const uint8_t *buffer);
relay_status cdrv_fill_memory(uint32_t device, uint32_t space, uint32_t bytes_per_word,
                              uint32_t address, uint32_t count, const uint8_t *value);
relay_status cdrv_read_register(uint32_t device, uint32_t number, uint32_t *value);
relay_status cdrv_write_register(uint32_t device, uint32_t number, uint32_t value);
relay_status cdrv_go(uint32_t device);
relay_status cdrv_halt(uint32_t device);
relay_status cdrv_step(uint32_t device, int32_t count);
relay_status cdrv_query_one(uint32_t a, uint32_t b, uint32_t *out);
relay_status cdrv_reserved17();
relay_status cdrv_query_two(uint32_t a, uint32_t *out1, uint32_t *out2);
relay_status cdrv_reserved19(uint32_t a);
relay_status cdrv_attach_device(uint32_t index);
relay_status cdrv_release_devices(uint32_t flag);

}  // namespace cedar
