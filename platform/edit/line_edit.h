// Line editing on a terminal through the BSD editline library (libedit):
// emacs key bindings, a history of the lines given (up and down arrows,
// ^P and ^N, searching with ^R), and the user's ~/.editrc.  Only the
// programs that read typed lines at a terminal link it (dspsim).
#pragma once

#include <cstdio>
#include <string>

// Starts the editor on `in` and `out` (both terminals), with the program's
// name for ~/.editrc; false when it cannot be started.
bool line_edit_open(const char *program, FILE *in, FILE *out);
// Reads one line after showing `prompt`: the line without its line end;
// false at the end of the input (^D on an empty line).
bool line_edit_read(const char *prompt, std::string *line);
// Puts a line into the history (not when it equals the newest one).
void line_edit_remember(const char *line);
void line_edit_close();
