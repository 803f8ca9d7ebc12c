// The exported record of libdogwoodcore.so, its constant answers, and the
// driver's instruction tables read back by the project's disassembler
// (written apart from the driver): every word is the move it stands for.
#include <set>

#include "asm/dis.h"
#include "dogwood_fixture.h"
#include "module_exports.h"
#include "plugins/dogwoodcore/dogwood.h"

namespace dt {
namespace {

// Text of one instruction. second is the extension word and stays 0 for one-word instructions; the
// zeroed buffer yields an empty string if the disassembler writes nothing.
std::string disassemble(uint32_t word, uint32_t second = 0)
{
    const uint32_t words[2] = {word, second};
    char text[dis_text_max] = {};
    dis_disassemble(words, text, 0, 0, nullptr);
    return text;
}

TEST(DogwoodRecord, ConstantsAndSlots)
{
    const cdrv_record *r = dogwood_record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->core_type_id, 2u);
    EXPECT_STREQ(r->name, "DOGCORE");
    // Compares addresses, not characters: name has to point at the record's own name_text.
    EXPECT_EQ(r->name, r->name_text);
    EXPECT_EQ(r->interface_version, 1u);
    EXPECT_EQ(r->aux, 13u);
    // Views the operations as a plain array of 24 pointers, which works as long as the structure
    // holds nothing but function pointers. Slots 20 and 23 must be null and the others filled, so
    // an entry added or moved in the structure shows up here.
    auto slots = reinterpret_cast<void *const *>(&r->ops);
    for (int i = 0; i < 24; i++)
        EXPECT_EQ(slots[i] == nullptr, i == 20 || i == 23) << "slot " << i;
}

TEST(DogwoodRecord, TheModuleExportsOnlyTheRecord)
{
    // nm marks a global symbol in initialized data with D. The whole set is compared, so a helper
    // function that became visible would fail the test as an extra entry.
    EXPECT_EQ(module_exports(DSP_NM, DSP_PLUGIN_DIR "/libdogwoodcore.so"),
              std::set<std::string>{"D dogwoodcore"});
}

TEST_F(DogwoodTest, InfoPatternAndStubsScanNothing)
{
    cdrv_info info;
    // The fill makes untouched fields recognizable: whatever cdrv_get_info leaves alone still
    // reads ABABABAB afterwards.
    memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(ops->cdrv_get_info(7, &info), relay_ok);
    EXPECT_EQ(info.tap_count, 1u);
    EXPECT_EQ(info.tap_word[0], 0u);
    EXPECT_EQ(info.ir_length[0], 4u);
    ASSERT_NE(info.status_insn[0], nullptr);
    ASSERT_NE(info.request_insn[0], nullptr);
    EXPECT_EQ(*info.status_insn[0], 6u);
    EXPECT_EQ(*info.request_insn[0], 7u);
    EXPECT_EQ(info.tap_word[1], 0xABABABABu);   // only the first description is written
    EXPECT_EQ(ops->cdrv_get_info(0, nullptr), relay_invalid_parameter);

    uint32_t length = 0, flag = 0;
    const uint32_t *pattern = nullptr;
    ASSERT_EQ(ops->cdrv_get_pattern_table(&length, &pattern, &flag), relay_ok);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(flag, 1u);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(*pattern, 0x0Fu);

    // The starting values are nonzero, so the combined check further down passes only if the
    // queries stored 0 in all three.
    uint32_t one = 77, two = 78, three = 79;
    EXPECT_EQ(ops->cdrv_open(), relay_ok);
    EXPECT_EQ(ops->cdrv_set_param(0, 3, 4), relay_ok);
    EXPECT_EQ(ops->cdrv_query_one(1, 2, &one), relay_ok);
    EXPECT_EQ(ops->cdrv_query_two(1, &two, &three), relay_ok);
    EXPECT_EQ(one | two | three, 0u);
    EXPECT_EQ(ops->cdrv_reserved17(), relay_ok);
    EXPECT_EQ(ops->cdrv_reserved19(5), relay_ok);
    EXPECT_EQ(ops->cdrv_attach_device(5), relay_ok);
    EXPECT_EQ(ops->cdrv_release_devices(0), relay_ok);
    // Covers all the calls above at once: none of them, attach and release included, may even
    // select the device.
    EXPECT_TRUE(trace().empty());

    // One core, whatever the device argument: select always addresses 1.
    EXPECT_EQ(ops->cdrv_select(4), relay_ok);
    EXPECT_EQ(trace(), lines{"select 1"});
}

TEST(DogwoodTables, RegisterMovesDisassembleAsTheirRegister)
{
    // Each row holds two words: a move of the register to x:$fffb, from where the port reads it,
    // and the first word of an immediate load. For r1 the register tests trace 08D13B and 61F400,
    // which read as movep r1,x:<<$fffb and move #>$1234,r1.
    for (uint32_t n = 0; n < dogwood::core_regs; n++) {
        const dogwood::reg_insn &r = dogwood::dw_reg_insns[n];
        EXPECT_EQ(disassemble(r.read), std::string("movep ") + r.name + ",x:<<$fffb") << n;
        EXPECT_EQ(disassemble(r.write, 0x1234), std::string("move #>$1234,") + r.name) << n;
    }
}

TEST(DogwoodTables, MemoryMovesDisassembleAsTheMovesOfTheScheme)
{
    using namespace dogwood;
    struct row {
        uint32_t word, second;
        const char *text;
    };
    // Program words pass through the window at $fff4, whose high and low parts are $fff2 and
    // $fff3: 123456 is loaded as 12 and 3456. Most moves step r0 to the next address. The two l
    // moves for y leave it in place, so that the x half can use the same address before r0
    // advances.
    const row rows[] = {
        {insn_p_to_window, 0, "movep p:(r0)+,x:<<$fff4"},
        {insn_window_high, insn_ogdb_address, "movep x:<<$fff2,x:>$fffb"},
        {insn_window_low, insn_ogdb_address, "movep x:<<$fff3,x:>$fffb"},
        {insn_load_window_high, 0x12, "movep #>$12,x:<<$fff2"},
        {insn_load_window_low, 0x3456, "movep #>$3456,x:<<$fff3"},
        {insn_window_to_p, 0, "movep x:<<$fff4,p:(r0)+"},
        {insn_x_read, 0, "movep x:(r0)+,x:<<$fffb"},
        {insn_y_read, 0, "movep y:(r0)+,x:<<$fffb"},
        {insn_l_y_read, 0, "movep y:(r0),x:<<$fffb"},
        {insn_x_write, 0, "move x0,x:(r0)+"},
        {insn_y_write, 0, "move x0,y:(r0)+"},
        {insn_l_y_write, 0, "move x0,y:(r0)"},
        {insn_l_x1_write, 0, "move x1,x:(r0)+"},
        {insn_jump, 0x4567, "jmp >$4567"},
    };
    for (const row &r : rows)
        EXPECT_EQ(disassemble(r.word, r.second), r.text) << std::hex << r.word;
}

TEST(DogwoodTables, PortPositionsNameTheBlockFrom61)
{
    // Position p is register number 61 + p, so the order matters: ombc at position 3 is number 64,
    // and opabf7 at position 19 is number 80.
    const char *names[20] = {"oscr",   "opdbr",  "opilr",  "ombc",   "obcr",   "omlr0",  "omlr1",
                             "ogdbr",  "otc",    "opabfr", "opabdr", "opabex", "opabf0", "opabf1",
                             "opabf2", "opabf3", "opabf4", "opabf5", "opabf6", "opabf7"};
    for (uint32_t p = 0; p < dogwood::port_positions; p++) {
        const dogwood::port_position &pos = dogwood::dw_emport_positions[p];
        EXPECT_STREQ(pos.name, names[p]) << p;
        // The chip's own table agrees on select code and width.
        bool found = false;
        // Looks the select code up in the simulator's table. Without the found flag, a code
        // missing there would skip the width comparison and pass unnoticed.
        for (const dogwood_port_reg &r : dogwood_port_regs)
            if (r.select == pos.select) {
                found = true;
                EXPECT_EQ(r.width, pos.width) << pos.name;
            }
        EXPECT_TRUE(found) << pos.name;
    }
}

}  // namespace
}  // namespace dt
