// Memory methods of the dogwood core: the read, write, fill and classify
// methods that every device type shares.  A logical address (p, x, y) is
// classified to internal RAM, ROM or external memory; the two-word spaces
// read the Y and X words; external spaces and em live in the paged store
// (with the unified external-memory modes); internal peripheral areas go
// over the register groups' bus; everything else is the row's own words.
#include "core/mem_methods_impl.h"
#include "core/mem_class_map.h"
#include "kernel/dev_access.h"
#include "kernel/display_state.h"
#include "kernel/mem_store.h"

namespace {

int dev_num() {
    return cur_dev_state->dev_num;
}

bool is_external(int32_t s) {
    return s == space_pe || s == space_xe || s == space_ye;
}

// The two spaces of a two-word space: Y first, X second.
bool pair_spaces(int32_t space, int32_t *y, int32_t *x) {
    switch (space) {
    case space_l:
        *y = space_y;
        *x = space_x;
        return true;
    case space_li:
        *y = space_yi;
        *x = space_xi;
        return true;
    case space_le:
        *y = space_ye;
        *x = space_xe;
        return true;
    default:
        return false;
    }
}

// Redirection of external accesses by the unified external-memory mode.
int32_t unify(int32_t space, uint32_t addr) {
    // Mode 1 drops the incoming space: an external access at $1000 goes to space_pe and one at
    // $ff80 or above to space_ye, whichever of the three it came from. Mode 2 merges external Y
    // into external X and leaves P alone.
    switch (cur_dev_state->sim->unified) {
    case 1:
        return addr < 0xff80 ? space_pe : space_ye;
    case 2:
        return space == space_ye ? space_xe : space;
    default:
        return space;
    }
}

// Assembles n bytes little-endian, so bytes $34, $12 read as $1234. On a failed byte it returns 0
// and leaves *out as the caller set it, which is why core_mem_read zeroes out[0] first.
int em_read_bytes(uint32_t addr, int n, uint32_t *out) {
    uint32_t v = 0;
    for (int i = 0; i < n; i++) {
        uint32_t b = 0;
        if (!mem_store_read(dev_num(), space_em, addr + uint32_t(i), &b)) return 0;
        v |= (b & 0xff) << (8 * i);
    }
    *out = v;
    return n;
}

// Mirror of em_read_bytes, lowest byte first. A failure returns 0 but the bytes before it stay
// written, and with n = 2 bits 16-23 of the value are dropped.
int em_write_bytes(uint32_t addr, int n, uint32_t value) {
    value &= 0xffffff;
    for (int i = 0; i < n; i++)
        if (!mem_store_write(dev_num(), space_em, addr + uint32_t(i), (value >> (8 * i)) & 0xff))
            return 0;
    return n;
}

uint32_t width_mask(int r) {
    return (cur_dev_type->regions[r].width & width_16_bit) ? 0xffff : 0xffffff;
}

// The word of row r at addr, or null when the row has no word there.
uint32_t *row_word(int r, uint32_t addr) {
    // The start comes from the shared type and the end from the device, because a remap moves ends
    // per device. The words come from region_words, whose capacity may differ from the row's
    // length, so the offset is checked against it as well.
    const mem_region &row = cur_dev_type->regions[r];
    const region_store &rs = cur_dev_state->regions[r];
    const region_store &ws = region_words(rs);
    if (!ws.words || addr < row.start || addr > rs.end) return nullptr;
    uint32_t off = addr - row.start;
    return off < ws.capacity ? &ws.words[off] : nullptr;
}

} // namespace

int mem_row_of(int32_t space, uint32_t addr) {
    // The index found is used without a range check, and the row it names may belong to another
    // space; comparing the spaces turns that case into -1.
    int r = dev_region_find(space, addr);
    return cur_dev_type->regions[r].space == space ? r : -1;
}

int mem_row_holds(int r, uint32_t addr) {
    // Accepting -1 lets callers nest mem_row_of directly inside this call.
    if (r < 0) return 0;
    return addr >= cur_dev_type->regions[r].start && addr <= cur_dev_state->regions[r].end;
}

