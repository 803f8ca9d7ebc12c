// What the front ends call of the command interpreter.
#pragma once

// Nonzero while a macro file is active.
extern int cmd_macro_depth;

// Runs one command line for one device.
int cmd_run_line(int dev, const char *line);
// A program's own line runner in place of the kernel's (the hardware
// debuggers refresh the target's state around each line); null: the
// kernel's.
void cmd_run_line_install(int (*runner)(int dev, const char *line));
