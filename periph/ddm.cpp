// ddm: the debug module's page configuration register `pcr` (Y:$FFE5),
// which selects for each of the four upper quadrants of internal program
// memory the page that backs it.
//
//   pcr   7 6   5 4   3 2   1 0
//         DSEL  CSEL  BSEL  ASEL     selector 0 pa, 1 pb, 2 pc, 3 pd
//
//   quadrant 0 $8000-$9fff (ASEL)    2 $c000-$dfff (CSEL)
//            1 $a000-$bfff (BSEL)    3 $e000-$efff (DSEL)
//
// A quadrant is the pi row that holds $8001, $a001, $c001 or $e001; a
// page is the row of space pa to pd holding the same address.  Every row
// keeps its own words: a mapped quadrant shows the page's words through
// its region store's `shown` link, which every memory path resolves, so
// the state file, device deletion and resets treat each row on its own.
// Types without a page keep the quadrant where it was when a selector
// names it.  After a state file wrote pcr directly, the mapping is derived
// from pcr again.
#include "kernel/dev_type.h"
#include "kernel/mem_space.h"
#include "periph/per_models.h"

namespace {

constexpr uint32_t deriv_paging = 0x400 | 0x800 | 0x1000 | 0x2000;
constexpr uint32_t deriv_page_c = 0x800 | 0x1000 | 0x2000;
constexpr uint32_t deriv_page_d = 0x2000;

constexpr int32_t page_space[4] = {space_pa, space_pb, space_pc, space_pd};
constexpr uint32_t quadrant_addr[4] = {0x8001, 0xa001, 0xc001, 0xe001};

bool type_pages() {
    return (cur_dev_type->deriv_bit & deriv_paging) != 0;
}

bool page_exists(uint32_t sel) {
    uint32_t deriv = cur_dev_type->deriv_bit;
    if (sel == 2) return (deriv & deriv_page_c) != 0;
    if (sel == 3) return (deriv & deriv_page_d) != 0;
    return true;
}

// The row of `space` holding addr, or -1.
int row_of(int32_t space, uint32_t addr) {
    int r = dev_region_find(space, addr);
    const dev_type *type = cur_dev_type;
    return r >= 0 && r < type->region_count && type->regions[r].space == space ? r : -1;
}

// Quadrant q shows page sel.
void show_page(int q, uint32_t sel) {
    dev_state *st = cur_dev_state;
    if (!st->regions) return;
    int quad = row_of(space_pi, quadrant_addr[q]);
    int page = row_of(page_space[sel], quadrant_addr[q]);
    if (quad < 0 || page < 0) return;
    if (cur_dev_type->regions[quad].start != cur_dev_type->regions[page].start) return;
    region_store &rs = st->regions[quad];
    region_store *to = &st->regions[page];
    if (rs.shown == to) return;
    rs.shown = to;
    dev_region_gen++; // classification maps, fetch and decode caches start again
}

void remap(uint32_t now, uint32_t before) {
    if (!type_pages() || now == before) return;
    for (int q = 0; q < 4; q++) {
        uint32_t sel = (now >> (2 * q)) & 3;
        if (page_exists(sel)) show_page(q, sel);
    }
}

void show_page_a() {
    if (!type_pages()) return;
    for (int q = 0; q < 4; q++)
        show_page(q, 0);
}

void write_pcr(int group, int, uint32_t value, int) {
    uint32_t &pcr = per_state(group)[0];
    uint32_t before = pcr;
    pcr = value & 0xff;
    per_reg_flags(group)[0] |= per_flag_changed;
    remap(pcr, before);
}

int ddm_get_reg(int group, int r, uint32_t *out) {
    return per_get_reg_word(group, r, out);
}

int ddm_set_reg(int group, int r, const uint32_t *value) {
    return per_set_reg_routed(group, r, value, write_pcr);
}

void ddm_read_y(int group, uint32_t address, uint32_t *out, int) {
    if (address == per_row(group).base) out[0] = per_state(group)[0];
}

int ddm_write_y(int group, uint32_t address, uint32_t value, int) {
    if (address == per_row(group).base) write_pcr(group, 0, value, 0);
    return 0;
}

void ddm_reset(int group, int kind, int32_t) {
    if (kind != per_reset_device && kind != per_reset_periph) return;
    show_page_a();
    write_pcr(group, 0, 0, 0);
}

int32_t ddm_irq_pending(int) {
    return -1;
}

void ddm_irq_ack(int, int32_t) {}

uint32_t ddm_req_mask(int) {
    return 0;
}

// The mapping a reset followed by a write of the restored pcr gives.
void ddm_state_loaded(int group) {
    uint32_t &pcr = per_state(group)[0];
    pcr &= 0xff;
    show_page_a();
    remap(pcr, 0);
}

constexpr const char *help_ddm_pcr[] = {"Page Configuration Register ",
                                        "  ASEL/BSEL/CSEL/DSEL  1 0 : page",
                                        "                       0 0 : page 0",
                                        "                       0 1 : page 1",
                                        "                       1 0 : page 2",
                                        "                       1 1 : page 3",
                                        "{D D C C B B A A}",
                                        "{S S S S S S S S}",
                                        "{E E E E E E E E}",
                                        "{L L L L L L L L}",
                                        "{1 0 1 0 1 0 1 0}",
                                        nullptr};

constexpr periph_layout ddm_layout[] = {
    {.reg = 0},
    {.reg = per_layout_column_end},
};

constexpr const char *ddm_topic_lines[] = {"DSP Debug Module ( DDM )", nullptr};

constexpr periph_title ddm_topics[] = {
    {.name = "ddm", .lines = ddm_topic_lines, .description = "DSP Debug Module ( DDM )"},
};

// clang-format off
constexpr reg_desc ddm_regs[] = {
    {.name = "pcr",  .writable = 0xff,       .offset = 0,  .init_flags = per_init_hex, .attrs = per_attr_rw16, .help = help_ddm_pcr},
};
// clang-format on

} // namespace

extern const periph_desc per_ddm_desc;

constexpr periph_module per_ddm_module = {
    .layout_count = sizeof ddm_layout / sizeof ddm_layout[0],
    .layout = ddm_layout,
    .desc = &per_ddm_desc,
};

constexpr periph_desc per_ddm_desc = {
    .topic_count = 1,
    .topics = ddm_topics,
    .module = per_ddm_module,
};

constexpr periph_ops per_ddm_ops = {
    .get_reg = ddm_get_reg,
    .set_reg = ddm_set_reg,
    .read_x = per_read_none,
    .write_x = per_write_none,
    .clock = nullptr, // nothing to do per cycle
    .reset = ddm_reset,
    .irq_pending = ddm_irq_pending,
    .irq_ack = ddm_irq_ack,
    .io_flags = 0x2e,
    .state_words = 1,
    .reg_count = 1,
    .reg_table = ddm_regs,
    .req_mask = ddm_req_mask,
    .read_y = ddm_read_y,
    .write_y = ddm_write_y,
    .state_loaded = ddm_state_loaded,
};
