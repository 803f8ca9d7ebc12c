// The rows of the hardware debuggers' command table that are their own:
// the converter commands, force and host, and the stand-in parse
// functions of the commands whose hardware forms are still to come.
#pragma once

#include "kernel/cmd_table.h"

extern const cmd_row cmd_row_cchange, cmd_row_cdisplay, cmd_row_cforce, cmd_row_cgo,
    cmd_row_cload, cmd_row_csave, cmd_row_cstep, cmd_row_ctrace, cmd_row_force, cmd_row_host;

// A command whose hardware form is not built yet: its parse function
// replaces the row's.
struct hw_cmd_standin {
    const char *name;
    const cmd_action *(*parse)();
};
extern const hw_cmd_standin hw_cmd_standins[];
extern const int hw_cmd_standin_count;
