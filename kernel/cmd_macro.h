// Macro files: command files with the extension ".cmd", run line by line.
// A macro may call another (or itself); the caller is remembered by its
// path and the offset at which to resume, and only the active macro's file
// is open.
#pragma once

#include <cstddef>

struct cmd_action;

constexpr int cmd_macro_path_max = 256; // 255 characters and a NUL
// Deepest nesting of macro files: a macro that calls itself without end
// stops here instead of growing until memory runs out.
constexpr int cmd_macro_depth_max = 256;

struct cmd_macro_frame {
    char path[cmd_macro_path_max];
    long offset;           // where reading resumes when the file is reopened
    cmd_macro_frame *link; // the calling macro
};

// Run function of a single unknown word: starts the macro file it names.
int cmd_macro_exec(const char *line);
// Starts a macro file; 1 when it was opened.  `word`, when given, is the
// word typed for it, which names no command: a file that cannot be opened
// is reported with it.
int cmd_macro_push(const char *path, const char *word = nullptr);
void cmd_macro_pop();
void cmd_macro_close_all();
// Reads the next runnable line of the active macro into buf and returns its
// action; nullptr when no macro is active any more (ended, failed or broken
// off).  Interactive forms are skipped.
const cmd_action *cmd_macro_next(int dev, char *buf, size_t size);
// Macro polling: runs macro lines for the prompt's device (`cur_dev_num`)
// until no macro is active; `after_line` (may be null) runs after each.
void cmd_macro_run_all(void (*after_line)() = nullptr);
