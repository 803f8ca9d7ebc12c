// The dogwood driver's tables: the executed moves of the core registers,
// the debug-port positions it caches, the word sizes of the memory spaces,
// and the constants that slots 4 and 5 point at.
#include "plugins/dogwoodcore/dogwood.h"

namespace dogwood {

// Read: move the register to x:$FFFB.  Write: the first word of a load of
// the immediate in the second word.
// clang-format off
//                                        name          read               write
const reg_insn dw_reg_insns[core_regs] = {
    /*  0 */ {.name = "a0",  .read = 0x08C83B, .write = 0x50F400},
    /*  1 */ {.name = "a1",  .read = 0x08CC3B, .write = 0x54F400},
    /*  2 */ {.name = "a2",  .read = 0x08CA3B, .write = 0x52F400},
    /*  3 */ {.name = "b0",  .read = 0x08C93B, .write = 0x51F400},
    /*  4 */ {.name = "b1",  .read = 0x08CD3B, .write = 0x55F400},
    /*  5 */ {.name = "b2",  .read = 0x08CB3B, .write = 0x53F400},
    /*  6 */ {.name = "la",  .read = 0x08FE3B, .write = 0x05F43E},
    /*  7 */ {.name = "lc",  .read = 0x08FF3B, .write = 0x05F43F},
    /*  8 */ {.name = "m0",  .read = 0x08E03B, .write = 0x05F420},
    /*  9 */ {.name = "m1",  .read = 0x08E13B, .write = 0x05F421},
    /* 10 */ {.name = "m2",  .read = 0x08E23B, .write = 0x05F422},
    /* 11 */ {.name = "m3",  .read = 0x08E33B, .write = 0x05F423},
    /* 12 */ {.name = "m4",  .read = 0x08E43B, .write = 0x05F424},
    /* 13 */ {.name = "m5",  .read = 0x08E53B, .write = 0x05F425},
    /* 14 */ {.name = "m6",  .read = 0x08E63B, .write = 0x05F426},
    /* 15 */ {.name = "m7",  .read = 0x08E73B, .write = 0x05F427},
    /* 16 */ {.name = "n0",  .read = 0x08D83B, .write = 0x70F400},
    /* 17 */ {.name = "n1",  .read = 0x08D93B, .write = 0x71F400},
    /* 18 */ {.name = "n2",  .read = 0x08DA3B, .write = 0x72F400},
    /* 19 */ {.name = "n3",  .read = 0x08DB3B, .write = 0x73F400},
    /* 20 */ {.name = "n4",  .read = 0x08DC3B, .write = 0x74F400},
    /* 21 */ {.name = "n5",  .read = 0x08DD3B, .write = 0x75F400},
    /* 22 */ {.name = "n6",  .read = 0x08DE3B, .write = 0x76F400},
    /* 23 */ {.name = "n7",  .read = 0x08DF3B, .write = 0x77F400},
    /* 24 */ {.name = "omr", .read = 0x08FA3B, .write = 0x05F43A},
    /* 25 */ {.name = "r0",  .read = 0x08D03B, .write = 0x60F400},
    /* 26 */ {.name = "r1",  .read = 0x08D13B, .write = 0x61F400},
    /* 27 */ {.name = "r2",  .read = 0x08D23B, .write = 0x62F400},
    /* 28 */ {.name = "r3",  .read = 0x08D33B, .write = 0x63F400},
    /* 29 */ {.name = "r4",  .read = 0x08D43B, .write = 0x64F400},
    /* 30 */ {.name = "r5",  .read = 0x08D53B, .write = 0x65F400},
    /* 31 */ {.name = "r6",  .read = 0x08D63B, .write = 0x66F400},
    /* 32 */ {.name = "r7",  .read = 0x08D73B, .write = 0x67F400},
    /* 33 */ {.name = "sp",  .read = 0x08FB3B, .write = 0x05F43B},
    /* 34 */ {.name = "sr",  .read = 0x08F93B, .write = 0x05F439},
    /* 35 */ {.name = "ssh", .read = 0x08FC3B, .write = 0x05F43C},
    /* 36 */ {.name = "ssl", .read = 0x08FD3B, .write = 0x05F43D},
    /* 37 */ {.name = "x0",  .read = 0x08C43B, .write = 0x44F400},
    /* 38 */ {.name = "x1",  .read = 0x08C53B, .write = 0x45F400},
    /* 39 */ {.name = "y0",  .read = 0x08C63B, .write = 0x46F400},
    /* 40 */ {.name = "y1",  .read = 0x08C73B, .write = 0x47F400},
    /* 41 */ {.name = "ep",  .read = 0x08EA3B, .write = 0x05F42A},
    /* 42 */ {.name = "sz",  .read = 0x08F83B, .write = 0x05F438},
    /* 43 */ {.name = "sc",  .read = 0x08F13B, .write = 0x05F431},
    /* 44 */ {.name = "vba", .read = 0x08F03B, .write = 0x05F430},
};

// Registers 61-80 by position.  The eight trace-buffer positions read the
// same select code, each read the next entry.
//                                                  name            select       width
const port_position dw_emport_positions[port_positions] = {
    /*  0 */ {.name = "oscr",   .select = 0,  .width = 24},
    /*  1 */ {.name = "opdbr",  .select = 10, .width = 24},
    /*  2 */ {.name = "opilr",  .select = 11, .width = 24},
    /*  3 */ {.name = "ombc",   .select = 1,  .width = 16},
    /*  4 */ {.name = "obcr",   .select = 2,  .width = 16},
    /*  5 */ {.name = "omlr0",  .select = 5,  .width = 16},
    /*  6 */ {.name = "omlr1",  .select = 6,  .width = 16},
    /*  7 */ {.name = "ogdbr",  .select = 9,  .width = 16},
    /*  8 */ {.name = "otc",    .select = 13, .width = 16},
    /*  9 */ {.name = "opabfr", .select = 15, .width = 16},
    /* 10 */ {.name = "opabdr", .select = 16, .width = 16},
    /* 11 */ {.name = "opabex", .select = 17, .width = 16},
    /* 12 */ {.name = "opabf0", .select = 18, .width = 17},
    /* 13 */ {.name = "opabf1", .select = 18, .width = 17},
    /* 14 */ {.name = "opabf2", .select = 18, .width = 17},
    /* 15 */ {.name = "opabf3", .select = 18, .width = 17},
    /* 16 */ {.name = "opabf4", .select = 18, .width = 17},
    /* 17 */ {.name = "opabf5", .select = 18, .width = 17},
    /* 18 */ {.name = "opabf6", .select = 18, .width = 17},
    /* 19 */ {.name = "opabf7", .select = 18, .width = 17},
};

// p, x, y, l: the natural bytes per word (taken for 0) and the other size
// accepted.
//                                          natural       wide
const space_size dw_space_sizes[4] = {
    /* p */ {.natural = 3, .wide = 4},
    /* x */ {.natural = 2, .wide = 4},
    /* y */ {.natural = 2, .wide = 4},
    /* l */ {.natural = 4, .wide = 0},
};
// clang-format on

const uint32_t dw_pattern = 0x0F;
const uint32_t dw_status_insn = ir_debug_port;
const uint32_t dw_request_insn = ir_debug_request;

}  // namespace dogwood
