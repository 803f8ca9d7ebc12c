// The user-task table, the dispatcher that finds a task by name and calls
// its routine, the index check of generated memory accesses, and the silent
// diagnostic sink.
//
// The table names routines of three other folders (the Fire-code tasks of
// cipher/, the DSP-memory tasks of the `viac` peripheral); it stays constant
// data and the libraries, which call each other both ways, are linked as one
// group.
#include <cstdarg>
#include <cstring>
#include <string>

#include "cipher/fire_tasks.h"
#include "periph/viac_tasks.h"
#include "verilog/vrt_task.h"

namespace {

// A user task whose one routine serves as calltf and misctf alike, so that
// it sees every reason and decides itself which it acts on.
constexpr vrt_task_cell user_task(const char *name, int16_t data, vrt_task_routine routine) {
    return {
        .type = vrt_user_task, .data = data, .calltf = routine, .misctf = routine, .name = name};
}

} // namespace

// clang-format off
constexpr vrt_task_cell vrt_task_table[vrt_task_rows] = {
    //        name              data  routine
    user_task("$vshift_reg",    111,  fire_shift_task),
    user_task("$vFire_encode",  111,  fire_encode_task),
    user_task("$vFire_decode",  111,  fire_decode_task),
    user_task("$pli_dsp_rmem",  0,    per_viac_pli_rmem),
    user_task("$pli_dsp_wmem",  0,    per_viac_pli_wmem),
    {.type = 0, .name = nullptr},
};
// clang-format on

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

namespace {

constexpr bool same_name(const char *a, const char *b) {
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}

constexpr bool names_distinct(const vrt_task_cell *table) {
    for (int i = 0; table[i].type != 0; i++)
        for (int j = i + 1; table[j].type != 0; j++)
            if (same_name(table[i].name, table[j].name)) return false;
    return true;
}
static_assert(names_distinct(vrt_task_table));

} // namespace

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
