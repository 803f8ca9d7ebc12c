// Interrupt sampling, arbitration over every derivative's variants with
// scripted register groups, acknowledge and the vector-flag clears.
#include <gtest/gtest.h>

#include <vector>

#include "core/core_reg.h"
#include "kernel/device.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/sim_mode.h"
#include "platform/headless.h"

namespace {

// Register groups whose requests a test scripts.
int32_t scripted_pending[4] = {-1, -1, -1, -1};
// Log of the acknowledges that reached a scripted group, as group index and vector in call order.
// It is global because the hooks are plain functions; SetUp empties it for each test.
std::vector<std::pair<int, int32_t>> acks;

// Answers with the vector a test has put in the group's slot, or -1 for no request. The mask keeps
// the index inside the four slots; slot 0 belongs to the core group, which keeps its real hooks,
// so tests use slots 1 to 3.
int32_t scripted_irq_pending(int g) {
    return scripted_pending[g & 3];
}
void scripted_irq_ack(int g, int32_t vector) {
    acks.emplace_back(g, vector);
}

// Only the request and acknowledge hooks are filled in. Groups built on this table are fit for
// arbitration and acknowledge, not for register access or clocking.
constexpr periph_ops scripted_ops = {
    .get_reg = nullptr,
    .set_reg = nullptr,
    .read_x = nullptr,
    .write_x = nullptr,
    .clock = nullptr,
    .reset = nullptr,
    .irq_pending = scripted_irq_pending,
    .irq_ack = scripted_irq_ack,
    .io_flags = 0,
    .state_words = 0,
    .reg_count = 0,
    .reg_table = nullptr,
    .req_mask = nullptr,
    .read_y = nullptr,
    .write_y = nullptr,
    .edge_ops = nullptr,
    .step = nullptr,
};

// Each test builds a real device through make and may then swap cur_dev_type for a doctored copy
// held in the fixture. The copy and its group vector die with the fixture, so the real type has to
// be back in place before the devices are deleted.
struct PipeIrq : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        acks.clear();
        for (int32_t &p : scripted_pending)
            p = -1;
    }
    void TearDown() override {
        // The restore comes before the deletion, so that the devices are torn down under their own
        // type and not under the copy with scripted groups.
        if (saved_type) cur_dev_type = saved_type;
        dev_delete_all();
    }

    // A device of the type, in fast mode with sr mask 0 and nothing
    // pending; the pins all high.
    cycle_ctx *make(const char *type) {
        // Table tests call make once per row while the last row's copy is still installed, so the
        // real type is put back first. Clearing saved_type marks it as restored, which keeps
        // TearDown from restoring it a second time.
        if (saved_type) cur_dev_type = saved_type, saved_type = nullptr;
        dev_delete_all();
        EXPECT_EQ(dev_create(0, type), 1);
        EXPECT_GE(dev_select(0), 0);
        cycle_ctx *c = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
        // In fast mode arbitration reads the interrupt mask from c->regs; with fast_mode 0 the
        // cycle model takes it from the side block instead.
        cur_dev_state->sim->fast_mode = 1;
        c->regs[reg_sr] = 0;
        c->regs[reg_iprc] = 0;
        c->regs[reg_iprp] = 0;
        c->irq_pend_a = c->irq_pend_b = 0;
        for (uint32_t &l : c->irq_levels)
            l = 0;
        // The external request pins are active low, so all ones means none asks. With both copies
        // equal there is no edge to sample either.
        c->pin_levels = c->pin_levels_prev = 0xffffffff;
        return c;
    }

    // Replaces groups 1 and 2 of the current type by scripted ones: group 1
    // has iprp field 0x3, group 2 field 0xc.
    void script_groups() {
        // The original pointer has to be kept before cur_dev_type is redirected; it is the only
        // way back to the real type.
        saved_type = cur_dev_type;
        type_copy = *cur_dev_type;
        // Only group 0, the core, is kept from the real type. The groups pushed after it therefore
        // get indexes 1, 2 and 3, which are also their slots in scripted_pending and the numbers
        // expected in arb_source.
        groups.assign(cur_dev_type->groups, cur_dev_type->groups + 1);
        reg_group g{};
        g.name = "g1";
        g.ops = &scripted_ops;
        // Mask and shift pick the group's two-bit level out of iprp: with iprp 0xd, g1 reads 0xd &
        // 0x3 = 1 and g2 reads (0xd & 0xc) >> 2 = 3.
        g.prio_mask = 0x3;
        g.prio_shift = 0;
        groups.push_back(g);
        g.name = "g2";
        g.prio_mask = 0xc;
        g.prio_shift = 2;
        groups.push_back(g);
        g.name = "quiet";
        g.prio_mask = 0; // takes no part
        groups.push_back(g);
        // The pointer is taken after the last push_back, because a growing vector moves its
        // elements and an earlier pointer would be left dangling.
        type_copy.groups = groups.data();
        type_copy.group_count = int32_t(groups.size());
        cur_dev_type = &type_copy;
    }

    // Set while cur_dev_type points at type_copy and null otherwise; make and TearDown use it to
    // tell whether there is anything to undo.
    const dev_type *saved_type = nullptr;
    dev_type type_copy{};
    // Backing store for type_copy.groups. It must not be changed while the copy is the current
    // type.
    std::vector<reg_group> groups;
};

