// The report writer: one formatted line goes to the paged text file and to
// the PostScript copy (see prof_output.h).  The PostScript copy draws with
// the procedures of its prolog: "sg" starts a page at the top margin, "nl"
// and "hl" advance by a line and half a line, "sc" moves along the line,
// "da" draws a rule as wide as a run of hyphens, "nf" selects a font and
// sets the line height to its size plus 2; the call-graph drawings use the
// rest.
#include "profiler/prof_output.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/objfile/obj_replace.h"
#include "fe/fe_windows.h"
#include "profiler/prof_report.h"
#include "profiler/prof_trap.h"

// The report asks this pointer for the time once per opening, and the result serves both the
// header date and the srand seed. A replacement that returns a fixed time therefore repeats the
// date and the seed behind the drawing's random offsets.
time_t (*prof_clock)() = [] { return time(nullptr); };

namespace {

// The header counts as 2 lines and the break comes when the count passes 58, so a text page holds
// 57 lines of body. The PostScript count is 2 after its header and the page ends on reaching 63,
// which gives 61 lines.
constexpr int text_page_lines = 58;
constexpr int ps_page_lines = 63;
constexpr size_t ps_text_max = 120;
constexpr int font_stack_size = 20;

// Marker bytes. The first three count as the first byte of a line and choose where it goes; 0x83
// may stand anywhere and encloses a command: 0x83, a letter, its field, 0x83.
constexpr unsigned char only_text = 0x80;
constexpr unsigned char only_ps = 0x81;
constexpr unsigned char raw_ps = 0x82;
constexpr unsigned char command = 0x83;

// Callers of prof_ps_font pass positions in this table, so the order matters: 2 is the bold of
// titles, 6 the italic that starts at a semicolon.
constexpr const char *font_names[] = {
    "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Courier",
    "Courier-Bold", "Courier-Oblique",  "Times-Italic",
};
constexpr int font_count = int(sizeof font_names / sizeof font_names[0]);

constexpr const char *prolog[] = {
    "%!PS-Adobe-1.0",
    "%%PageOrder: Ascend",
    "%%BeginProlog",
    "/TM 770 def /BM 0 def /LM 25 def /RM 612 def",
    "/sh {show} def",
    "/sp {showpage} def",
    "/sg {LM TM moveto} def",
    "/nl {currentpoint exch pop CHARHIGHT sub LM exch moveto} def",
    "/li {newpath moveto lineto stroke} def",
    "/hl {currentpoint exch pop CHARHIGHT 2 idiv sub LM exch moveto} def",
    "/sc {currentpoint exch pop moveto} def",
    "/nf {2 add /CHARHIGHT exch def findfont CHARHIGHT 2 sub      scalefont setfont} def",
    "/da {dup /s exch string def 1 sub -1 0 {s exch 45 put} for s stringwidth      0 CHARHIGHT 3 "
    "idiv rmoveto rlineto 0 CHARHIGHT 3 idiv neg rmoveto      currentpoint stroke moveto} def",
    "/cp {2 copy newpath 0 setgray 2 0 360 arc fill moveto 0 exch rmoveto      dup stringwidth pop "
    "2 div neg 0 rmoveto sh stroke} def",
    "/ar {newpath moveto lineto atan /angle exch def      angle rotate -2 -3 rlineto +2 +3 rmoveto "
    "-2 +3 rlineto      angle neg rotate stroke} def",
    "/ra {newpath moveto -6 0 rmoveto 12 0 rlineto      -2 -3 rlineto +2 +3 rmoveto -2 +3 rlineto "
    "stroke} def",
    "/ia {newpath moveto -6 0 rmoveto -5 +3 rlineto +5 -3 rmoveto -5 -3      rlineto +5 +3 rmoveto "
    "6 sub neg 0 rlineto 0 exch rlineto stroke} def",
    "/rv {newpath 6 90 360 arc      -2 -3 rlineto +2 +3 rmoveto +1 -3 rlineto stroke} def",
    "/rc {3 copy newpath 5 0 360 arc 1 eq {fill} if stroke      moveto pop 8 -2 rmoveto sh} def",
    "%%EndProlog",
};
// Some procedures are split over adjacent literals, which the language joins. A comma forgotten
// between two entries would join them just as quietly; the count catches that.
static_assert(sizeof prolog / sizeof prolog[0] == 20);

struct font_entry {
    int size;
    int font;
};

struct output_state {
    FILE *text = nullptr; // the streams of text_out and ps_out
    FILE *ps = nullptr;
    // The report and its copy are written under temporary names beside
    // their targets and renamed over them when complete: a report that
    // fails (a full disk) leaves the older one as it was.
    obj_out text_out, ps_out;
    std::string date, version, object;
    int text_line = 0, text_col = 0, text_page = 0;
    int ps_line = 0, ps_page = 0;
    // Set when a page is full or a form feed came. The page itself starts only when the next byte
    // arrives, so a report that ends exactly at a page's foot gets no empty last page.
    bool new_page = false;
    std::string pending; // PostScript text not yet shown
    bool comment = false;
    font_entry fonts[font_stack_size] = {};
    // Index of the font in use, -1 while the stack is empty.
    int top = -1;
};
// Both writers and the font calls share this one state, so one report can be open at a time.
output_state out;

std::string vformat(const char *fmt, va_list ap)
{
    va_list again;
    // The first vsnprintf uses up ap, so the second pass for a long line needs its own copy. Text
    // of up to 255 characters fits the small buffer; from 256 on the string is sized to the length
    // reported plus the terminator, which is cut off again. A formatting error gives an empty
    // string.
    va_copy(again, ap);
    char small[256];
    int n = vsnprintf(small, sizeof small, fmt, ap);
    std::string s;
    if (n < 0) {
        va_end(again);
        return s;
    }
    if (size_t(n) < sizeof small) {
        s.assign(small, size_t(n));
    } else {
        s.resize(size_t(n) + 1);
        vsnprintf(s.data(), s.size(), fmt, again);
        s.resize(size_t(n));
    }
    va_end(again);
    return s;
}

// The standard 24-character time text.
std::string time_text(time_t t)
{
    static constexpr const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm tm {};
    localtime_r(&t, &tm);
    char s[64];
    // The fields add up to 24 characters because the day is padded to three places, so day 5
    // follows the month as two spaces and the digit. The remainders keep both table indexes in
    // range.
    snprintf(s, sizeof s, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[tm.tm_wday % 7],
             months[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
             tm.tm_year + 1900);
    return s;
}

// " Version " and the word before the banner's last word.
std::string version_text()
{
    std::string b = sim_banner;
    size_t end = b.find_last_of(' ');
    std::string word;
    if (end != std::string::npos) {
        size_t start = b.find_last_of(' ', end - 1);
        word = b.substr(start == std::string::npos ? 0 : start + 1,
                        end - (start == std::string::npos ? 0 : start + 1));
    }
    return " Version " + word + " ";
}

// A command's text: from after its letter up to the closing byte or the
// end of the line.  Moves `p` past the command.
std::string command_field(const char *&p)
{
    const char *start = p;
    // Without a closing byte the field takes the rest of the line, and p stays on the terminator
    // so that the caller's loop still sees the end.
    while (*p && static_cast<unsigned char>(*p) != command)
        p++;
    std::string f(start, size_t(p - start));
    if (*p)
        p++;
    return f;
}

// The character and count of a 'P' command.
bool repeat_field(const char *&p, char *c, int *count)
{
    // The character is taken before the closing byte is looked for, so it may itself be 0x83.
    // prof_plain_text depends on this.
    if (!*p)
        return false;
    *c = *p++;
    std::string n = command_field(p);
    *count = atoi(n.c_str());
    return true;
}

// Text file.

void text_raw(const char *s)
{
    if (out.text)
        fputs(s, out.text);
}

void text_page_break()
{
    // Clearing both counts makes the next character write the header of the new page.
    text_raw("\f\r\n");
    out.text_line = 0;
    out.text_col = 0;
}

void text_char(char c)
{
    // The header is written on demand, by the first character of a page. It goes out through
    // text_raw, which counts nothing, so its two lines are entered by hand. Two form feeds in a
    // row give a page with only a header.
    if (out.text_line == 0 && out.text_col == 0) {
        std::string h = "Quillon Profiler" + out.version + out.date + " " + out.object + " Page " +
                        std::to_string(++out.text_page) + "\r\n\r\n";
        text_raw(h.c_str());
        out.text_line = 2;
    }
    switch (c) {
    case '\t':
        for (int i = 0; i < 8; i++)
            text_char(' ');
        break;
    case '\n':
        if (out.text)
            fputc('\n', out.text);
        if (++out.text_line > text_page_lines)
            text_page_break();
        break;
    case '\f':
        text_page_break();
        break;
    default:
        if (out.text)
            fputc(c, out.text);
        out.text_col++;
        break;
    }
}

// PostScript file.

void ps_raw(const char *s)
{
    if (out.ps)
        fputs(s, out.ps);
}

// Makes a PostScript string literal. Parentheses and backslashes get a backslash, and bytes
// outside printable ASCII become three octal digits, as \015 for a carriage return; the fixed
// length keeps a digit that follows from being read as part of the code.
std::string ps_string(const std::string &text)
{
    std::string s = "(";
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '(' || c == ')' || c == '\\') {
            s += '\\';
            s += ch;
        } else if (c < 0x20 || c > 0x7e) {
            char oct[8];
            snprintf(oct, sizeof oct, "\\%03o", c);
            s += oct;
        } else {
            s += ch;
        }
    }
    return s + ")";
}

