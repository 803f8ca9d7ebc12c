// The report's first sections: the basic profile (sizes, counts and
// cycles), the data memory references by memory kind, and the references
// of every data symbol's locations, five locations to a row.
#include <algorithm>
#include <string>

#include "profiler/prof_count.h"
#include "profiler/prof_data.h"
#include "profiler/prof_output.h"
#include "profiler/prof_report.h"
#include "profiler/prof_trap.h"

namespace {

using ull = unsigned long long;

// Widens to unsigned long long so the value matches the %llu conversions it is passed to.
ull counter(prof_data *d, int i)
{
    return ull(prof_counter(d, i));
}

// The counters at first + 1, + 2 and + 3 hold the X, Y and P words; the one at first itself is not
// read here. The split is left out when the total is 0.
void data_size(prof_data *d, const char *what, int first)
{
    ull x = counter(d, first + 1), y = counter(d, first + 2), p = counter(d, first + 3);
    prof_log_message("%-25s: %8llu words", what, x + y + p);
    if (x + y + p)
        prof_log_message(" (X=%llu, Y=%llu, P=%llu)", x, y, p);
    prof_log_message("\r\n");
}

// Indexed by the kind that is added to pc_accesses, so the order here must follow the order of
// those counters.
constexpr const char *memory_kinds[] = {"Internal", "External", "Internal ROM", "External ROM"};
// Caps the locations printed for one symbol: 99 locations at five to a row make 20 rows, the last
// with four cells.
constexpr int symbol_range_max = 99;
constexpr int row_locations = 5;
// Applies to the module and to the name separately, so a joined label can reach 22 + 1 + 22 = 45
// characters.
constexpr int label_part_max = 22;

} // namespace

void prof_report_basic(prof_data *d)
{
    prof_log_title("Basic Profile");
    prof_log_message("\r\nStatic\r\n");
    data_size(d, "Initialized data size", pc_init_data);
    data_size(d, "Uninitialized data size", pc_uninit_data);
    prof_log_message("%-25s: %8llu words\r\n", "Code size", counter(d, pc_static_words));
    prof_log_message("%-25s: %8llu\r\n", "Instructions", counter(d, pc_static_insns));
    prof_log_message("%-25s: %8llu levels\r\n", "Max loop nesting", counter(d, pc_static_nesting));
    // Without executed instructions the dynamic half is left out, and the static half above stands
    // alone.
    if (d->state != ps_dynamic)
        return;
    prof_log_message("\r\nDynamic\r\n");
    prof_log_message("%-25s: %8llu cycles\r\n", "Total cycle count", counter(d, pc_total_cycles));
    prof_log_message("%-25s: %8llu cycles\r\n", "Stall cycle count", counter(d, pc_stall_cycles));
    prof_log_message("%-25s: %8llu words\r\n", "Code size", counter(d, pc_dynamic_words));
    prof_log_message("%-25s: %8llu\r\n", "Instructions", counter(d, pc_dynamic_insns));
    prof_log_message("%-25s: %8llu\r\n", "Function calls", counter(d, pc_calls));
    // The nesting comes from the current block and not from d, so the device being reported has to
    // be the current one. With no block it prints 0.
    prof_log_message("%-25s: %8d levels\r\n", "Max loop nesting",
                     prof_cur_block ? int(prof_cur_block->max_nesting) : 0);
}

void prof_report_data_refs(prof_data *d)
{
    prof_log_title("Data memory references");
    prof_log_message("\203P 10\203%-15s%10s%10s\r\n\203P 10\203\203P-35\203\r\n", "Memory", "Read",
                     "Write");
    // Reads of a kind are at pc_accesses + kind and writes four counters further on: External is
    // kind 1, so its reads are at + 1 and its writes at + 5. The two ROM kinds get a filler in the
    // write column.
    for (int kind = 0; kind < 4; kind++) {
        prof_log_message("\203P 10\203%-15s", memory_kinds[kind]);
        prof_log_message("%10llu", counter(d, pc_accesses + kind));
        if (kind < 2)
            prof_log_message("%10llu\r\n", counter(d, pc_accesses + 4 + kind));
        else
            prof_log_message("%8s\203P-2\203\r\n", "");
    }
    ull x = counter(d, pc_undefined_writes + 1), y = counter(d, pc_undefined_writes + 2),
        p = counter(d, pc_undefined_writes + 3);
    if (x + y + p)
        prof_log_message("\r\n%llu locations were written without being defined in the object "
                         "file (X=%llu, Y=%llu, P=%llu)\r\n",
                         x + y + p, x, y, p);
}

