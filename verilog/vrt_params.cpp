// The global task-argument table with its count and the published model
// time, and the accessors and queries through which task routines reach
// their arguments.
//
// The count is set by generated call sites; an argument number is accepted
// only within both the count and the table, so a call site that claimed more
// arguments than the table holds cannot make a routine reach beyond it.
#include "verilog/vrt_services.h"
#include "verilog/vrt_task.h"

vrt_param vrt_params[vrt_param_max];
int32_t vrt_param_count;
uint32_t vrt_time;

namespace {

// The record of argument n, or null when n names no argument of the call.
vrt_param *arg(int32_t n) {
    if (n < 1 || n > vrt_param_count || n > vrt_param_max) return nullptr;
    return &vrt_params[n - 1];
}

vrt_param *readable(int32_t n) {
    vrt_param *p = arg(n);
    return p && (p->kind == vrt_readonly || p->kind == vrt_readwrite) ? p : nullptr;
}

vrt_param *writable(int32_t n) {
    vrt_param *p = arg(n);
    return p && p->kind == vrt_readwrite ? p : nullptr;
}

} // namespace

uint32_t vrt_getp(int32_t n) {
    const vrt_param *p = readable(n);
    return p ? p->value_lo : 0;
}

uint32_t vrt_getlongp(uint32_t *high, int32_t n) {
    const vrt_param *p = readable(n);
    if (!high || !p) return 0;
    *high = p->value_hi;
    return p->value_lo;
}

int vrt_putp(int32_t n, uint32_t value_lo) {
    if (vrt_param *p = writable(n)) p->value_lo = value_lo;
    return 0;
}

int vrt_putlongp(int32_t n, uint32_t value_lo, uint32_t value_hi) {
    if (vrt_param *p = writable(n)) {
        p->value_lo = value_lo;
        p->value_hi = value_hi;
    }
    return 0;
}

int32_t vrt_nump() {
    return vrt_param_count;
}

uint32_t vrt_sizep(int32_t n) {
    const vrt_param *p = arg(n);
    return p ? p->width : 0;
}

uint32_t vrt_typep(int32_t n) {
    const vrt_param *p = arg(n);
    return p ? p->kind : 0;
}

uint32_t vrt_gettime() {
    return vrt_time;
}

uint32_t vrt_getlongtime(uint32_t *high) {
    if (high) *high = 0;
    return vrt_time;
}
