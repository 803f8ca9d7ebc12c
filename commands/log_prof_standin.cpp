// STAND-IN, to be deleted by the profiler task: the profiler services the
// log command calls.  Without a profiler "log p" answers "Profiler not
// available in this simulator".
#include "commands/log_cmd.h"

int prof_available = 0;

void prof_start(const char *program, const char *path, int mode)
{
    (void)program;
    (void)path;
    (void)mode;
}

void prof_write_report() {}
