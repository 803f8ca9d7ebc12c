// The push tables of the saved-register scan: per core family, the
// instructions that push one register onto the software stack, with the
// slot's memory space and the register's short name.  Every table is in
// ascending opcode order and searched by halving.
//
// The 32-bit family's table is built by rule (k, j = 0..7):
//   2507A004 + k<<20  l dk.d     2587A000 + k<<20  l dk.ml
//   2807A000 + k<<20 + j<<23 (and +4): two registers in one word, x dk and
//                                      y dj, suffix .l (.s for +4)
//   3007A004, 3087A000, 3107A000, 3187A000 + k<<20   x dk.s .l .m .h
//   3297A000 ... 32F7A000 (3207A000 + (8+r)<<20)      x r1-r5, r7
//   3407A004, 3487A000, 3507A000, 3587A000 + k<<20   y dk.s .l .m .h
//   3697A000 ... 36F7A000                             y r1-r5, r7
#include <iterator>

#include "cdb/cdb_core_frames.h"

// clang-format off
constexpr cdb_push_row cdb_push_rows_711[] = {
    {.opcode = 0x3806, .space = 1, .name = "x0"}, {.opcode = 0x3826, .space = 1, .name = "y0"},
    {.opcode = 0x3846, .space = 1, .name = "x1"}, {.opcode = 0x3866, .space = 1, .name = "y1"},
    {.opcode = 0x3886, .space = 1, .name = "a1"}, {.opcode = 0x38A6, .space = 1, .name = "b1"},
    {.opcode = 0x38C6, .space = 1, .name = "a0"}, {.opcode = 0x38E6, .space = 1, .name = "b0"},
    {.opcode = 0x3986, .space = 1, .name = "a1"}, {.opcode = 0x39A6, .space = 1, .name = "b1"},
    {.opcode = 0x3A06, .space = 1, .name = "r0"}, {.opcode = 0x3A26, .space = 1, .name = "r1"},
    {.opcode = 0x3A66, .space = 1, .name = "r3"},
};

constexpr cdb_push_row cdb_push_rows_713[] = {
    {.opcode = 0xD01F, .space = 1, .name = "x0"}, {.opcode = 0xD09F, .space = 1, .name = "a0"},
    {.opcode = 0xD11F, .space = 1, .name = "y0"}, {.opcode = 0xD19F, .space = 1, .name = "b0"},
    {.opcode = 0xD31F, .space = 1, .name = "y1"}, {.opcode = 0xD41F, .space = 1, .name = "a1"},
    {.opcode = 0xD51F, .space = 1, .name = "b1"}, {.opcode = 0xD61F, .space = 1, .name = "a1"},
    {.opcode = 0xD71F, .space = 1, .name = "b1"}, {.opcode = 0xD81F, .space = 1, .name = "r0"},
    {.opcode = 0xD91F, .space = 1, .name = "r1"}, {.opcode = 0xDA1F, .space = 1, .name = "r2"},
    {.opcode = 0xDB1F, .space = 1, .name = "r3"},
};

// Each a move of the register to the slot at r6, r6 incremented.
constexpr cdb_push_row cdb_push_rows_24[] = {
    {.opcode = 0x425E00, .space = 3, .name = "x"},  {.opcode = 0x435E00, .space = 3, .name = "y"},
    {.opcode = 0x445E00, .space = 1, .name = "x0"}, {.opcode = 0x455E00, .space = 1, .name = "x1"},
    {.opcode = 0x465E00, .space = 1, .name = "y0"}, {.opcode = 0x475E00, .space = 1, .name = "y1"},
    {.opcode = 0x485E00, .space = 3, .name = "a"},  {.opcode = 0x495E00, .space = 3, .name = "b"},
    {.opcode = 0x4C5E00, .space = 2, .name = "x0"}, {.opcode = 0x4D5E00, .space = 2, .name = "x1"},
    {.opcode = 0x4E5E00, .space = 2, .name = "y0"}, {.opcode = 0x4F5E00, .space = 2, .name = "y1"},
    {.opcode = 0x505E00, .space = 1, .name = "a0"}, {.opcode = 0x515E00, .space = 1, .name = "b0"},
    {.opcode = 0x545E00, .space = 1, .name = "a1"}, {.opcode = 0x555E00, .space = 1, .name = "b1"},
    {.opcode = 0x565E00, .space = 1, .name = "a1"}, {.opcode = 0x575E00, .space = 1, .name = "b1"},
    {.opcode = 0x585E00, .space = 2, .name = "a0"}, {.opcode = 0x595E00, .space = 2, .name = "b0"},
    {.opcode = 0x5C5E00, .space = 2, .name = "a1"}, {.opcode = 0x5D5E00, .space = 2, .name = "b1"},
    {.opcode = 0x5E5E00, .space = 2, .name = "a1"}, {.opcode = 0x5F5E00, .space = 2, .name = "b1"},
    {.opcode = 0x615E00, .space = 1, .name = "r1"}, {.opcode = 0x625E00, .space = 1, .name = "r2"},
    {.opcode = 0x635E00, .space = 1, .name = "r3"}, {.opcode = 0x645E00, .space = 1, .name = "r4"},
    {.opcode = 0x655E00, .space = 1, .name = "r5"}, {.opcode = 0x675E00, .space = 1, .name = "r7"},
    {.opcode = 0x695E00, .space = 2, .name = "r1"}, {.opcode = 0x6A5E00, .space = 2, .name = "r2"},
    {.opcode = 0x6B5E00, .space = 2, .name = "r3"}, {.opcode = 0x6C5E00, .space = 2, .name = "r4"},
    {.opcode = 0x6D5E00, .space = 2, .name = "r5"}, {.opcode = 0x6F5E00, .space = 2, .name = "r7"},
};
// clang-format on

