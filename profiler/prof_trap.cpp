// The profiler's error trap, allocator and messages (see prof_trap.h).
#include "profiler/prof_trap.h"

#include <cstdarg>
#include <cstdio>

#include "fe/fe_output.h"
#include "kernel/mem_store.h"
#include "profiler/prof_data.h"
#include "profiler/prof_report.h"

// Holds the current profile and block, and turns failures into a thrown prof_abandon, so callers
// need no null checks after prof_alloc.
prof_data *prof_profile;
prof_block *prof_cur_block;

void prof_out_of_memory()
{
    // Flagged before the throw, so prof_is_out_of_memory can still tell the cause after unwinding.
    if (prof_profile)
        prof_counter(prof_profile, pc_flags) |= pf_out_of_memory;
    throw prof_abandon{};
}

bool prof_is_out_of_memory()
{
    return prof_profile && (prof_counter(prof_profile, pc_flags) & pf_out_of_memory);
}

void *prof_alloc(size_t size)
{
    void *p = dsp_alloc(size, 1);
    if (!p)
        prof_out_of_memory();
    return p;
}

void prof_report_message(int level, const char *fmt, ...)
{
    char text[512];
    int n = snprintf(text, sizeof text, "%s", level == prof_msg_error ? "Error: " : "Warning: ");
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text + n, sizeof text - size_t(n), fmt, ap);
    va_end(ap);
    // Report-level text goes to the report alone; abandon-level text is printed before the throw.
    if (level == prof_msg_report) {
        prof_report_line(text);
        return;
    }
    gui_print_line(text);
    if (level == prof_msg_abandon)
        throw prof_abandon{};
}
