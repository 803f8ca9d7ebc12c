// The log command: the command log (one per program), the session log of
// a device, the source display's status line in the session log, and the
// profile.
#pragma once

#include "profiler/prof.h"

// Executors of the forms.
int cmd_log_run(const char *line);
int cmd_log_run_off(const char *line);
int cmd_log_run_file(const char *line);
int cmd_log_run_view(const char *line);
int cmd_log_run_view_off(const char *line);
int cmd_log_run_profile(const char *line);
int cmd_log_run_profile_off(const char *line);

// Log kinds.
enum log_kind { log_any = 0, log_commands = 'c', log_session = 's' };

// The same on plain arguments (`option` as for cmd_ask_overwrite).
// Each returns 1 done or cancelled, 0 failed (the error was reported).
int cmd_log_show(int kind);
int cmd_log_open(int kind, const char *name, int option);
// Closes the logs of the kind (log_any: both) whose path is the name's
// (none: whatever is open), then ends profiling.
int cmd_log_close(int kind, const char *name);
int cmd_log_profile(const char *name, int option);
int cmd_log_profile_off();