// One arbitration: registers, pending words and pins going in, the decision coming out. The level
// is compared in every row, while vector, source and latched count only when taken is 1, so their
// values in the other rows say nothing.
struct arb_case {
    const char *name;
    const char *type;
    uint32_t iprc, iprp, sr;
    uint32_t pend_a, pend_b, pins;
    // Levels of irqa to irqd, given directly because the test writes iprc without any step that
    // would work them out. A 0 disables the pin.
    uint32_t levels[4];
    int32_t g1, g2, g3; // scripted requests, -1 none
    int taken;
    uint32_t level, vector;
    // The index of the winning group; 0 stands for the core group, which also covers the external
    // pins and the device lines of these rows.
    int32_t source;
    // 1 when the winner was a latched edge or line request in a pending word, 0 for a pin held
    // low, a core exception or a scripted group.
    uint32_t latched;
};

} // namespace

TEST_F(PipeIrq, ArbitrationPicksTheRightRequest) {
    // All pins high, so no level-sensitive request.
    const uint32_t hi = 0xffffffff;
    // A request wins only if its level is above the mask in sr bits 8 and 9: irqa at level 2
    // passes mask 1 (0x100) but not mask 2 (0x200). Core exceptions pass even mask 3. So does a
    // scripted request with bit 30 set: 0x40000044 is taken at level 3 although its iprp field is
    // 0, and the flag is stripped to leave vector 0x44. On equal levels an external pin goes
    // before a group and a lower group before a higher one.
    const arb_case cases[] = {
        // name                     type         iprc   iprp   sr     pend_a   pend_b  pins  levels
        // g1     g2    g3  taken lvl vec   src lat
        {"irqa edge",
         "dogwood-a",
         0x6,
         0,
         0x100,
         0x100,
         0,
         hi,
         {2, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         2,
         0x10,
         0,
         1},
        {"irqa edge masked",
         "dogwood-a",
         0x6,
         0,
         0x200,
         0x100,
         0,
         hi,
         {2, 0, 0, 0},
         -1,
         -1,
         -1,
         0,
         77,
         0,
         0,
         1},
        {"irqa level pin low",
         "dogwood-a",
         0x2,
         0,
         0,
         0,
         0,
         0xe,
         {2, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         2,
         0x10,
         0,
         0},
        {"irqa level pin high",
         "dogwood-a",
         0x2,
         0,
         0,
         0,
         0,
         hi,
         {2, 0, 0, 0},
         -1,
         -1,
         -1,
         0,
         0,
         0,
         0,
         0},
        {"level pin beats edge",
         "dogwood-d",
         0x5,
         0,
         0,
         0x200,
         0,
         0xb,
         {1, 0, 1, 0},
         -1,
         -1,
         -1,
         1,
         1,
         0x14,
         0,
         0},
        {"disabled pin cancels none",
         "dogwood-d",
         0x6,
         0,
         0,
         0x100,
         0,
         0x0,
         {2, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         2,
         0x10,
         0,
         1},
        {"no irqd on dogwood-a",
         "dogwood-a",
         0x3 << 9,
         0,
         0,
         0,
         0,
         0x7,
         {0, 0, 0, 3},
         -1,
         -1,
         -1,
         0,
         0,
         0,
         0,
         0},
        {"irqd on dogwood-d",
         "dogwood-d",
         0x3 << 9,
         0,
         0,
         0,
         0,
         0x7,
         {0, 0, 0, 3},
         -1,
         -1,
         -1,
         1,
         3,
         0x16,
         0,
         0},
        {"trap before irqa",
         "dogwood-a",
         0x6,
         0,
         0,
         0x110,
         0,
         hi,
         {2, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         3,
         0x08,
         0,
         0},
        {"stack error first",
         "dogwood-a",
         0,
         0,
         0x300,
         0x16,
         0,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         3,
         0x02,
         0,
         0},
        {"illegal before trap",
         "dogwood-a",
         0,
         0,
         0,
         0x14,
         0,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         3,
         0x04,
         0,
         0},
        {"nmi bit never taken",
         "dogwood-a",
         0,
         0,
         0,
         0x20,
         0,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         0,
         0,
         0,
         0,
         0},
        {"equal groups: lower",
         "dogwood-a",
         0,
         0xa,
         0,
         0,
         0,
         hi,
         {0, 0, 0, 0},
         0x30,
         0x40,
         -1,
         1,
         2,
         0x30,
         1,
         0},
        {"higher group wins",
         "dogwood-a",
         0,
         0xd,
         0,
         0,
         0,
         hi,
         {0, 0, 0, 0},
         0x30,
         0x40,
         -1,
         1,
         3,
         0x40,
         2,
         0},
        {"irqb beats equal group",
         "dogwood-a",
         0x30,
         0x2,
         0,
         0x200,
         0,
         hi,
         {0, 2, 0, 0},
         0x30,
         -1,
         -1,
         1,
         2,
         0x12,
         0,
         1},
        {"group beats lower irqb",
         "dogwood-a",
         0x30,
         0x3,
         0,
         0x200,
         0,
         hi,
         {0, 2, 0, 0},
         0x30,
         -1,
         -1,
         1,
         3,
         0x30,
         1,
         0},
        {"group level 0 ignored",
         "dogwood-a",
         0,
         0x0,
         0,
         0,
         0,
         hi,
         {0, 0, 0, 0},
         0x30,
         -1,
         -1,
         0,
         0,
         0,
         0,
         0},
        {"maskless group ignored",
         "dogwood-a",
         0,
         0xf,
         0,
         0,
         0,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         0x50,
         0,
         0,
         0,
         0,
         0},
        {"top priority mask 3",
         "dogwood-a",
         0,
         0x0,
         0x300,
         0,
         0,
         hi,
         {0, 0, 0, 0},
         0x40000044,
         -1,
         -1,
         1,
         3,
         0x44,
         1,
         0},
        {"dogwood-j last line",
         "dogwood-j",
         0,
         0x43,
         0,
         0,
         0x82,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         1,
         0x74,
         0,
         1},
        {"dogwood-j line 0 alone",
         "dogwood-j",
         0,
         0x43,
         0,
         0,
         0x1,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         3,
         0x60,
         0,
         1},
        {"disabled line hides none",
         "dogwood-j",
         0,
         0x03,
         0,
         0,
         0x82,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         3,
         0x62,
         0,
         1},
        {"dogwood-f word B",
         "dogwood-f",
         0,
         0x80,
         0,
         0,
         1u << 22,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         2,
         0x92,
         0,
         1},
        {"dogwood-q int_tslt",
         "dogwood-q",
         0,
         0,
         0,
         0x1000,
         0,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         1,
         0x24,
         0,
         1},
        {"dogwood-q int_l1rx",
         "dogwood-q",
         0,
         0,
         0,
         0x8000,
         0,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         1,
         0x60,
         0,
         1},
        {"dogwood-q line vs irqa",
         "dogwood-q",
         0x6,
         0,
         0,
         0x1100,
         0,
         hi,
         {2, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         2,
         0x10,
         0,
         1},
        {"dogwood-a has no line 4",
         "dogwood-a",
         0,
         0,
         0,
         0x1000,
         0,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         0,
         0,
         0,
         0,
         0},
        {"dogwood-g line 3",
         "dogwood-g",
         0,
         0x80,
         0,
         1u << 12,
         0,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         2,
         0x20,
         0,
         1},
        {"dogwood-g line 18",
         "dogwood-g",
         0,
         0x40,
         0,
         1u << 27,
         0,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         1,
         0x3e,
         0,
         1},
        {"dogwood-h line 22",
         "dogwood-h",
         0,
         0x3,
         0,
         1u << 31,
         0,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         1,
         3,
         0x68,
         0,
         1},
        {"nothing pending",
         "dogwood-e",
         0,
         0,
         0,
         0,
         0,
         hi,
         {0, 0, 0, 0},
         -1,
         -1,
         -1,
         0,
         0,
         0,
         0,
         0},
    };
    // The dogwood-j rows show that among its lines position counts, not level. With bits 1 and 7
    // of pend_b set and iprp 0x43, the later line wins at level 1 with vector 0x74 although the
    // earlier one has level 3. With iprp 0x03 the later line is disabled and the earlier one is
    // taken at 0x62.
    for (const arb_case &k : cases) {
        SCOPED_TRACE(k.name);
        // make has to come before script_groups: it puts the real type back and creates the
        // device, and script_groups then copies the type that this made current.
        cycle_ctx *c = make(k.type);
        script_groups();
        c->regs[reg_iprc] = k.iprc;
        c->regs[reg_iprp] = k.iprp;
        c->regs[reg_sr] = k.sr;
        c->irq_pend_a = k.pend_a;
        c->irq_pend_b = k.pend_b;
        c->pin_levels = k.pins;
        for (int i = 0; i < 4; i++)
            c->irq_levels[i] = k.levels[i];
        scripted_pending[1] = k.g1;
        scripted_pending[2] = k.g2;
        // Slot 3 belongs to the group with no priority mask, so a request there has to go
        // unnoticed even with iprp 0xf.
        scripted_pending[3] = k.g3;
        c->arb_vector = c->arb_source = 0;
        // Start values that no result can equal. In the masked irqa row the level stays 77, which
        // shows that a request blocked by the mask leaves the output alone, whereas finding no
        // request at all writes 0.
        uint32_t latched = 99, level = 77;
        EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), k.taken);
        EXPECT_EQ(level, k.level);
        if (k.taken) {
            EXPECT_EQ(c->arb_level, k.level);
            EXPECT_EQ(c->arb_vector, k.vector);
            EXPECT_EQ(int32_t(c->arb_source), k.source);
            EXPECT_EQ(latched, k.latched);
        }
    }
}

// The core group alone, without the pin-level bus: every kind of core
// source still reaches the core stage, and with none asking the answer is
// "nothing" with the latched flag and level cleared.
TEST_F(PipeIrq, CoreSourcesAloneDecideWithoutRequestingGroups) {
    struct core_case {
        const char *name;
        const char *type;
        uint32_t iprc, iprp, pend_a, pend_b, pins, level0;
        int taken;
        uint32_t level, vector, latched;
    };
    const uint32_t hi = 0xffffffff;
    // Rows come in contrasting pairs. A low irqa pin counts only with a level above 0, and the
    // same pend_b bit gives vector 0x60 on dogwood-i but nothing on dogwood-e. The further source
    // of dogwood-q has level 1 without any iprp field set.
    const core_case cases[] = {
        {"nothing", "dogwood-a", 0, 0, 0, 0, hi, 0, 0, 0, 0, 0},
        {"nmi pin bit alone", "dogwood-a", 0, 0, 0x20, 0, hi, 0, 0, 0, 0, 0},
        {"no irqd on dogwood-a", "dogwood-a", 0, 0, 0, 0, ~0x8u, 2, 0, 0, 0, 0},
        {"level line low, level 0", "dogwood-a", 0, 0, 0, 0, ~0x1u, 0, 0, 0, 0, 0},
        {"level line low", "dogwood-a", 0, 0, 0, 0, ~0x1u, 2, 1, 2, 0x10, 0},
        {"edge pending", "dogwood-a", 0x4, 0, 0x100, 0, hi, 1, 1, 1, 0x10, 1},
        {"stack error", "dogwood-a", 0, 0, 0x2, 0, hi, 0, 1, 3, 0x02, 0},
        {"trap", "dogwood-e", 0, 0, 0x10, 0, hi, 0, 1, 3, 0x08, 0},
        {"further source", "dogwood-q", 0, 0, 0x1000, 0, hi, 0, 1, 1, 0x24, 1},
        {"word b line", "dogwood-i", 0, 0x2, 0, 0x1, hi, 0, 1, 2, 0x60, 1},
        {"word b on a type without it", "dogwood-e", 0, 0x2, 0, 0x1, hi, 0, 0, 0, 0, 0},
    };
    for (const core_case &k : cases) {
        SCOPED_TRACE(k.name);
        cycle_ctx *c = make(k.type);
        // The same bookkeeping as in script_groups, done by hand, so that make and TearDown
        // restore the type.
        saved_type = cur_dev_type;
        type_copy = *cur_dev_type;
        // With a count of 1 only the core group is left. Clearing pin_iface as well removes the
        // pin-level bus, so nothing but the core's own sources can ask.
        type_copy.group_count = 1;
        type_copy.pin_iface = nullptr;
        cur_dev_type = &type_copy;
        c->regs[reg_iprc] = k.iprc;
        c->regs[reg_iprp] = k.iprp;
        c->irq_pend_a = k.pend_a;
        c->irq_pend_b = k.pend_b;
        c->pin_levels = k.pins;
        c->irq_levels[0] = k.level0;
        c->arb_vector = c->arb_source = 0;
        // Both must be overwritten in every row here, also when nothing asks: the expected values
        // are then 0, not 99 and 77.
        uint32_t latched = 99, level = 77;
        EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), k.taken);
        EXPECT_EQ(level, k.level);
        EXPECT_EQ(latched, k.latched);
        if (k.taken) {
            EXPECT_EQ(c->arb_vector, k.vector);
        }
    }
}

// The two copies of sr disagree on purpose: mask 3 in the side block, mask 0 in the context. An
// irqa edge at level 2 is therefore blocked or taken depending only on which copy is read.
TEST_F(PipeIrq, CycleModelTakesTheMaskFromTheSideBlock) {
    cycle_ctx *c = make("dogwood-a");
    cur_dev_state->sim->fast_mode = 0;
    c->regs[reg_iprc] = 0x6;
    c->irq_levels[0] = 2;
    c->irq_pend_a = 0x100;
    c->regs[reg_sr] = 0;
    cycle_side_of(cur_dev_state->reg_blocks[1])->regs[reg_sr] = 0x22300;
    // Ties the context to both register blocks, through which the cycle model finds the side
    // block's sr.
    cycle_ctx_bind_blocks(c, cur_dev_state->reg_blocks[0], cur_dev_state->reg_blocks[1]);
    uint32_t latched = 0, level = 9;
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 0);
    // A masked request leaves the caller's level as it was.
    EXPECT_EQ(level, 9u);
    // Nothing but the mode changes, and the request that was just blocked now gets through.
    cur_dev_state->sim->fast_mode = 1;
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1);
}

