// The view entry point, the source view and the status line.  One shared
// buffer of 100 rows of 256 characters; the screen's session layout gives
// the rows and columns in use.
#include "commands/src_view.h"

#include <cstring>
#include <string>

#include "commands/dbg_info.h"
#include "commands/sym_lookup.h"
#include "fe/fe_output.h"
#include "kernel/device.h"
#include "kernel/mem_store.h"
#include "platform/file_open.h"

// Draws the session view of a device into one shared character buffer and hands that buffer to the
// screen. The entry point allocates the buffer on first use, picks the source or disassembly
// builder by view mode, and wraps the work in a symbol refresh so that repeated address lookups
// share their overlay results. The builders fill rows 1 and up and leave the scroll state in the
// device's dbg_info; the status line then fills row 0 from that state, so it has to run after
// them. The row writers need the buffer to exist already.
char (*src_view_buffer)[src_view_cols];

namespace {

// At least 2, so there is a text row under the status row, and at most the rows of the buffer: a
// grid of 150 rows gives 100.
int screen_rows()
{
    int r = screen_grid.rows;
    return r < 2 ? 2 : r > src_view_rows ? src_view_rows : r;
}

// Stops one short of the row size because set_row puts the terminator at index cols.
int screen_cols()
{
    int c = screen_grid.cols;
    return c < 1 ? 1 : c > src_view_cols - 1 ? src_view_cols - 1 : c;
}

// Row text cut at the screen width and filled with blanks to it.
void set_row(int row, const char *text)
{
    int cols = screen_cols();
    char *r = src_view_buffer[row];
    // Bounding the scan by the width keeps n <= cols, so the fill length below cannot go negative.
    int n = static_cast<int>(strnlen(text, static_cast<size_t>(cols)));
    memcpy(r, text, static_cast<size_t>(n));
    memset(r + n, ' ', static_cast<size_t>(cols - n));
    r[cols] = 0;
}

// Starts at row 1; row 0 belongs to the status line.
void blank_rows()
{
    for (int i = 1; i < screen_rows(); i++)
        set_row(i, "");
}

// The last `n` characters of a name.
const char *tail(const char *s, size_t n)
{
    size_t len = strlen(s);
    return len > n ? s + len - n : s;
}

// The blank is added before the column is tested, so a tab at a multiple of 8 still moves on:
// "ab", tab, "c" puts c at column 8, and a tab at column 8 leads to 16.
std::string expand_tabs(const char *text)
{
    std::string out;
    for (const char *p = text; *p; p++) {
        if (*p == '\t')
            do
                out += ' ';
            while (out.size() % 8);
        else
            out += *p;
    }
    return out;
}

} // namespace

std::string src_view_space_name(int32_t code)
{
    const char *n = coff_space_name(static_cast<uint32_t>(code));
    return n ? n : std::to_string(code);
}

std::string src_view_read_line(FILE *f, const src_file_entry &e, uint32_t k)
{
    // 160 characters plus the terminator, matching the width in the scan format. On an empty line
    // the scan matches nothing and the text stays "".
    char text[161] = "";
    if (!e.offsets || k < 1 || k >= static_cast<uint32_t>(e.nlines) || fseek(f, e.offsets[k], SEEK_SET) != 0 ||
        fscanf(f, "%160[^\n\r]", text) != 1)
        text[0] = 0;
    return expand_tabs(text);
}

// Fails before touching a row, so the caller has to blank the old contents. The file number
// indexes the table unchecked and must be valid.
int src_view_fill_lines(const char *name, uint32_t first, int file, uint32_t pc_line, int pc_file)
{
    dbg_info *d = dbg_cur();
    char path[256];
    dbg_path_find(name, "", path);
    FILE *f = plat_fopen_regular(path, "rb");
    if (!f)
        return 0;
    const src_file_entry &e = d->files[file];
    uint32_t k = first;
    for (int i = 1; i < screen_rows(); i++, k++) {
        // Rows past the last line are blanked, not skipped, since the buffer still holds the
        // previous view.
        if (k >= static_cast<uint32_t>(e.nlines) || !e.offsets) {
            set_row(i, "");
            continue;
        }
        const char *mark = pc_line && file == pc_file && k == pc_line ? "=>" : "  ";
        char row[400];
        snprintf(row, sizeof row, "%s% 6d %s", mark, static_cast<int>(k), src_view_read_line(f, e, k).c_str());
        set_row(i, row);
    }
    fclose(f);
    return 1;
}

void src_view_source(int scroll, uint32_t pc, int32_t space)
{
    dbg_info *d = dbg_cur();
    int f = coff_source_file_index_at(pc, space);
    // Scrolling stays in the file being shown; showing the pc moves to the pc's file.
    int file = scroll == src_view_show_pc ? f : d->cur_file;
    uint32_t pc_line = coff_line_at_address(pc, space);
    if (file < 0 || file >= d->nfiles || pc_line < 1) {
        blank_rows();
        // With no current file a later scroll blanks the rows as well, until something sets
        // cur_file again.
        d->cur_file = -1;
        return;
    }
    int view_rows = screen_rows() - 1;
    int64_t m;
    if (scroll != src_view_show_pc)
        m = int64_t{d->first_line} + scroll + 3;
    else if (file == d->cur_file && pc_line >= d->first_line && pc_line <= d->last_line)
        m = int64_t{d->first_line} + 3;
    else {
        m = pc_line;
        d->cur_file = file;
    }
    if (m < 1)
        m = 1;
    // A move that would start beyond the end of the file falls back to the stored first line.
    if (m - 3 >= d->files[file].nlines)
        m = int64_t{d->first_line} + 3;
    d->first_line = m >= 4 ? static_cast<uint32_t>(m - 3) : 1;
    d->last_line = d->first_line + static_cast<uint32_t>(view_rows) - 1;
    d->view_top = d->first_line;
    d->view_extent = static_cast<uint32_t>(d->files[file].nlines);
    if (!src_view_fill_lines(d->files[file].name, d->first_line, file, pc_line, f)) {
        blank_rows();
        d->cur_file = -1;
    }
}

