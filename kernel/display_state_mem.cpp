// Display state of the current device's memory regions: tags and formats
// over address ranges (set on a region and on every region it covers), the
// access rings the simulation fills, and the display lists rebuilt before
// each change display.
//
// Region R covers R' when the class bits of R' are a subset of R's and
// the low 8 bits of both class words are equal: one memory seen through
// several rows (all of P and the internal RAM of P) shares its marks.  A
// row over the whole of X or Y covers that space's external rows too
// (dbg_mem_row_reach).
#include <algorithm>
#include <vector>

#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/display_state_log.h"

namespace {

bool covers(uint32_t outer, uint32_t inner)
{
    return (inner & ~outer) == 0 && (inner & 0xff) == (outer & 0xff);
}

bool have_regions()
{
    return cur_dev_type && cur_dev_debug && cur_dev_debug->region_display &&
           cur_dev_type->region_count > 0;
}

enum which_list { list_in, list_out, list_fmt };

void set_covered(int region, uint32_t start, uint32_t end, uint32_t value, which_list which)
{
    if (!have_regions() || region < 0 || region >= cur_dev_type->region_count)
        return;
    const uint32_t outer = dbg_mem_row_reach(cur_dev_type->regions[region].class_bits);
    for (int i = 0; i < cur_dev_type->region_count; i++) {
        const mem_region &r = cur_dev_type->regions[i];
        if (i != region && !covers(outer, r.class_bits))
            continue;
        dbg_region_display &rd = cur_dev_debug->region_display[i];
        dbg_range **list = which == list_in    ? &rd.in_tags
                           : which == list_out ? &rd.out_tags
                                               : &rd.formats;
        uint32_t limit = r.addr_mask;
        dbg_range_set(list, start & limit, end & limit, limit, value);
    }
}

uint32_t region_end(int i)
{
    if (cur_dev_state && cur_dev_state->regions)
        return cur_dev_state->regions[i].end;
    return cur_dev_type->regions[i].end;
}

} // namespace

// The class that a row reaches: the tags, files and formats set on it and
// the accesses it logs.  A row over the whole of X or Y (its internal and
// ROM classes) reaches that space's external rows as well, as the whole
// of P names external P in its own class: a file or a format on x:$1100
// follows the address wherever the memory map puts it, and an access to
// external X shows in the rings of the x row.
uint32_t dbg_mem_row_reach(uint32_t cls)
{
    const uint32_t whole = class_internal | class_rom;
    if ((cls & whole) != whole)
        return cls;
    if (cls & class_x)
        cls |= class_ext_x;
    if (cls & class_y)
        cls |= class_ext_y;
    return cls;
}

void dbg_mem_tag_range(int read_flag, int region, uint32_t start, uint32_t end, uint32_t tag)
{
    set_covered(region, start, end, tag, (read_flag & 1) ? list_in : list_out);
}

void dbg_mem_fmt_range(int region, uint32_t start, uint32_t end, uint32_t format)
{
    set_covered(region, start, end, format, list_fmt);
}

void dbg_mem_mode_range(int region, uint32_t start, uint32_t end, uint32_t mode)
{
    if (!have_regions() || region < 0 || region >= cur_dev_type->region_count)
        return;
    uint32_t limit = cur_dev_type->regions[region].addr_mask;
    dbg_range_set(&cur_dev_debug->region_display[region].modes, start & limit, end & limit, limit,
                  mode);
}

uint32_t dbg_mem_fmt_get(int region, uint32_t address)
{
    if (!have_regions() || region < 0 || region >= cur_dev_type->region_count)
        return 0;
    int32_t space = cur_dev_type->regions[region].space;
    const mem_methods *mm = cur_dev_type->methods;
    if (mm && mm->classify)
        space = mm->classify(space, address);
    int i = dev_region_find(space, address);
    const mem_region &r = cur_dev_type->regions[i];
    if (r.space != space || address < r.start || address > region_end(i))
        return 0;
    return dbg_range_get(cur_dev_debug->region_display[i].formats, address & r.addr_mask);
}