TEST_F(PipeIrq, PinBusInTheCycleModel) {
    cycle_ctx *c = make("dogwood-q");
    cur_dev_state->sim->fast_mode = 0;
    uint32_t *bus = cur_dev_state->bus_pins;
    ASSERT_NE(bus, nullptr);
    cycle_ctx_bind_blocks(c, cur_dev_state->reg_blocks[0], cur_dev_state->reg_blocks[1]);
    cycle_side_of(cur_dev_state->reg_blocks[1])->regs[reg_sr] = 0;
    uint32_t latched = 0, level = 0;

    // The bus words are active low, so a 1 here and all twelve line bits set mean that nobody
    // asks.
    bus[bus_irq_nmi] = 1;
    bus[bus_irq_lines] = 0xfff;
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 0) << "no request on the bus";

    bus[bus_irq_lines] = 0xfff & ~(1u << 2) & ~(1u << 5);
    c->regs[reg_iprp] = (1u << 4) | (2u << 10); // line 2 level 1, line 5 level 2
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1);
    EXPECT_EQ(level, 2u);
    // A source of -1 marks a winner from the bus, which belongs to no register group. Its
    // acknowledge goes out as a select bit on the bus.
    EXPECT_EQ(int32_t(c->arb_source), -1);
    EXPECT_EQ(bus[bus_irq_ack], 1u << 5);
    EXPECT_EQ(bus[bus_irq_nmi_ack], 0u);

    bus[bus_irq_nmi] = 0;
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1);
    EXPECT_EQ(level, 3u);
    EXPECT_EQ(bus[bus_irq_ack], 0u);
    EXPECT_EQ(bus[bus_irq_nmi_ack], 1u);
}

