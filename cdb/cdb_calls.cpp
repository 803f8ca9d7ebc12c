// The call stack by frame number (cdb_calls.h).
#include "cdb/cdb_calls.h"

#include <string>
#include <string_view>

#include "cdb/cdb_frame.h"

namespace {

// Follows the outer links i times from the innermost frame, so 0 gives the innermost itself. A
// negative number, one past the outermost frame, or a list still empty after the build gives null,
// which each caller by number turns into its own empty answer.
cdb_frame *frame_at(int i) {
    if (i < 0) return nullptr;
    if (!cdb_innermost_frame()) cdb_build_backtrace();
    cdb_frame *f = cdb_innermost_frame();
    for (; f && i > 0; i--)
        f = f->outer;
    return f;
}

} // namespace

int cdb_frame_count() {
    if (!cdb_innermost_frame()) cdb_build_backtrace();
    int n = 0;
    for (const cdb_frame *f = cdb_innermost_frame(); f; f = f->outer)
        n++;
    return n;
}

uint32_t cdb_frame_pc(int i) {
    const cdb_frame *f = frame_at(i);
    return f ? f->pc : 0;
}

const char *cdb_frame_function(int i) {
    static std::string name;
    const cdb_frame *f = frame_at(i);
    // Cleared ahead of the early returns, since the static buffer still holds the name from the
    // previous call.
    name.clear();
    if (!f || !f->text) return name.c_str();
    // The line names the function (cut at 50 characters) or "???" between
    // " in " and " (".
    std::string_view line = f->text;
    size_t at = line.find(" in ");
    if (at == std::string_view::npos) return name.c_str();
    // Skips the four characters of " in ": "#1  p:0x1a4 in main (v=3)" leaves "main (v=3)", cut to
    // "main". Without a " (" the rest of the line is taken.
    line.remove_prefix(at + 4);
    name = line.substr(0, line.find(" ("));
    return name.c_str();
}

const char *cdb_frame_text(int i) {
    const cdb_frame *f = frame_at(i);
    return f && f->text ? f->text : "";
}

int cdb_select_frame_number(int i) {
    cdb_frame *f = frame_at(i);
    if (!f) return 0;
    cdb_select_frame(f);
    return 1;
}

int cdb_selected_frame_number() {
    const cdb_frame *sel = cdb_selected_frame();
    if (!sel) return -1;
    int n = 0;
    // The selected frame is matched by address, and no backtrace is built here. A selection that
    // is not in the present list gives -1.
    for (const cdb_frame *f = cdb_innermost_frame(); f; f = f->outer, n++)
        if (f == sel) return n;
    return -1;
}