void ps_flush()
{
    // Text is gathered so that a run of characters becomes one "sh". Whatever moves the position
    // or changes the font must flush first, or the waiting text would be drawn in the wrong place
    // or font.
    if (out.pending.empty())
        return;
    std::string s = ps_string(out.pending) + " sh \r\n";
    ps_raw(s.c_str());
    out.pending.clear();
}

void ps_select()
{
    if (out.top < 0)
        return;
    const font_entry &f = out.fonts[out.top];
    char s[64];
    snprintf(s, sizeof s, "/%s %d nf\r\n", font_names[f.font], f.size);
    ps_raw(s);
}

void ps_char(char c)
{
    switch (c) {
    case '\t':
        for (int i = 0; i < 8; i++)
            ps_char(' ');
        break;
    case '\n':
        ps_flush();
        ps_raw("nl ");
        // The italic of a comment lasts to the end of its line. The pop undoes the single push
        // made at the first semicolon.
        if (out.comment) {
            out.comment = false;
            prof_ps_font(font_pop);
        }
        if (++out.ps_line >= ps_page_lines)
            out.new_page = true;
        break;
    case '\f':
        ps_flush();
        out.new_page = true;
        break;
    case ';':
        // Only the first semicolon of a line pushes the font; a second push would be left on the
        // stack, as the newline pops once. The semicolon itself is then stored like other text, in
        // the new font.
        if (!out.comment) {
            prof_ps_font(font_push_font, 6);
            out.comment = true;
        }
        [[fallthrough]];
    default:
        // Characters beyond 120 in one run are dropped. The limit starts afresh after each flush,
        // so a column command allows another 120.
        if (out.pending.size() < ps_text_max)
            out.pending += c;
        break;
    }
}