// Where the instruction-level step runs the core in cycle-accurate
// simulation, a request on the bus words is taken through a vector cycle:
// the step that finds it the winner raises the vector strobe beside the
// acknowledge select and takes nothing; the next takes the vector that the
// requester drove and raises the acknowledge strobe, which the one after
// releases.  A request that goes away, or that the mask blocks, lowers the
// strobe again.
TEST_F(PipeIrq, PinBusVectorCycleOfTheInstructionLevelStep) {
    // The flag is a global that other tests share, so its value is kept and put back at the end.
    const int saved_present = pipe_cycle_model_present;
    pipe_cycle_model_present = 0;
    cycle_ctx *c = make("dogwood-g");
    cur_dev_state->sim->fast_mode = 0;
    uint32_t *bus = cur_dev_state->bus_pins;
    ASSERT_NE(bus, nullptr);
    uint32_t latched = 0, level = 0;
    c->regs[reg_iprp] = 2u << 14; // line 7 at level 2
    bus[bus_irq_lines] = 0xfff & ~(1u << 7);
    // The requester's number; the vector address is twice it, as each vector takes two words: 0x27
    // gives 0x4e.
    bus[bus_irq_vector] = 0x27;

    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 0) << "the vector cycle first";
    EXPECT_EQ(bus[bus_irq_vector_strobe], 1u);
    // The select is already out during the vector cycle, so that the requester knows it is the one
    // to drive the vector word.
    EXPECT_EQ(bus[bus_irq_ack], 1u << 7);
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1);
    EXPECT_EQ(c->arb_vector, 0x4eu) << "twice the number on the vector word";
    EXPECT_EQ(level, 2u);
    EXPECT_EQ(int32_t(c->arb_source), -1);
    EXPECT_EQ(bus[bus_irq_vector_strobe], 0u);
    // The acknowledge strobe is raised here and not by arbitration; the next arbitration call
    // lowers it again.
    pipe_ack_irq(c);
    EXPECT_EQ(bus[bus_irq_ack_strobe], 1u);
    bus[bus_irq_lines] = 0xfff; // the requester let go
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 0);
    EXPECT_EQ(bus[bus_irq_ack_strobe], 0u) << "released by the next step";
    EXPECT_EQ(bus[bus_irq_vector_strobe], 0u);

    // A vector cycle under way whose request the mask then blocks, and one
    // whose request goes away.
    bus[bus_irq_lines] = 0xfff & ~(1u << 7);
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 0);
    EXPECT_EQ(bus[bus_irq_vector_strobe], 1u);
    // Mask 2 blocks a line at level 2, so the vector cycle under way is abandoned and its strobe
    // lowered.
    c->regs[reg_sr] = 0x200;
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 0);
    EXPECT_EQ(bus[bus_irq_vector_strobe], 0u);
    c->regs[reg_sr] = 0;
    // With the mask open again the request starts over: the strobe goes up and nothing is taken,
    // so the abandoned cycle does not count towards the new one.
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 0);
    EXPECT_EQ(bus[bus_irq_vector_strobe], 1u);
    bus[bus_irq_lines] = 0xfff;
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 0);
    EXPECT_EQ(bus[bus_irq_vector_strobe], 0u);

    // fast_mode 1 asks the device lines, not the bus words
    cur_dev_state->sim->fast_mode = 1;
    // The request is put on the bus word alone, with the device's own lines left idle, so taking
    // it would show that the wrong source was read.
    bus[bus_irq_lines] = 0xfff & ~(1u << 7);
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 0);
    EXPECT_EQ(bus[bus_irq_vector_strobe], 0u);
    pipe_cycle_model_present = saved_present;
}

