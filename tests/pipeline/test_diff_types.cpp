// Every device type by every family of instructions: one program of each
// family runs in fast mode and in the cycle model side by side on each of
// the fifteen device types, and the table of types by families shows
// where they part.  (The families' own corpora run on four types by
// default; DSP_FUZZ_TYPES=all runs them on all fifteen.)
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "core/core_reg.h"
#include "tests/pipeline/diff_external.h"
#include "tests/pipeline/diff_family.h"
#include "tests/pipeline/diff_harness.h"

namespace {

enum family_level { level_full, level_untimed, level_external };

struct family_row {
    const char *family;
    diff_family_case c;
    family_level level = level_full;
};

diff_reg reg(int r, uint32_t v) { return diff_reg{r, {v, 0, 0}}; }

std::vector<family_row> family_rows() {
    const int drain = diff_drain_nops;
    return {
        {"data ALU",
         {.what = "multiply, shift, divide",
          .lines = {"clr a x:(r0)+,x0 y:(r4)+,y0", "mac x0,y0,a x:(r0)+,x1 y:(r4)+,y1", "macr x1,y1,a",
                    "asl b", "sub x0,b", "cmp y0,a", "abs b", "div x0,a", "normf y0,b"}}},
        {"parallel moves",
         {.what = "X, Y, dual and immediate",
          .lines = {"move x:(r0)+,x0 y:(r4)+,y0", "move a,x:(r1)+", "move #$12,r2", "move b,y:(r5)-n5",
                    "move x:(r1+n1),b", "add x0,a a,x1 y:(r4)+,y0", "move l:(r0)+,ab"}}},
        {"control registers",
         {.what = "movec, lua, movem, omr",
          .lines = {"move #$3,m0", "movec m0,x1", "lua (r0)+n0,r2", "movem r2,p:$30", "movem p:$30,r3",
                    "movec #$55,lc", "movec x1,omr", "movec omr,y1", "movec sr,b1"},
          .regs = {reg(reg_x1, 0x000007)}}},
        {"jumps and calls",
         {.what = "jsr, rts, jcc",
          .lines = {"jsr $45", "tst a", "jne $47", "nop", "jmp $44", "inc a", "rts", "jmp $47"},
          .path = 6 + drain}},
        {"hardware loops",
         {.what = "do around rep",
          .lines = {"do #3,$45", "move x:(r1)+,x0", "rep #2", "mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                    "move a,y:(r5)+", "nop"},
          .path = 1 + 3 * 5 + 1 + drain}},
        {"system stack",
         {.what = "pushes and pops",
          .lines = {"movec x1,ssh", "movec y1,ssl", "movec ssh,r6", "movec sp,r4", "movec ssl,b1"}}},
        {"bit operations",
         {.what = "bset, bclr, bchg, btst",
          .lines = {"bset #3,x:$10", "bclr #0,y:$11", "bchg #13,x:(r0)+", "btst #5,x:$12", "movec sr,x0"}}},
        {"exceptions",
         {.what = "a trap and its fast vector",
          .lines = {"inc b", "trap", "nop", "inc a"}},
         level_untimed},
        {"register edits",
         {.what = "r0 and a edited in flight",
          .lines = {"move x:(r0)+,x0", "move x:(r0)+,x1", "add x0,a", "move a,y:(r4)+", "move x:(r0)+,b"},
          .edits = {diff_edit{2, reg_r0, {0x20, 0, 0}}, diff_edit{3, reg_a, {0, 0x100000, 0}}}},
         level_untimed},
        {"external memory",
         {.what = "program and data through the bus port",
          .lines = {"move x:(r0)+,x0 y:(r4)+,y0", "mac x0,y0,a", "move a,y:(r5)+", "move x:(r1)+,b",
                    "move b,x:(r0)"}},
         level_external},
    };
}

// One row on one type: its differences (empty when the models agree).
std::vector<std::string> run_row(const char *type, const family_row &row) {
    std::vector<std::string> out;
    const diff_family_case &c = row.c;
    diff_program p = diff_family_program(c);
    if (row.family == std::string("exceptions")) p.code = {{0x08, {"inc a", "inc b"}}};
    if (row.level == level_external) {
        // The program in external memory where the type has it, the data too
        // where it has external X and Y memory; types with no external
        // memory run it on chip.
        const int place = diff_ext_fits(type, ext_both) ? ext_both : ext_program;
        if (diff_ext_fits(type, place)) p = diff_ext_apply(type, p, {.place = place, .bcr = diff_ext_bcrs[1]});
    }
    const diff_result r = diff_run(type, p);
    const bool ok = row.level == level_external ? r.lockstep_ok() : r.ok();
    if (!ok) out.push_back(r.text());
    const int want = c.path ? c.path : int(c.lines.size()) + diff_drain_nops;
    if (r.instructions != want)
        out.push_back(std::to_string(r.instructions) + " boundaries, not " + std::to_string(want));
    if (row.level != level_untimed)
        for (const std::string &broken : diff_check_timing(r.timing))
            out.push_back(broken);
    return out;
}

// Cells where the models still part, each an open fault; the test fails
// when one of them starts to agree, so that the list shrinks with them.
struct open_cell {
    const char *type;
    const char *family;
};
// None open today; an entry names the type, the family and the fault.
const std::vector<open_cell> open_cells = {};

bool is_open(const char *type, const char *family) {
    for (const open_cell &o : open_cells)
        if (std::string(o.type) == type && std::string(o.family) == family) return true;
    return false;
}

} // namespace

TEST(TypesByFamilies, EveryTypeRunsAProgramOfEachFamilyAsFastModeDoes) {
    const std::vector<family_row> rows = family_rows();
    std::string table = "type       ";
    for (const family_row &row : rows)
        table += std::string(" | ") + row.family;
    table += "\n";
    std::string details;
    bool as_listed = true;
    for (const char *type : diff_all_types) {
        char name[16];
        snprintf(name, sizeof name, "%-10s ", type);
        table += name;
        for (const family_row &row : rows) {
            const std::vector<std::string> bad = run_row(type, row);
            const bool open = is_open(type, row.family);
            std::string cell = bad.empty() ? (open ? "AGREES" : "ok") : (open ? "open" : "DIFFERS");
            cell.resize(std::string(row.family).size(), ' ');
            table += " | " + cell;
            if (bad.empty() != open) continue;
            as_listed = false;
            if (open) {
                details += std::string(type) + ", " + row.family + ": agrees now; take it off the open list\n";
                continue;
            }
            details += std::string(type) + ", " + row.family + " (" + row.c.what + "):\n";
            for (const std::string &b : bad)
                details += "  " + b + "\n";
        }
        table += "\n";
    }
    EXPECT_TRUE(as_listed) << table << details;
}
