// The code coverage report: the program's assembly sources listed line by
// line with what every line's instructions did (passes, conditional
// passes, cycles, stalls and the cycles of repeats).  Without a nesting
// limit the instruction records go by file and line and the records of one
// line are summed ("<join>"); with one (";## nested N") they go in the
// order they were made, the listing follows the sources' includes and
// every record of a line is shown with its own counters.  A source that
// cannot be used is reconstructed from the disassembly.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core_support.h"
#include "kernel/device.h"
#include "profiler/prof_data.h"
#include "profiler/prof_output.h"
#include "profiler/prof_report.h"
#include "profiler/prof_source.h"
#include "profiler/prof_trap.h"

namespace {

using ull = unsigned long long;

// The columns of the PostScript listing.
constexpr int col_line = 20, col_address = 62, col_loop = 102, col_cycles = 138,
              col_passes = 200, col_source = 260;

struct cov_counts {
    ull passes, cond, cycles, stalls, repeat;
    uint32_t address;
    int records;
};

void add_record(cov_counts *c, const prof_insn_rec *r)
{
    if (c->records++ == 0)
        c->address = r->insn.address;
    c->passes += r->passes;
    c->cond += r->cond_passes;
    c->cycles += r->cycles;
    c->stalls += r->stalls;
    c->repeat += r->repeat_cycles;
}

cov_counts counts_of(const prof_insn_rec *r)
{
    cov_counts c{};
    add_record(&c, r);
    return c;
}

std::string without_line_end(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

std::string disassembly(const prof_insn_rec *r)
{
    const char *t = cur_core_support->prof_classes->disassemble(&r->insn);
    return without_line_end(t ? t : "");
}

void column(int at)
{
    prof_log_message("\201\203C%d\203", at);
}

// One line of the listing: a source line (number, text) or a reconstructed
// one (text from the disassembly), with the counters of its instructions
// or without.
void coverage_line(int32_t line, const std::string &text, const cov_counts *c, bool reconstructed)
{
    column(col_line);
    if (reconstructed)
        prof_log_message("%8s", "");
    else
        prof_log_message("[%04d]%2s", int(line), "");
    if (!c) {
        prof_log_message("\200\203P 38\203");
    } else {
        column(col_address);
        if (c->records == 1)
            prof_log_message("%06lX", (unsigned long)c->address);
        else
            prof_log_message("<join>");
        prof_log_message("%2s", "");
        column(col_loop);
        if (c->repeat)
            prof_log_message("\203N4%4llu\203", c->repeat);
        else
            prof_log_message("\200%4s", "");
        prof_log_message("\200%2s", "");
        column(col_cycles);
        prof_log_message("\203N4%4llu\203", c->cycles);
        if (c->stalls)
            prof_log_message("/\203N-4%-4llu\203", c->stalls);
        else
            prof_log_message("%5s", "");
        prof_log_message("%3s", "");
        column(col_passes);
        prof_log_message("\203N4%4llu\203", c->passes);
        if (c->cond)
            prof_log_message("/\203N-4%-4llu\203", c->cond);
        else
            prof_log_message("%5s", "");
        prof_log_message("%2s", "");
    }
    column(col_source);
    std::string shown = reconstructed ? "//" + (text.size() > 2 ? text.substr(2) : "") : text;
    prof_log_message("%s\r\n", prof_plain_text(shown.c_str()).c_str());
}

// An open source of the listing.
struct cov_file {
    std::string name;
    FILE *f = nullptr;
    int32_t line = 0; // lines read
};

bool is_c_source(const std::string &name)
{
    size_t n = name.size();
    return n >= 2 && name[n - 2] == '.' && (name[n - 1] == 'c' || name[n - 1] == 'C');
}

std::string base_name(const std::string &path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file an "include" line names, or "".
std::string included_file(const std::string &t)
{
    size_t p = 0;
    if (!t.empty() && t[0] != ' ' && t[0] != '\t')
        p = t.find_first_of(" \t");
    if (p == std::string::npos)
        return "";
    p = t.find_first_not_of(" \t", p);
    if (p == std::string::npos || strncasecmp(t.c_str() + p, "include", 7) != 0)
        return "";
    p = t.find_first_not_of(" \t", p + 7);
    if (p == std::string::npos || (t[p] != '\'' && t[p] != '"'))
        return "";
    size_t end = t.find(t[p], p + 1);
    return end == std::string::npos ? "" : t.substr(p + 1, end - p - 1);
}

class cov_listing {
  public:
    cov_listing(prof_data *d, bool follow_includes) : d_(d), includes_(follow_includes) {}
    ~cov_listing()
    {
        for (cov_file &f : stack_)
            if (f.f)
                fclose(f.f);
    }

    // Lists the record's line: passes the lines before it.  Returns false
    // when the line has no source text (reconstructed).
    bool reach(const char *file, int32_t line, std::string *text)
    {
        std::string name = file ? file : "";
        for (;;) {
            if (!stack_.empty() && same_file(stack_.back().name, name))
                return pass_to(line, text);
            if (on_stack(name)) {
                end_file();
                continue;
            }
            // A file not yet open: an include ahead in this file may name it.
            if (includes_ && !stack_.empty() && stack_.back().f && seek_include())
                continue;
            while (!stack_.empty())
                end_file();
            start_file(name);
        }
    }

    void finish()
    {
        while (!stack_.empty())
            end_file();
    }

    void start_main(const char *file)
    {
        if (file && *file)
            start_file(file);
    }

  private:
    prof_data *d_;
    bool includes_;
    std::vector<cov_file> stack_;

    // An include names its file as written in the source, the load file
    // perhaps with its directory.
    bool same_file(const std::string &a, const std::string &b) const
    {
        return a == b || (includes_ && base_name(a) == base_name(b));
    }
    bool on_stack(const std::string &name) const
    {
        for (const cov_file &f : stack_)
            if (same_file(f.name, name))
                return true;
        return false;
    }

    void start_file(const std::string &name)
    {
        cov_file f;
        f.name = name;
        std::string path = name;
        for (char &c : path)
            if (c == '\\')
                c = '/';
        if (is_c_source(name)) {
            prof_report_message(prof_msg_report, "File %s, C sources not supported. suggesting",
                                name.c_str());
        } else if (!name.empty()) {
            int64_t mtime = 0;
            f.f = prof_open_file(path.c_str(), "r", nullptr, prof_msg_report, &mtime);
            if (f.f && mtime > d_->object_time) {
                prof_report_message(prof_msg_report, "Source file %s more recent than executable",
                                    name.c_str());
                fclose(f.f);
                f.f = nullptr;
            }
        }
        prof_log_message("****** %s file '%s'\r\n", f.f ? "START" : "RECONSTRUCT",
                         prof_plain_text(name.c_str()).c_str());
        stack_.push_back(f);
    }

    // Lists the rest of the innermost file and its END line.
    void end_file()
    {
        cov_file &f = stack_.back();
        std::string t;
        while (f.f && prof_source_read_line(f.f, &t))
            coverage_line(++f.line, t, nullptr, false);
        prof_log_message("****** END file '%s'\r\n", prof_plain_text(f.name.c_str()).c_str());
        if (f.f)
            fclose(f.f);
        stack_.pop_back();
    }

    // The next line of the innermost file; on a failure the warning and
    // the file is given up.
    bool next_line(std::string *t)
    {
        cov_file &f = stack_.back();
        if (!f.f)
            return false;
        if (!prof_source_read_line(f.f, t)) {
            prof_report_message(prof_msg_report, "Failed to read from file %s", f.name.c_str());
            fclose(f.f);
            f.f = nullptr;
            return false;
        }
        f.line++;
        return true;
    }

    bool pass_to(int32_t line, std::string *text)
    {
        for (;;) {
            cov_file &f = stack_.back();
            if (!f.f || line <= f.line)
                return false;
            std::string t;
            if (!next_line(&t))
                return false;
            if (stack_.back().line == line) {
                *text = t;
                return true;
            }
            coverage_line(stack_.back().line, t, nullptr, false);
            std::string inc = includes_ ? included_file(t) : "";
            if (!inc.empty()) {
                std::string outer = stack_.back().name;
                start_file(inc);
                // The record is in the outer file: the include is listed whole.
                while (stack_.back().name != outer)
                    end_file();
            }
        }
    }

    // Passes lines up to the next include and opens it; false when the
    // file ends first.
    bool seek_include()
    {
        std::string t;
        while (next_line(&t)) {
            coverage_line(stack_.back().line, t, nullptr, false);
            std::string inc = included_file(t);
            if (!inc.empty()) {
                start_file(inc);
                return true;
            }
        }
        return false;
    }
};

// Records of one source line; line 0 (code of a C section before its
// first line start) is no line, and its records stand alone.
bool same_line(const prof_insn_rec *a, const prof_insn_rec *b)
{
    bool same_file = a->file == b->file || (a->file && b->file && strcmp(a->file, b->file) == 0);
    return same_file && a->line == b->line && (a->line != 0 || a == b);
}

void list_flat(cov_listing &l, const std::vector<prof_insn_rec *> &recs)
{
    for (size_t i = 0; i < recs.size();) {
        cov_counts c{};
        size_t j = i;
        while (j < recs.size() && same_line(recs[i], recs[j]))
            add_record(&c, recs[j++]);
        std::string text;
        bool source = l.reach(recs[i]->file, recs[i]->line, &text);
        coverage_line(recs[i]->line, source ? text : disassembly(recs[i]), &c, !source);
        i = j;
    }
}

void list_nested(cov_listing &l, const std::vector<prof_insn_rec *> &recs, int32_t limit)
{
    for (size_t i = 0; i < recs.size();) {
        size_t j = i;
        while (j < recs.size() && same_line(recs[i], recs[j]))
            j++;
        std::string text;
        bool source = l.reach(recs[i]->file, recs[i]->line, &text);
        if (j - i == 1) {
            cov_counts c = counts_of(recs[i]);
            coverage_line(recs[i]->line, source ? text : disassembly(recs[i]), &c, !source);
        } else {
            if (source)
                coverage_line(recs[i]->line, text, nullptr, false);
            size_t shown = limit != 0 && j - i > size_t(limit) ? size_t(limit) : j - i;
            for (size_t k = i; k < i + shown; k++) {
                cov_counts c = counts_of(recs[k]);
                coverage_line(recs[k]->line, disassembly(recs[k]), &c, true);
            }
            if (shown < j - i) {
                column(col_address);
                prof_log_message("\200%8s", "");
                prof_log_message("<....>%2s\r\n", "");
            }
        }
        i = j;
    }
}

// The main source: that of the first section that names one.
const char *main_source(const prof_data *d)
{
    if (d->main_source && *d->main_source)
        return d->main_source;
    for (int32_t i = 1; d->section_files && i <= d->section_count; i++)
        if (d->section_files[i] && *d->section_files[i])
            return d->section_files[i];
    return nullptr;
}

void listing(prof_data *d)
{
    bool nested = d->nested >= 0;
    prof_tree_rekey(d->insns, nested ? order_insn_seq : order_insn_line, 1);
    std::vector<prof_insn_rec *> known, created;
    for (prof_insn_rec *r : prof_tree_elements<prof_insn_rec>(d->insns))
        (r->insn.flags & pi_created_in_run ? created : known).push_back(r);
    cov_listing l(d, nested);
    if (nested) {
        l.start_main(main_source(d));
        list_nested(l, known, d->nested);
    } else {
        list_flat(l, known);
    }
    l.finish();
    if (created.empty())
        return;
    prof_log_message("Note : new instructions were created during the run\r\n");
    for (const prof_insn_rec *r : created) {
        cov_counts c = counts_of(r);
        coverage_line(r->line, disassembly(r), &c, true);
    }
}

} // namespace

void prof_report_coverage(prof_data *d)
{
    prof_log_title("Code Coverage Report");
    prof_ps_font(font_push, 2, 6);
    constexpr struct {
        int at;
        const char *head;
    } heads[] = {
        {.at = col_line, .head = "line no."},
        {.at = col_address, .head = "address"},
        {.at = col_loop, .head = "loop cycles"},
        {.at = col_cycles, .head = "cycles/stall"},
        {.at = col_passes, .head = "pass/cond_pass"},
        {.at = col_source, .head = "assembly source"},
    };
    for (const auto &h : heads)
        prof_log_message("\201\203C%d\203%s", h.at, h.head);
    prof_ps_font(font_pop);
    prof_log_message("\200\r\n%-8s%-8s%-7s%-12s%-11s%13s\r\n", "line", "address", "loop",
                     "cyc/stall", "passes:", "source");
    prof_log_message("\200%-8s%-8s%-7s%-12s%-11s\r\n", "", "", "", "", "all/cond");
    prof_log_message("\r\n");
    if (!prof_trap_run([&] { listing(d); }))
        prof_log_message("\r\nCode coverage report aborted\r\n");
}