void ps_page_header()
{
    // Cleared before anything is written, so that the byte which caused this header does not start
    // another page. The header's characters go straight to ps_char, which makes no page check.
    out.new_page = false;
    // "sp" prints the page just finished, so it is left out before page 1, whose page comment
    // prof_output_open has already written.
    if (++out.ps_page > 1) {
        char s[64];
        snprintf(s, sizeof s, "sp \r\n%%%%Page: %d \r\n", out.ps_page);
        ps_raw(s);
    }
    ps_raw("sg ");
    // The newline at the end of the header raises this to 2.
    out.ps_line = 1;
    prof_ps_font(font_push, 1, 10);
    std::string h = "Quillon Profiler" + out.version + out.date + " " + out.object + " Page " +
                    std::to_string(out.ps_page) + "\r\n";
    for (char c : h)
        ps_char(c);
    prof_ps_font(font_pop);
    ps_raw("hl ");
}

void ps_column(int at)
{
    ps_flush();
    char s[32];
    snprintf(s, sizeof s, "%d sc ", at);
    ps_raw(s);
}

void ps_rule(int width)
{
    ps_flush();
    char s[32];
    snprintf(s, sizeof s, "%d da ", width);
    ps_raw(s);
}

void ps_before()
{
    if (out.new_page)
        ps_page_header();
}

// What one of the two files makes of the pieces of a line.
struct line_sink {
    unsigned char skipped;    // the first byte that sends a line to this file alone
    void (*before)();         // before each byte, or null
    void (*put)(char c);
    void (*column)(int at);   // null: positions are not shown
    void (*rule)(int width);  // null: a rule is a run of hyphens
};

constexpr line_sink text_sink = {
    .skipped = only_text, .before = nullptr, .put = text_char, .column = nullptr, .rule = nullptr};
constexpr line_sink ps_sink = {
    .skipped = only_ps, .before = ps_before, .put = ps_char, .column = ps_column, .rule = ps_rule};

