// The report files of the profile and the order of its sections.
#include "profiler/prof_report.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "commands/objfile/obj_replace.h"
#include "kernel/device.h"
#include "profiler/prof_data.h"
#include "profiler/prof_output.h"
#include "profiler/prof_trap.h"

namespace {

bool reads(const char *mode)
{
    return strcmp(mode, "r") == 0 || strcmp(mode, "rb") == 0;
}

// Only the first two characters count, so "r+b" appends too, while reads() needs an exact "r" or
// "rb"; no mode satisfies both.
bool appends(const char *mode)
{
    return strncmp(mode, "r+", 2) == 0;
}

// The path with its extension replaced by new_ext (when given).
std::string with_extension(const char *path, const char *new_ext)
{
    std::string name = path ? path : "";
    if (new_ext) {
        size_t dot = name.find_last_of('.');
        // A dot followed by a path separator belongs to a directory, not to an extension:
        // "out.d/prog" with ".ps" becomes "out.d/prog.ps", where cutting at the dot would give
        // "out.ps".
        if (dot != std::string::npos && name.find_first_of("/\\", dot) == std::string::npos)
            name.erase(dot);
        name += new_ext;
    }
    return name;
}

} // namespace

FILE *prof_open_file(const char *path, const char *mode, const char *new_ext, int level,
                     int64_t *mtime)
{
    std::string name = with_extension(path, new_ext);
    std::string open_name = name;
    char found[256];
    // The size test keeps the search to names that fit `found` with their terminator. A longer
    // name, or one the search does not find, is opened as given.
    if ((reads(mode) || appends(mode)) && name.size() < sizeof found &&
        dbg_path_find(name.c_str(), nullptr, found))
        open_name = found;
    // "r+b" does not create a file, so appending to a missing one fails here. The binary modes
    // keep the "\r\n" line ends as they are written.
    FILE *f = fopen(open_name.c_str(), reads(mode) ? "rb" : appends(mode) ? "r+b" : "wb");
    if (!f) {
        prof_report_message(level, "Failed to open file %s", name.c_str());
        return nullptr;
    }
    // An "r+b" stream starts at offset 0, so without this seek the first write would overwrite the
    // old contents.
    if (appends(mode) && fseek(f, 0, SEEK_END) != 0) {
        fclose(f);
        prof_report_message(prof_msg_abandon, "Failed to open file %s", name.c_str());
        return nullptr;
    }
    if (reads(mode) && mtime) {
        // The time is taken from the open stream, not the path, so it belongs to the very file
        // that will be read.
        struct stat sb;
        if (fstat(fileno(f), &sb) != 0) {
            fclose(f);
            return nullptr;
        }
        *mtime = int64_t(sb.st_mtime);
    }
    return f;
}

FILE *prof_open_output(obj_out *o, const char *path, const char *new_ext, bool append)
{
    std::string name = with_extension(path, new_ext);
    if (obj_out_open(o, name.c_str(), append) != 0)
        prof_report_message(prof_msg_abandon, "Failed to open file %s (%s)", name.c_str(),
                            strerror(errno));
    return o->f;
}

void prof_report_open(prof_data *d)
{
    prof_output_open(d->object_path, d->output_path, d->file_mode);
}

int prof_report_close(std::string *failed_path)
{
    return prof_output_close(failed_path);
}

void prof_report_line(const char *text)
{
    // Passing the text as an argument keeps its percent signs literal, and prof_plain_text does
    // the same for its control bytes.
    prof_log_message("%s\r\n", prof_plain_text(text).c_str());
}

void prof_report_sections(prof_data *d)
{
    bool dynamic = d->state == ps_dynamic;
    if (!dynamic)
        prof_log_message("\r\nNo instructions executed - Static report only\r\n");
    prof_report_basic(d);
    if (dynamic) {
        prof_report_data_refs(d);
        prof_report_symbol_refs(d);
    }
    // Each listing is written twice, first with by_percentage false.
    for (bool by_percentage : {false, true})
        prof_report_occurrences(d, by_percentage);
    for (bool by_percentage : {false, true})
        prof_report_loops(d, by_percentage);
    prof_report_moves(d);
    if (dynamic) {
        prof_report_modes(d);
        prof_report_subroutines(d);
        prof_report_coverage(d);
    }
}
