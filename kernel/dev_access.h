// Device access layer: registers and memory of a device by number, through
// the operations tables of the device's type, and the lookups of registers
// and memory spaces by the names the user types.
#pragma once

#include <cstddef>
#include <cstdint>

struct dev_type;

// Registers (the device becomes current: cur_dev_state and cur_dev_type).
int dev_reg_read(int dev, int group, int reg, uint32_t *out);
int dev_reg_write(int dev, int group, int reg, const uint32_t *value);
int dev_reg_find(int dev, const char *name, int *group, int *reg);
// The same on the current device and type.
int dev_reg_write_cur(int group, int reg, const uint32_t *value);
int dev_reg_find_in(const dev_type *type, const char *name, int *group, int *reg);

// The names an evaluation that repeats looked up already (an expression
// breakpoint tested in every cycle), with what dev_reg_find answered for
// them on `type`.  While dev_reg_names points at one, dev_reg_find answers
// the names it holds from it and adds those it finds room for.
struct dev_reg_name_row {
    char name[24];
    int32_t found, group, reg;
};
struct dev_reg_name_memo {
    const dev_type *type; // of the rows; another type starts them again
    int32_t count;
    dev_reg_name_row rows[8];
};
extern dev_reg_name_memo *dev_reg_names;

// Bus broadcasts on the current device: every group is asked in order.
void dev_bus_write(uint32_t addr, uint32_t value, int flag);
void dev_bus_read(uint32_t addr, uint32_t *out, int flag);
void dev_bus_write_alt(uint32_t addr, uint32_t value, int flag);
void dev_bus_read_alt(uint32_t addr, uint32_t *out, int flag);

// Memory by device number; the current pointers are restored afterwards.
// An empty device slot returns 0.
int dev_mem_read(int dev, int32_t space, uint32_t addr, uint32_t *out);
int dev_mem_write(int dev, int32_t space, uint32_t addr, const uint32_t *in);
int dev_mem_write_block(int dev, int32_t space, uint32_t addr, uint32_t count,
                        const uint32_t *value);
// `count` values in one call of the type's block methods (two words a
// value in the L spaces); 1 when all moved.  The hardware debuggers move
// the block in one Relay request.
int dev_mem_read_block(int dev, int32_t space, uint32_t addr, uint32_t count, uint32_t *out);
int dev_mem_write_words(int dev, int32_t space, uint32_t addr, uint32_t count,
                        const uint32_t *in);
int dev_mem_read_any(int dev, int32_t space, uint32_t addr, uint32_t *out);
int dev_mem_write_any(int dev, int32_t space, uint32_t addr, const uint32_t *in);

// Memory space by name ("PI" finds pi); 1 found, 0 not.
int dev_space_find(int dev, const char *name, int32_t *space);

// Case-insensitive name comparison: 0 when equal.
int dbg_name_cmp(const char *a, const char *b);
int dbg_name_ncmp(const char *a, const char *b, int n);
int dev_space_name_cmp(const char *a, const char *b);
int dbg_str_lower(char *text);

// Debugger writes that would land nowhere.  A memory word the debugger
// writes (a load, `change`, `asm`, `copy`, a C assignment) must land where
// the current device type keeps it: read-only memory and addresses of no
// region are refused before anything is written, with a message that
// names the address and the region of the type's memory map.  (The
// program's own writes to ROM are still ignored, as the chip ignores them.)
// `count` values from addr on, `stride` addresses a value; true when every
// one lands (always when the type's memory methods cannot tell), else
// false after the report of the first that does not.
bool dev_mem_check_writable(int32_t space, uint32_t addr, uint64_t count, uint32_t stride = 1);
// The same without the report: true when every value lands, else false
// with the first address that does not in *refused.
bool dev_mem_find_unwritable(int32_t space, uint32_t addr, uint64_t count, uint32_t stride,
                             uint32_t *refused);
// The text of the report for a write refused at space:addr, and the report.
void dev_mem_unwritable_text(int32_t space, uint32_t addr, char *out, size_t size);
void dev_mem_report_unwritable(int32_t space, uint32_t addr);