TEST_F(PipeIrq, PinBusEdgesInFastModeAndTheirAcknowledge) {
    cycle_ctx *c = make("dogwood-q");
    // Guards the index used on the next line: a type with fewer pin groups has no device lines to
    // edit.
    ASSERT_GT(cur_dev_type->pin_group_count, pin_group_dev_lines);
    pin_group_pair &lines = dev_pins_edit(cur_dev_state)[pin_group_dev_lines];
    lines.prev.levels = 0;
    lines.cur.levels = 0x6; // rising edges on lines 1 and 2
    c->regs[reg_iprp] = (2u << 8) | (3u << 10);
    uint32_t latched = 9, level = 0;
    ASSERT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1);
    EXPECT_EQ(c->arb_vector, 0x72u) << "line 1 before line 2";
    EXPECT_EQ(level, 2u);
    EXPECT_EQ(latched, 0u);
    lines.cur.mode_a = 0x7;
    lines.cur.mode_b = 0;
    pipe_ack_irq(c);
    EXPECT_EQ(lines.cur.mode_b, 0x2u) << "line 1 driven";
    EXPECT_EQ(lines.cur.mode_a, 0x5u) << "... low";

    // make deletes the first device, so the reference to its lines must not be used from here on.
    c = make("dogwood-g");
    pin_group_pair &g_lines = dev_pins_edit(cur_dev_state)[pin_group_dev_lines];
    g_lines.prev.levels = 0;
    g_lines.cur.levels = 0x4;
    c->regs[reg_iprp] = 1u << 14;
    ASSERT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1);
    EXPECT_EQ(c->arb_vector, 0x4eu);
    EXPECT_EQ(level, 1u);
}

