// What the kernel's I/O files and per-cycle driver ask of the peripheral
// models: the bits of an instance's io word (dev_debug's reg_flags), and
// the hooks of the current device type's peripheral modules, which the
// peripheral models define (periph/periph.cpp, periph/count.cpp).
#pragma once

#include <cstdint>

struct iof_file;
struct dexp_value;

// Bits of an instance's io word.
constexpr uint32_t per_io_accept = 0x1;      // takes input values now
constexpr uint32_t per_io_model_timed = 0x2; // the model takes due timed values itself
constexpr uint32_t per_io_files = 0x4;       // the instance takes input and output files
constexpr uint32_t per_io_due = 0x8;         // a timed value is due (set with 0x10)
constexpr uint32_t per_io_due2 = 0x10;
constexpr uint32_t per_io_pull = 0x20; // the model pulls untimed values itself

constexpr int per_format_max = 64;

// The hooks on the current device's type; 0 when the group has no module
// or hook, or the hook declined.
int per_parse_value(int group, const char *text, iof_file *file);
int per_format_value(int group, iof_file *file, const uint32_t *value, char *out);
// Delivery of a due input value (the low word of the value record given
// separately): the model's input hook, or the default that drives pins.
void per_input_deliver(int group, dexp_value *value, uint32_t low_word);
// The counter group's clock (the per-cycle driver calls it directly when
// it is the only clocked group).
void count_clock(int group);
