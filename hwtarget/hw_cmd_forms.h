// The hardware forms of the shared commands and of force and host: parse
// functions (which return the hardware executors) and the syntax lines
// that differ from the simulator's.
#pragma once

#include "kernel/cmd_table.h"

const cmd_action *hw_device_parse();
const cmd_action *hw_display_parse();
const cmd_action *hw_host_parse();
const cmd_action *hw_force_parse();
const cmd_action *hw_copy_parse();
const cmd_action *hw_disassemble_parse();

extern const char *const hw_device_syntax[];
extern const char *const hw_display_syntax[];
extern const char *const hw_copy_syntax[];
extern const char *const hw_disassemble_syntax[];
extern const char *const hw_device_help[];
extern const char *const hw_display_help[];
