// What the menus do with a file or directory picked in the chooser: each
// action turns the chosen path into one command line, checks it and runs
// it as a typed line.  1 when the line ran (the chooser ends), 0 when the
// choice is not taken.
#pragma once

// Open mode: the entry must exist and be a directory (path set and add)
// or a regular file (the others).
int gui_choose_path_set(const char *path);
int gui_choose_path_add(const char *path);
int gui_choose_load(const char *path);
int gui_choose_load_state(const char *path);
int gui_choose_macro(const char *path);
int gui_choose_list_file(const char *path);
// Save mode: the entry need not exist yet.
int gui_choose_save_state(const char *path);
int gui_choose_log_commands(const char *path);
int gui_choose_log_session(const char *path);
int gui_choose_log_profile(const char *path);