int mem_row_disabled(int r) {
    return r >= 0 && cur_dev_state->regions[r].disabled;
}

int core_mem_find_region(int32_t space, uint32_t addr) {
    return dev_region_find(space, addr);
}

namespace {

// Works out the space from the device's rows alone, without the map. For P the ROM is tried before
// the RAM, for X and Y the RAM before the ROM; whatever neither holds is external. Spaces that are
// already physical come back unchanged.
int32_t classify_slow(int32_t space, uint32_t addr) {
    int32_t ram, rom, ext;
    switch (space) {
    case space_p:
    case space_p_alias: {
        // A negative space_map entry means the type has no rows of that space, so the row search
        // is skipped.
        if (cur_dev_type->space_map[space_pr] >= 0 &&
            mem_row_holds(mem_row_of(space_pr, addr), addr))
            return space_pr;
        // A disabled row counts as absent, so its addresses fall through to external memory until
        // a remap enables it again.
        int r = mem_row_of(space_pi, addr);
        if (mem_row_holds(r, addr) && !mem_row_disabled(r)) return space_pi;
        return space_pe;
    }
    case space_x:
        ram = space_xi, rom = space_xr, ext = space_xe;
        break;
    case space_y:
        ram = space_yi, rom = space_yr, ext = space_ye;
        break;
    default:
        return space;
    }
    int r = mem_row_of(ram, addr);
    if (mem_row_holds(r, addr) && !mem_row_disabled(r)) return ram;
    // Types without a data ROM (dogwood-d, -e) have no rom rows: external.
    if (cur_dev_type->space_map[rom] >= 0 && mem_row_holds(mem_row_of(rom, addr), addr)) return rom;
    return ext;
}

class_map *class_maps[dev_max];

// Tells whether a row starts or ends inside the block. For the block $40-$7f a start at $40 or an
// end at $7f does not cut, while a start at $50 or an end at $5f does. Rows of every space are
// tested, so a block may count as cut because of a space it is not being asked about; that costs
// speed, not correctness.
bool block_cut_by_row(uint32_t first, uint32_t last) {
    const dev_type *type = cur_dev_type;
    for (int i = 0; i < type->region_count; i++) {
        uint32_t start = type->regions[i].start;
        uint32_t end =
            cur_dev_state->regions ? cur_dev_state->regions[i].end : type->regions[i].end;
        if ((start > first && start <= last) || (end >= first && end < last)) return true;
        // 16-bit types compare row ends within 64K words
        start &= 0xffff;
        end &= 0xffff;
        if ((start > first && start <= last) || (end >= first && end < last)) return true;
    }
    return false;
}

// Returns the current device's map, allocated on first use and emptied when the device state or
// the region generation has changed. Null (device number out of range, or no memory) makes
// classify_miss work the address out each time instead.
class_map *map_of_current() {
    dev_state *st = cur_dev_state;
    int n = st->dev_num;
    if (n < 0 || n >= dev_max) return nullptr;
    class_map *m = class_maps[n];
    if (!m) {
        m = static_cast<class_map *>(dsp_alloc(sizeof(class_map), 0));
        if (!m) return nullptr;
        // A null st cannot equal the current device, so the test below empties the new map before
        // its contents are read.
        m->st = nullptr;
        class_maps[n] = m;
    }
    // The generation is shared by all devices, so a remap on one of them also empties the maps of
    // the others at their next miss.
    if (m->st != st || m->gen != dev_region_gen) {
        m->st = st;
        m->gen = dev_region_gen;
        const dev_type *type = cur_dev_type;
        // The read lane serves a type whose map never moves: no remap, or
        // one of the remaps that leave every region where it is.
        const auto remap = type->methods ? type->methods->remap : nullptr;
        // The two exempted remaps have empty bodies, so a type using them is treated like one with
        // no remap.
        const bool moves = remap && remap != core_mem_remap_none && remap != core_mem_remap_nop;
        m->lane_type = moves ? nullptr : type;
        const class_block unknown = {
            block_unknown, -1, 0, 0, 0, 0, nullptr, 0, &class_no_rings, {nullptr, nullptr}, 0};
        for (auto &space : m->blocks)
            for (class_block &b : space)
                b = unknown;
    }
    return m;
}

// Decides whether reads of the block can go straight to the row's words, and caches what they
// need. Both flags are cleared first, so each early return leaves a classified block that takes
// the full path.
void fill_plain(const class_map &m, class_block &b, int32_t space, uint32_t first, uint32_t last) {
    b.plain = 0;
    b.log_ok = 0;
    if (b.row < 0 || !cur_dev_state->regions) return;
    const mem_region &row = cur_dev_type->regions[b.row];
    const region_store &rs = cur_dev_state->regions[b.row];
    const region_store &ws = region_words(rs);
    if (is_external(space) || (row.flags & region_periph) || !ws.words) return;
    if (row.class_bits & class_external) return;
    // All 64 words must lie in the row and within its allocated words, since the fast path indexes
    // without a further check.
    if (first < row.start || last > rs.end || last - row.start >= ws.capacity) return;
    b.plain = 1;
    b.start = row.start;
    b.width = width_mask(b.row);
    // The pointer is kept for as long as the generation stands, so code that reallocates a row's
    // words has to advance dev_region_gen.
    b.words = ws.words;
    b.log_ok = dbg_mem_log_mask(b.row, first, &b.log_rows) ? 1 : 0;
    b.rings_of = &class_no_rings;
    b.read_rings[0] = b.read_rings[1] = nullptr;
    // The block has two ring slots, so a mask naming three or more rows keeps no rings.
    if (b.log_ok && __builtin_popcountll(b.log_rows) <= 2 && cur_dev_type == m.lane_type &&
        cur_dev_debug && cur_dev_debug->region_display) {
        b.rings_of = cur_dev_debug->region_display;
        int k = 0;
        // Clearing the lowest set bit each round yields the rows in ascending order: a mask of
        // binary 10100 gives row 2, then row 4.
        for (uint64_t rows = b.log_rows; rows; rows &= rows - 1)
            b.read_rings[k++] = &cur_dev_debug->region_display[__builtin_ctzll(rows)].reads;
    }
}

// Fills the block of a p, x or y address if it is still unknown and answers from it. Addresses in
// cut blocks, beyond $ffff or without a map are classified singly at the end.
int32_t classify_miss(int32_t space, uint32_t addr, int *row) {
    int li = mem_logical_index(space);
    if (li >= 0 && addr <= 0xffff && cur_dev_state->dev_num >= 0) {
        if (class_map *m = map_of_current()) {
            // Makes this the map the inline lookups consult, so following accesses to known blocks
            // no longer come here.
            mem_last_map = m;
            class_block &b = m->blocks[li][addr >> class_block_bits];
            if (b.space == block_unknown) {
                // For address $1234 the block runs from $1200 to $123f.
                uint32_t first = addr & ~((1u << class_block_bits) - 1);
                uint32_t last = first + (1u << class_block_bits) - 1;
                if (block_cut_by_row(first, last)) {
                    b.space = block_cut;
                } else {
                    // With no row boundary inside the block and disabling done per row, the first
                    // address speaks for all 64.
                    int32_t c = classify_slow(space, first);
                    b.space = int16_t(c);
                    b.row = int16_t(mem_row_of(c, first));
                    fill_plain(*m, b, c, first, last);
                }
            }
            if (b.space >= 0) {
                *row = b.row;
                return b.space;
            }
        }
    }
    int32_t c = li >= 0 ? classify_slow(space, addr) : space;
    *row = mem_row_of(c, addr);
    return c;
}

} // namespace

