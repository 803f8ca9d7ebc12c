// Lookups by address: the section that holds an address (with the overlay
// comparison against target memory), the nearest symbol and its symbolic
// text, the file symbol, source file and line record of an address.
#include "commands/sym_lookup.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/dexp.h"
#include "commands/dbg_cdb_link.h"
#include "commands/dbg_info.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/value_text.h"
#include "platform/file_open.h"


namespace {

// Per-refresh cache of the overlay comparison.
struct refresh_cache {
    // Nesting count of the refreshes. The cache is used only while it is above 0, and an inner
    // begin and end pair leaves the outer one's results in place.
    int depth = 0;
    FILE *file = nullptr;
    // Remembers a failed open, so the error is reported once per refresh and not at each lookup.
    bool open_failed = false;
    std::vector<int64_t> mismatches; // per section, -1 not yet counted
};
// Counts are keyed by section number alone, so a refresh has to stay on one device from begin to
// end.
refresh_cache cache;

// Within a refresh the cache owns the file and the caller must not close it; outside one the
// caller gets its own file and closes it when *owned is set. Null after reporting that it could
// not be opened.
FILE *open_load_file(const dbg_info *d, bool *owned)
{
    *owned = false;
    if (cache.depth > 0) {
        if (!cache.file && !cache.open_failed) {
            cache.file = d->load_file ? plat_fopen_regular(d->load_file, "rb") : nullptr;
            cache.open_failed = !cache.file;
            if (!cache.file)
                dexp_error_fmt("cannot open input file ", d->load_file ? d->load_file : "");
        }
        return cache.file;
    }
    FILE *f = d->load_file ? plat_fopen_regular(d->load_file, "rb") : nullptr;
    if (!f)
        dexp_error_fmt("cannot open input file ", d->load_file ? d->load_file : "");
    *owned = f != nullptr;
    return f;
}

uint32_t mismatches_of(const dbg_info *d, int section, FILE *f)
{
    if (cache.depth > 0) {
        if (cache.mismatches.size() != static_cast<size_t>(d->section_count))
            cache.mismatches.assign(static_cast<size_t>(d->section_count), -1);
        // The signed 64-bit entry keeps a failed count of ~0u as 4294967295, distinct from the -1
        // of a section not yet counted, so failures are cached too.
        int64_t &m = cache.mismatches[static_cast<size_t>(section)];
        if (m < 0)
            m = coff_count_section_mismatches(dev_working(), section, f);
        return static_cast<uint32_t>(m);
    }
    return coff_count_section_mismatches(dev_working(), section, f);
}

// The kernel's disassembly listings print effective addresses through this.
struct install_symbolic_address {
    // Runs during static initialization, so the hook is set without a call from anywhere.
    install_symbolic_address() { dbg_symbolic_address = coff_format_symbolic_address; }
} install_symbolic_address_now;

} // namespace

void sym_refresh_begin()
{
    cache.depth++;
}

void sym_refresh_end()
{
    // An end without a begin does nothing. The last end drops the counts, so the next refresh
    // compares with target memory as it is then.
    if (cache.depth > 0 && --cache.depth == 0) {
        if (cache.file)
            fclose(cache.file);
        cache.file = nullptr;
        cache.open_failed = false;
        cache.mismatches.clear();
    }
}

uint32_t sym_view_pc()
{
    return cdb_view_pc();
}

// Callers classify both the address looked up and the section or symbol it is compared with, so
// that spaces match by the class the device gives them. A type without the method compares the
// plain space codes.
int32_t sym_classify(int32_t space, uint32_t addr)
{
    if (cur_dev_type && cur_dev_type->methods && cur_dev_type->methods->classify)
        return cur_dev_type->methods->classify(space, addr);
    return space;
}

// The first pass finds the sections that hold the address. Without overlays among them the last
// match wins; otherwise a second pass takes the one whose load file contents differ least from
// target memory. 0 means no section.
int coff_section_at_address(uint32_t addr, int32_t space)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->sections)
        return 0;
    int32_t r = sym_classify(space, addr);
    int first = 0, last = 0, overlays = 0;
    for (int i = 3; i < d->section_count; i++) {
        const coff_section_entry &s = d->sections[i];
        // Testing the start first keeps the subtraction from wrapping, and comparing the
        // difference avoids start + size overflowing at the top of the address range.
        if (s.start <= addr && addr - s.start < s.size &&
            sym_classify(static_cast<int32_t>(s.space), addr) == r) {
            if (!first)
                first = i;
            last = i;
            if ((s.flags & coff_s_overlay) && s.nlines)
                overlays++;
        }
    }
    if (!overlays)
        return last;
    bool owned;
    FILE *f = open_load_file(d, &owned);
    // Overlays cannot be told apart without the file, so no section is reported.
    if (!f)
        return 0;
    int best = 0;
    uint32_t best_count = 0;
    for (int i = first; i <= last; i++) {
        const coff_section_entry &s = d->sections[i];
        if (!(s.start <= addr && addr - s.start < s.size &&
              sym_classify(static_cast<int32_t>(s.space), addr) == r))
            continue;
        uint32_t m = mismatches_of(d, i, f);
        // On a tie the earlier section stays: counts of 5, 0 and 0 pick the second.
        if (!best || m < best_count) {
            best = i;
            best_count = m;
        }
    }
    if (owned)
        fclose(f);
    return best;
}