namespace {

// For each row of each type, the rows whose class covers it: the rows an
// access through that row is logged in.  Built on first use.
struct cover_lists {
    const dev_type *type;
    const mem_region *regions;
    std::vector<std::vector<int16_t>> rows;
};

// One slot per listed type, and one for any other type table.
cover_lists cover_cache[dev_type_slots + 1];

const cover_lists *last_cover;

const cover_lists &cover_lists_rebuild();

inline const cover_lists &cover_lists_of_current()
{
    const dev_type *type = cur_dev_type;
    const cover_lists *lc = last_cover;
    if (lc && lc->type == type && lc->regions == type->regions &&
        lc->rows.size() == size_t(type->region_count))
        return *lc;
    return cover_lists_rebuild();
}

const cover_lists &cover_lists_rebuild()
{
    const dev_type *type = cur_dev_type;
    int t = cur_dev_state ? cur_dev_state->type_index : -1;
    if (t < 0 || t >= dev_type_slots || dev_types[t] != type) {
        for (t = 0; t < dev_type_slots && dev_types[t] != type; t++) {
        }
    }
    cover_lists &c = cover_cache[t < dev_type_slots ? t : dev_type_slots];
    if (c.type != type || c.regions != type->regions ||
        c.rows.size() != size_t(type->region_count)) {
        c.type = type;
        c.regions = type->regions;
        c.rows.assign(size_t(type->region_count), {});
        for (int a = 0; a < type->region_count; a++)
            for (int i = 0; i < type->region_count; i++)
                if (covers(dbg_mem_row_reach(type->regions[i].class_bits), type->regions[a].class_bits))
                    c.rows[size_t(a)].push_back(int16_t(i));
    }
    last_cover = &c;
    return c;
}

} // namespace

void dbg_mem_access_log(int32_t space, uint32_t address, int read_flag, uint32_t tag)
{
    if (!have_regions())
        return;
    bool cut = (dev_type_flags_of(cur_dev_type) & type_flag_addr16) != 0;
    if (cut)
        address &= 0xffff;
    dbg_mem_access_log_row(dev_region_find(space, address), address, read_flag, tag);
}

namespace {

// 1 when row i's range holds the address (both cut to 16 bits on types of
// 16-bit addresses).
bool row_holds(const dev_type *type, int i, uint32_t address, bool cut)
{
    const region_store *rs = cur_dev_state ? cur_dev_state->regions : nullptr;
    uint32_t lo = type->regions[i].start, hi = rs ? rs[i].end : type->regions[i].end;
    if (cut) {
        lo &= 0xffff;
        hi &= 0xffff;
    }
    return address >= lo && address <= hi;
}

} // namespace

namespace {

// The write rings that dbg_mem_access_log_row records a write in, each
// marked for the memory display alone.
void mark_row(int row, uint32_t address, uint32_t tag)
{
    dev_debug *db = cur_dev_debug;
    if (!have_regions() || row < 0 || row >= cur_dev_type->region_count)
        return;
    uint64_t rows;
    if (dbg_mem_log_mask(row, address, &rows)) {
        if (address > 0xffff && (dev_type_flags_of(cur_dev_type) & type_flag_addr16))
            address &= 0xffff;
        db->rings_totalled |= rows;
        for (; rows; rows &= rows - 1)
            dbg_ring_mark(&db->region_display[unsigned(__builtin_ctzll(rows))].writes, address, tag,
                          db->ring_epoch);
        return;
    }
    const dev_type *type = cur_dev_type;
    bool cut = (dev_type_flags_of(type) & type_flag_addr16) != 0;
    if (cut)
        address &= 0xffff;
    for (int i : cover_lists_of_current().rows[size_t(row)]) {
        if (!row_holds(type, i, address, cut))
            continue;
        db->rings_totalled = ~uint64_t(0);
        dbg_ring_mark(&db->region_display[i].writes, address, tag, db->ring_epoch);
    }
}

} // namespace

