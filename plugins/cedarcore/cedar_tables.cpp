// The cedar driver's tables: the instruction words that move each core
// register through the debug port, the debug-port register positions, the
// memory moves through (r0)+, and the constant answers of slots 4 and 5.
#include "plugins/cedarcore/cedar.h"

namespace cedar {

// Read: move the register to X:$FFFFFC.  Write: the first word of a load of
// the immediate word that follows (movec form $05F4xx or move form $xxF400).
//                                         name          read             write
const reg_insn cdrv_reg_insns[core_regs] = {
    /*  0 */ {.name = "a0",  .read = 0x08C83C, .write = 0x50F400},
    /*  1 */ {.name = "a1",  .read = 0x08CC3C, .write = 0x54F400},
    /*  2 */ {.name = "a2",  .read = 0x08CA3C, .write = 0x52F400},
    /*  3 */ {.name = "b0",  .read = 0x08C93C, .write = 0x51F400},
    /*  4 */ {.name = "b1",  .read = 0x08CD3C, .write = 0x55F400},
    /*  5 */ {.name = "b2",  .read = 0x08CB3C, .write = 0x53F400},
    /*  6 */ {.name = "la",  .read = 0x08FE3C, .write = 0x05F43E},
    /*  7 */ {.name = "lc",  .read = 0x08FF3C, .write = 0x05F43F},
    /*  8 */ {.name = "m0",  .read = 0x08E03C, .write = 0x05F420},
    /*  9 */ {.name = "m1",  .read = 0x08E13C, .write = 0x05F421},
    /* 10 */ {.name = "m2",  .read = 0x08E23C, .write = 0x05F422},
    /* 11 */ {.name = "m3",  .read = 0x08E33C, .write = 0x05F423},
    /* 12 */ {.name = "m4",  .read = 0x08E43C, .write = 0x05F424},
    /* 13 */ {.name = "m5",  .read = 0x08E53C, .write = 0x05F425},
    /* 14 */ {.name = "m6",  .read = 0x08E63C, .write = 0x05F426},
    /* 15 */ {.name = "m7",  .read = 0x08E73C, .write = 0x05F427},
    /* 16 */ {.name = "n0",  .read = 0x08D83C, .write = 0x70F400},
    /* 17 */ {.name = "n1",  .read = 0x08D93C, .write = 0x71F400},
    /* 18 */ {.name = "n2",  .read = 0x08DA3C, .write = 0x72F400},
    /* 19 */ {.name = "n3",  .read = 0x08DB3C, .write = 0x73F400},
    /* 20 */ {.name = "n4",  .read = 0x08DC3C, .write = 0x74F400},
    /* 21 */ {.name = "n5",  .read = 0x08DD3C, .write = 0x75F400},
    /* 22 */ {.name = "n6",  .read = 0x08DE3C, .write = 0x76F400},
    /* 23 */ {.name = "n7",  .read = 0x08DF3C, .write = 0x77F400},
    /* 24 */ {.name = "omr", .read = 0x08FA3C, .write = 0x05F43A},
    /* 25 */ {.name = "r0",  .read = 0x08D03C, .write = 0x60F400},
    /* 26 */ {.name = "r1",  .read = 0x08D13C, .write = 0x61F400},
    /* 27 */ {.name = "r2",  .read = 0x08D23C, .write = 0x62F400},
    /* 28 */ {.name = "r3",  .read = 0x08D33C, .write = 0x63F400},
    /* 29 */ {.name = "r4",  .read = 0x08D43C, .write = 0x64F400},
    /* 30 */ {.name = "r5",  .read = 0x08D53C, .write = 0x65F400},
    /* 31 */ {.name = "r6",  .read = 0x08D63C, .write = 0x66F400},
    /* 32 */ {.name = "r7",  .read = 0x08D73C, .write = 0x67F400},
    /* 33 */ {.name = "sp",  .read = 0x08FB3C, .write = 0x05F43B},
    /* 34 */ {.name = "sr",  .read = 0x08F93C, .write = 0x05F439},
    /* 35 */ {.name = "ssh", .read = 0x08FC3C, .write = 0x05F43C},
    /* 36 */ {.name = "ssl", .read = 0x08FD3C, .write = 0x05F43D},
    /* 37 */ {.name = "x0",  .read = 0x08C43C, .write = 0x44F400},
    /* 38 */ {.name = "x1",  .read = 0x08C53C, .write = 0x45F400},
    /* 39 */ {.name = "y0",  .read = 0x08C63C, .write = 0x46F400},
    /* 40 */ {.name = "y1",  .read = 0x08C73C, .write = 0x47F400},
    /* 41 */ {.name = "ep",  .read = 0x08EA3C, .write = 0x05F42A},
    /* 42 */ {.name = "sz",  .read = 0x08F83C, .write = 0x05F438},
    /* 43 */ {.name = "sc",  .read = 0x08F13C, .write = 0x05F431},
    /* 44 */ {.name = "vba", .read = 0x08F03C, .write = 0x05F430},
};

// Position p is register number 45 + p.  Twelve reads of select $12 give
// the trace buffer oldest first; its 25-bit value is rotated right by one
// as it is stored (bit 0 of the scan is the entry's flag, bit 24).
//                                           select          width
const port_position cdrv_emport_positions[port_positions] = {
    /*  0 oscr        */ {.select = 0x00, .width = 24},
    /*  1 ombc        */ {.select = 0x01, .width = 24},
    /*  2 obcr        */ {.select = 0x02, .width = 24},
    /*  3 omlr0       */ {.select = 0x05, .width = 24},
    /*  4 omlr1       */ {.select = 0x06, .width = 24},
    /*  5 ogdb        */ {.select = 0x09, .width = 24},
    /*  6 trace count */ {.select = 0x0D, .width = 24},
    /*  7            */ {.select = 0x0E, .width = 24},
    /*  8            */ {.select = 0x0E, .width = 24},
    /*  9            */ {.select = 0x0E, .width = 24},
    /* 10            */ {.select = 0x0E, .width = 24},
    /* 11            */ {.select = 0x0E, .width = 24},
    /* 12            */ {.select = 0x0E, .width = 24},
    /* 13            */ {.select = 0x0E, .width = 24},
    /* 14            */ {.select = 0x0E, .width = 24},
    /* 15            */ {.select = 0x0E, .width = 24},
    /* 16 opdbr       */ {.select = 0x0A, .width = 24},
    /* 17 opilr       */ {.select = 0x0B, .width = 24},
    /* 18 opabfr      */ {.select = 0x0F, .width = 24},
    /* 19 opabdr      */ {.select = 0x10, .width = 24},
    /* 20 opabex      */ {.select = 0x11, .width = 24},
    /* 21 trace 0     */ {.select = 0x12, .width = 25},
    /* 22            */ {.select = 0x12, .width = 25},
    /* 23            */ {.select = 0x12, .width = 25},
    /* 24            */ {.select = 0x12, .width = 25},
    /* 25            */ {.select = 0x12, .width = 25},
    /* 26            */ {.select = 0x12, .width = 25},
    /* 27            */ {.select = 0x12, .width = 25},
    /* 28            */ {.select = 0x12, .width = 25},
    /* 29            */ {.select = 0x12, .width = 25},
    /* 30            */ {.select = 0x12, .width = 25},
    /* 31            */ {.select = 0x12, .width = 25},
    /* 32 trace 11    */ {.select = 0x12, .width = 25},
    /* 33            */ {.select = 0x0C, .width = 24},
};

// By space p, x, y, l; r0 addresses the word with m0 = $FFFFFF (linear).
//                              read             read_y            write
const mem_insn cdrv_mem_insns[4] = {
    /* p */ {.read = 0x08D87C, .read_y = 0,        .write = 0x075884},
    /* x */ {.read = 0x08D8BC, .read_y = 0,        .write = 0x445800},
    /* y */ {.read = 0x08D8FC, .read_y = 0,        .write = 0x4C5800},
    /* l */ {.read = 0x08E0BC, .read_y = 0x08D8FC, .write = 0x425800},
};

namespace {

constexpr pattern_block make_pattern()
{
    pattern_block b{.lead = 8, .rows = {}};
    for (int i = 0; i < cdrv_insn_length_rows; i++)
        b.rows[i] = cdrv_insn_length_table[i];
    return b;
}

}  // namespace

const pattern_block cdrv_pattern = make_pattern();
const uint32_t cdrv_status_insn = ir_debug_port;
const uint32_t cdrv_request_insn = ir_debug_request;

static_assert(sizeof(pattern_block) == (1 + 3 * cdrv_insn_length_rows) * sizeof(uint32_t),
              "the rows follow the lead word without a gap");

}  // namespace cedar
