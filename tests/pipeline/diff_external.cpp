// External-memory variants of the differential harness.
#include "tests/pipeline/diff_external.h"

#include <cstring>

#include "core/core_reg.h"
#include "pipeline/pipe_ext_wait.h"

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
