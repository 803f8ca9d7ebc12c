// The command-line options of a stand-alone model and what a model reset
// asks of the run-time.
//
//   model [-init 0|1|seed] [+userstring] [-no_check]
//
// "-init" is accepted and has no effect beyond the warning at reset.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "verilog/vrt_services.h"
#include "verilog/vrt_task.h"

int vrt_argc;
const char *const *vrt_argv;
int32_t vrt_init_value;
int vrt_init_given;
int vrt_no_check;

namespace {

// Decimal as atoi reads it, clamped to 32 bits instead of overflowing.
int32_t to_int32(const char *text) {
    long long v = strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

const char *arg_at(int i) {
    return vrt_argv && i >= 0 && i < vrt_argc ? vrt_argv[i] : nullptr;
}

} // namespace

int vrt_parse_options() {
    vrt_init_value = 0;
    vrt_init_given = 0;
    bool bad = false;
    int i = 1;
    for (; i < vrt_argc; i++) {
        const char *a = arg_at(i);
        if (!a || (a[0] != '-' && a[0] != '+')) break;
        if (a[0] == '+') continue;
        if (strcmp(a, "-init") == 0) {
            const char *value = arg_at(i + 1);
            if (!value) {
                bad = true;
                break;
            }
            vrt_init_value = to_int32(value);
            vrt_seed_hook(vrt_init_value);
            vrt_init_given = 1;
            i++;
        } else if (strcmp(a, "-no_check") == 0) {
            vrt_no_check = 1;
        } else {
            vrt_report(stdout, "Warning: Unrecognized option \"%s\" ignored.\n", a);
        }
    }
    if (!bad && i >= vrt_argc) return 0;
    const char *name = arg_at(0);
    vrt_report(stdout, "Usage: %s [-init 0|1|seed] [+userstring] [-no_check]\n", name ? name : "");
    return 1;
}

void vrt_seed_hook(int32_t) {}

const char *vrt_scan_plusarg(const char *prefix) {
    if (!prefix || !*prefix) return nullptr;
    size_t len = strlen(prefix);
    for (int i = 1; i < vrt_argc; i++) {
        const char *a = arg_at(i);
        if (a && a[0] == '+' && strncmp(a + 1, prefix, len) == 0) return a + 1 + len;
    }
    return nullptr;
}

void vrt_model_reset() {
    if (vrt_init_given) fputs("Warning: Unsupported initialization attempt ignored.\n", stdout);
    vrt_channels[0] = stdout;
}
