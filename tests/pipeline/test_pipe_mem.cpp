// The memory path of the cycle model: phase suppression, replay, the word
// stores and the paged store, unified external memory, peripheral writes,
// ROM patching, the bus cycles and the routing of read data.
#include <gtest/gtest.h>

#include <vector>

#include "core/core_pins.h"
#include "core/core_reg.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_store.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_step.h"
#include "pipeline/sim_mode.h"
#include "platform/headless.h"

namespace {

std::vector<std::pair<uint32_t, uint32_t>> periph_writes;
uint32_t periph_value = 0;

int record_write_x(int, uint32_t addr, uint32_t value, int) {
    periph_writes.emplace_back(addr, value);
    return 1;
}
void serve_read_x(int, uint32_t addr, uint32_t *out, int) {
    if (addr == 0xffc0) *out = periph_value;
}

constexpr periph_ops periph_probe = {
    .get_reg = nullptr,
    .set_reg = nullptr,
    .read_x = serve_read_x,
    .write_x = record_write_x,
    .clock = nullptr,
    .reset = nullptr,
    .irq_pending = nullptr,
    .irq_ack = nullptr,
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

// A group that serves 0xffc0 at pin level in X and Y, with a word of its
// own in each space.
void serve_read_y(int, uint32_t addr, uint32_t *out, int) {
    if (addr == 0xffc0) *out = periph_value ^ 0x1111;
}
int claim_ffc0(int, uint32_t addr, int) {
    return addr == 0xffc0;
}
constexpr edge_ops claiming_edges = {.claims_address = claim_ffc0};
constexpr periph_ops claiming_probe = {
    .read_x = serve_read_x, .write_x = record_write_x, .read_y = serve_read_y, .edge_ops = &claiming_edges};

// dogwood-c: pi 0-0x1ff, pr 0x1000-0x97ff, pe 0x9800-0xffff; xi 0-0x10ff
// and peripherals at 0xff80-0xffff; xe and ye paged stores.
struct PipeMem : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        periph_writes.clear();
        make("dogwood-c");
    }
    void TearDown() override {
        if (saved_type) cur_dev_type = saved_type;
        dev_delete_all();
    }
    void make(const char *type) {
        if (saved_type) cur_dev_type = saved_type, saved_type = nullptr;
        dev_delete_all();
        ASSERT_EQ(dev_create(0, type), 1);
        ASSERT_GE(dev_select(0), 0);
        c = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
        c->phase = phase_1100;
        cur_dev_state->sim->fast_mode = 0;
    }
    // Adds a group that records X bus writes and serves 0xffc0.
    void add_probe(const periph_ops *ops = &periph_probe) {
        saved_type = cur_dev_type;
        type_copy = *cur_dev_type;
        groups.assign(cur_dev_type->groups, cur_dev_type->groups + cur_dev_type->group_count);
        reg_group g{};
        g.name = "probe";
        g.ops = ops;
        groups.push_back(g);
        type_copy.groups = groups.data();
        type_copy.group_count = int32_t(groups.size());
        cur_dev_type = &type_copy;
    }
    uint32_t read(int32_t space, uint32_t addr, uint32_t start = 0xdead) {
        uint32_t v = start;
        pipe_read_memory(c, space, addr, &v);
        return v;
    }
    void write(int32_t space, uint32_t addr, uint32_t v) { pipe_write_memory(c, space, addr, &v); }
    uint32_t stored(int32_t space, uint32_t addr) {
        uint32_t v = 0;
        core_mem_read(space, addr, &v);
        return v;
    }
    pin_group &data_pins() { return dev_pins_edit(cur_dev_state)[pin_group_data].cur; }

    cycle_ctx *c = nullptr;
    const dev_type *saved_type = nullptr;
    dev_type type_copy{};
    std::vector<reg_group> groups;
};

} // namespace

TEST_F(PipeMem, InternalWordsReadBackAndXIsCutTo16Bits) {
    write(space_x, 0x20, 0x123456);
    EXPECT_EQ(read(space_x, 0x20), 0x3456u);
    write(space_pi, 0x10, 0xabcdef);
    EXPECT_EQ(read(space_pi, 0x10), 0xabcdefu);
}

