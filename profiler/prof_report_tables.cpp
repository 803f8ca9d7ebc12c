// The report's instruction tables: occurrences of every statistics kind
// (static and, once instructions ran, dynamic), the same inside do-loops
// with their nesting, the parallel moves, and the operand forms of each
// instruction group.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "kernel/core_support.h"
#include "kernel/device.h"
#include "profiler/prof_data.h"
#include "profiler/prof_output.h"
#include "profiler/prof_report.h"

namespace {

using ull = unsigned long long;

// Widened for the %llu formats of the tables.
ull counter(prof_data *d, int i)
{
    return ull(prof_counter(d, i));
}

// The statistics tables belong to the current core, so the reported device's core must be current
// when a table is printed.
const insn_stats_ops &ops()
{
    return *cur_core_support->prof_classes;
}

// A kind without a name gives an empty string, which strcmp in the sorting needs in place of null.
const char *kind_name(int32_t k)
{
    const char *n = ops().kind_name(k);
    return n ? n : "";
}

// Held to stats_kind_count as well, since a kind is added to counter bases and must not run past
// the room set aside for it.
int kind_count()
{
    return std::min<int>(ops().kind_count, stats_kind_count);
}

// The kinds by name, or by dynamic occurrences (most first, then by name).
std::vector<int> kinds_sorted(prof_data *d, bool by_percentage)
{
    std::vector<int> k(static_cast<size_t>(kind_count()));
    std::iota(k.begin(), k.end(), 0);
    // Equal counts fall through to the names. Before instructions have run the dynamic counts are
    // equal, and sorting by percentage then gives the alphabetical order.
    std::stable_sort(k.begin(), k.end(), [&](int a, int b) {
        if (by_percentage) {
            ull ca = counter(d, pc_dynamic_kind + a), cb = counter(d, pc_dynamic_kind + b);
            if (ca != cb)
                return ca > cb;
        }
        return strcmp(kind_name(a), kind_name(b)) < 0;
    });
    return k;
}

const char *order_text(bool by_percentage)
{
    return by_percentage ? "sorted by percentage" : "sorted alphabetically";
}

// An empty whole gives 0 instead of a division by zero; 3 of 12 gives 25.
double percent(ull part, ull whole)
{
    return whole ? 100.0 * double(part) / double(whole) : 0.0;
}

char moves_mark(prof_data *d, int k)
{
    return counter(d, pc_moves_allowed + k) ? '+' : ' ';
}

// The caller passes whether a listed row carried a '+', so the legend is left out when there is
// nothing to explain.
void moves_note(bool marked)
{
    if (marked)
        prof_log_message("\r\ninstructions marked with '+' allow parallel moves\r\n");
}

// A kind found only in the static code, or only in the executed code, still gets its row.
bool kind_occurs(prof_data *d, int k)
{
    return counter(d, pc_static_kind + k) || counter(d, pc_dynamic_kind + k);
}

// The kinds a table lists: those that occur, in the table's order.
std::vector<int> listed_kinds(prof_data *d, bool by_percentage)
{
    std::vector<int> v;
    // With no instructions in either count the table keeps its heads and totals but has no rows.
    if (!counter(d, pc_static_insns) && !counter(d, pc_dynamic_insns))
        return v;
    for (int k : kinds_sorted(d, by_percentage))
        if (kind_occurs(d, k))
            v.push_back(k);
    return v;
}

// The rule under a table's heads: its static columns, then its dynamic ones.
void heads_rule(int static_width, int dynamic_width, bool dynamic)
{
    prof_log_message("\203P-%d\203", static_width);
    if (dynamic)
        prof_log_message("\203P-%d\203", dynamic_width);
    prof_log_message("\r\n");
}

} // namespace

// The rows and the heads test the same dynamic flag, so the columns stay paired. Shares are taken
// of the whole instruction counts, not of the sum of the rows.
void prof_report_occurrences(prof_data *d, bool by_percentage)
{
    bool dynamic = d->state == ps_dynamic;
    ull total_static = counter(d, pc_static_insns), total_dynamic = counter(d, pc_dynamic_insns);
    prof_log_message("\f");
    prof_log_title("Instruction Occurrence Breakdown (%s)", order_text(by_percentage));
    prof_ps_font(font_push_font, 4);
    prof_log_message("%32s", "s t a t i c");
    if (dynamic)
        prof_log_message("%20s", "d y n a m i c");
    prof_log_message("\r\n");
    prof_log_message("%2s%-12s%10s%10s", "", "mnemonic", "# occur", "% of 100");
    if (dynamic)
        prof_log_message("%10s%10s", "# occur", "% of 100");
    prof_log_message("\r\n");
    prof_ps_font(font_pop);
    heads_rule(37, 20, dynamic);
    bool marked = false;
    for (int k : listed_kinds(d, by_percentage)) {
        char mark = moves_mark(d, k);
        // Remembers whether a printed row was marked, for the note under the table.
        marked |= mark == '+';
        ull s = counter(d, pc_static_kind + k);
        prof_log_message("%c %-12s%10llu%10.2f", mark, kind_name(k), s, percent(s, total_static));
        if (dynamic) {
            ull n = counter(d, pc_dynamic_kind + k);
            prof_log_message("%10llu%10.2f", n, percent(n, total_dynamic));
        }
        prof_log_message("\r\n");
    }
    // The totals come straight from their own counters and the 100.00 beside them is fixed text,
    // so it is printed for a total of 0 too.
    prof_log_message("\r\n%2s%-12s%10llu%10.2f", "", "TOTAL", total_static, 100.0);
    if (dynamic)
        prof_log_message("%10llu%10.2f", total_dynamic, 100.0);
    prof_log_message("\r\n");
    moves_note(marked);
}

