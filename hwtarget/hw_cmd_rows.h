// The rows of the hardware debuggers' command table that are their own:
// the converter commands, force and host.
#pragma once

#include "kernel/cmd_table.h"

extern const cmd_row cmd_row_cchange, cmd_row_cdisplay, cmd_row_cforce, cmd_row_cgo,
    cmd_row_cload, cmd_row_csave, cmd_row_cstep, cmd_row_ctrace, cmd_row_force, cmd_row_host;