namespace {

constexpr cdb_push_row row_of(uint32_t opcode, int32_t space, const char *prefix, int k, const char *suffix) {
    cdb_push_row r{.opcode = opcode, .space = space, .name = {}};
    int n = 0;
    for (const char *p = prefix; *p; p++)
        r.name[n++] = *p;
    if (k >= 0) r.name[n++] = char('0' + k);
    for (const char *p = suffix; *p; p++)
        r.name[n++] = *p;
    return r;
}

constexpr cdb_push_table_710 build_710() {
    cdb_push_table_710 w{};
    cdb_push_row *t = w.rows;
    int n = 0;
    for (int k = 0; k < 8; k++) {
        const uint32_t dk = uint32_t(k) << 20;
        t[n++] = row_of(0x2507A004 + dk, 3, "d", k, ".d");
        t[n++] = row_of(0x2587A000 + dk, 3, "d", k, ".ml");
        for (int j = 0; j < 8; j++) {
            const uint32_t op = 0x2807A000 + dk + (uint32_t(j) << 23);
            t[n++] = row_of(op, 1, "d", k, ".l");
            t[n++] = row_of(op, 2, "d", j, ".l");
            t[n++] = row_of(op + 4, 1, "d", k, ".s");
            t[n++] = row_of(op + 4, 2, "d", j, ".s");
        }
        const struct {
            uint32_t x, y;
            const char *suffix;
        } parts[] = {{0x3007A004, 0x3407A004, ".s"},
                     {0x3087A000, 0x3487A000, ".l"},
                     {0x3107A000, 0x3507A000, ".m"},
                     {0x3187A000, 0x3587A000, ".h"}};
        for (const auto &p : parts) {
            t[n++] = row_of(p.x + dk, 1, "d", k, p.suffix);
            t[n++] = row_of(p.y + dk, 2, "d", k, p.suffix);
        }
    }
    for (int r : {1, 2, 3, 4, 5, 7}) {
        const uint32_t rr = uint32_t(8 + r) << 20;
        t[n++] = row_of(0x3207A000 + rr, 1, "r", r, "");
        t[n++] = row_of(0x3607A000 + rr, 2, "r", r, "");
    }
    // Ascending opcodes; equal ones keep their order (the x row first).
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && t[j - 1].opcode > t[j].opcode; j--) {
            const cdb_push_row swap = t[j];
            t[j] = t[j - 1];
            t[j - 1] = swap;
        }
    return w;
}

template <size_t N>
constexpr bool ascending(const cdb_push_row (&rows)[N]) {
    for (size_t k = 1; k < N; k++)
        if (rows[k - 1].opcode > rows[k].opcode) return false;
    return true;
}

} // namespace

constexpr cdb_push_table_710 cdb_push_rows_710 = build_710();

static_assert(std::size(cdb_push_rows_711) == cdb_push_count_711 && ascending(cdb_push_rows_711));
static_assert(std::size(cdb_push_rows_713) == cdb_push_count_713 && ascending(cdb_push_rows_713));
static_assert(std::size(cdb_push_rows_24) == cdb_push_count_24 && ascending(cdb_push_rows_24));
static_assert(ascending(cdb_push_rows_710.rows) && cdb_push_rows_710.rows[0].opcode == 0x2507A004);

int32_t cdb_push_find(const cdb_push_row *rows, int32_t count, uint32_t opcode) {
    int32_t lo = 0, hi = count; // the first row at or above the opcode lies in [lo, hi]
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (rows[mid].opcode < opcode)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < count && rows[lo].opcode == opcode ? lo : -1;
}
