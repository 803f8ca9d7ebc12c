// The interactive edge of the interpreter: prompt, status and hint lines,
// the command-line editor with completion, hints and history, the field
// editor of the interactive command forms, the overwrite question and the
// running banner.  On the text screen (gui_active 0) the three lines are
// rows R, R+1 and R+2 under the session; the windowed front end gets them
// through its hooks.
#pragma once

#include <cstddef>

constexpr int cmd_history_count = 10;
constexpr int cmd_edit_max = 256; // 255 characters and a NUL

extern char cmd_history[cmd_history_count][cmd_edit_max];
extern char cmd_edit_line[cmd_edit_max];
extern int cmd_overwrite; // 0 insert, 1 overwrite

void cmd_prompt();
void cmd_status_show(const char *text);
void cmd_hint_show(const char *text);
void cmd_hint_next(int direction);
// Completes the command word of the edit line and selects its syntax
// lines; returns the help topic.
const char *cmd_show_syntax(const char *line);
int cmd_show_parse_error(const char *line);
void cmd_history_add(const char *line);
// Edits a line for the device until cmd_dispatch accepts it; copies it to
// out (at most outsize - 1 characters).  Returns 1, or 0 when the key
// source ran dry (the front end ended).
int cmd_line_editor(int dev, char *out, size_t outsize);
int cmd_edit_field(char *text, size_t textsize, int cursor, int left, const char *topic);
int cmd_ask_overwrite(const char *path, int mode);
void cmd_show_running();

// What the hint line shows now (for the front ends and tests).
const char *cmd_hint_current();
// The text of the status line.
const char *cmd_status_current();
