// The dogwood core driver: a dogwood DSP core (16-bit data words, 24-bit
// program words) reached through its JTAG test logic and its on-chip debug
// port.
//
// The core status is the instruction register capture: 1 execute, 5 sleep,
// 9 wait, 13 debug mode; any other capture means no core answers (a cable
// without a chip).  Instruction 6 selects the debug port, 7 requests debug
// mode, 2 the identification register.  Every debug-port access loads
// instruction 6 and then makes an 8-bit command scan and a data scan of the
// register's width:
//
//   command  bit 7 read | bit 6 GO | bit 5 EX | bits 4-0 select code
//
// GO executes the word written to opdbr (after a word written without GO,
// the two make one two-word instruction); EX leaves debug mode after it.
// Core registers and memory are reached by making the halted core execute
// moves to x:$FFFB, which the debug port shows as ogdbr; program words
// travel through the 24-bit window x:$FFF4 (bpmrg), read and loaded as its
// high byte x:$FFF2 (bpmrh) and low word x:$FFF3 (bpmrl).
//
// Several dogwood cores may share one scan chain, each with a driver state
// of its own chosen by the device argument: device i is the i-th TAP from
// the TDO end.  The scans of one core load BYPASS (all ones) into the
// others' instruction registers and pass one bypass bit for each in a data
// scan; a chain of one core scans exactly its own registers.
#pragma once

#include <stdint.h>

#include "plugins/cdrv.h"
#include "plugins/cdrv_insn_length.h"