void dbg_ring_mark(dbg_access_ring *ring, uint32_t address, uint32_t tag, uint64_t epoch)
{
    constexpr uint32_t wrap = dbg_ring_size - 1;
    uint32_t counted = dbg_ring_count(*ring, epoch);
    if (counted > wrap)
        counted = wrap;
    ring->total++;
    const uint32_t newest = uint32_t(ring->newest + 1) & wrap;
    ring->newest = int32_t(newest);
    // The counted entries move up by one; the mark goes in behind them.
    for (uint32_t k = 0; k < counted; k++) {
        const uint32_t to = (newest - k) & wrap, from = (newest - k - 1) & wrap;
        ring->addr[to] = ring->addr[from];
        ring->tag[to] = ring->tag[from];
    }
    const uint32_t at = (newest - counted) & wrap;
    ring->addr[at] = address;
    ring->tag[at] = tag;
}

void dbg_mem_access_log_row(int row, uint32_t address, int read_flag, uint32_t tag)
{
    uint64_t rows;
    if (dbg_mem_log_mask(row, address, &rows)) {
        dbg_mem_log_rows(rows, address, read_flag, tag);
        return;
    }
    // A type of more than 64 rows: no mask, every clear visits all rows.
    const dev_type *type = cur_dev_type;
    if (!have_regions() || row < 0 || row >= type->region_count)
        return;
    bool cut = (dev_type_flags_of(type) & type_flag_addr16) != 0;
    if (cut)
        address &= 0xffff;
    dev_debug *db = cur_dev_debug;
    for (int i : cover_lists_of_current().rows[size_t(row)]) {
        if (!row_holds(type, i, address, cut))
            continue;
        db->rings_totalled = ~uint64_t(0);
        dbg_region_display &rd = db->region_display[i];
        dbg_ring_record(read_flag ? &rd.reads : &rd.writes, address, tag, db->ring_epoch);
    }
}

namespace {

// The last mask of each row, with the address interval (cut as the type
// cuts) over which the covering rows' ranges give that mask.  Valid for the
// type, row table and row ends it was made from: moved row ends and device
// creation, reset and deletion bump dev_region_gen.
struct log_mask_memo {
    const dev_type *type;
    const mem_region *regions;
    const region_store *rs;
    uint32_t gen;
    int region_count;
    bool cut;
    uint32_t lo, hi;
    uint64_t rows;
};

log_mask_memo log_masks[64];

// Works out row's mask at the (cut) address and keeps it with its interval.
[[gnu::noinline]] uint64_t log_mask_fill(int row, uint32_t address, bool cut,
                                         const region_store *rs) {
    const dev_type *type = cur_dev_type;
    // The mask, narrowing lo..hi to the addresses on which no covering
    // row's range starts or ends.
    uint32_t lo = 0, hi = ~uint32_t(0);
    uint64_t mask = 0;
    for (int i : cover_lists_of_current().rows[size_t(row)]) {
        uint32_t first = type->regions[i].start, last = rs ? rs[i].end : type->regions[i].end;
        if (cut) {
            first &= 0xffff;
            last &= 0xffff;
        }
        if (first > last) continue; // holds no address
        if (address < first) {
            hi = std::min(hi, first - 1);
        } else if (address > last) {
            lo = std::max(lo, last + 1);
        } else {
            mask |= uint64_t(1) << i;
            lo = std::max(lo, first);
            hi = std::min(hi, last);
        }
    }
    log_mask_memo &m = log_masks[row];
    m = {type, type->regions, rs, dev_region_gen, type->region_count, cut, lo, hi, mask};
    return mask;
}

} // namespace

