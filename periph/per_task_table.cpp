// The user-task table of the generated models: the Fire-code tasks of the
// cipher coprocessor and the DSP-memory tasks of the `viac` peripheral.
// The run-time (verilog/vrt_task.h) declares it and dispatches through it;
// it is defined here, above both folders whose routines it names.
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