// On this type requests come in and acknowledges go out through pin groups. The line inputs and
// mnmirq are active high, unlike the external pins elsewhere, and arb_source holds the line number
// instead of a group index.
TEST_F(PipeIrq, BareCoreTakesBoundaryPins) {
    cycle_ctx *c = make("dogwood");
    ASSERT_GT(cur_dev_type->pin_group_count, pin_group_pivsse);
    // The references stay good for the whole test because the device is made only once.
    pin_group &bnd = dev_pins_edit(cur_dev_state)[pin_group_core_bnd].cur;
    pin_group &req = dev_pins_edit(cur_dev_state)[pin_group_mirqn].cur;
    pin_group &ack = dev_pins_edit(cur_dev_state)[pin_group_pivsse].cur;
    // Bit 5 of the boundary levels is the mnmirq input; it is lowered so that the lines can be
    // tested alone.
    bnd.levels &= ~0x20u;
    req.levels = 0;
    c->regs[reg_sr] = 0x300; // not consulted
    uint32_t latched = 9, level = 9;
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 0);
    EXPECT_EQ(level, 0u);

    req.levels = (1u << 3) | (1u << 6);
    c->regs[reg_iprp] = (1u << 6) | (1u << 12); // lines 3 and 6 at level 1
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1);
    EXPECT_EQ(level, 1u);
    EXPECT_EQ(c->arb_source, 3u) << "the lower line on a tie";
    EXPECT_EQ(ack.mode_b, 0xffffffu);
    EXPECT_EQ(ack.mode_a, 1u << 3);
    // Boundary pin 8 is driven too: low for an ordinary line, high once mnmirq is taken.
    EXPECT_EQ(bnd.mode_a & 0x100, 0u);
    EXPECT_EQ(bnd.mode_b & 0x100, 0x100u);

    // Lines 8-11 have no iprp field: level 1, whatever iprp holds; a line
    // of 0-7 at level 2 goes before them.
    req.levels = 1u << 10;
    c->regs[reg_iprp] = 0xffff;
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1);
    EXPECT_EQ(level, 1u);
    EXPECT_EQ(c->arb_source, 10u);
    req.levels = (1u << 10) | (1u << 7);
    c->regs[reg_iprp] = 2u << 14;
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1);
    EXPECT_EQ(c->arb_source, 7u);
    req.levels = (1u << 3) | (1u << 6);
    c->regs[reg_iprp] = (1u << 6) | (1u << 12);

    bnd.levels |= 0x20; // mnmirq
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1);
    // Level 4 is above anything an iprp field can give. No line is acknowledged, so mode_a falls
    // to 0 and boundary pin 8 answers instead.
    EXPECT_EQ(level, 4u);
    EXPECT_EQ(latched, 0u);
    EXPECT_EQ(ack.mode_a, 0u);
    EXPECT_EQ(bnd.mode_a & 0x100, 0x100u);

    // The core's own exceptions go before every pin, mnmirq too, at their
    // own vectors (the stack error first); the acknowledge pins are left.
    const struct {
        uint32_t pend;
        uint32_t vector;
    } exceptions[] = {{0x10, 0x08}, {0x04, 0x04}, {0x02 | 0x10, 0x02}};
    for (const auto &e : exceptions) {
        c->irq_pend_a = e.pend;
        // A marker value: arbitration for an exception must not write the acknowledge pins, so it
        // has to survive the call.
        ack.mode_a = 0x5a;
        EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1) << e.pend;
        EXPECT_EQ(c->arb_vector, e.vector) << e.pend;
        EXPECT_EQ(c->arb_source, 0u) << e.pend;
        EXPECT_EQ(level, 3u) << e.pend;
        EXPECT_EQ(latched, 0u) << e.pend;
        EXPECT_EQ(ack.mode_a, 0x5au) << e.pend;
        // A pending exception also has to keep the quick check from reporting that nothing is
        // waiting.
        EXPECT_FALSE(pipe_irq_quiet(c)) << e.pend;
    }
    // A line taken in the cycle model leaves no exception's vector behind.
    c->irq_pend_a = 0;
    bnd.levels &= ~0x20u;
    EXPECT_EQ(pipe_arbitrate_irq(c, &latched, &level), 1);
    EXPECT_EQ(c->arb_vector, 0u);
}

