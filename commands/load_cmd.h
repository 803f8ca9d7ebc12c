// The load command: a program into the current device (memory and debug
// information, either alone) or a state file.  The executors read the
// parsed line; the plain entry points take the file name as typed.
#pragma once

// Executors of the forms (file name: token 2, or 3 after s, d or m).
int cmd_load_run(const char *line);
int cmd_load_run_state(const char *line);
int cmd_load_run_debug(const char *line);
int cmd_load_run_memory(const char *line);

// The same on a file name; 1 done, 0 failed (the error was reported).
int cmd_load_program(const char *name);
int cmd_load_state(const char *name);
int cmd_load_debug(const char *name);
int cmd_load_memory(const char *name);

// The debug-information reader: -1 on failure.
int coff_read_debug_info(int dev, const char *path);
