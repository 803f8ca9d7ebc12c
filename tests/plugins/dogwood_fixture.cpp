/*
 * Runs the driver module against a simulated chip and builds the scan traces that tests expect
 * from it. The trace functions build on one another: exec adds the polls to a port write, and
 * core_read adds a port read to exec. SetUp opens the chip and puts it on the chain before the
 * driver is bound and attached, and TearDown releases the driver first. Tests reach a register or
 * memory word through the driver or directly in the simulator, so that each side checks the other.
 */
#include "dogwood_fixture.h"

#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "platform/headless.h"

namespace dt {

const cdrv_record *dogwood_record()
{
    return drv_trace::load_record(DSP_PLUGIN_DIR "/libdogwoodcore.so", "dogwoodcore",
                                  cdrv_type_dogwood);
}

lines port_read(uint8_t select, unsigned width, uint32_t value)
{
    // Bit 7 of the command marks a read: select 9 gives DR8 89. The digits are the width rounded
    // up to whole nibbles, so 16 bits make (16 + 3) / 4 = 4.
    return {"IR4 6", "DR8 " + hex(0x80 | select, 2),
            "DR" + std::to_string(width) + " -> " + hex(value, int(width + 3) / 4)};
}

lines port_write(uint8_t command, unsigned width, uint32_t value)
{
    return {"IR4 6", "DR8 " + hex(command, 2),
            "DR" + std::to_string(width) + " " + hex(value, int(width + 3) / 4)};
}

lines exec(uint32_t word, int polls)
{
    lines l = port_write(0x4A, 24, word);
    // polls includes the final status: 3 gives two status(1) lines and then the last one, and
    // anything below 2 gives the last one alone.
    for (int i = 1; i < polls; i++)
        l.push_back(status(1));
    l.push_back(status());
    return l;
}

lines exec_imm(uint32_t word, uint32_t imm)
{
    // Only the second word is polled for. Its command 4A is the 0A of the first with bit 6 set.
    return join({port_write(0x0A, 24, word), port_write(0x4A, 24, imm), {status()}});
}

lines core_read(uint32_t insn, uint32_t value)
{
    return join({exec(insn), port_read(9, 16, value)});
}

void DogwoodTest::SetUp()
{
    static bool front_end = (headless_install(false), true);
    (void)front_end;
    const cdrv_record *r = dogwood_record();
    ASSERT_NE(r, nullptr);
    ops = &r->ops;
    chip.lockstep = 1;
    std::string error;
    ASSERT_TRUE(dogwood_chip_open(chip, &error)) << error;
    ASSERT_EQ(dogwood_chip_attach(chain, chip), 0);
    relay_host_place(host, 1, &chain);
    relay_host_activate(&host);
    ops->cdrv_bind_host(relay_host_record());
    ASSERT_EQ(ops->cdrv_attach_device(0), relay_ok);
    // The module outlives the test: forget what it cached of another chip.
    ASSERT_EQ(ops->cdrv_enter_debug(0, 0), relay_ok);
    settle();
    host.recording = true;
}

void DogwoodTest::TearDown()
{
    // googletest calls TearDown even when an ASSERT in SetUp failed, and ops may then still be
    // null.
    if (ops)
        ops->cdrv_release_devices(0);
    relay_host_activate(nullptr);
    relay_host_close(host);
    dogwood_chip_close(chip);
}

void DogwoodTest::settle()
{
    relay_core_mode mode = 99;
    ASSERT_EQ(ops->cdrv_get_state(0, &mode), relay_ok);
    ASSERT_EQ(mode, relay_mode_debug);
    trace();
}

uint32_t DogwoodTest::read_reg(uint32_t number)
{
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(ops->cdrv_read_register(0, number, &v), relay_ok) << "register " << number;
    return v;
}

void DogwoodTest::write_reg(uint32_t number, uint32_t value)
{
    EXPECT_EQ(ops->cdrv_write_register(0, number, value), relay_ok) << "register " << number;
}

uint32_t DogwoodTest::sim_reg(const char *name)
{
    uint32_t v = 0xDEADBEEF;
    EXPECT_TRUE(dogwood_chip_reg(chip, name, &v)) << name;
    return v;
}

void DogwoodTest::set_sim_reg(const char *name, uint32_t value)
{
    EXPECT_TRUE(dogwood_chip_set_reg(chip, name, value)) << name;
}

uint32_t DogwoodTest::sim_mem(int32_t space, uint32_t address)
{
    uint32_t w[2] = {0, 0};
    dev_mem_read(chip.dev, space, address, w);
    return w[0];
}

void DogwoodTest::set_sim_mem(int32_t space, uint32_t address, uint32_t word)
{
    uint32_t w[2] = {word, 0};
    dev_mem_write(chip.dev, space, address, w);
}

uint32_t DogwoodTest::assemble(uint32_t at, std::initializer_list<const char *> source)
{
    // A positive status is the number of words to store. A line that fails stores nothing and
    // leaves the address where it was.
    for (const char *line : source) {
        asm_assemble_line(line, at);
        EXPECT_GT(asm_result.status, 0) << line << ": "
                                        << (asm_result.message ? asm_result.message : "");
        const uint32_t words[3] = {asm_result.word0, asm_result.word1, asm_result.word2};
        for (int i = 0; i < asm_result.status && i < 3; i++)
            set_sim_mem(0, at++, words[i]);
    }
    return at;
}

}  // namespace dt
