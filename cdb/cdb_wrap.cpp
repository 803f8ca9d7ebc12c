// Long result lines cut to the width of the session: the text is split at
// newlines, and each piece is cut at the last blank outside double quotes
// before the width (hard at the width when there is none), and after every
// "}," outside quotes, so that structure and array texts break after each
// closing member list.
#include <cstring>

#include "cdb/cdb_util.h"
#include "fe/fe_output.h"

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct wrap_state {
    const char *first_prefix;
    const char *cont_prefix;
    int indent;
    int width;
    int session_flag;
    bool first_line;
};

void emit(const wrap_state &w, const char *line) {
    if (w.session_flag)
        gui_print_line(line, 1);
    else
        gui_echo_line(line, 1);
}

// Cuts one piece [p, end) into lines.
void wrap_piece(wrap_state &w, const char *p, const char *end) {
    const char *start = p;
    bool in_quotes = false;
    bool quote_opened = false;
    char line[screen_max_cols + 1];
    do {
        // Indent and prefix, cut so that one column stays for the text.
        int col = 0;
        int room = w.width - 1;
        if (!w.first_line && w.indent < w.width)
            for (int i = 0; i < w.indent && col < room; i++)
                line[col++] = ' ';
        const char *prefix = w.first_line ? w.first_prefix : w.cont_prefix;
        for (int i = 0; prefix && prefix[i] && col < room; i++)
            line[col++] = prefix[i];
        w.first_line = false;

        if (!in_quotes)
            while (p < end && blank(*p))
                p++;
        const char *break_pos = nullptr;
        int break_col = 0;
        while (p < end) {
            if (col >= w.width) {
                if (break_pos) {
                    p = break_pos;
                    col = break_col;
                    if (quote_opened) in_quotes = false;
                }
                break;
            }
            char c = *p;
            if (c == '"' && (p == start || p[-1] != '\\')) {
                in_quotes = !in_quotes;
                if (in_quotes) quote_opened = true;
            }
            if (blank(c) && !in_quotes) {
                break_pos = p;
                break_col = col;
            }
            line[col++] = c;
            p++;
            if (!in_quotes && col >= 2 && line[col - 2] == '}' && line[col - 1] == ',') break;
        }
        line[col] = 0;
        emit(w, line);
    } while (p < end);
}

} // namespace

void cdb_print_wrapped(const char *text, const char *first_prefix, const char *cont_prefix,
                       int indent, int session_flag) {
    if (!text) return;
    wrap_state w = {
        .first_prefix = first_prefix,
        .cont_prefix = cont_prefix,
        .indent = indent < 0 ? 0 : indent,
        .width = screen_grid.cols < 1 ? 1 : screen_grid.cols > screen_max_cols ? screen_max_cols : screen_grid.cols,
        .session_flag = session_flag,
        .first_line = true,
    };
    const char *p = text;
    for (;;) {
        const char *nl = strchr(p, '\n');
        const char *end = nl ? nl : p + strlen(p);
        wrap_piece(w, p, end);
        if (!nl || !nl[1]) break;
        p = nl + 1;
    }
}