class_map *mem_last_map;
const dbg_region_display class_no_rings{};

int32_t core_mem_classify_miss(int32_t space, uint32_t addr, int *row) {
    return classify_miss(space, addr, row);
}

int32_t core_mem_classify(int32_t space, uint32_t addr) {
    return core_mem_classify_inline(space, addr);
}

const class_block *core_mem_block_miss(int32_t space, uint32_t addr) {
    int li = mem_logical_index(space);
    if (li < 0 || addr > 0xffff) return nullptr;
    int row;
    // Called for its side effects: it fills the block and sets mem_last_map. The lookup after it
    // still gives null if no map could be had, and may give a cut block, which the caller has to
    // test for.
    classify_miss(space, addr, &row);
    return core_mem_map_block(li, addr);
}

int32_t core_mem_classify_row(int32_t space, uint32_t addr, int *row) {
    return core_mem_classify_row_inline(space, addr, row);
}

int core_mem_is_mapped_x(int32_t space, uint32_t addr) {
    // A physical space_xi passes through classification unchanged, so the caller may give either
    // space_x or space_xi.
    if (core_mem_classify(space, addr) != space_xi) return 0;
    int r = mem_row_of(space_xi, addr & 0xffff);
    return r >= 0 && (cur_dev_type->regions[r].flags & region_periph) ? 1 : 0;
}

