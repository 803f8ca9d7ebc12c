// Breakpoints of the hardware debuggers.  A chip cannot be watched cycle
// by cycle, so a breakpoint is planted before the device runs and taken
// away when it stops, in one of two ways:
//
//   software  a debug instruction written over the program word
//             (DEBUG $000200, or DEBUGcc $000300 + cc) at address 1;
//   hardware  the debug port's one memory breakpoint unit: the address
//             comparators omlr0/omlr1, the counter ombc and obcr.
//
// Kind word of a record:
//
//   31 30      23..20    17-16 15-14 13-12 11-10  9-8   7..0
//   hw sw      prefix    rel2  acc2  rel1  acc1   space bus / condition
//
//   software: $40100000 + condition index (al cc cs ec eq es ge gt lc le
//   ls lt mi ne pl nr nn); end of input file: exactly $40000011; hardware
//   by bus: pa $80100100, xa $80800201, ya $80400302.  The prefix bits
//   name the listing's space ($100000 p:, $800000 x:, $400000 y:,
//   $200000 l:).
//
// Each device also keeps the temporary breakpoint of the run-to-address
// commands, the host-I/O pair (DEBUG planted on the program's __send and
// __receive) and its input and output files bound to program addresses.
#pragma once

#include <cstdint>

#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"

struct cdb_node;

constexpr uint32_t hw_kind_software = 0x40100000;
constexpr uint32_t hw_kind_eof = 0x40000011;
constexpr uint32_t hw_kind_pa = 0x80100100;
constexpr uint32_t hw_kind_xa = 0x80800201;
constexpr uint32_t hw_kind_ya = 0x80400302;
constexpr uint32_t hw_kind_hw_bit = 0x80000000;
constexpr uint32_t hw_kind_sw_bit = 0x40000000;
constexpr uint32_t hw_op_debug = 0x000200;
constexpr uint32_t hw_op_debugcc = 0x000300;
constexpr int hw_cond_count = 17;

constexpr int hw_brk_text_max = 256;

struct hw_brk_point {
    int32_t number; // 1-99; 0 for the temporary breakpoint
    uint32_t kind;
    int32_t spare1; // kept for the state file
    int32_t action; // 0 h, 1-4 i1-i4, 5 n, 6 s, 7 x
    char cond[hw_brk_text_max];    // inside "t(...)", empty when none
    char command[hw_brk_text_max]; // after the action x
    int32_t enabled;
    tok_value value; // the condition token's value record
    hw_brk_point *next;
    cdb_node *c_tree; // a C condition in braces, parsed
    int32_t scope_fn, scope_block;
    int32_t access1, access2;     // 0 none, 1 w, 2 r, 3 rw
    int32_t relation1, relation2; // 0 !=, 1 ==, 2 <, 3 >
    int32_t combination;          // 0 and, 1 or, 2 then
    uint32_t addr1, addr2;
    int32_t count, remaining;
    uint32_t debug_insn; // planted at addr1 (software kinds)
    uint32_t saved_word; // the program word it replaced
    int32_t spare2;
    int32_t file_number; // eof breakpoints: the input file
};

// The host-I/O pair: DEBUG on the program's send and receive entries.
struct hw_hostio_pair {
    int32_t enabled; // 1 at creation
    uint32_t send_addr, recv_addr;
    uint32_t send_saved, recv_saved;
    uint32_t opcode;
    int32_t installed;
};

// What a hardware device keeps of its breakpoints beyond the kernel's
// records (hung off its target record).
struct hw_debug_ext {
    hw_brk_point *brk_list; // sorted by number
    hw_brk_point temp;      // enabled = active
    hw_hostio_pair hostio;
    int32_t goto_number; // go #n: the breakpoint the run counts
    int32_t goto_count;
    int32_t eof_mark; // the number of the input file that ended at this stop
};

// The current device's record (null for a simulated device).
hw_debug_ext *hw_debug_of(int device);

// True for the kinds that plant a debug instruction.
inline bool hw_kind_is_planted(uint32_t kind) {
    return (kind & hw_kind_sw_bit) && kind != hw_kind_eof;
}
inline bool hw_kind_is_hardware(uint32_t kind) {
    return (kind & hw_kind_hw_bit) != 0;
}
// The planted opcode of condition index 0-16.
uint32_t hw_cond_opcode(int index);
// Condition names by index, and the listing texts.
extern const char *const hw_cond_names[hw_cond_count];

// ---- the break command

const cmd_action *hw_break_parse();
extern const char *const hw_break_syntax[];
extern const char *const hw_break_help[];
int hw_brk_create(const char *line);
int hw_brk_modify(const char *line);
int hw_brk_delete(const char *line);
int hw_brk_list(const char *line);
int hw_brk_enable(const char *line);
int hw_brk_disable(const char *line);
// One listing line; `all` selects the comparison form of hardware records.
void hw_brk_format(const hw_brk_point *bp, int all, char *text, int size);
// Frees every breakpoint record of the current device.
void hw_brk_free_all();
void hw_brk_free_list(hw_debug_ext *ext);
hw_brk_point *hw_brk_find(int number);

// ---- planting (0 success, -1 failure after the message)

int hw_brk_install_all(int device);
int hw_brk_set_temp(int device, uint32_t address);
int hw_brk_remove_all(int device);
int hw_brk_clear_temp(int device);
int hw_step_off(int device);
// After a debug instruction was planted at addr: when the device stands
// at addr (the word stepped off repeats, or loops on itself), writes its
// pc, so that the next start fetches the planted word there instead of
// going on with the word that the stop left in the core's pipeline.
int hw_refetch_planted(int device, uint32_t addr);
int hw_hostio_brk_install(int device);

// ---- input and output files bound to program addresses

const cmd_action *hw_input_parse();
const cmd_action *hw_output_parse();
extern const char *const hw_input_syntax[], *const hw_input_help[];
extern const char *const hw_output_syntax[], *const hw_output_help[];
// After a stop on a debug instruction: serve the files bound to the stop
// address; *handled is set when one was.  0, or -1 on a failed access.
int hw_output_request(int device, int *handled);
int hw_input_request(int device, int *handled);
struct iof_file;
int hw_output_file_serve(int device, iof_file *f, uint32_t count);
int hw_input_file_serve(int device, iof_file *f, uint32_t count);
// First memory-map row of the current type with that name (any case); 0
// when none.
int hw_region_index_by_name(const char *name);

// ---- asm

const cmd_action *hw_asm_parse();

// ---- shared helpers

// Keeps the kernel's working device across a helper that works on another
// one (the register and memory access by device number repoint it).
struct hw_working_keep {
    int device;
    hw_working_keep();
    ~hw_working_keep();
    hw_working_keep(const hw_working_keep &) = delete;
    hw_working_keep &operator=(const hw_working_keep &) = delete;
};

// Registers by name on device `device`.

// Reads the register (or `alt` when the type has no register `name`).
int hw_reg_get(int device, const char *name, const char *alt, uint32_t *value);
int hw_reg_set(int device, const char *name, const char *alt, uint32_t value);