TEST_F(PipeIrq, SamplingTurnsEdgesIntoPendingBits) {
    cycle_ctx *c = make("dogwood-a");
    // Bits 2, 5, 8 and 11 of iprc choose edge mode for irqa to irqd. All four pins fall below, but
    // only irqa is both in edge mode and present on this type.
    c->regs[reg_iprc] = 0x4 | 0x800; // irqa edge; irqd edge has no pin here
    c->pin_levels_prev = 0xf;
    c->pin_levels = 0x0;
    pipe_sample_irq_pins(c);
    EXPECT_EQ(c->irq_pend_a, 0x100u) << "irqb and irqc in level mode set nothing";
    c->irq_pend_a = 0;
    // Sampling compares the two pin copies without updating the older one. Whoever calls it has to
    // move the levels on, or the same edge is found again.
    pipe_sample_irq_pins(c);
    EXPECT_EQ(c->irq_pend_a, 0x100u) << "still an edge: previous copy unchanged";
    c->pin_levels_prev = 0;
    c->irq_pend_a = 0;
    pipe_sample_irq_pins(c);
    EXPECT_EQ(c->irq_pend_a, 0u) << "a low pin is no edge";

    c = make("dogwood-d");
    c->regs[reg_iprc] = 0x4 | 0x20 | 0x100 | 0x800;
    c->pin_levels_prev = 0xf;
    // 0xf to 0x5 drops pins 1 and 3, which set 0x200 for irqb and 0x800 for irqd; irqa and irqc
    // stay high and set nothing.
    c->pin_levels = 0x5;
    pipe_sample_irq_pins(c);
    EXPECT_EQ(c->irq_pend_a, 0xa00u);

    c = make("dogwood-q");
    c->pin_levels_prev = 0x3c000000;
    c->pin_levels = 0x24000000; // bits 27 and 28 fell
    pipe_sample_irq_pins(c);
    // No iprc bit is needed for these lines: they are sampled on the falling edge with the
    // register at 0.
    EXPECT_EQ(c->irq_pend_a, 0xa000u);

    c = make("dogwood-g");
    pin_group_pair &g = dev_pins_edit(cur_dev_state)[pin_group_dev_lines];
    g.prev.levels = 0x7fffff;
    g.cur.levels = 0x7fffff & ~((1u << 1) | (1u << 3) | (1u << 22));
    pipe_sample_irq_pins(c);
    EXPECT_EQ(c->irq_pend_a, (1u << 12) | (1u << 31)) << "lines 0-2 are not sampled here";
    EXPECT_EQ(c->irq_pend_b, 0u);

    c = make("dogwood-k");
    pin_group_pair &k = dev_pins_edit(cur_dev_state)[pin_group_dev_lines];
    k.prev.levels = 0x7fffff;
    k.cur.levels = 0x7fffff & ~((1u << 0) | (1u << 22));
    pipe_sample_irq_pins(c);
    EXPECT_EQ(c->irq_pend_b, 1u | (1u << 22));
}