TEST_F(PipeMem, ProgramWritesTakeTheHighByteFromBpmrh) {
    c->regs[reg_bpmrh] = 0x1a5;
    write(space_p, 0x10, 0xabcdef);
    EXPECT_EQ(stored(space_pi, 0x10), 0xa5cdefu);
    write(space_pe, 0x9900, 0xabcdef);
    EXPECT_EQ(stored(space_pe, 0x9900), 0xabcdefu) << "an explicit space stores the word";
}

TEST_F(PipeMem, RomAndUnknownSpacesAreNotWritten) {
    uint32_t before = stored(space_pr, 0x1200);
    write(space_pr, 0x1200, 0x777);
    EXPECT_EQ(stored(space_pr, 0x1200), before);
    write(space_p, 0x1200, 0x777); // classifies as pr
    EXPECT_EQ(stored(space_pr, 0x1200), before);
    write(space_em, 0x10, 1); // no word store on this path
    EXPECT_EQ(read(space_xi, 0x5000), 0u) << "outside every xi row: a defined 0";
}

TEST_F(PipeMem, FirstPassSuppressesReadsAndPeripheralWrites) {
    add_probe();
    write(space_x, 0x30, 0x55);
    c->phase = phase_0500;
    EXPECT_EQ(read(space_x, 0x30), 0xdeadu) << "the result stays untouched";
    write(space_x, 0xffc0, 0x99);
    EXPECT_TRUE(periph_writes.empty());
    write(space_pe, 0xa000, 0x4242); // external writes happen in any phase
    write(space_x, 0x30, 0x66);      // and so do internal RAM writes
    c->phase = phase_4200;
    EXPECT_EQ(read(space_x, 0x30), 0xdeadu);
    c->phase = phase_1100;
    EXPECT_EQ(read(space_pe, 0xa000), 0x4242u);
    EXPECT_EQ(read(space_x, 0x30), 0x66u);
    write(space_x, 0xffc0, 0x99);
    ASSERT_EQ(periph_writes.size(), 1u);
    EXPECT_EQ(periph_writes[0], std::make_pair(0xffc0u, 0x99u));
    periph_value = 0x321;
    EXPECT_EQ(read(space_x, 0xffc0), 0x321u);
    EXPECT_EQ(read(space_x, 0xffc2), 0u) << "nobody serves it";
}

TEST_F(PipeMem, ReplayDuringARerunTouchesNothing) {
    write(space_pe, 0xa000, 0x4242);
    data_pins().levels = 0x1111;
    c->roll_state = 1;
    EXPECT_EQ(read(space_pe, 0xa000), 0u) << "the logged value (none logged)";
    EXPECT_EQ(data_pins().levels, 0x1111u) << "pins untouched";
    c->roll_state = 0;
    EXPECT_EQ(read(space_pe, 0xa000), 0x4242u);
    EXPECT_EQ(data_pins().levels, 0x4242u) << "an external read shows on the data bus";
    EXPECT_EQ(data_pins().known, 0xffffffu);
}

TEST_F(PipeMem, ExternalWritesDriveTheDataBus) {
    write(space_pe, 0xa000, 0x4242);
    EXPECT_EQ(data_pins().mode_a, 0x4242u);
}