int dbg_mem_log_mask(int row, uint32_t address, uint64_t *rows)
{
    *rows = 0;
    const dev_type *type = cur_dev_type;
    if (!have_regions() || row < 0 || row >= type->region_count || type->region_count > 64)
        return 0;
    bool cut = (dev_type_flags_of(type) & type_flag_addr16) != 0;
    if (cut)
        address &= 0xffff;
    const region_store *rs = cur_dev_state ? cur_dev_state->regions : nullptr;
    const log_mask_memo &m = log_masks[row];
    if (m.type == type && m.regions == type->regions && m.rs == rs && m.gen == dev_region_gen &&
        m.region_count == type->region_count && m.cut == cut && address >= m.lo && address <= m.hi)
        *rows = m.rows;
    else
        *rows = log_mask_fill(row, address, cut, rs);
    return 1;
}

int dbg_debugger_access = 0;

void dbg_mem_touch_periph(uint32_t address)
{
    if (!dbg_debugger_access) {
        dbg_mem_access_log(space_xi, address, 0, 0);
        return;
    }
    if (!have_regions())
        return;
    if (dev_type_flags_of(cur_dev_type) & type_flag_addr16)
        address &= 0xffff;
    mark_row(dev_region_find(space_xi, address), address, 0);
}

namespace {

void clear_ring_totals(dbg_region_display &rd) {
    rd.reads.total = rd.writes.total = 0;
}

} // namespace

void dbg_mem_rings_clear(int totals)
{
    // The counts: one step of the epoch.
    dbg_mem_ring_counts_clear();
    if (!totals) return;
    // The totals: only rows logged in since the last clear.
    dev_debug *db = cur_dev_debug;
    if (!db)
        return;
    uint64_t rows = db->rings_totalled;
    if (!rows || !have_regions())
        return;
    db->rings_totalled = 0;
    int n = cur_dev_type->region_count;
    dbg_region_display *display = db->region_display;
    if (n > 64) {
        for (int i = 0; i < n; i++)
            clear_ring_totals(display[i]);
        return;
    }
    for (; rows; rows &= rows - 1) {
        int i = __builtin_ctzll(rows);
        if (i >= n)
            break;
        clear_ring_totals(display[i]);
    }
}

namespace {

// Sets `value` at the ring's newest addresses (at most 16, at most the
// total) whose display mode is one of the accepted ones.
void mark_ring(dbg_region_display &rd, const dbg_access_ring &ring, uint32_t limit,
               uint32_t value, bool (*accept)(uint32_t mode))
{
    uint32_t n = ring.total < dbg_ring_size ? ring.total : dbg_ring_size;
    for (uint32_t age = 0; age < n; age++) {
        uint32_t a = dbg_ring_address(&ring, static_cast<int>(age)) & limit;
        if (accept(dbg_range_get(rd.modes, a)))
            dbg_range_set(&rd.shown, a, a, limit, value);
    }
}

} // namespace

void dbg_mem_tags_rebuild()
{
    if (!have_regions())
        return;
    for (int i = 0; i < cur_dev_type->region_count; i++) {
        const mem_region &r = cur_dev_type->regions[i];
        dbg_region_display &rd = cur_dev_debug->region_display[i];
        uint32_t limit = r.addr_mask;
        dbg_range_free(&rd.shown);
        for (const dbg_range *n = rd.modes; n; n = n->next)
            if (n->value == dbg_mode_on)
                dbg_range_set(&rd.shown, n->start, n->end, limit, dbg_shown_plain);
        // Whole-space rows (p, x, y, l) lack 0x2000: their accesses are
        // shown through the rows of the real memory areas.
        if (!(r.flags & 0x2000))
            continue;
        mark_ring(rd, rd.reads, limit, dbg_shown_plain,
                  [](uint32_t m) { return m == dbg_mode_read || m == dbg_mode_rw; });
        mark_ring(rd, rd.writes, limit, dbg_shown_marked, [](uint32_t m) {
            return m == dbg_mode_on || m == dbg_mode_rw || m == dbg_mode_write;
        });
    }
}
