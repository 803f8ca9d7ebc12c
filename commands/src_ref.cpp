// Source line references: "50" (line 50 of the current source file),
// "test.asm@9" (line 9 of test.asm) and "@9", wherever the command
// language takes a memory address, and line operands in expressions.
#include "commands/src_ref.h"

#include <cstring>
#include <string>

#include "kernel/dexp.h"
#include "commands/dbg_info.h"
#include "commands/sym_lookup.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_args_internal.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"

// The match is exact, including case and any directory part. The search runs from the end, so of
// two entries with the same name the later one wins.
int src_find_file_index(const char *name)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->files)
        return -1;
    for (int i = d->nfiles - 1; i >= 0; i--)
        if (d->files[i].name && !strcmp(d->files[i].name, name))
            return i;
    return -1;
}

// Returns the line actually used, or 0 with the outputs untouched. A line without code moves on to
// the next one that has some: with records for 10, 14 and 20, asking for 12 gives 14 and asking
// for 25 gives 0.
uint32_t src_find_line_address(int file, uint32_t line, uint32_t *addr, int32_t *space)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->lines || !d->line_index || !d->nlines)
        return 0;
    // A negative index means no file was chosen, so the file at the viewed program counter is
    // used.
    if (file < 0)
        file = coff_source_file_index_at(sym_view_pc(), coff_space_p);
    const coff_lineno *taken = nullptr;
    for (uint32_t i = 0; i < d->nlines; i++) {
        const line_index_entry &x = d->line_index[i];
        const coff_lineno &l = d->lines[x.record];
        if (x.file != file || l.line == 0)
            continue;
        if (l.line == line) {
            taken = &l;
            break;
        }
        // Keeps the smallest line above the wanted one. The scan goes on, since an exact match may
        // still follow.
        if (l.line > line && (!taken || l.line < taken->line))
            taken = &l;
    }
    if (!taken)
        return 0;
    *addr = taken->address;
    *space = static_cast<int32_t>(taken->space);
    return taken->line;
}

namespace {

bool all_digits(const char *s)
{
    if (!*s)
        return false;
    for (; *s; s++)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

// Steps common to both entry points: 1 found, 0 not a line reference.
// `lookup_empty` looks the file part up even when it is empty.
int resolve(const char *text, bool lookup_empty, uint32_t *addr, int32_t *space, uint32_t *line)
{
    dbg_info *d = dbg_cur();
    int file = d ? d->cur_file : -1;
    std::string t = text;
    std::string num = t;
    size_t at = t.find('@');
    if (at != std::string::npos) {
        std::string name = t.substr(0, at);
        num = t.substr(at + 1);
        if (!name.empty() || lookup_empty) {
            // An unknown file name gives -1, a third result that lets callers tell it from a bad
            // line number.
            file = src_find_file_index(name.c_str());
            if (file < 0)
                return -1;
        }
    }
    // Nine digits at most, so the value always fits in 32 bits.
    if (!all_digits(num.c_str()) || num.size() > 9)
        return 0;
    uint32_t want = static_cast<uint32_t>(strtoul(num.c_str(), nullptr, 10));
    uint32_t got = src_find_line_address(file, want, addr, space);
    if (!got)
        return 0;
    *line = got;
    return 1;
}

} // namespace

int src_parse_line_token(int pos)
{
    // Token positions count from 1.
    if (pos < 1 || pos > cmd_tok->count)
        return 0;
    uint32_t addr = 0, line = 0;
    int32_t space = 0;
    int r = resolve(tok_typed(pos), false, &addr, &space, &line);
    // An unknown file fails without a message here, unlike a bad line number, which is reported at
    // the token's column.
    if (r < 0)
        return 0;
    if (r == 0) {
        arg_fail("Invalid line number", arg_col(pos));
        return 0;
    }
    tok_value &v = cmd_tok->values[pos];
    v.first = addr;
    v.addr = addr;
    v.space = space;
    // The token is rewritten as a resolved memory address, with the region looked up from space
    // and address.
    v.group = static_cast<int16_t>(dev_region_find(space, addr));
    v.flags = dexp_mem_ref | dexp_integer;
    arg_set(pos, tk_addr);
    return 1;
}

int src_line_to_address(const char *text, dexp_value *v, uint32_t *word)
{
    uint32_t addr = 0, line = 0;
    int32_t space = 0;
    // "@13" is line 13 of the current file, whether or not the caller
    // stripped the "@".
    if (*text == '@')
        text++;
    // Both failure results end up as 0 here, and no message is given. On success *word receives
    // the line actually used, which may be later than the one asked for.
    if (resolve(text, true, &addr, &space, &line) != 1)
        return 0;
    v->addr = addr;
    v->space = space;
    *word = line;
    return 1;
}