// Counts the words of a section that differ between load file and target memory. A section that
// cannot be located or read at all gets ~0u, the largest count, so any section with a smaller
// count is preferred.
uint32_t coff_count_section_mismatches(int dev, int section, FILE *f)
{
    dbg_info *d = dbg_cur();
    if (!d || section <= 0 || section >= d->section_count)
        return ~0u;
    const coff_section_entry &s = d->sections[section];
    if (fseek(f, static_cast<long>(s.raw_offset), SEEK_SET) != 0)
        return ~0u;
    auto read_word = [f](uint32_t *w) {
        uint8_t b[4];
        if (fread(b, 1, 4, f) != 4)
            return false;
        *w = coff_be32(b);
        return true;
    };
    uint32_t count = 0;
    uint32_t value = 0;
    // A block section has a single word in the file, which is compared with every address of the
    // section.
    bool block = (s.flags & coff_s_block) != 0;
    if (block && !read_word(&value))
        return ~0u;
    for (uint32_t i = 0; i < s.size; i++) {
        // When the file ends early the remaining words count as different: 3 mismatches at word 90
        // of 100 give 13.
        if (!block && !read_word(&value))
            return count + (s.size - i);
        uint32_t mem[2] = {0, 0};
        if (!dev_mem_read(dev, static_cast<int32_t>(s.space), s.start + i, mem)) {
            gui_report_error("Error reading memory");
            return count;
        }
        count += mem[0] != value;
    }
    return count;
}

// Finds the nearest symbol at or below the address. Each group of the address index must be sorted
// by value; a binary search takes one candidate from each, and the candidates then compete by
// value and by distance in section number.
int coff_symbol_at_address(uint32_t addr, int32_t space, int *local)
{
    *local = 0;
    dbg_info *d = dbg_cur();
    if (!d || !d->addr_index || !d->syms)
        return sym_none;
    int32_t r = sym_classify(space, addr);
    int c = coff_section_at_address(addr, r);
    // Entry 0 is the count n, entries 1 to n are symbol numbers, and the group starts follow,
    // closed by the value n + 1. With n 5 and starts 1, 4, 6 the groups are entries 1 to 3 and 4
    // to 5.
    const int32_t *ai = d->addr_index;
    int32_t n = ai[0];
    int best = sym_none;
    uint32_t best_value = 0;
    int64_t best_dist = INT64_MAX;
    for (int32_t g = n + 1; n > 0 && ai[g] < n + 1; g++) {
        int32_t from = ai[g], to = ai[g + 1] - 1;
        int32_t lo = from, hi = to, pos = from;
        // Ends on the last entry not above addr. When all are above, pos stays on the first entry,
        // which the value test below rejects.
        while (lo <= hi) {
            int32_t mid = lo + (hi - lo) / 2;
            if (d->syms[ai[mid]].value <= addr) {
                pos = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        const coff_syment &e = d->syms[ai[pos]];
        // Plain constants (space n) name no address, although the memory
        // methods resolve space n like p.
        if (e.space == 4)
            continue;
        int64_t dist = e.section > c ? int64_t{e.section} - c : int64_t{c} - e.section;
        // A candidate must be no lower than the best so far and, when the address has a section,
        // no farther from it; on a full tie the later group wins.
        if (e.value <= addr && (best == sym_none || e.value >= best_value) &&
            (c == 0 || dist <= best_dist) &&
            sym_classify(static_cast<int32_t>(e.space), e.value) == r) {
            best = ai[pos];
            best_value = e.value;
            best_dist = dist;
        }
    }
    if (best != sym_none)
        *local = d->syms[best].sclass == sc_local_label;
    return best;
}

// The text is in a static buffer that the next call overwrites, so use or copy it first. Four past
// main in a space named p reads " p:(main+4)"; with no symbol the text is empty.
const char *coff_format_symbolic_address(int32_t space, uint32_t addr)
{
    static char text[300];
    text[0] = 0;
    int local;
    int sym = coff_symbol_at_address(addr, space, &local);
    if (sym == sym_none)
        return text;
    const coff_syment &e = dbg_cur()->syms[sym];
    uint32_t offset = addr - e.value;
    char code[16];
    const char *sp = coff_space_name(static_cast<uint32_t>(space));
    if (!sp) {
        snprintf(code, sizeof code, "%d", space);
        sp = code;
    }
    const char *mark = local ? "_" : "";
    if (offset == 0)
        snprintf(text, sizeof text, " %s:%s%.200s", sp, mark, coff_symbol_name(&e));
    else
        snprintf(text, sizeof text, " %s:(%s%.200s+%u)", sp, mark, coff_symbol_name(&e), offset);
    return text;
}

// Takes the first symbol of the address's section and finds the file symbol whose stretch of the
// table contains it. A file symbol's value is the index of the next one: with file symbols at 0
// and 40 and a first symbol at 25, the answer is 0.
int coff_file_symbol_at_address(uint32_t addr, int32_t space)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->syms)
        return -1;
    int c = coff_section_at_address(addr, space);
    if (c == 0)
        return -1;
    int32_t first = -1;
    for (int32_t i = 0; i < d->nsyms; i = dbg_next_entry(d, i))
        if (d->syms[i].section == c) {
            first = i;
            break;
        }
    if (first < 0)
        return -1;
    // The chain was checked to run forward when it was read.
    for (int32_t i = 0; i < d->nsyms && dbg_is_file_symbol(&d->syms[i]);) {
        uint32_t next = d->syms[i].value;
        if (next > static_cast<uint32_t>(first))
            return i;
        // A link that does not move forward ends the walk, which could otherwise loop.
        if (next <= static_cast<uint32_t>(i))
            break;
        i = static_cast<int32_t>(next);
    }
    return -1;
}