// For a kind the table gives its occurrences outside loops, the deepest nesting it reaches and its
// occurrences at that depth. Occurrences in loops at lesser depths are not shown, so a row need
// not add up to the kind's full count.
void prof_report_loops(prof_data *d, bool by_percentage)
{
    bool dynamic = d->state == ps_dynamic;
    prof_log_message("\f");
    prof_log_title("Do-Loops Instruction Occurrence Breakdown (%s)", order_text(by_percentage));
    prof_ps_font(font_push_font, 4);
    prof_log_message("%35s", "s t a t i c");
    if (dynamic)
        prof_log_message("%30s", "d y n a m i c");
    prof_log_message("\r\n");
    prof_log_message("%2s%-12s%10s%10s%10s", "", "mnemonic", "# occur", "nesting", "# occur");
    if (dynamic)
        prof_log_message("%10s%10s%10s", "# occur", "nesting", "# occur");
    prof_log_message("\r\n");
    prof_log_message("%14s%10s%10s%10s", "", "no loop", "max", "");
    if (dynamic)
        prof_log_message("%10s%10s", "no loop", "max");
    prof_log_message("\r\n");
    prof_ps_font(font_pop);
    heads_rule(47, 30, dynamic);
    bool marked = false;
    ull outside_static = 0, outside_dynamic = 0;
    for (int k : listed_kinds(d, by_percentage)) {
        char mark = moves_mark(d, k);
        marked |= mark == '+';
        ull out_s = counter(d, pc_static_outside + k);
        // Only the no-loop column is added up; the deepest nestings of different kinds have no
        // meaningful sum, so the TOTAL line leaves the other columns blank.
        outside_static += out_s;
        prof_log_message("%c %-12s%10llu%10llu%10llu", mark, kind_name(k), out_s,
                         counter(d, pc_static_deepest + k), counter(d, pc_static_deepest_count + k));
        if (dynamic) {
            ull out_d = counter(d, pc_dynamic_outside + k);
            outside_dynamic += out_d;
            prof_log_message("%10llu%10llu%10llu", out_d, counter(d, pc_dynamic_deepest + k),
                             counter(d, pc_dynamic_deepest_count + k));
        }
        prof_log_message("\r\n");
    }
    prof_log_message("\r\n%2s%-12s%10llu%20s", "", "TOTAL", outside_static, "");
    if (dynamic)
        prof_log_message("%10llu", outside_dynamic);
    prof_log_message("\r\n");
    moves_note(marked);
}

namespace {

// Counts of a kind without, with one and with two parallel moves.
struct move_counts {
    ull none, one, two;
    // Counts moves, not instructions: an instruction with two moves adds 2 and one without adds
    // nothing. With one = 3 and two = 2 the total is 7.
    ull total() const { return one + 2 * two; }
};

// The three counts of a kind lie 200 counters apart, so k must stay below 200 or one block would
// be read as the next. With k = 5 they are at base + 5, base + 205 and base + 405.
move_counts moves_of(prof_data *d, int base, int k)
{
    return {.none = counter(d, base + k),
            .one = counter(d, base + 200 + k),
            .two = counter(d, base + 400 + k)};
}

// The format must take exactly four unsigned long long values, in the order none, one, two, total.
void moves_row(const move_counts &m, const char *format)
{
    prof_log_message(format, m.none, m.one, m.two, m.total());
}

} // namespace