TEST_F(PipeMem, UnifiedExternalMemory) {
    sim_control *sim = cur_dev_state->sim;
    ASSERT_EQ(core_mem_classify(space_x, 0xa000), space_xe);
    sim->unified = 1;
    write(space_x, 0xa000, 0x1234);
    uint32_t v = 0;
    ASSERT_EQ(mem_store_read(0, space_pe, 0xa000, &v), 1);
    EXPECT_EQ(v, 0x1234u) << "X lands in the external P store";
    EXPECT_EQ(read(space_pe, 0xa000), 0x1234u);
    write(space_pe, 0xff90, 0x777);
    ASSERT_EQ(mem_store_read(0, space_ye, 0xff90, &v), 1);
    EXPECT_EQ(v, 0x777u) << "0xff80 and above use the external Y store";

    sim->unified = 2;
    write(space_ye, 0x40, 0x55);
    ASSERT_EQ(mem_store_read(0, space_xe, 0x40, &v), 1);
    EXPECT_EQ(v, 0x55u) << "Y uses the external X store";

    sim->unified = 3;
    write(space_xe, 0x80, 0x66);
    ASSERT_EQ(mem_store_read(0, space_xe, 0x80, &v), 1);
    EXPECT_EQ(v, 0x66u) << "writes as in mode 0";
    data_pins().levels = 0xbeef;
    EXPECT_EQ(read(space_xe, 0x80), 0xbeefu) << "reads come from the data-bus pins";
}

struct patch_case {
    const char *type;
    int32_t space;
    uint32_t addr;
    bool armed;
    uint32_t word;
};

TEST_F(PipeMem, PatchRegistersReplaceProgramFetches) {
    const patch_case cases[] = {
        {"dogwood-c", space_p, 0x40, true, 0x0c0010}, {"dogwood-p", space_p, 0x40, true, 0x0c0098},
        {"dogwood-c", space_pi, 0x40, true, 0},       {"dogwood-c", space_p, 0x40, false, 0},
        {"dogwood-c", space_p, 0xa000, true, 0}, // external P
    };
    for (const patch_case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.type << " space " << k.space << " " << k.addr);
        make(k.type);
        c->regs[reg_par2] = k.addr;
        c->patch_armed[2] = k.armed;
        uint32_t w = 0;
        pipe_patch_check(c, k.space, k.addr, &w);
        EXPECT_EQ(w, k.word);
        EXPECT_EQ(read(k.space, k.addr), k.word) << "through the read path";
    }
    // a later register overrides an earlier one
    make("dogwood-c");
    c->regs[reg_par0] = c->regs[reg_par3] = 0x44;
    c->patch_armed[0] = c->patch_armed[3] = 1;
    uint32_t w = 0;
    pipe_patch_fetch(c, space_p, 0x44, &w);
    EXPECT_EQ(w, 0x0c0018u);
    pipe_patch_fetch_alt(c, space_p, 0x44, &w);
    EXPECT_EQ(w, 0x0c00f8u);
}

TEST_F(PipeMem, ReadsFillTheAccessListOfTheCycleModelOnly) {
    write(space_x, 0x21, 0x77);
    c->pending_writes.count = 0;
    read(space_x, 0x21);
    read(space_y, 0x22);
    read(space_p, 0x23);
    ASSERT_EQ(c->pending_writes.count, 3u);
    EXPECT_EQ(c->pending_writes.entry[0].address, 0x21u);
    EXPECT_EQ(c->pending_writes.entry[0].value, 0x77u);
    EXPECT_EQ(c->pending_writes.entry[0].space, 1u);
    EXPECT_EQ(c->pending_writes.entry[1].space, 2u);
    EXPECT_EQ(c->pending_writes.entry[2].space, 3u);
    for (uint32_t i = 0; i < 30; i++)
        read(space_x, 0x100 + i);
    EXPECT_EQ(c->pending_writes.count, 20u) << "bounded";
    EXPECT_EQ(c->pending_writes.entry[19].address, 0x100u + 29) << "the newest kept";
    EXPECT_EQ(c->pending_writes.entry[0].address, 0x100u + 10);
    cur_dev_state->sim->fast_mode = 1;
    c->pending_writes.count = 0;
    read(space_x, 0x21);
    EXPECT_EQ(c->pending_writes.count, 0u);
}

