// The hardware debuggers' binding of the kernel: the device types whose
// tables reach the chip through the target adapter (memory methods and
// register operations with the register cache), run control, and the
// hardware device records.  Memory methods, register operations and
// run-control entries answer 1 for success and 0 for failure unless said
// otherwise, and print nothing: the commands print the messages.
#pragma once

#include <cstdint>

#include "kernel/dev_type.h"

// The target record's fields of the hardware debuggers (dev_state::hw).
struct hw_target_ext {
    uint32_t clock_khz;   // 18600 at creation, changed by the host command
    uint32_t saved_insn;  // pipeline words the next go restarts with
    uint32_t saved_second;
    int32_t pc_changed;   // pc written in debug mode: saved_second is the new pc
    uint32_t counters[5]; // status bytes 0-4 of handle 1, ORed until read
    int32_t poll_error;   // the stop service failed for this device
    int32_t temp_brk_active;
    struct hw_debug_ext *dbg; // breakpoints, host-I/O pair (hwtarget/hw_brk.h)
    uint32_t position;    // the core's place on converter 0's chain (0 nearest TDO)
    // The core's state could not be asked (a failed state request): the
    // device is neither marked running nor taken to be stopped, and its
    // state is asked again before its next command.
    int32_t state_unknown;
};

constexpr uint32_t hw_clock_default_khz = 18600;
constexpr uint32_t hw_flag_changed = 0x80000;    // changed since the last stop
constexpr uint32_t hw_flag_counter = 0x20000;    // set with it on the counters
constexpr uint32_t hw_page_register = 0xFFE5;    // pcr, in Relay space 2
constexpr uint32_t hw_saved_jump = 0x0AF080;     // jmp to the next word

// ---- device types

// Builds the hardware types from the simulator's (same names, order and
// memory maps; groups bound to the operations below, `emport` and `jtag`
// added) and installs them with the hardware rules (register writes
// through set_reg, the region search's first-row answer, no register
// output files from the coprocessor paths).  Idempotent.
void hw_types_install();
// The hardware type list (null-ended, dev_type_slots entries).
const dev_type *const *hw_types();

// ---- memory methods (on the current device)

int hw_mem_read_words(int32_t space, uint32_t addr, uint32_t count, uint32_t *values);
int hw_mem_write_words(int32_t space, uint32_t addr, uint32_t count, const uint32_t *values);
int hw_mem_fill_words(int32_t space, uint32_t addr, uint32_t count, const uint32_t *value);
int hw_mem_read_word(int32_t space, uint32_t addr, uint32_t *out);
int hw_mem_write_word(int32_t space, uint32_t addr, const uint32_t *in);
// Packed values through the word accesses above (a failed word fails the
// value: 0).
int hw_mem_read_packed(int32_t space, uint32_t addr, uint32_t *out, int byte_flag);
int hw_mem_write_packed(int32_t space, uint32_t addr, uint32_t value, int byte_flag);
struct hw_page_state {
    uint32_t old_value;
    int32_t restore;
};
int hw_mem_select_page(int device, int32_t space, hw_page_state *state);
int hw_mem_restore_page(int device, const hw_page_state *state);
// The Relay memory space of a space code by its first row's class bits:
// 0 P, 1 X, 2 Y, 3 L (Y then X), -1 none.
int hw_mem_relay_space(const dev_type *type, int32_t space);

// ---- register operations (periph_ops get_reg / set_reg)

int hw_periph_reg_read(int group, int reg, uint32_t *out);
int hw_periph_reg_write(int group, int reg, const uint32_t *value);
int hw_jtag_reg_read(int group, int reg, uint32_t *out);
int hw_jtag_reg_write(int group, int reg, const uint32_t *value);
int hw_count_reg_read(int group, int reg, uint32_t *out);
int hw_count_reg_write(int group, int reg, const uint32_t *value);
int hw_emport_reg_read(int group, int reg, uint32_t *out);
int hw_emport_reg_write(int group, int reg, const uint32_t *value);
int hw_core_reg_read(int group, int reg, uint32_t *out);
int hw_core_reg_write(int group, int reg, const uint32_t *value);

// Block reads into the register cache: 0, or -1 when the Relay read failed.
int hw_emport_block_read(int device, int mark);
int hw_core_block_read(int device, int mark);
int hw_pc_read(int device, uint32_t *pc);
// Both block reads with change marking: 1 when both succeeded.
int hw_check_registers(int device);

// ---- pending memory blocks of a loaded program image

int hw_memblock_add(int device, int32_t space, uint32_t addr, uint32_t count, int uniform,
                    const uint32_t *words);
int hw_memblock_lookup(int device, int32_t space, uint32_t addr, uint32_t *word);
void hw_memblock_clear();
// Tests: the number of nodes and the extent of node i.
int hw_memblock_nodes();
int hw_memblock_node(int i, uint32_t *start, uint32_t *count, int *uniform);

// ---- run control

int hw_go(int device);
int hw_resume(int device);
int hw_reset_run(int device);
int hw_reset_debug(int device);
int hw_halt(int device);
int hw_step(int device, uint32_t count);
int hw_in_debug_mode(int device, int *flag);
int hw_get_device_status(int device, uint32_t *status);
int hw_get_status_counter(int counter, uint32_t *value); // 1, or -1
int hw_poll_service_request(int device);                 // 1 stopped, 0 running, -1 error
int hw_clear_emport_control(int device);
int hw_reset_device(int device);
int hw_reset_check(int device);
int hw_get_relay_version(int device, char *text, int size);
int hw_set_host_timeout(uint32_t seconds); // 0 or 2
uint32_t hw_get_host_timeout();
// Placeholders where the command converters' chain configuration would be.
int hw_stub_zero();
int hw_stub_one();
// A device's place: converter 0, TMS line 0 and its chain position, which
// chooses the Relay core its requests address.
int hw_get_device_jtag(int device, uint32_t *converter, uint32_t *tms, uint32_t *position);
int hw_set_device_position(int device, uint32_t position);
// The chain position of the current device (0 without one): the core the
// adapter's handles name.
uint32_t hw_current_position();
// Tests: forget the remembered time-out and reset (a new session).
void hw_run_forget();

// ---- device records

int hw_create_device(int num, const char *type_name);
// The same with a session ring of its own (a device of a state file, not
// yet part of the session), until hw_join_shared_ring gives it the shared
// one, with its own lines when `take_lines`.
int hw_create_device_apart(int num, const char *type_name);
void hw_join_shared_ring(int num, bool take_lines);
void hw_delete_device(int num);
void hw_reset_debug_state();  // on the current device
// Working directory of a new device: the console build's "./" unless the
// windowed build says otherwise.
extern int hw_windowed_build;