void prof_report_moves(prof_data *d)
{
    bool dynamic = d->state == ps_dynamic;
    prof_log_message("\f");
    // The move types are counted during execution, so this first table is left out of a static
    // profile, while the breakdown below is still printed.
    if (dynamic) {
        prof_log_title("Parallel move instruction dynamic breakdown");
        prof_log_message("\203P 10\203%-20s%10s%10s%10s\r\n\203P 10\203\203P-50\203\r\n",
                         "move type", "single", "double", "L space");
        // The six counters are pairs of unpaired and paired: single at + 0 and + 1, double at + 2
        // and + 3, L space at + 4 and + 5.
        for (int paired = 0; paired < 2; paired++)
            prof_log_message("\203P 10\203%-20s%10llu%10llu%10llu\r\n",
                             paired ? "paired" : "unpaired", counter(d, pc_move_pairs + paired),
                             counter(d, pc_move_pairs + 2 + paired),
                             counter(d, pc_move_pairs + 4 + paired));
        prof_log_title("Notes:\r\n 1) 'paired' moves are those executed in parallel with a DALU "
                       "instruction\r\n 2) moves that do not allow parallelism were omitted\r\n");
    }
    prof_log_title("Instruction moves breakdown");
    prof_log_message("%-9s%27s", "", "s t a t i c");
    if (dynamic)
        prof_log_message("%34s", "d y n a m i c");
    prof_log_message("\r\n%-9s%26s", "", "m o v e s");
    if (dynamic)
        prof_log_message("%34s", "m o v e s");
    prof_log_message("\r\n%-12s%10s%8s%8s%8s", "mnemonic", "unpaired", "single", "double", "total");
    if (dynamic)
        prof_log_message("%10s%8s%8s%8s", "unpaired", "single", "double", "total");
    prof_log_message("\r\n\203P-50\203");
    if (dynamic)
        prof_log_message("\203P-30\203");
    prof_log_message("\r\n");

    std::vector<int> kinds(static_cast<size_t>(kind_count()));
    std::iota(kinds.begin(), kinds.end(), 0);
    // Sorted by the moves executed, most first. The sort is stable, so equal kinds keep their
    // numeric order, which is also the order of the whole table when nothing has run.
    std::stable_sort(kinds.begin(), kinds.end(), [&](int a, int b) {
        return moves_of(d, pc_dyn_moves, a).total() > moves_of(d, pc_dyn_moves, b).total();
    });
    move_counts sum_s{}, sum_d{};
    for (int k : kinds) {
        // The test is whether a kind allows parallel moves, not whether it occurs, so such kinds
        // are listed with zeros as well and the others stay out of the totals.
        if (!counter(d, pc_moves_allowed + k))
            continue;
        move_counts s = moves_of(d, pc_static_moves, k), n = moves_of(d, pc_dyn_moves, k);
        prof_log_message("%-9s", kind_name(k));
        moves_row(s, "%10llu%8llu%8llu%8llu");
        if (dynamic)
            moves_row(n, "%10llu%8llu%8llu%8llu");
        prof_log_message("\r\n");
        // The totals are kept as move_counts, so their last column uses the same weighting as the
        // rows. The dynamic sums are gathered in either state but printed only for a dynamic
        // profile.
        sum_s = {sum_s.none + s.none, sum_s.one + s.one, sum_s.two + s.two};
        sum_d = {sum_d.none + n.none, sum_d.one + n.one, sum_d.two + n.two};
    }
    prof_log_message("\r\n%-9s", "TOTAL");
    moves_row(sum_s, "%10llu%8llu%8llu%8llu");
    if (dynamic)
        moves_row(sum_d, "%10llu%8llu%8llu%8llu");
    prof_log_message("\r\n");
}

// Prints the operand forms of the core's instruction groups, most used first within a group.
void prof_report_modes(prof_data *d)
{
    // Starts out all null, so a form that init_forms gives no label is recognised below and
    // skipped.
    const char *labels[stats_group_count][stats_mode_count] = {};
    ops().init_forms(labels);
    prof_log_message("\f");
    prof_log_title("Dynamic addressing mode breakdown");
    prof_ps_font(font_push_font, 4);
    prof_log_message("\203P 5\203%-20s%-30s\r\n", "instruction group", "operand modes");
    prof_ps_font(font_pop);
    // Held to the size of the labels array, which g indexes.
    int groups = std::min<int>(ops().group_count, stats_group_count);
    for (int g = 0; g < groups; g++) {
        // Each group owns stats_mode_count counters in a row, and a form's number is its offset
        // from this base.
        int base = pc_forms + stats_mode_count * g;
        int forms[stats_mode_count];
        std::iota(forms, forms + stats_mode_count, 0);
        // Sorts the form numbers and leaves the counters where they are, so a number still finds
        // its label. Equal counts stay in numeric order.
        std::stable_sort(forms, forms + stats_mode_count,
                         [&](int a, int b) { return counter(d, base + a) > counter(d, base + b); });
        prof_log_message("\203P 5\203%s ", ops().group_names[g]);
        prof_ps_font(font_push_font, 6);
        prof_log_message("%s\r\n", ops().group_notes[g]);
        prof_ps_font(font_pop);
        for (int f : forms) {
            // Form 0 is not listed even when it has been counted, so the lines of a group need not
            // add up to all its counts.
            if (f == 0 || !labels[g][f])
                continue;
            char count[32];
            snprintf(count, sizeof count, "%llu", counter(d, base + f));
            // Label, dots and count fill 30 columns together, which lines up the right edge of the
            // counts: a label of 12 characters and the count 345 leave 15 dots.
            int dots = 30 - int(strlen(labels[g][f])) - int(strlen(count));
            prof_log_message("\203P 25\203%s\203P.%d\203", labels[g][f], dots);
            prof_log_message("%s\r\n", count);
        }
        prof_log_message("\r\n");
    }
}