// Writes the line's characters and commands; a command cut short by the
// end of the line ends it.
void write_line(const char *line, const line_sink &sink)
{
    for (const char *p = line; *p;) {
        // Checked for each byte because a newline inside the line may have filled the page.
        if (sink.before)
            sink.before();
        unsigned char c = static_cast<unsigned char>(*p++);
        if (c == sink.skipped)
            continue;
        if (c != command) {
            sink.put(char(c));
            continue;
        }
        char letter = *p;
        if (!letter)
            break;
        p++;
        if (letter == 'N') {
            for (char x : prof_squeeze(command_field(p).c_str()))
                sink.put(x);
        } else if (letter == 'C') {
            // The field is read even where positions are not shown; otherwise its digits would be
            // printed as text.
            int at = atoi(command_field(p).c_str());
            if (sink.column)
                sink.column(at);
        } else {
            char x;
            int count;
            if (!repeat_field(p, &x, &count))
                break;
            // Any letter other than N and C is handled as a repeat. The command P with a hyphen
            // and 40 becomes "40 da" in the PostScript copy and 40 hyphens in the text file.
            if (x == '-' && sink.rule) {
                sink.rule(count);
            } else {
                for (int i = 0; i < count; i++)
                    sink.put(x);
            }
        }
    }
}

void dispatch(const std::string &line)
{
    unsigned char first = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
    if (first == only_text) {
        write_line(line.c_str(), text_sink);
    } else if (first == only_ps) {
        write_line(line.c_str(), ps_sink);
    } else if (first == raw_ps) {
        // Raw PostScript is not counted as a line, starts no page and does not flush waiting text.
        // The drawings therefore call prof_ps_new_page or prof_ps_font first.
        ps_raw(line.c_str() + 1);
    } else {
        write_line(line.c_str(), text_sink);
        write_line(line.c_str(), ps_sink);
    }
}

} // namespace

// Fits a formatted number into its column. The field is an optional '-' for left alignment, one
// digit for the width, then the number; without the digit the text is returned unchanged from
// there, and so is a number whose characters other than spaces fit.
std::string prof_squeeze(const char *field)
{
    bool left = *field == '-';
    if (left)
        field++;
    if (*field < '0' || *field > '9')
        return field;
    int w = *field++ - '0';
    int shown = 0;
    for (const char *p = field; *p; p++)
        shown += *p != ' ';
    if (shown <= w)
        return field;
    char s[64];
    double d = 0;
    bool real = strchr(field, '.') != nullptr;
    if (real) {
        d = atof(field);
        int e = 0;
        for (double a = fabs(d); a >= 10 && e < 400; a /= 10)
            e++;
        // e is the number of integer digits less one. With width 5, 123.456 has e 2 and gets 5-2-2
        // = 1 decimal, "123.5"; 0.123456 gets 3, "0.123". At 12345.6 e is 4, which leaves no room,
        // and the exponent form below takes over.
        if (e < w - 1) {
            if (d == 0)
                snprintf(s, sizeof s, left ? "%-*d" : "%*d", w, 0);
            else if (fabs(d) >= 1)
                snprintf(s, sizeof s, "%.*f", w - e - 2, d);
            else
                snprintf(s, sizeof s, "%.*f", w - 2, d);
            return s;
        }
    }
    const char *digits = field;
    while (*digits == ' ')
        digits++;
    bool negative = *digits == '-';
    uint64_t v = real ? uint64_t(fabs(d)) : strtoull(digits + (negative ? 1 : 0), nullptr, 10);
    int divisions = 0;
    // Keeps the two leading digits, cutting off the rest without rounding. With width 5, 1234567
    // is divided five times to 12 and becomes "12e5", padded with one space.
    while (v > 99) {
        v /= 10;
        divisions++;
    }
    std::string pad(size_t(w > 4 ? w - 4 : 0), ' ');
    snprintf(s, sizeof s, "%s%02ue%d", negative ? "-" : "", unsigned(v), divisions);
    return left ? s + pad : pad + s;
}

void prof_ps_new_page()
{
    ps_flush();
    ps_page_header();
}

std::string prof_ps_string(const char *text)
{
    return ps_string(text ? text : "");
}

std::string prof_plain_text(const char *text)
{
    std::string s;
    for (const char *p = text ? text : ""; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        // Wraps a byte that would act as a marker in a repeat command with count 1, so that it
        // prints as itself. Names and other outside text need this before they go into a line,
        // since the line is searched for markers after formatting.
        if (c >= only_text && c <= command) {
            s += char(command);
            s += 'P';
            s += *p;
            s += "1";
            s += char(command);
        } else {
            s += *p;
        }
    }
    return s;
}