// Reads one value and returns 0 on failure; e0 and e1 return the bytes consumed, 2 or 3. For a
// two-word space out must have room for two words, Y first.
int core_mem_read(int32_t space, uint32_t addr, uint32_t *out) {
    if (const class_block *b = core_mem_plain_block(space, addr)) {
        out[0] = b->words[addr - b->start] & b->width;
        return 1;
    }
    out[0] = 0;
    if (space == space_e0 || space == space_e1)
        return em_read_bytes(addr, space == space_e0 ? 2 : 3, out);
    if (space == space_em) return mem_store_read(dev_num(), space_em, addr, out);
    addr &= 0xffff;
    int32_t ys, xs;
    if (pair_spaces(space, &ys, &xs)) {
        out[1] = 0;
        int sy = core_mem_read(ys, addr, &out[0]);
        int sx = core_mem_read(xs, addr, &out[1]);
        // Both halves are read even when the first fails, and the result is a success only if both
        // were.
        return sy & sx;
    }
    int r;
    space = core_mem_classify_row_inline(space, addr, &r);
    if (r < 0) return 0;
    const mem_region &row = cur_dev_type->regions[r];
    int status;
    if (is_external(space)) {
        // Redirection changes the store that is read, not the row: r, and with it the width mask
        // at the end, stay those of the classified space.
        space = unify(space, addr);
        const pin_group_pair *pins = dev_pins(cur_dev_state);
        // Preloads the levels of pin group 7, or 0 without pins; this value remains if the store
        // read does not replace it.
        out[0] = pins ? pins[7].cur.levels : 0;
        status = mem_store_read(dev_num(), space, addr, out);
    } else if ((space == space_xi || space == space_yi) && (row.flags & region_periph)) {
        if (space == space_xi)
            dev_bus_read(addr, out, 0);
        else
            dev_bus_read_alt(addr, out, 0);
        status = 1;
    } else {
        const uint32_t *w = row_word(r, addr);
        if (!w) return 0;
        out[0] = *w;
        status = 1;
    }
    out[0] &= width_mask(r);
    return status;
}

