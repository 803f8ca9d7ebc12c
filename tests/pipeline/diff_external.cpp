// External-memory variants of the differential harness.
#include "tests/pipeline/diff_external.h"

#include <cstdio>
#include <cstring>

#include "core/core_reg.h"
#include "pipeline/pipe_ext_wait.h"

// Runs cases of the differential harness with program, data or both moved to external memory, and
// collects failures as text instead of asserting. The three run functions choose types, places and
// bcr values, skipping a place the type lacks; each combination goes through run_ext_case, which
// has diff_ext_apply rewrite the program before diff_run executes it. Strings are only appended to
// the caller's list, so several calls can share one.
const char *const diff_ext_types[5] = {"dogwood", "dogwood-a", "dogwood-p", "dogwood-g", "dogwood-c"};
const uint32_t diff_ext_bcrs[5] = {1, 3, 4, 8, 31};

namespace {

// Where a type's external memories start (0: it has none): a program
// origin in external P memory, a data base whose first $400 words are
// external X and Y memory.
struct ext_map {
    const char *type;
    uint32_t program, data;
};
constexpr ext_map ext_maps[] = {
    {"dogwood", 0x8040, 0},
    {"dogwood-a", 0x8040, 0},
    {"dogwood-p", 0, 0},
    {"dogwood-g", 0, 0},
    {"dogwood-c", 0x9840, 0x1100},
};

const ext_map *map_of(const char *type) {
    for (const ext_map &m : ext_maps)
        if (strcmp(m.type, type) == 0) return &m;
    return nullptr;
}

} // namespace

std::string diff_ext_variant::text() const {
    std::string s = place == ext_both ? "program and data" : place == ext_program ? "program" : "data";
    s += " external, bcr " + std::to_string(bcr);
    if (unified) s += ", unified mode " + std::to_string(unified);
    return s;
}

// Each place bit is tested on its own, so ext_both needs both memories: "dogwood" has a program
// origin of $8040 but a data base of 0, so it fits ext_program and fails ext_both. An unlisted
// type fits nothing.
bool diff_ext_fits(const char *type, int place) {
    const ext_map *m = map_of(type);
    if (!m) return false;
    if ((place & ext_program) && !m->program) return false;
    if ((place & ext_data) && !m->data) return false;
    return true;
}

diff_program diff_ext_apply(const char *type, diff_program p, const diff_ext_variant &v) {
    const ext_map *m = map_of(type);
    if (!m) return p;
    if (v.place & ext_program) p.origin = m->program;
    if (v.place & ext_data) {
        p.data_base = m->data;
        // The address registers move with the data so that they still point at it: on "dogwood-c"
        // r0 goes from $10 to $1110. Offsets and data registers keep their values.
        for (diff_reg &r : p.regs)
            if (r.reg >= reg_r0 && r.reg <= reg_r7) r.value[0] += m->data;
    }
    p.unified = v.unified;
    // Each word fetched and each operand may wait.
    p.cycles_per_insn = 40 + 4 * int(pipe_ext_wait_cycles(v.bcr));
    p.regs.insert(p.regs.begin(), diff_reg{reg_bcr, {v.bcr, 0, 0}});
    return p;
}

int diff_count_reports(const diff_timing &t, const char *word) {
    int n = 0;
    for (const std::string &w : t.report_words)
        n += w == word;
    return n;
}

namespace {

// One case on one type, its failures added to `out`.
void run_ext_case(const char *type, const diff_family_case &c, const diff_ext_variant &v,
                  std::vector<std::string> &out) {
    const diff_result r = diff_run(type, diff_ext_apply(type, diff_family_program(c), v));
    std::string where = std::string(type) + ", " + v.text() + ", " + c.what;
    for (uint32_t w : c.words) {
        char b[12];
        snprintf(b, sizeof b, " $%06x", w);
        where += b;
    }
    where += ": ";
    if (!r.lockstep_ok()) out.push_back(where + "\n" + r.text());
    // A nonzero path is the full expected count, drain nops included. Otherwise each source line
    // counts as one instruction, or the case's own count serves when it has only words, and the
    // drain nops are added.
    const int want =
        c.path ? c.path : (c.lines.empty() ? c.instructions : int(c.lines.size())) + diff_drain_nops;
    if (r.instructions != want)
        out.push_back(where + std::to_string(r.instructions) + " boundaries, not " + std::to_string(want));
    for (const std::string &broken : diff_check_timing(r.timing))
        out.push_back(where + broken);
    // Without a single "ws" report the run never waited on external memory, so a clean comparison
    // would prove nothing about it.
    if (diff_count_reports(r.timing, "ws") == 0) out.push_back(where + "no \"ws\" cycle reported");
}

} // namespace

uint32_t diff_ext_program_origin(const char *type) {
    const ext_map *m = map_of(type);
    return m ? m->program : 0;
}

void diff_ext_family_runs(const std::vector<diff_family_case> &cases, std::vector<std::string> &out, int where_to) {
    for (size_t k = 0; k < cases.size(); k++) {
        const diff_family_case &c = cases[k];
        if (c.path) continue;
        // The index counts skipped cases too, so a case's bcr depends only on its position: case 6
        // gets 3 on every type.
        const uint32_t bcr = diff_ext_bcrs[k % (sizeof diff_ext_bcrs / sizeof diff_ext_bcrs[0])];
        for (const char *type : diff_ext_types) {
            // With no place requested, "dogwood-c" runs with both external and the other types
            // fall back to the program alone, which the next test rejects for "dogwood-p" and
            // "dogwood-g".
            const int place = where_to ? where_to : diff_ext_fits(type, ext_both) ? ext_both : ext_program;
            if (!diff_ext_fits(type, place)) continue;
            run_ext_case(type, c, {.place = place, .bcr = bcr}, out);
        }
    }
}

void diff_ext_jump_runs(std::vector<diff_family_case> (*build)(uint32_t origin), std::vector<std::string> &out) {
    for (const char *type : diff_ext_types) {
        if (!diff_ext_fits(type, ext_program)) continue;
        // Built anew for each type because the origins differ, $8040 or $9840, and absolute jump
        // targets must match.
        const std::vector<diff_family_case> cases = build(diff_ext_program_origin(type));
        for (uint32_t bcr : diff_ext_bcrs)
            for (const diff_family_case &c : cases)
                run_ext_case(type, c, {.place = ext_program, .bcr = bcr}, out);
    }
}

void diff_ext_placed_runs(std::vector<diff_family_case> (*build)(uint32_t origin), std::vector<std::string> &out) {
    constexpr size_t bcrs = sizeof diff_ext_bcrs / sizeof diff_ext_bcrs[0];
    for (const char *type : diff_ext_types) {
        for (int place : {ext_program, ext_data, ext_both}) {
            if (!diff_ext_fits(type, place)) continue;
            const std::vector<diff_family_case> cases =
                build(place & ext_program ? diff_ext_program_origin(type) : 0x40);
            // Adding the place shifts the rotation, so case 0 runs with bcr 3 for program, 4 for
            // data and 8 for both.
            for (size_t k = 0; k < cases.size(); k++)
                run_ext_case(type, cases[k], {.place = place, .bcr = diff_ext_bcrs[(k + size_t(place)) % bcrs]}, out);
        }
    }
}
