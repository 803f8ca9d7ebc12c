// The zero-delay loop report, the pending run-time text and the shift
// functions of generated expressions.
#include "verilog/vrt_services.h"
#include "verilog/vrt_task.h"

// Collects text lines for a loop report, holds one pending message until it is printed, and shifts
// words within a given bit width. The line list stores pointers, so the texts must outlive the
// report.
int32_t vrt_loop_count;
const char *vrt_loop_lines[vrt_loop_max];
int vrt_pending;
const char *vrt_pending_text;

void vrt_loop_note(const char *text) {
    if (vrt_loop_count >= 0 && vrt_loop_count < vrt_loop_max)
        vrt_loop_lines[vrt_loop_count++] = text;
}

int vrt_report_loop(int32_t time, int32_t slot) {
    if (!vrt_no_check) {
        if (vrt_loop_count > vrt_loop_max) vrt_loop_count = vrt_loop_max;
        if (vrt_loop_count < 0) vrt_loop_count = 0;
        vrt_report(stdout, "Run-time loop detected at time %d (slot %d):\n", time, slot);
        for (int32_t i = 0; i < vrt_loop_count; i++)
            vrt_report(stdout, "  %s\n", vrt_loop_lines[i] ? vrt_loop_lines[i] : "");
    }
    // A full list counts as too large, even if exactly filled, and returns 1.
    if (vrt_loop_count != vrt_loop_max) return 0;
    vrt_report(stdout, "Internal Error: loop too large too be handled.\n");
    return 1;
}

void vrt_print_pending() {
    if (!vrt_pending) return;
    // Cleared first, so each request prints once.
    vrt_pending = 0;
    vrt_report(stdout, "%s", vrt_pending_text ? vrt_pending_text : "");
}

namespace {

// The low `width` bits; a width of 32 or more keeps the whole word.
uint32_t mask_to(uint32_t value, int width) {
    if (width <= 0) return 0;
    // Width 32 skips the mask because shifting 1u by 32 is undefined.
    return width <= 31 ? value & ((1u << width) - 1) : value;
}

} // namespace

uint32_t vrt_shift_left(uint32_t value, uint32_t shift, int width) {
    return shift > 31 ? 0 : mask_to(value << shift, width);
}

// Masking follows the shift, so bits above width can move down: 0x30 by 2 at width 4 gives 0xC.
uint32_t vrt_shift_right(uint32_t value, uint32_t shift, int width) {
    return shift > 31 ? 0 : mask_to(value >> shift, width);
}
