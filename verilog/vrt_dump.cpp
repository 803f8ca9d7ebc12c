// The value change dump ($dumpfile, $dumpvars and the writers a model's
// dump code calls) and $finish.
//
// The dump writers hand their lines to the silent diagnostic sink, so even
// an open dump file stays empty; the file is still created and closed as a
// simulation would.
#include <string>

#include "verilog/vrt_file.h"
#include "verilog/vrt_services.h"
#include "verilog/vrt_task.h"

// Keeps a single dump stream, opened under a chosen or default name, and formats value changes as
// text lines for it. The name has to be set before opening, because a stream already open is kept.
// Finishing closes the stream, after which it can be opened again.
FILE *vrt_dump_stream;

namespace {

std::string dump_name;
bool dump_name_set;

FILE *open_dump_file(const char *name) {
    FILE *f = vrt_open_file(name, "w");
    if (!f) vrt_report(stdout, "Warning: Could not open value change file \"%s\".\n", name);
    return f;
}

} // namespace

void vrt_dumpfile(const char *file, int line, const char *name) {
    // The first call wins, even with a null name, which is stored as empty.
    if (dump_name_set) {
        vrt_report(stdout, "\"%s\", %d: Warning: $dumpfile has already been set.\n", file, line);
        return;
    }
    dump_name = name ? name : "";
    dump_name_set = true;
}

void vrt_open_dump() {
    if (vrt_dump_stream) return;
    if (dump_name_set) vrt_dump_stream = open_dump_file(dump_name.c_str());
    // Also reached when the chosen name could not be opened; if this fails too, the stream stays
    // null.
    if (!vrt_dump_stream) vrt_dump_stream = open_dump_file("verilog.dump");
}

void vrt_dump_time(uint32_t time) {
    vrt_report(vrt_dump_stream, "#%d\n", int(time));
}

// Base 64, most significant digit first: 64 gives "ba". The next call overwrites the static
// result, so use it before then.
const char *vrt_dump_ident(uint32_t number) {
    static const char alphabet[] =
        "abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJKLMNOPQRSTUVWXYZ+0123456789";
    static char ident[8];
    char digits[7];
    int n = 0;
    do {
        digits[n++] = alphabet[number % 64];
        number /= 64;
    } while (number != 0 && n < 7);
    for (int i = 0; i < n; i++)
        ident[i] = digits[n - 1 - i];
    ident[n] = '\0';
    return ident;
}

// Writes bits from highest downwards, stopping at bit 0, and returns the last index written:
// highest 9 with bits 4 covers 9 to 6 and returns 6.
int vrt_dump_vector(const uint32_t *words, int highest, int bits, uint32_t base) {
    if (!words || highest < 0) return highest;
    // A scalar: bit 0 goes out under base itself, and highest returns unchanged.
    if (bits <= 0) {
        vrt_report(vrt_dump_stream, "%d%s\n", int(words[0] & 1), vrt_dump_ident(base));
        return highest;
    }
    int lowest = highest - bits + 1 < 0 ? 0 : highest - bits + 1;
    for (int i = highest; i >= lowest; i--)
        vrt_report(vrt_dump_stream, "%d%s\n", int(words[i / 32] >> (i % 32) & 1),
                   vrt_dump_ident(base + uint32_t(i)));
    return lowest;
}

void vrt_dump_lines(const char *const *lines, int count) {
    if (!vrt_dump_stream || !lines) return;
    for (int i = 0; i < count; i++)
        vrt_report(vrt_dump_stream, "%s\n", lines[i] ? lines[i] : "");
}

void vrt_close_dump() {
    if (!vrt_dump_stream) return;
    fclose(vrt_dump_stream);
    vrt_dump_stream = nullptr;
}

int vrt_finish(const char *file, int line, int level, uint32_t time) {
    vrt_close_dump();
    // Other levels only close the dump.
    if (level >= 0 && level <= 2) {
        vrt_report(stdout, "\"%s\", %d: $finish at simulation time %u.\n", file, line, time);
        vrt_finish_hook(9);
    }
    return 0;
}

int vrt_finish_hook(int value) {
    return value;
}
