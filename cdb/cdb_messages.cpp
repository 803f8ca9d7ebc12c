// Message routing and allocation of the C debugger.  Parse-time messages
// become the command's pending error (through the assembler-expression
// error report, so the one-line assembler sees the failure too); evaluation
// messages and internal errors go to the front end's error report.  The
// quiet flag silences all of them while breakpoint conditions and watch
// lists are evaluated behind the user's back.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/dexp.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "fe/fe_output.h"
#include "kernel/mem_store.h"
#include "platform/text_copy.h"

int cdb_quiet;
char cdb_message[cdb_message_size];

void cdb_set_quiet(int flag) {
    cdb_quiet = flag ? 1 : 0;
}

void cdb_set_error(const char *text) {
    if (!text || cdb_quiet) return;
    // The text may be cdb_message itself (a caller that composed in it).
    char copy[cdb_message_size];
    text_copy_cut(copy, sizeof copy, text);
    if (copy[0]) copy[0] = static_cast<char>(toupper(static_cast<unsigned char>(copy[0])));
    memcpy(cdb_message, copy, sizeof copy);
    dexp_error(cdb_message);
}

static void report(const char *text) {
    char line[cdb_message_size];
    snprintf(line, sizeof line, "C error: %s", text);
    memcpy(cdb_message, line, sizeof line);
    gui_report_error(cdb_message);
}

void cdb_error(const char *text) {
    if (!text || cdb_quiet) return;
    report(text);
}

// The formatted forms: composed, cut at 255 characters, then routed.
__attribute__((format(printf, 2, 0))) static void route_formatted(void (*route)(const char *), const char *fmt,
                                                                va_list ap) {
    char text[cdb_message_size];
    vsnprintf(text, sizeof text, fmt, ap);
    route(text);
}

void cdb_set_errorf(const char *fmt, ...) {
    if (cdb_quiet) return;
    va_list ap;
    va_start(ap, fmt);
    route_formatted(cdb_set_error, fmt, ap);
    va_end(ap);
}

void cdb_errorf(const char *fmt, ...) {
    if (cdb_quiet) return;
    va_list ap;
    va_start(ap, fmt);
    route_formatted(cdb_error, fmt, ap);
    va_end(ap);
}

void cdb_internal_error(const char *file, int line) {
    if (!file || cdb_quiet) return;
    char text[cdb_message_size];
    snprintf(text, sizeof text, "internal error, please report (file %s, line %d)", file, line);
    report(text);
}

void cdb_warning(const char *) {}

void *cdb_alloc(size_t size) {
    return dsp_alloc(size, 0);
}
void *cdb_realloc(void *block, size_t size) {
    return dsp_realloc(block, size);
}
void cdb_free(void *block) {
    dsp_free(block);
}

void cdb_reset() {
    cdb_quiet = 0;
    cdb_message[0] = 0;
    cdb_nodes_parse_failed();
    cdb_use_eval_context(nullptr);
    cdb_clear_node_stack();
    cdb_scope_block = -1;
    cdb_scope_func = -1;
    cdb_params = *cdb_target_of(714);
}
