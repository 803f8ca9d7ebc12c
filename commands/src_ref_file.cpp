// The source file reference of the list command: "test.asm", "test.asm@9",
// "@9" or "9" (a line of the current source file).  The token keeps the
// line in `first` and the file number in `group`.
#include <cstdlib>
#include <cstring>
#include <string>

#include "cdb/dbg_info.h"
#include "commands/src_ref.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_args_internal.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

// A decimal number and nothing else (at most nine digits).
bool line_number(const std::string &s, uint32_t *line) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    *line = static_cast<uint32_t>(strtoul(s.c_str(), nullptr, 10));
    return true;
}

} // namespace

int src_parse_file_line_token(int pos) {
    if (pos < 1 || pos > cmd_tok->count) return 0;
    const char *text = tok_typed(pos);
    dbg_info *d = cur_dev_debug ? cur_dev_debug->debug_info : nullptr;
    if (!d || !d->files || d->nfiles <= 0) {
        arg_fail("Invalid line number", arg_col(pos));
        return 0;
    }
    if (*text == '@') text++;
    std::string t = text;
    size_t at = t.find('@');
    int file = src_find_file_index(t.substr(0, at).c_str());
    std::string line_part;
    bool has_line = true;
    if (file >= 0) {
        has_line = at != std::string::npos;
        if (has_line) line_part = t.substr(at + 1);
    } else {
        file = d->cur_file;
        line_part = t;
    }
    uint32_t line = 1;
    if (file < 0 || file >= d->nfiles || (has_line && !line_number(line_part, &line))) {
        arg_fail("Invalid line number", arg_col(pos));
        return 0;
    }
    if (line < 1) line = 1;
    int32_t n = d->files[file].nlines;
    if (n > 1 && line > static_cast<uint32_t>(n - 1)) line = static_cast<uint32_t>(n - 1);
    tok_value &v = cmd_tok->values[pos];
    v.first = line;
    v.group = static_cast<int16_t>(file);
    arg_set(pos, tk_word);
    return 1;
}