int coff_source_file_index_at(uint32_t addr, int32_t space)
{
    int f = coff_file_symbol_at_address(addr, space);
    // The type field of a file symbol holds its number in the file table.
    return f < 0 ? -1 : static_cast<int>(dbg_cur()->syms[f].type);
}

const char *coff_source_file_name_at(uint32_t addr, int32_t space)
{
    int f = coff_file_symbol_at_address(addr, space);
    dbg_info *d = dbg_cur();
    // The name is in the auxiliary entry right after the file symbol, so that entry has to exist
    // and lie within the table. The test of f comes first because d may be null when it is
    // negative.
    if (f < 0 || d->syms[f].naux < 1 || f + 1 >= d->nsyms)
        return "";
    return coff_aux_name(&d->syms[f + 1]);
}

int coff_line_index_at_address(uint32_t addr, int32_t space)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->lines)
        return -1;
    int c = coff_section_at_address(addr, space);
    if (c == 0 || d->sections[c].nlines == 0)
        return -1;
    int64_t f = d->sections[c].first_line;
    int64_t i = f + d->sections[c].nlines - 1;
    if (i >= d->nlines)
        return -1;
    while (i > f && (d->lines[i].line == 0 || d->lines[i].address > addr))
        i--;
    return static_cast<int>(i);
}

uint32_t coff_line_at_address(uint32_t addr, int32_t space)
{
    int i = coff_line_index_at_address(addr, space);
    return i < 0 ? 0 : dbg_cur()->lines[i].line;
}

const char *src_file_path(int number)
{
    dbg_info *d = dbg_cur();
    if (!d)
        return nullptr;
    // A negative number asks for the file of the view pc, which may itself be unknown and then
    // gives null below.
    if (number < 0)
        number = coff_source_file_index_at(sym_view_pc(), coff_space_p);
    if (number < 0 || number >= d->nfiles)
        return nullptr;
    return d->files[number].name;
}

int coff_section_block_symbol(int section)
{
    dbg_info *d = dbg_cur();
    if (!d || !d->syms || section <= 0 || section >= d->section_count ||
        !(d->sections[section].flags & coff_s_macro))
        return 0;
    int result = 0;
    // Scans from the section's scope symbol up to the first symbol of the section itself. A later
    // ".bm" marker replaces an earlier one, so the result is the closest before the section, or 0
    // for none.
    for (int32_t i = static_cast<int32_t>(d->sections[section].scope); i < d->nsyms;
         i = dbg_next_entry(d, i)) {
        const coff_syment &e = d->syms[i];
        if (e.section == section)
            break;
        if (e.sclass == sc_macro_marker && !strcmp(coff_symbol_name(&e), ".bm"))
            result = i;
    }
    return result;
}
