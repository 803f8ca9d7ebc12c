// The save command: address blocks of the current device to an OMF text
// or COFF load file, or to a data file of one value per line, or the whole
// session to a state file.
#pragma once

#include <cstdint>

// Executors of the forms.
int cmd_save_run_state(const char *line);
int cmd_save_run(const char *line);
int cmd_save_run_matrix(const char *line);

// One address block of the command line: a memory region of the current
// device type and the start and end address.
struct save_range {
    int region;
    uint32_t start, end;
};

// The same on plain arguments.  `option` is the file option as given to
// cmd_ask_overwrite (0 none, 1 -a, 2 -c, 3 -o); `radix` the radix of the
// data file (0 binary, 1 signed decimal, 2 fraction, 3 hexadecimal,
// 4 unsigned).  1 done or cancelled, 0 failed (the error was reported).
int cmd_save_blocks(const save_range *ranges, int n, const char *name, int option);
int cmd_save_matrix(const save_range *ranges, int n, const char *name, int radix, int option);
int cmd_save_state(const char *name, int option);

// The simulator state file: 0 on success.
int sim_state_save(const char *path);
int sim_state_read(const char *path);