void prof_output_open(const char *object, const char *path, const char *mode)
{
    // Must come before the state is reset below, which would lose the streams of a report still
    // open.
    prof_output_discard();
    time_t now = prof_clock();
    srand(unsigned(now));
    out = output_state{};
    out.date = time_text(now);
    out.version = version_text();
    if (object && *object) {
        const char *base = object;
        for (const char *p = object; *p; p++)
            if (*p == '/' || *p == '\\')
                base = p + 1;
        out.object = base;
    } else {
        prof_report_message(prof_msg_warn, "No object file loaded");
        out.object = "(scratch)";
    }
    out.text = prof_open_output(&out.text_out, path, nullptr, strncmp(mode, "r+", 2) == 0);
    // The copy is written whole every time, also when the text is appended.
    out.ps = prof_open_output(&out.ps_out, path, ".ps", false);
    for (const char *line : prolog) {
        ps_raw(line);
        ps_raw("\r\n");
    }
    // The first visible byte writes the header of page 1, within the font pushed below, which
    // stays at the bottom of the stack for the whole report.
    out.new_page = true;
    ps_raw("\r\n%%Page: 1 \r\n");
    prof_ps_font(font_push, 4, 10);
}

int prof_output_close(std::string *failed_path)
{
    int err = 0;
    // The text is committed first. If that fails, the copy is discarded, so the older copy stays
    // beside the older text; if only the copy fails, the new text is already in place. The first
    // error is returned, with its path, and 0 means both succeeded or nothing was open.
    if (out.text && obj_out_commit(&out.text_out) != 0) {
        err = out.text_out.err;
        if (failed_path)
            *failed_path = out.text_out.path;
    }
    out.text = nullptr;
    if (out.ps) {
        ps_flush();
        ps_raw("sp \r\n");
        if (err) {
            obj_out_discard(&out.ps_out);
        } else if (obj_out_commit(&out.ps_out) != 0) {
            err = out.ps_out.err;
            if (failed_path)
                *failed_path = out.ps_out.path;
        }
    }
    out.ps = nullptr;
    return err;
}

void prof_output_discard()
{
    obj_out_discard(&out.text_out);
    obj_out_discard(&out.ps_out);
    // With the streams null, text_raw and ps_raw write nothing, so later messages are dropped.
    out.text = nullptr;
    out.ps = nullptr;
}

void prof_log_message(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string line = vformat(fmt, ap);
    va_end(ap);
    dispatch(line);
}

void prof_log_title(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::string title = vformat(fmt, ap);
    va_end(ap);
    // The bold font affects only the PostScript copy. If the blank line starts a page, the header
    // pushes and pops its own font and the title's returns.
    prof_ps_font(font_push, 2, 10);
    dispatch("\r\n");
    dispatch(title + "\r\n\r\n");
    prof_ps_font(font_pop);
}

void prof_ps_font(int op, int a, int b)
{
    // Text gathered so far belongs to the old font.
    ps_flush();
    // What the forms that change only the size or only the font keep from the current entry; an
    // empty stack counts as Helvetica 10.
    int cur_font = out.top >= 0 ? out.fonts[out.top].font : 0;
    int cur_size = out.top >= 0 ? out.fonts[out.top].size : 10;
    font_entry e{};
    bool push = op == font_push || op == font_push_size || op == font_push_font;
    switch (op) {
    case font_push:
    case font_set:
        e = {.size = b, .font = a};
        break;
    case font_push_size:
    case font_set_size:
        e = {.size = a, .font = cur_font};
        break;
    case font_push_font:
    case font_set_font:
        e = {.size = cur_size, .font = a};
        break;
    case font_pop:
        if (out.top < 0)
            prof_report_message(prof_msg_abandon, "%s", "");
        out.top--;
        // The printer's font does not follow this stack, so the font beneath has to be selected
        // again.
        ps_select();
        return;
    default:
        ps_select();
        return;
    }
    // ps_select indexes the name table without a check, so an unknown number becomes Helvetica
    // before it is stored.
    if (e.font < 0 || e.font >= font_count)
        e.font = 0;
    if (push) {
        if (out.top + 1 >= font_stack_size)
            prof_report_message(prof_msg_abandon, "%s", "");
        out.top++;
    } else if (out.top < 0) {
        // Setting a font on an empty stack creates its first entry.
        out.top = 0;
    }
    out.fonts[out.top] = e;
    ps_select();
}