namespace dogwood {

// JTAG instructions and debug-port command bits.
enum : uint8_t {
    ir_idcode = 2,
    ir_bypass = 0x0F,
    ir_bits = 4,
    ir_debug_port = 6,
    ir_debug_request = 7,
    cmd_read = 0x80,
    cmd_go = 0x40,
    cmd_exit = 0x20,
};

enum : uint32_t {
    status_debug = 13,
    exec_polls = 9,            // dw_wait_debug(9): ten status reads
    request_polls = 100,       // 101 status reads after a debug request
    request_scans = 20,        // instruction 7 scans of a debug request
    yield_every = 10,          // status reads between two host_yield calls
    insn_jump = 0x0AF080,      // jump to the absolute address in the next word
    omr_no_second_write = 0x800,
    empty_stack = 0xFFFF,      // ssh and ssl with sp 0
    linear_m0 = 0xFFFF,
    space_words = 0x10000,     // words of each memory space (l: word pairs)
    max_taps = 24,             // dogwood cores on one chain
};

// Register numbers at the interface.
enum : uint32_t {
    reg_a2 = 2,
    reg_b2 = 5,
    reg_m0 = 8,
    reg_omr = 24,
    reg_r0 = 25,
    reg_sp = 33,
    reg_ssh = 35,
    reg_ssl = 36,
    reg_x0 = 37,
    reg_x1 = 38,
    reg_ep = 41,
    reg_sc = 43,
    core_regs = 45,            // 0-44
    reg_pc = 45,
    reg_none_first = 46,       // 46-60: no register
    reg_port_first = 61,       // 61-80: the debug-port block
    reg_oscr = 61,
    reg_port_last = 80,
    reg_jtag_id = 81,
    reg_refused = 82,          // otlcr and above
};

// Debug-port positions the driver uses by name.
enum : uint32_t {
    pos_oscr = 0,
    pos_opdbr = 1,
    pos_opilr = 2,
    pos_ombc = 3,
    pos_omlr1 = 6,
    pos_ogdbr = 7,
    pos_otc = 8,
    pos_opabfr = 9,
    pos_opabdr = 10,
    pos_opabex = 11,
    pos_trace_first = 12,      // opabf0 .. opabf7 on one select code
    pos_trace_newest = 19,
    port_positions = 20,
};

struct reg_insn {
    const char *name;
    uint32_t read;    // moves the register to x:$FFFB
    uint32_t write;   // first word of a load of the immediate that follows
};

struct port_position {
    const char *name;
    uint8_t select;
    uint8_t width;
};

// Bytes per word of a memory space at the interface.
struct space_size {
    uint32_t natural;
    uint32_t wide;    // the other size accepted (0: none)
};

// The instruction words of memory access, r0 addressing, m0 linear.
enum : uint32_t {
    insn_p_to_window = 0x08D874,      // p:(r0)+ to x:$FFF4
    insn_window_high = 0x0870B2,      // x:$FFF2 to x:$FFFB (then $FFFB)
    insn_window_low = 0x0870B3,       // x:$FFF3 to x:$FFFB (then $FFFB)
    insn_ogdb_address = 0x00FFFB,     // second word of the two above
    insn_load_window_high = 0x08F4B2, // #imm to x:$FFF2
    insn_load_window_low = 0x08F4B3,  // #imm to x:$FFF3
    insn_window_to_p = 0x085874,      // x:$FFF4 to p:(r0)+
    insn_x_read = 0x08D8BB,           // x:(r0)+ to x:$FFFB
    insn_y_read = 0x08D8FB,           // y:(r0)+ to x:$FFFB
    insn_l_y_read = 0x08E0FB,         // y:(r0) to x:$FFFB
    insn_x_write = 0x445800,          // x0 to x:(r0)+
    insn_y_write = 0x4C5800,          // x0 to y:(r0)+
    insn_l_y_write = 0x4C6000,        // x0 to y:(r0)
    insn_l_x1_write = 0x455800,       // x1 to x:(r0)+
};

extern const reg_insn dw_reg_insns[core_regs];
extern const port_position dw_emport_positions[port_positions];
extern const space_size dw_space_sizes[4];
extern const uint32_t dw_pattern, dw_status_insn, dw_request_insn;

// The save area of a memory access, with what of it was saved.
struct mem_save {
    uint32_t x0, x1, r0, m0, window_low, window_high;
    bool saved_x0, saved_x1, saved_r0, saved_m0, saved_window;
};

// The driver's state for one core.  The `dogwoodcore` library owns one per
// chain position (dw_devices); a library for a chip that carries a dogwood
// core beside others owns its own and passes it to the same operations.
struct module_state {
    const cdrv_host *host;            // the library's kept host record
    uint32_t tap_index;               // this core's TAP, 0 at the TDO end
    uint32_t tap_count;               // dogwood TAPs on the chain (1 to max_taps)
    // The JTAG port is shared with another core: a status capture of all
    // zeros or all ones is taken again after host_recover, and a debug
    // request that fails is repeated after one.
    bool shared_port;
    uint32_t cache[port_positions];   // registers 61-80
    uint32_t invalid;                 // starts at 1: nothing cached
    uint32_t pending_pc;              // valid while pc_written
    bool pc_written;
    uint32_t last_trace;              // register 80 before the last reload
    mem_save save;
};

// A fresh state (nothing cached, no pending pc) on a kept host record, for
// the only core of its chain unless a position is given.
constexpr module_state dw_state_init(const cdrv_host *host, bool shared_port,
                                     uint32_t tap_index = 0, uint32_t tap_count = 1)
{
    return {.host = host, .tap_index = tap_index, .tap_count = tap_count,
            .shared_port = shared_port, .cache = {}, .invalid = 1, .pending_pc = 0,
            .pc_written = false, .last_trace = 0, .save = {}};
}

// JTAG and debug-port access.
relay_status dw_emport_out(module_state &m, uint32_t select, uint32_t width, bool go, bool ex,
                           uint32_t value);
relay_status dw_emport_in(module_state &m, uint32_t select, uint32_t width, uint32_t *value);
relay_status dw_emport_read(module_state &m, uint32_t position, uint32_t *value);
relay_status dw_emport_write(module_state &m, uint32_t position, uint32_t value);
relay_status dw_read_status(module_state &m, uint32_t *status);
relay_status dw_need_debug(module_state &m);
relay_status dw_wait_debug(module_state &m, uint32_t n);
relay_status dw_exec(module_state &m, uint32_t word);
relay_status dw_exec_imm(module_state &m, uint32_t word, uint32_t second);
relay_status dw_exit_resume(module_state &m, uint32_t opilr, uint32_t opdbr);
relay_status dw_exit_jump(module_state &m, uint32_t address);
relay_status dw_debug_request(module_state &m);
relay_status dw_read_jtag_id(module_state &m, uint32_t *value);

// Core registers.
relay_status dw_core_read(module_state &m, uint32_t number, uint32_t *value);
relay_status dw_core_write(module_state &m, uint32_t number, uint32_t value);
relay_status dw_read_ssh(module_state &m, uint32_t *value);
relay_status dw_read_ssl(module_state &m, uint32_t *value);
relay_status dw_write_ssh(module_state &m, uint32_t value);
relay_status dw_write_ssl(module_state &m, uint32_t value);

// The cache and what is derived from it.
relay_status dw_cache_reload(module_state &m);
relay_status dw_compute_pc(module_state &m, uint32_t *pc);

// Memory: k words of space s at an address, u bytes per word in the buffer.
relay_status dw_mem_read(module_state &m, uint32_t space, uint32_t address, uint32_t words,
                         uint32_t u, uint8_t *buffer);
relay_status dw_mem_write(module_state &m, uint32_t space, uint32_t address, uint32_t words,
                          uint32_t u, const uint8_t *buffer);
relay_status dw_mem_fill(module_state &m, uint32_t space, uint32_t address, uint32_t words,
                         uint32_t u, const uint8_t *value);

// The operations behind the slots that scan, on a given state.
relay_status dw_select(module_state &m);
relay_status dw_get_state(module_state &m, relay_core_mode *mode);
relay_status dw_read_memory(module_state &m, uint32_t space, uint32_t bytes_per_word,
                            uint32_t address, uint32_t count, uint8_t *buffer);
relay_status dw_write_memory(module_state &m, uint32_t space, uint32_t bytes_per_word,
                             uint32_t address, uint32_t count, const uint8_t *buffer);
relay_status dw_fill_memory(module_state &m, uint32_t space, uint32_t bytes_per_word,
                            uint32_t address, uint32_t count, const uint8_t *value);
relay_status dw_read_register(module_state &m, uint32_t number, uint32_t *value);
relay_status dw_write_register(module_state &m, uint32_t number, uint32_t value);
relay_status dw_go(module_state &m);
relay_status dw_halt(module_state &m);
relay_status dw_step(module_state &m, int32_t count);
// Debug mode entered: the cache is stale; with `reload` it is read again
// and the fetch address becomes the pending pc.
relay_status dw_enter_debug(module_state &m, uint32_t reload);

// The slots that answer constants, the same in every record that drives a
// dogwood core.
relay_status cdrv_set_param(uint32_t device, uint32_t index, uint32_t value);
relay_status cdrv_get_pattern_table(uint32_t *length, const uint32_t **pattern, uint32_t *flag);
relay_status cdrv_query_one(uint32_t a, uint32_t b, uint32_t *out);
relay_status cdrv_reserved17();
relay_status cdrv_query_two(uint32_t a, uint32_t *out1, uint32_t *out2);
relay_status cdrv_reserved19(uint32_t a);
relay_status cdrv_attach_device(uint32_t index);
relay_status cdrv_release_devices(uint32_t flag);

}  // namespace dogwood