// Arbitration is left out: arb_source and arb_vector are set by hand, as these two fields are what
// the acknowledge goes by.
TEST_F(PipeIrq, AcknowledgeCallsTheWinningGroup) {
    cycle_ctx *c = make("dogwood-a");
    script_groups();
    c->arb_source = 2;
    c->arb_vector = 0x41;
    pipe_ack_irq(c);
    // A fatal check, since the next line reads the first entry and must not run on an empty log.
    ASSERT_EQ(acks.size(), 1u);
    // The group is handed the even address: bit 0 of 0x41 is dropped, as a vector is two words
    // long.
    EXPECT_EQ(acks[0], std::make_pair(2, int32_t(0x40)));

    // source 0: the core's own acknowledge clears the pending bit
    c->irq_pend_a = 0x300;
    c->arb_source = 0;
    // 0x12 is the irqb vector, so only its bit 0x200 is cleared and the irqa bit 0x100 stays
    // pending.
    c->arb_vector = 0x12;
    pipe_ack_irq(c);
    EXPECT_EQ(c->irq_pend_a, 0x100u);

    // a source beyond the group table is ignored
    c->arb_source = 40;
    pipe_ack_irq(c);
    // The log still holds the one entry from the first acknowledge: neither the core's own nor the
    // ignored source reached a scripted group.
    EXPECT_EQ(acks.size(), 1u);
}

// ext selects the function for the second pending word. offset is the vector address, and result
// the word after at most one bit has been cleared.
struct clear_case {
    const char *type;
    bool ext;
    uint32_t word, offset, result;
};

TEST_F(PipeIrq, VectorFlagClears) {
    // Each vector clears the bit its request was latched in: 0x10 takes 0x100 out of 0xff00 and
    // leaves 0xfe00. An odd offset, or a vector with no latched source on the type, returns the
    // word unchanged, as 0x24 does on dogwood-a but not on dogwood-q. On dogwood-g the ext form
    // clears nothing, because its lines are latched in the first word.
    const clear_case cases[] = {
        {"dogwood-a", false, 0xff00, 0x10, 0xfe00},
        {"dogwood-a", false, 0xff00, 0x16, 0xf700},
        {"dogwood-a", false, 0xff00, 0x24, 0xff00},
        {"dogwood-a", false, 0xff00, 0x11, 0xff00},
        {"dogwood-q", false, 0xff00, 0x24, 0xef00},
        {"dogwood-q", false, 0xff00, 0x64, 0xdf00},
        {"dogwood-q", false, 0xff00, 0x62, 0xbf00},
        {"dogwood-q", false, 0xff00, 0x60, 0x7f00},
        {"dogwood-g", false, 0xffffffff, 0x20, 0xffffefff},
        {"dogwood-g", false, 0xffffffff, 0x3e, 0xf7ffffff},
        {"dogwood-h", false, 0xffffffff, 0x62, 0xefffffff},
        {"dogwood-h", false, 0xffffffff, 0x68, 0x7fffffff},
        {"dogwood-h", false, 0xffffffff, 0x40, 0xffffffff},
        {"dogwood-j", true, 0x7fffff, 0x60, 0x7ffffe},
        {"dogwood-j", true, 0x7fffff, 0x68, 0x7fffef},
        {"dogwood-f", true, 0x7fffff, 0x70, 0x7fffdf},
        {"dogwood-f", true, 0x7fffff, 0x92, 0x3fffff},
        {"dogwood-f", true, 0x7fffff, 0x6a, 0x7fffff},
        {"dogwood-g", true, 0x7fffff, 0x60, 0x7fffff},
    };
    for (const clear_case &k : cases) {
        // Called only to make the type current: the clear functions get just a word and an offset
        // and look up the derivative themselves.
        make(k.type);
        uint32_t r = k.ext ? pipe_clear_vector_flag_ext(k.word, k.offset)
                           : pipe_clear_vector_flag(k.word, k.offset);
        EXPECT_EQ(r, k.result) << k.type << " offset " << std::hex << k.offset;
    }
}
