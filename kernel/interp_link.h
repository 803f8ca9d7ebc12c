// What the front ends call of the command interpreter.
#pragma once

// Nonzero while a macro file is active.
extern int cmd_macro_depth;

// Runs one command line for one device.
int cmd_run_line(int dev, const char *line);