// A peripheral's transfer with the core's context reads the word but never
// answers a core read; a pipeline restart empties the list.
TEST_F(PipeMem, TransfersAndRestartsLeaveNoReadsForTheCore) {
    write(space_x, 0x21, 0x77);
    c->pending_writes.count = 0;
    c->phase = phase_1100;
    uint32_t v = 0;
    pipe_read_memory_transfer(c, space_x, 0x21, &v);
    EXPECT_EQ(v, 0x77u);
    EXPECT_EQ(c->pending_writes.count, 0u);
    read(space_x, 0x21);
    EXPECT_EQ(c->pending_writes.count, 1u) << "the pipeline's own reads still count";
    uint32_t pc[3] = {0x40, 0, 0};
    dev_reg_write(cur_dev_num, 0, reg_pc, pc);
    EXPECT_EQ(c->pending_writes.count, 0u);
    EXPECT_EQ(c->write_log.count, 0u);
}

TEST_F(PipeMem, BusCycles) {
    c->sig.wr_strobe = 1;
    c->sig.bus_space = space_xe;
    c->lat.bus_addr = 0x300;
    c->lat.alt_data_in = 0x5a5a;
    pipe_bus_write(c, pin_group_data);
    EXPECT_EQ(stored(space_xe, 0x300), 0x5a5au);
    EXPECT_EQ(data_pins().mode_b, 0xffffffu);
    c->sig.wr_strobe = 0;
    c->lat.alt_data_in = 0x1;
    pipe_bus_write(c, pin_group_data);
    EXPECT_EQ(stored(space_xe, 0x300), 0x5a5au) << "no strobe, no write";

    // read: waits for the acknowledge (pin group 0 bit 0x1000 low)
    pin_group &ctrl = dev_pins_edit(cur_dev_state)[0].cur;
    c->sig.rd_strobe = 1;
    c->sig.ta_wait = 1;
    c->lat.alt_data_in = 0x1;
    ctrl.levels |= 0x1000;
    pipe_bus_read(c, pin_group_data, 0);
    EXPECT_EQ(c->lat.alt_data_in, 0x1u) << "not acknowledged";
    EXPECT_EQ(c->sig.ta_ok, 0);
    c->sig.ta_qualify = 1;
    c->sig.ta_force = 1;
    pipe_bus_read(c, pin_group_data, 0);
    EXPECT_EQ(c->lat.alt_data_in, 0x1u) << "qualify needs the pin as well";
    ctrl.levels &= ~0x1000u;
    c->sig.ta_force = 0;
    c->sig.ta_seen = 0;
    pipe_bus_read(c, pin_group_data, 0);
    EXPECT_EQ(c->lat.alt_data_in, 0x1u) << "qualified: neither forced nor seen";
    c->sig.ta_seen = 1;
    c->sig.xdst_16_g = 1;
    pipe_bus_read(c, pin_group_data, 0);
    EXPECT_EQ(c->lat.alt_data_in, 0x5a5au);
    EXPECT_EQ(c->lat.x_move_val, 0x5a5a00u) << "routed";
    c->sig.rd_strobe = 0;
    c->lat.alt_data_in = 0x2;
    pipe_bus_read(c, pin_group_data, 0);
    EXPECT_EQ(c->lat.alt_data_in, 0x2u);
}

// A read of an address a pin-level group claims: the group serves it, X
// and Y alike, in the cycle model, the instruction-level step in mode 0
// and fast mode; bus word 5 as it stood (what the bus last carried) is
// never the answer.  Only the cycle model marks the read for its data bus
// to take the word again.
TEST_F(PipeMem, ClaimedPeripheralReadsAskTheGroupInEveryMode) {
    // No type with a pin-level bus has peripheral-mapped Y, so dogwood-f
    // (which has both) takes one here.
    make("dogwood-f");
    add_probe(&claiming_probe);
    static constexpr pin_iface_config iface = {.enabled = 1, .prescaler_group = -1, .bus_words = 80};
    type_copy.pin_iface = &iface;
    uint32_t bus[80] = {};
    uint32_t *const own_bus = cur_dev_state->bus_pins;
    cur_dev_state->bus_pins = bus;
    // The claim is asked of the device's own type.
    const dev_type *&slot = dev_types[cur_dev_state->type_index];
    const dev_type *own = slot;
    slot = &type_copy;
    ASSERT_EQ(core_pins_claims_address(0, 0xffc0, 1), 1);
    const int present = pipe_cycle_model_present;
    struct {
        const char *name;
        int present, fast_mode, pending;
    } modes[] = {{"cycle model", 1, 0, 1}, {"step in mode 0", 0, 0, 0}, {"fast mode", 1, 1, 0}};
    periph_value = 0x2468;
    for (auto m : modes) {
        SCOPED_TRACE(m.name);
        pipe_cycle_model_present = m.present;
        cur_dev_state->sim->fast_mode = m.fast_mode;
        for (int32_t space : {space_x, space_y}) {
            bus[bus_word_data] = 0xbad;
            cur_dev_state->pin_read_pending = 0;
            EXPECT_EQ(read(space, 0xffc0), space == space_x ? 0x2468u : 0x3579u) << "space " << space;
            EXPECT_EQ(cur_dev_state->pin_read_pending, m.pending) << "space " << space;
        }
    }
    pipe_cycle_model_present = present;
    cur_dev_state->pin_read_pending = 0;
    cur_dev_state->bus_pins = own_bus;
    slot = own;
}

