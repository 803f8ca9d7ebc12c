// The allocator of the whole debugger.  Outside the windowed front end a
// failed allocation pages one memory block out to disk and retries, as
// long as blocks can be paged out; only then does it give up.
#include <cstdlib>
#include <cstring>

#include "kernel/device.h"
#include "kernel/mem_store.h"

int dsp_alloc_fail_count;
int dsp_alloc_fail_skip;

namespace {

bool fail_now() {
    if (dsp_alloc_fail_count > 0 && dsp_alloc_fail_skip > 0) {
        dsp_alloc_fail_skip--;
        return false;
    }
    if (dsp_alloc_fail_count > 0) {
        dsp_alloc_fail_count--;
        return true;
    }
    return false;
}

// Prints a message as a session line of the device the user works with.
void report_on_prompt_device(const char *text) {
    dev_state *st = cur_dev_state;
    dev_debug *db = cur_dev_debug;
    const dev_type *type = cur_dev_type;
    const core_support *support = cur_core_support;
    dev_make_current(cur_dev_num);
    gui_print_line(text, 1);
    cur_dev_state = st;
    cur_dev_debug = db;
    cur_dev_type = type;
    cur_core_support = support;
}

} // namespace

void *dsp_alloc(size_t size, int zero) {
    if (gui_active) return fail_now() ? nullptr : gui_dsp_alloc(size, zero);
    if (size == 0) size = 1;
    while (true) {
        void *p = fail_now() ? nullptr : malloc(size);
        if (p) {
            if (zero) memset(p, 0, size);
            return p;
        }
        if (!mem_page_out()) break;
    }
    report_on_prompt_device("Insufficient memory: dsp_alloc");
    return nullptr;
}

void dsp_free(void *p) {
    if (gui_active)
        gui_dsp_free(p);
    else
        free(p);
}

void *dsp_realloc(void *p, size_t size) {
    if (gui_active) return fail_now() ? nullptr : gui_dsp_realloc(p, size);
    if (size == 0) size = 1;
    while (true) {
        void *q = fail_now() ? nullptr : realloc(p, size);
        if (q) return q;
        if (!mem_page_out()) break;
    }
    report_on_prompt_device("Insufficient memory: dsp_realloc");
    return nullptr;
}
