// Reading the assembly source lines of a profile (see prof_source.h).
#include "profiler/prof_source.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "profiler/prof_data.h"
#include "profiler/prof_report.h"
#include "profiler/prof_trap.h"

namespace {

// ";##" followed (after blanks) by "nested" sets the profile's limit.
void note_nesting(const std::string &text)
{
    // Tests each ";##" in the line, so an earlier directive does not hide a later one. ";## nested
    // 12" skips one blank, matches in either letter case and stores 12; with no number after the
    // word, strtol gives 0.
    for (size_t at = text.find(";##"); at != std::string::npos; at = text.find(";##", at + 3)) {
        const char *p = text.c_str() + at + 3;
        p += strspn(p, " \t");
        if (strncasecmp(p, "nested", 6) == 0)
            prof_profile->nested = int32_t(strtol(p + 6, nullptr, 10));
    }
}

// Records the name before trying to open, so a file that is missing or refused is remembered and
// prof_source_fetch does not try it again.
bool open_file(prof_source_reader *r, const char *file)
{
    prof_source_close(r);
    r->name = file;
    r->line = 0;
    int64_t mtime = 0;
    // Names written on another system may separate directories with "\".
    std::string path = file;
    for (char &c : path)
        if (c == '\\')
            c = '/';
    r->f = prof_open_file(path.c_str(), "r", nullptr, prof_msg_warn, &mtime);
    // A source changed after the load file may no longer match its line numbers; equal times are
    // accepted.
    if (r->f && mtime > prof_profile->object_time) {
        prof_report_message(prof_msg_warn, "Source file %s more recent than executable", file);
        fclose(r->f);
        r->f = nullptr;
    }
    r->usable = r->f != nullptr;
    return r->usable;
}

} // namespace

bool prof_source_read_line(FILE *f, std::string *out)
{
    out->clear();
    char piece[401];
    bool got = false;
    while (fgets(piece, sizeof piece, f)) {
        got = true;
        size_t n = strlen(piece);
        bool whole = n && piece[n - 1] == '\n';
        out->append(piece, whole ? n - 1 : n);
        if (whole)
            break;
    }
    // Tested on the joined line, so "\r" and "\n" that fell into separate pieces are both dropped.
    if (!out->empty() && out->back() == '\r')
        out->pop_back();
    return got;
}

// Forgets the file pointer without closing it, so an open reader must go through prof_source_close
// first.
void prof_source_reset(prof_source_reader *r)
{
    r->f = nullptr;
    r->name.clear();
    r->usable = false;
    r->line = 0;
    r->text.clear();
}

void prof_source_close(prof_source_reader *r)
{
    if (r->f)
        fclose(r->f);
    r->f = nullptr;
    r->usable = false;
}

void prof_source_fetch(prof_source_reader *r, const char *file, int32_t line, bool marked,
                       prof_source_line *out)
{
    *out = prof_source_line{.file = file, .line = line, .label = nullptr, .directive = nullptr,
                            .dc_ds = 0};
    if (!file || !*file)
        return;
    // A file that could not be used is not tried again for the lines after.
    bool same = r->name == file;
    if (!same || (r->usable && line < r->line)) {
        if (!open_file(r, file))
            return;
    } else if (!r->usable) {
        return;
    }
    while (r->line < line) {
        if (!prof_source_read_line(r->f, &r->text)) {
            // Past the end, the reader counts as standing at the requested line with empty text,
            // so asking for that line again finds nothing.
            r->text.clear();
            r->line = line;
            return;
        }
        r->line++;
        note_nesting(r->text);
    }
    if (r->line != line)
        return;
    const std::string &t = r->text;
    const char *sep = " \t\n\r";
    size_t start = t.find_first_not_of(sep);
    // A letter in the first column starts a label, which is stepped over: in "buf ds 4" the token
    // becomes "ds" and sets the flag.
    if (start != std::string::npos && start == 0 && isalpha(static_cast<unsigned char>(t[0]))) {
        size_t label_end = t.find_first_of(sep);
        start = label_end == std::string::npos ? label_end : t.find_first_not_of(sep, label_end);
    }
    if (start != std::string::npos) {
        size_t end = t.find_first_of(sep, start);
        std::string token = t.substr(start, end == std::string::npos ? end : end - start);
        if (marked)
            out->label = prof_arena_strdup(&prof_profile->arena, token.c_str());
        out->dc_ds = strcasecmp(token.c_str(), "dc") == 0 || strcasecmp(token.c_str(), "ds") == 0;
    }
    size_t d = t.find(";##");
    if (d != std::string::npos)
        out->directive = t.c_str() + d;
}