// Follows the same order of cases as core_mem_read but has no plain-block shortcut, because ROM
// rows and code pages need the checks further down.
int core_mem_write(int32_t space, uint32_t addr, const uint32_t *in) {
    if (space == space_e0 || space == space_e1)
        return em_write_bytes(addr, space == space_e0 ? 2 : 3, in[0]);
    if (space == space_em) return mem_store_write(dev_num(), space_em, addr, in[0] & 0xffffff);
    addr &= 0xffff;
    int32_t ys, xs;
    if (pair_spaces(space, &ys, &xs)) {
        int sy = core_mem_write(ys, addr, &in[0]);
        int sx = core_mem_write(xs, addr, &in[1]);
        return sy & sx;
    }
    int r;
    space = core_mem_classify_row_inline(space, addr, &r);
    if (r < 0) return 0; // the type has no memory there
    const mem_region &row = cur_dev_type->regions[r];
    if (is_external(space))
        return mem_store_write(dev_num(), unify(space, addr), addr, in[0] & 0xffffff);
    if ((space == space_xi || space == space_yi) && (row.flags & region_periph)) {
        if (space == space_xi)
            dev_bus_write(addr, in[0], 0);
        else
            dev_bus_write_alt(addr, in[0], 0);
        return 1;
    }
    if (addr < row.start || addr > cur_dev_state->regions[r].end) return 0;
    // Reported as success, unlike an address beyond the row's end, which has already returned 0.
    if (row.flags & region_read_only) return 1; // ROM ignores writes
    // The word is stored 24 bits wide even in a 16-bit row; reads cut it, so $123456 written there
    // reads back as $3456.
    uint32_t *w = row_word(r, addr);
    if (!w) return 0;
    *w = in[0] & 0xffffff;
    // A page's words may be what a program quadrant shows.
    if (space == space_pi || space == space_pr || space == space_pa || space == space_pb ||
        space == space_pc || space == space_pd)
        dev_code_written(cur_dev_state, addr);
    return 1;
}

// What core_mem_write would cover at (space, addr), worked out the same way
// without writing; 0 where it would store nothing (no row, read-only).
int core_mem_probe_plain(int32_t space, uint32_t addr) {
    // Answers with the byte count without asking the store whether it holds those bytes.
    if (space == space_e0 || space == space_e1) return space == space_e0 ? 2 : 3;
    if (space == space_em) return mem_store_holds(dev_num(), space_em, addr);
    addr &= 0xffff;
    int32_t ys, xs;
    if (pair_spaces(space, &ys, &xs))
        return core_mem_probe_plain(ys, addr) && core_mem_probe_plain(xs, addr) ? 1 : 0;
    int r;
    space = core_mem_classify_row_inline(space, addr, &r);
    if (r < 0) return 0;
    const mem_region &row = cur_dev_type->regions[r];
    if (is_external(space)) return mem_store_holds(dev_num(), unify(space, addr), addr);
    // Counts as writable without touching the bus, so probing has no effect on a peripheral.
    if ((space == space_xi || space == space_yi) && (row.flags & region_periph)) return 1;
    if (addr < row.start || addr > cur_dev_state->regions[r].end) return 0;
    // ROM ignores the program's writes; a write the debugger means to
    // store there would land nowhere.
    if (row.flags & region_read_only) return 0;
    return row_word(r, addr) ? 1 : 0;
}

// Fills of the byte-addressed large memory go to the paged store as whole
// uniform runs when every byte written is the same: a fill of the whole
// space then costs a few blocks instead of four billion writes.
bool fill_em_quickly(int32_t space, uint32_t addr, uint32_t count, uint32_t value) {
    if (space == space_em) return mem_store_fill(dev_num(), space_em, addr, count, value & 0xffffff);
    // For e0 two bytes are compared and for e1 three. Filling e0 with $4242 becomes one run of
    // $42, while $1234 returns false and is left to the caller's loop.
    int bytes = space == space_e0 ? 2 : 3;
    uint32_t b0 = value & 0xff;
    for (int i = 1; i < bytes; i++)
        if (((value >> (8 * i)) & 0xff) != b0) return false;
    // The product is taken in 64 bits: $80000000 e0 values make 2^32 bytes, which would wrap to 0
    // in 32.
    return mem_store_fill(dev_num(), space_em, addr, uint64_t{count} * uint32_t(bytes), b0);
}

// Returns the address step per value, not a status: failed writes go unreported, and a count of 0
// still gives the step. When the quick fill returns false, the loop writes the values one by one.
int core_mem_fill(int32_t space, uint32_t addr, uint32_t count, const uint32_t *value) {
    int stride = space == space_e0 ? 2 : space == space_e1 ? 3 : 1;
    if ((space == space_em || space == space_e0 || space == space_e1) &&
        fill_em_quickly(space, addr, count, value[0]))
        return stride;
    for (uint32_t i = 0; i < count; i++)
        core_mem_write(space, addr + i * uint32_t(stride), value);
    return stride;
}