std::string src_view_status_tail(uint32_t pc)
{
    dbg_info *d = dbg_cur();
    int32_t s = sym_classify(coff_space_p, pc);
    std::string pc_file = d ? tail(coff_source_file_name_at(pc, s), 20) : "";
    uint32_t pc_line = d ? coff_line_at_address(pc, s) : 0;
    int local = 0;
    int sym = d ? coff_symbol_at_address(pc, s, &local) : sym_none;
    std::string label = "no_label";
    char offset[16] = "";
    if (sym != sym_none) {
        label = coff_symbol_name(&d->syms[sym]);
        if (pc != d->syms[sym].value)
            snprintf(offset, sizeof offset, "+%u", unsigned(pc - d->syms[sym].value));
    }
    int sec = d ? coff_section_at_address(pc, s) : 0;
    std::string scope = "global";
    std::string macro;
    if (sec) {
        if (d->sections[sec].scope && d->sections[sec].scope < static_cast<uint32_t>(d->nsyms))
            scope = dbg_string_at(d->syms[d->sections[sec].scope].value);
        if (int m = coff_section_block_symbol(sec))
            macro = " macro:" + std::string(dbg_string_at(d->syms[m].value)).substr(0, 12);
    }
    char text[400];
    snprintf(text, sizeof text, "pc=%.20s@%u %s:$%x <%s%.12s%s>%s section:%.12s", pc_file.c_str(), pc_line,
             src_view_space_name(s).c_str(), pc, local ? "_" : "", label.c_str(), offset, macro.c_str(), scope.c_str());
    return text;
}

std::string src_view_status_text(int file, uint32_t first_line, uint32_t pc)
{
    dbg_info *d = dbg_cur();
    char row[600];
    if (d && file >= 0 && file < d->nfiles)
        snprintf(row, sizeof row, "src:%.20s@%u %s", tail(d->files[file].name, 20), first_line,
                 src_view_status_tail(pc).c_str());
    else
        snprintf(row, sizeof row, "no_source_file %s", src_view_status_tail(pc).c_str());
    return row;
}

void src_view_status_line()
{
    dbg_info *d = dbg_cur();
    uint32_t pc = sym_view_pc();
    char row[600];
    if (cur_dev_debug->view_mode == 1)
        snprintf(row, sizeof row, "asm:%s:$%x %s", src_view_space_name(d->first_space).c_str(), d->first_addr,
                 src_view_status_tail(pc).c_str());
    else
        snprintf(row, sizeof row, "%s", src_view_status_text(d->cur_file, d->first_line, pc).c_str());
    set_row(0, row);
    // Logged from the buffer, so the log gets the row as cut and padded for the screen.
    if (cur_dev_debug->dev_log && cur_dev_debug->log_status_line)
        gui_echo_line(src_view_buffer[0]);
}

// An extent of 0 is reported as range 1, and the top bit is masked off so both results fit a
// non-negative int.
int src_view_scroll(int *range, int *position)
{
    const dbg_info *view = src_view_info();
    if (!view)
        return 0;
    *range = view->view_extent ? int(view->view_extent & 0x7fffffff) : 1;
    *position = int(view->view_top & 0x7fffffff);
    return 1;
}

dbg_info *src_view_info()
{
    if (cur_dev_debug && cur_dev_debug->debug_info)
        return static_cast<dbg_info *>(cur_dev_debug->debug_info);
    // A device without debug information keeps its view state here.
    static dbg_info scratch[dev_max];
    int dev = dev_working();
    if (dev < 0 || dev >= dev_max)
        return nullptr;
    dbg_info &sc = scratch[dev];
    // An untouched scratch record is all zeros, and 0 is a valid file number, so it is marked as
    // having no file until a view has stored a position.
    if (!sc.first_line && !sc.first_addr && !sc.last_addr)
        sc.cur_file = -1;
    return &sc;
}

int src_show_current_line_status(int scroll)
{
    // Kept for later calls; after a failed allocation the pointer is still null and the next call
    // tries again.
    if (!src_view_buffer) {
        src_view_buffer = static_cast<char (*)[src_view_cols]>(
            dsp_alloc(sizeof(char) * src_view_rows * src_view_cols, 1));
        if (!src_view_buffer)
            return -1;
    }
    // The view of the device worked on: the stop display of a device that
    // is not the prompt's shows that device.
    if (!dev_make_current(dev_working()))
        return 0;
    int mode = cur_dev_debug->view_mode;
    // The scratch record is lent to the device for the time of the drawing and taken back at the
    // end, so the device does not appear to have debug information afterwards.
    bool borrowed = !cur_dev_debug->debug_info;
    if (borrowed)
        cur_dev_debug->debug_info = src_view_info();
    // Must be paired with the end call below, so no return may be added in between.
    sym_refresh_begin();
    uint32_t pc = sym_view_pc();
    int32_t s = sym_classify(coff_space_p, pc);
    if (mode == 1)
        src_view_disassembly(scroll, pc, s);
    else
        src_view_source(scroll, pc, s);
    // In mode 0 the builder still updates the view state, but nothing is sent to the screen.
    if (mode != 0) {
        src_view_status_line();
        gui_screen_load_rows(src_view_buffer);
    }
    sym_refresh_end();
    if (borrowed)
        cur_dev_debug->debug_info = nullptr;
    return 0;
}

void src_show_current_line(int scroll)
{
    src_show_current_line_status(scroll);
}