TEST_F(PipeMem, RoutingOfReadData) {
    cycle_signals &s = c->sig;
    cycle_latches &l = c->lat;
    l.x_data_in = 0x800000; // bit 23
    l.y_data_in = 0x008000; // bit 15
    l.alt_data_in = 0x000000;
    s.a_sign_x23 = 1;
    s.a_sign_y15 = 1; // later select wins
    s.b_sign_x23 = 1;
    s.xdst_full = 1;
    s.ydst_16 = 1;
    pipe_bus_read_route(c);
    EXPECT_EQ(s.sign_in_a, 1);
    EXPECT_EQ(s.sign_in_b, 1);
    EXPECT_EQ(l.x_move_val, 0x800000u);
    EXPECT_EQ(l.y_move_val, 0x800000u);
    s.a_sign_g15 = 1;
    s.xdst_full_g = 1; // alt data overrides x_data_in
    pipe_bus_read_route(c);
    EXPECT_EQ(s.sign_in_a, 0);
    EXPECT_EQ(l.x_move_val, 0u);
    // clear selects leave the targets alone
    cycle_signals none{};
    s = none;
    l.x_move_val = 0x42;
    s.sign_in_a = 1;
    pipe_bus_read_route(c);
    EXPECT_EQ(l.x_move_val, 0x42u);
    EXPECT_EQ(s.sign_in_a, 1);
}

// A plain read logs in the read rings of the rows holding the address; the
// block map keeps those rings, and a read after the display records moved
// logs in the records in use, never in the old ones.
TEST_F(PipeMem, PlainReadsLogInTheDisplayRecordsInUse) {
    dev_debug *db = cur_dev_debug;
    const int n = cur_dev_type->region_count;
    std::vector<uint32_t> before(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        before[size_t(i)] = db->region_display[i].reads.total;
    read(space_x, 0x21);
    std::vector<int> logged;
    for (int i = 0; i < n; i++) {
        const dbg_access_ring &r = db->region_display[i].reads;
        if (r.total == before[size_t(i)]) continue;
        logged.push_back(i);
        EXPECT_EQ(r.total, before[size_t(i)] + 1);
        EXPECT_EQ(r.addr[r.newest], 0x21u);
    }
    ASSERT_FALSE(logged.empty());

    dbg_region_display *old = db->region_display;
    std::vector<dbg_region_display> moved(old, old + n);
    db->region_display = moved.data();
    read(space_x, 0x22);
    read(space_x, 0x23);
    db->region_display = old;
    for (int i : logged) {
        const dbg_access_ring &o = old[i].reads, &m = moved[size_t(i)].reads;
        EXPECT_EQ(o.total, before[size_t(i)] + 1) << "row " << i;
        EXPECT_EQ(o.addr[o.newest], 0x21u) << "row " << i;
        EXPECT_EQ(m.total, before[size_t(i)] + 3) << "row " << i;
        EXPECT_EQ(m.addr[m.newest], 0x23u) << "row " << i;
        EXPECT_EQ(m.addr[(m.newest + 15) & 15], 0x22u) << "row " << i;
    }
}
