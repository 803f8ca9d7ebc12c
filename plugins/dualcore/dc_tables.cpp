// The dual-core drivers' tables: the MCU debug-port positions and aux
// registers, the MCU memory instructions, and the chip revisions the
// synchronization object knows.
#include "plugins/dualcore/dualcore.h"

namespace dual {

// Positions 0-4 are the state chain's fields ($84 sends the chain); 14-21
// read one register eight times.
// clang-format off
//                                                 name              select        width
const mcu_port_reg mcu_emport_regs[mcu_positions] = {
    /*  0 */ {.name = "data",    .select = 0x80, .width = 32},
    /*  1 */ {.name = "status",  .select = 0x81, .width = 32},
    /*  2 */ {.name = "pc",      .select = 0x82, .width = 32},
    /*  3 */ {.name = "insn",    .select = 0x83, .width = 16},
    /*  4 */ {.name = "control", .select = 0x84, .width = 16},
    /*  5 */ {.name = "dcr",     .select = 0x0D, .width = 32},
    /*  6 */ {.name = "dsr",     .select = 0x0E, .width = 16},
    /*  7 */ {.name = "trace",   .select = 0x03, .width = 16},
    /*  8 */ {.name = "port4",   .select = 0x04, .width = 16},
    /*  9 */ {.name = "port5",   .select = 0x05, .width = 16},
    /* 10 */ {.name = "port7",   .select = 0x07, .width = 32},
    /* 11 */ {.name = "port8",   .select = 0x08, .width = 32},
    /* 12 */ {.name = "port9",   .select = 0x09, .width = 32},
    /* 13 */ {.name = "port10",  .select = 0x0A, .width = 32},
    /* 14 */ {.name = "port6.0", .select = 0x06, .width = 32},
    /* 15 */ {.name = "port6.1", .select = 0x06, .width = 32},
    /* 16 */ {.name = "port6.2", .select = 0x06, .width = 32},
    /* 17 */ {.name = "port6.3", .select = 0x06, .width = 32},
    /* 18 */ {.name = "port6.4", .select = 0x06, .width = 32},
    /* 19 */ {.name = "port6.5", .select = 0x06, .width = 32},
    /* 20 */ {.name = "port6.6", .select = 0x06, .width = 32},
    /* 21 */ {.name = "port6.7", .select = 0x06, .width = 32},
};

// Registers 70-81 by sub-address.
//                                             sub-address          width
const mcu_aux_reg mcu_aux_regs[mcu_aux_count] = {
    {.sub_address = 1,  .width = 8},
    {.sub_address = 2,  .width = 32},
    {.sub_address = 4,  .width = 32},
    {.sub_address = 6,  .width = 32},
    {.sub_address = 7,  .width = 32},
    {.sub_address = 9,  .width = 32},
    {.sub_address = 10, .width = 32},
    {.sub_address = 13, .width = 32},
    {.sub_address = 14, .width = 32},
    {.sub_address = 15, .width = 32},
    {.sub_address = 18, .width = 32},
    {.sub_address = 19, .width = 32},
};

//                                          unit        load             store
const mcu_mem_insn mcu_mem_insns[3] = {
    {.unit = 1, .load = 0xA000, .store = 0xB100},
    {.unit = 2, .load = 0xC000, .store = 0xD100},
    {.unit = 4, .load = 0x8000, .store = 0x9100},
};

// Identification codes of the chip revisions (rows 3 to 12): values of our
// own, in the IEEE 1149.1 layout version << 28 | part << 12 | maker << 1 | 1
// with maker $0F1, parts $D1A0 to $D1A5 and versions 1 and 2.  Rows 1 and 2 are what a chip
// without an identification register shows (all ones, all zeros).
//                                              idcode                generation                 model                        traced        chain bits
const sync_chip_row sync_chip_table[sync_chip_rows] = {
    {.idcode = 0xFFFFFFFF, .generation = mcu_gen_earlier, .model = mcu_model_earlier, .traced = 0, .chain_bits = 127},
    {.idcode = 0x00000000, .generation = mcu_gen_earlier, .model = mcu_model_earlier, .traced = 0, .chain_bits = 127},
    {.idcode = 0x1D1A01E3, .generation = mcu_gen_earlier, .model = mcu_model_earlier, .traced = 1, .chain_bits = 127},
    {.idcode = 0x1D1A11E3, .generation = mcu_gen_earlier, .model = mcu_model_earlier, .traced = 0, .chain_bits = 127},
    {.idcode = 0x2D1A11E3, .generation = mcu_gen_earlier, .model = mcu_model_earlier, .traced = 0, .chain_bits = 127},
    {.idcode = 0x1D1A21E3, .generation = mcu_gen_earlier, .model = mcu_model_earlier, .traced = 0, .chain_bits = 127},
    {.idcode = 0x2D1A21E3, .generation = mcu_gen_earlier, .model = mcu_model_earlier, .traced = 0, .chain_bits = 127},
    {.idcode = 0x1D1A31E3, .generation = mcu_gen_earlier, .model = mcu_model_earlier, .traced = 0, .chain_bits = 127},
    {.idcode = 0x2D1A31E3, .generation = mcu_gen_earlier, .model = mcu_model_earlier, .traced = 0, .chain_bits = 127},
    {.idcode = 0x1D1A41E3, .generation = mcu_gen_earlier, .model = mcu_model_earlier, .traced = 0, .chain_bits = 127},
    {.idcode = 0x2D1A41E3, .generation = mcu_gen_earlier, .model = mcu_model_earlier, .traced = 0, .chain_bits = 127},
    {.idcode = 0x1D1A51E3, .generation = mcu_gen_later,   .model = mcu_model_later,   .traced = 0, .chain_bits = 128},
};
// clang-format on

const sync_chip_row &sync_chip_lookup(uint32_t idcode)
{
    for (const sync_chip_row &r : sync_chip_table)
        if (r.idcode == idcode)
            return r;
    return sync_chip_table[sync_chip_rows - 1];
}

}  // namespace dual
