// The dispatcher that finds a user task by name and calls its routine, the
// index check of generated memory accesses, and the silent diagnostic sink.
// The task table itself names routines of the folders above (the Fire-code
// tasks of cipher/, the DSP-memory tasks of the `viac` peripheral) and is
// defined there (periph/per_task_table.cpp).
#include <cstdarg>
#include <cstring>
#include <string>

#include "verilog/vrt_task.h"

vrt_report_fn vrt_report_hook;

namespace {

// The routine of the row a task name found, for the reason given.
void run_task_row(const vrt_task_cell *row, const char *file, int line, int32_t reason) {
    if (row->type != vrt_user_task)
        vrt_report(stdout, "\"%s\", %d: Error: Illegal or unsupported PLI task type.\n",
                   file ? file : "", line);
    vrt_task_routine routine = reason == vrt_reason_call ? row->calltf : row->misctf;
    if (routine) routine(row->data, reason);
}

} // namespace

void vrt_dispatch(const vrt_task_cell *table, const char *file, int line, const char *task,
                  int32_t reason) {
    if (!file) file = "";
    for (const vrt_task_cell *row = table; row->type != 0; row++) {
        if (!row->name || !task || strcmp(row->name, task) != 0) continue;
        run_task_row(row, file, line, reason);
        return;
    }
    vrt_report(stdout, "\"%s\", %d: Warning: Can't find user-defined PLI task, \"%s\".\n", file,
               line, task ? task : "");
}

void vrt_call_task(const char *file, int line, const char *task, int32_t reason) {
    // A call site that names its task by the same literal as the table
    // (merged by the linker) is found without comparing texts: the names
    // are distinct, so the row is the one the comparison would find.
    if (task)
        for (const vrt_task_cell *row = vrt_task_table; row->type != 0; row++)
            if (row->name == task) {
                run_task_row(row, file, line, reason);
                return;
            }
    vrt_dispatch(vrt_task_table, file, line, task, reason);
}

int32_t vrt_check_index(const char *file, int line, int32_t low, int32_t high, int32_t index) {
    if (index >= low && index <= high) return index;
    vrt_report(stdout, "\"%s\", %d: Error: Index out of bounds.\n", file ? file : "", line);
    return high;
}

int vrt_report(FILE *stream, const char *format, ...) {
    if (!vrt_report_hook) return 1;
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    int n = vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    vrt_report_hook(stream, text.c_str());
    return 1;
}