namespace {

// A symbol's label: its module's name first for a static symbol.
std::string symbol_label(prof_data *d, const prof_sym *s)
{
    std::string name = std::string(s->name ? s->name : "").substr(0, label_part_max);
    constexpr int32_t storage_static = 213;
    // The section is checked against both ends of the table before it is used as an index, and a
    // section without a module leaves the bare name. A static symbol "gain" in module "filter"
    // becomes "filter:gain".
    if (s->storage_class == storage_static && s->section >= 0 && s->section < d->section_count &&
        d->section_modules && d->section_modules[s->section])
        name = std::string(d->section_modules[s->section]).substr(0, label_part_max) + ":" + name;
    return prof_plain_text(name.c_str());
}

bool is_code_label(const prof_sym *s)
{
    // A label in class 3 counts as code only if an instruction is found at its address; otherwise
    // it is listed as data.
    return s->class_or_value == 3 && prof_insn_find(s->address_or_space, nullptr, insn_last_static);
}

// References not yet put down to a symbol. They are signed because labels whose ranges overlap
// subtract the same location more than once, which can take a total below zero.
struct ref_totals {
    long long reads, writes;
};

void symbol_rows(prof_data *d, const prof_sym *s, ref_totals *left)
{
    std::string label = symbol_label(d, s);
    uint32_t first = s->address_or_space;
    // range_end is exclusive. An end at or below the start gives 0 locations, and so no rows,
    // instead of a wrapped unsigned difference.
    uint32_t n = s->range_end > first ? s->range_end - first : 0;
    n = std::min<uint32_t>(n, symbol_range_max);
    std::string prev;
    bool skipping = false;
    for (uint32_t row = 0; row < n; row += row_locations) {
        std::string text;
        for (uint32_t i = row; i < n && i < row + row_locations; i++) {
            prof_loc key{.space_class = s->class_or_value, .address = first + i};
            auto *loc = static_cast<prof_loc *>(prof_tree_find(d->locations, &key, find_exact));
            // A location without a record was not referenced and shows as 0 and 0.
            ull r = loc ? ull(loc->reads) : 0, w = loc ? ull(loc->writes) : 0;
            // Two counts of 20 digits with their marks come to 51 characters, so the cell holds
            // the largest values.
            char cell[64];
            snprintf(cell, sizeof cell, "%c\203N4%4llu\203 \203N4%4llu\203|", i == row ? '|' : ' ',
                     r, w);
            text += cell;
            left->reads -= (long long)r;
            left->writes -= (long long)w;
        }
        // The last row is printed even when it repeats the one before, to show where the range
        // ends. With 20 equal locations, row 0 is printed, row 5 becomes "*", row 10 is dropped
        // and row 15 is printed.
        bool last = row + row_locations >= n;
        if (row > 0 && text == prev && !last) {
            if (!skipping)
                prof_log_message("%*s*\r\n", 23 - int(label.size()), "");
            skipping = true;
        } else {
            prof_log_message("%*s+%-4lu %s\r\n", 23, label.c_str(), (unsigned long)row,
                             text.c_str());
            skipping = false;
        }
        prev = text;
    }
}

} // namespace

void prof_report_symbol_refs(prof_data *d)
{
    bool listed = false;
    ref_totals left{};
    for (prof_sym *s : prof_tree_elements<prof_sym>(d->symbols)) {
        if (s->kind != psk_label || is_code_label(s))
            continue;
        // The heading and the starting totals wait for the first data symbol, so a program without
        // one prints nothing from this section.
        if (!listed) {
            for (int kind = 0; kind < 4; kind++) {
                left.reads += (long long)counter(d, pc_accesses + kind);
                left.writes += (long long)counter(d, pc_accesses + 4 + kind);
            }
            prof_log_title("Symbol memory references");
            prof_ps_font(font_push_font, 4);
            prof_log_message("%*s\203P 7\203", 22, "symbol+offset");
            for (int i = 0; i < row_locations; i++)
                prof_log_message("%5s%5s ", "r", "w");
            prof_ps_font(font_pop);
            prof_log_message("\r\n\203P-%d\203\r\n", 84);
            listed = true;
        }
        symbol_rows(d, s, &left);
    }
    // One positive remainder is enough for the line, and the other may be negative by then. With
    // 10 reads and two labels that both cover a location read 6 times, the remainder is -2 and
    // prints as 0.
    if (left.reads > 0 || left.writes > 0)
        prof_log_message("unnamed memory references - %lld reads, %lld writes\r\n",
                         std::max(left.reads, 0LL), std::max(left.writes, 0LL));
}
