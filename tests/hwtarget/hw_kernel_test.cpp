// The hardware device types against relaysim: what the kernel reads and
// writes through them is the simulated chip's content, the requests they
// send are the ones the target expects (page register, register runs,
// go-at after a pc write), and run control, the status counters and the
// device records behave across stops and recreations.
#include "relaysim_fixture.h"

#include <unistd.h>

#include <cstring>

#include "hwtarget/hw_kernel.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "kernel/mem_store.h"
#include "kernel/display_state_watch.h"
#include <algorithm>
#include "periph/coproc.h"
#include "platform/tcp_link.h"

namespace {

// A request of the trace in short: its opcode name, with the Relay space
// and address of a memory request ("read_memory 2:FFE5") and the first
// register of a register request ("write_registers 45").
std::string brief(const std::string &line) {
    auto word = [&](const char *key) -> uint32_t {
        size_t at = line.find(key);
        return at == std::string::npos ? 0
                                       : uint32_t(strtoul(line.c_str() + at + strlen(key), nullptr, 10));
    };
    std::string op = line.substr(0, line.find(' '));
    char text[64];
    if (op == "read_memory" || op == "write_memory" || op == "fill_memory")
        snprintf(text, sizeof text, "%s %u:%X", op.c_str(), word(" w5="), word(" w7="));
    else if (op == "read_registers" || op == "write_registers") // the first register
        snprintf(text, sizeof text, "%s %u", op.c_str(), word(" w10="));
    else
        return op;
    return text;
}

class HwKernelTest : public RelaysimTest {
protected:
    void open(const char *type) {
        start({"--type", type});
        hw_types_install();
        hw_run_forget();
        ASSERT_TRUE(hw_create_device(0, type));
        ASSERT_EQ(hw_check_registers(0), 1);
        served();
    }
    void TearDown() override {
        for (int d = 0; d < dev_max; d++)
            hw_delete_device(d);
        hw_memblock_clear();
        RelaysimTest::TearDown();
    }
    std::vector<std::string> briefs() {
        std::vector<std::string> out;
        for (const std::string &l : served())
            out.push_back(brief(l));
        return out;
    }
    std::vector<std::string> memory_requests() {
        std::vector<std::string> out;
        for (const std::string &b : briefs())
            if (b.find("_memory") != std::string::npos) out.push_back(b);
        return out;
    }
    void reg(const char *name, int *g, int *r) {
        ASSERT_TRUE(dev_reg_find(0, name, g, r)) << name;
    }
    // Writes pc through the kernel, and the program there.
    void set_pc(uint32_t at, std::initializer_list<uint32_t> program) {
        poke('p', at, program);
        int g, r;
        reg("pc", &g, &r);
        uint32_t v[3] = {at, 0, 0};
        ASSERT_EQ(dev_reg_write(0, g, r, v), 1);
    }
};

TEST_F(HwKernelTest, PagedSpaceSelectsThePageAroundTheAccess) {
    open("dogwood-j");
    // The words of page b at $8000, put there through the chip's own pcr.
    poke('y', 0xFFE5, {0x55});
    poke('p', 0x8000, {0x111111, 0x222222, 0x333333});
    poke('y', 0xFFE5, {0x00});
    served();
    uint32_t w[3] = {};
    ASSERT_EQ(dev_mem_read_block(0, space_pb, 0x8000, 3, w), 1);
    EXPECT_EQ(std::vector<uint32_t>(w, w + 3), (std::vector<uint32_t>{0x111111, 0x222222, 0x333333}));
    EXPECT_EQ(memory_requests(), (std::vector<std::string>{"read_memory 2:FFE5", "write_memory 2:FFE5",
                                                           "read_memory 0:8000", "write_memory 2:FFE5"}));
    EXPECT_EQ(chip_mem('y', 0xFFE5, 1), std::vector<uint32_t>{0x00});

    // Already on the page: no write before, no restore after.
    poke('y', 0xFFE5, {0x55});
    served();
    ASSERT_EQ(dev_mem_read_block(0, space_pb, 0x8000, 3, w), 1);
    EXPECT_EQ(w[2], 0x333333u);
    EXPECT_EQ(memory_requests(), (std::vector<std::string>{"read_memory 2:FFE5", "read_memory 0:8000"}));

    // An unpaged space sends the access alone.
    ASSERT_EQ(dev_mem_read(0, space_x, 0x20, w), 1);
    EXPECT_EQ(memory_requests(), (std::vector<std::string>{"read_memory 1:20"}));
}

// The chip answers the page register in Y and mirrors it in X: the
// register view (X-mapped) and the page selection (Y) see one register.
TEST_F(HwKernelTest, PageRegisterViewReadsThePageSelected) {
    open("dogwood-j");
    int g, r;
    reg("pcr", &g, &r);
    poke('y', 0xFFE5, {0x55});
    uint32_t v[3] = {};
    ASSERT_EQ(dev_reg_read(0, g, r, v), 1);
    EXPECT_EQ(v[0], 0x55u);
    v[0] = 0x12;
    ASSERT_EQ(dev_reg_write(0, g, r, v), 1);
    EXPECT_EQ(chip_mem('y', 0xFFE5, 1), std::vector<uint32_t>{0x12});
    EXPECT_EQ(chip_mem('x', 0xFFE5, 1), std::vector<uint32_t>{0x12});
}

TEST_F(HwKernelTest, LongWordsAreYThenX) {
    open("dogwood-a");
    poke('x', 0x10, {0x000111, 0x000333});
    poke('y', 0x10, {0x000222, 0x000444});
    uint32_t w[4] = {};
    ASSERT_EQ(dev_mem_read(0, space_l, 0x10, w), 1);
    EXPECT_EQ(w[0], 0x222u);
    EXPECT_EQ(w[1], 0x111u);
    ASSERT_EQ(dev_mem_read_block(0, space_l, 0x10, 2, w), 1);
    EXPECT_EQ(std::vector<uint32_t>(w, w + 4), (std::vector<uint32_t>{0x222, 0x111, 0x444, 0x333}));
    const uint32_t pair[2] = {0xAAAA, 0xBBBB};
    ASSERT_EQ(dev_mem_write(0, space_l, 0x40, pair), 1);
    EXPECT_EQ(chip_mem('y', 0x40, 1), std::vector<uint32_t>{0xAAAA});
    EXPECT_EQ(chip_mem('x', 0x40, 1), std::vector<uint32_t>{0xBBBB});
    ASSERT_EQ(dev_mem_write_block(0, space_l, 0x50, 3, pair), 1);
    EXPECT_EQ(chip_mem('y', 0x50, 3), (std::vector<uint32_t>{0xAAAA, 0xAAAA, 0xAAAA}));
    EXPECT_EQ(chip_mem('x', 0x50, 3), (std::vector<uint32_t>{0xBBBB, 0xBBBB, 0xBBBB}));
    // Byte-addressed memory is not reachable on the chip.
    EXPECT_EQ(dev_mem_read(0, space_em, 0x10, w), 0);
}

// Every memory region of dogwood-a and every register row of its core
// and debug-port groups, written through the kernel, reads back as the
// chip holds it.
TEST_F(HwKernelTest, ChipIsTheOracleForRegistersAndMemory) {
    open("dogwood-a");
    const dev_type *type = dev_types[dev_states[0]->type_index];
    uint32_t k = 0;
    for (int i = 0; i < type->region_count; i++) {
        const mem_region &row = type->regions[i];
        int rs = hw_mem_relay_space(type, row.space);
        if (rs < 0 || rs == 3) continue;
        // The chip's ROM keeps its words; peripheral registers their rules.
        if ((row.class_bits & 0x300000) == 0x100000) continue;
        uint32_t addr = row.start + 0x30 + k;
        if (addr >= 0xFF80) continue;
        uint32_t v = (0x1357 + 0x111 * ++k) & 0xFFFF;
        ASSERT_EQ(dev_mem_write(0, row.space, addr, &v), 1) << row.name;
        uint32_t back[2] = {};
        ASSERT_EQ(dev_mem_read(0, row.space, addr, back), 1) << row.name;
        EXPECT_EQ(back[0], v) << row.name;
        EXPECT_EQ(chip_mem("pxy"[rs], addr, 1), std::vector<uint32_t>{v}) << row.name;
    }
    const char *core_regs[] = {"a0", "a1", "b0", "b1", "la", "lc", "m3", "n5", "r2", "r7",
                               "x0", "x1", "y0", "y1", "sr", "vba"};
    for (const char *name : core_regs) {
        int g, r;
        reg(name, &g, &r);
        uint32_t v[3] = {0x00AB00u + uint32_t(r), 0, 0};
        v[0] &= type->groups[g].ops->reg_table[r].writable;
        ASSERT_EQ(dev_reg_write(0, g, r, v), 1) << name;
        uint32_t back[3] = {};
        ASSERT_EQ(dev_reg_read(0, g, r, back), 1) << name;
        EXPECT_EQ(back[0], chip_reg(name)) << name;
        EXPECT_EQ(back[0], v[0]) << name;
    }
    // A composite row writes its run and reads it back.
    int g, r;
    reg("a", &g, &r);
    // The chip's accumulator words are 16 bits wide.
    const uint32_t acc[3] = {0x3456, 0x4321, 0xFF};
    ASSERT_EQ(dev_reg_write(0, g, r, acc), 1);
    uint32_t back[3] = {};
    ASSERT_EQ(dev_reg_read(0, g, r, back), 1);
    EXPECT_EQ(std::vector<uint32_t>(back, back + 3), std::vector<uint32_t>(acc, acc + 3));
    EXPECT_EQ(chip_reg("a2"), 0xFFu);
    // A memory-mapped core row goes to X memory.
    reg("bcr", &g, &r);
    uint32_t bcr = 0x1F;
    ASSERT_EQ(dev_reg_write(0, g, r, &bcr), 1);
    EXPECT_EQ(chip_mem('x', 0xFFFA, 1), std::vector<uint32_t>{0x1F});
}

TEST_F(HwKernelTest, SystemStackFollowsSp) {
    open("dogwood-a");
    ctl("set sp 0");
    ASSERT_EQ(hw_check_registers(0), 1);
    int g, r;
    reg("ssh", &g, &r);
    uint32_t v[3] = {};
    ASSERT_EQ(dev_reg_read(0, g, r, v), 1);
    EXPECT_EQ(v[0], 0xFFFFu);
    served();
    uint32_t w[3] = {0x4321, 0, 0};
    ASSERT_EQ(dev_reg_write(0, g, r, w), 1);
    EXPECT_TRUE(served().empty());
}

TEST_F(HwKernelTest, PcWriteGoesAtOnceAndTheNextGoGoesThere) {
    open("dogwood-a");
    set_pc(0x1234, {insn_nop, insn_debug});
    std::vector<std::string> b = briefs();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0], "write_registers 45");
    EXPECT_EQ(dev_states[0]->hw->saved_insn, hw_saved_jump);
    EXPECT_EQ(dev_states[0]->hw->saved_second, 0x1234u);
    ASSERT_EQ(hw_go(0), 1);
    b = briefs();
    auto at = std::find(b.begin(), b.end(), "go");
    ASSERT_NE(at, b.end());
    EXPECT_NE(std::find(b.begin(), at, "write_registers 45"), at);
    EXPECT_EQ(dev_states[0]->hw->pc_changed, 0);
    ASSERT_TRUE(wait_stop());
    ASSERT_EQ(hw_check_registers(0), 1);
    EXPECT_EQ(dev_states[0]->pc, chip_reg("pc"));
    EXPECT_GT(dev_states[0]->pc, 0x1234u);
    // A go without a pc write is a plain go.
    ASSERT_EQ(hw_go(0), 1);
    b = briefs();
    at = std::find(b.begin(), b.end(), "go");
    ASSERT_NE(at, b.end());
    EXPECT_EQ(std::find(b.begin(), at, "write_registers 45"), at);
}

TEST_F(HwKernelTest, DebugPortBlockReadKeepsOtlcr) {
    open("dogwood-a");
    int g, r;
    reg("otlcr", &g, &r);
    uint32_t v[3] = {0x1A5, 0, 0};
    ASSERT_EQ(dev_reg_write(0, g, r, v), 1);
    EXPECT_TRUE(served().empty()); // the Relay does not serve it
    ASSERT_EQ(hw_emport_block_read(0, 1), 0);
    uint32_t back[3] = {};
    ASSERT_EQ(dev_reg_read(0, g, r, back), 1);
    EXPECT_EQ(back[0], 0xA5u);
    reg("jidr", &g, &r);
    ASSERT_EQ(dev_reg_read(0, g, r, back), 1);
    EXPECT_EQ(back[0], 0x1D00A1E3u); // the IDCODE of dogwood-a
}

// The request sequences of run control, by opcode.
TEST_F(HwKernelTest, RunControlRequestSequences) {
    open("dogwood-a");
    set_pc(0x40, {insn_nop, insn_nop, insn_jmp, 0x42});
    served();

    const std::vector<std::string> refresh = {"get_status", "get_state", "get_state"};
    auto seq = [&](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto &p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    ASSERT_EQ(hw_step(0, 1), 1);
    EXPECT_EQ(briefs(), seq({{"step"}, {"notify"}, refresh}));
    // The step's stop stays in counter 1 until read.
    uint32_t c1 = 0;
    ASSERT_EQ(hw_get_status_counter(1, &c1), 1);
    EXPECT_NE(c1, 0u);
    served();

    // The step left from the pc written before it: the go writes no pc.
    ASSERT_EQ(hw_go(0), 1);
    EXPECT_EQ(briefs(), seq({{"write_registers 61"}, refresh, refresh, {"go"}, refresh, {"notify"}}));
    // Polling a running device: a state request, a status request.
    EXPECT_EQ(hw_poll_service_request(0), 0);
    EXPECT_EQ(briefs(), (std::vector<std::string>{"get_state", "get_status"}));

    ASSERT_EQ(hw_halt(0), 1);
    std::vector<std::string> b = briefs();
    ASSERT_GE(b.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(b.begin(), b.begin() + 7),
              seq({refresh, {"halt"}, refresh}));

    ASSERT_EQ(hw_check_registers(0), 1);
    served();
    ASSERT_EQ(hw_resume(0), 1);
    EXPECT_EQ(briefs(), seq({{"write_registers 61"}, refresh, {"get_status"}, {"notify"}, refresh}));
}

TEST_F(HwKernelTest, StatusCountersKeepWhatTheyAreNotAskedFor) {
    open("dogwood-a");
    set_pc(0x40, {insn_nop, insn_debug});
    ASSERT_EQ(hw_go(0), 1);
    int64_t deadline = tcp_now_ms() + 10000;
    int stopped = 0;
    while (!stopped && tcp_now_ms() < deadline) {
        stopped = hw_poll_service_request(0);
        ASSERT_GE(stopped, 0);
        if (!stopped) usleep(2000);
    }
    ASSERT_EQ(stopped, 1);
    // The run-state change the poll saw waits in counter 2 for the next
    // command, and reading it clears it.
    uint32_t c2 = 0;
    ASSERT_EQ(hw_get_status_counter(2, &c2), 1);
    EXPECT_NE(c2, 0u);
    ASSERT_EQ(hw_get_status_counter(2, &c2), 1);
    EXPECT_EQ(c2, 0u);
}

TEST_F(HwKernelTest, ResetIsRememberedAndTimeOutStartsAt30) {
    open("dogwood-a");
    EXPECT_EQ(hw_get_host_timeout(), 30u);
    EXPECT_EQ(hw_reset_check(0), 0);
    ctl("reset debug");
    EXPECT_EQ(hw_reset_check(0), 1);
    std::vector<std::string> b = briefs();
    EXPECT_NE(std::find(b.begin(), b.end(), "set_clock"), b.end());
    EXPECT_EQ(hw_reset_check(0), 1);
    b = briefs();
    EXPECT_EQ(std::find(b.begin(), b.end(), "set_clock"), b.end());
    EXPECT_EQ(hw_set_host_timeout(12), 0);
    EXPECT_EQ(hw_get_host_timeout(), 12u);
}

TEST_F(HwKernelTest, DeviceRecords) {
    open("dogwood-a");
    EXPECT_EQ(dev_states[0]->hw->clock_khz, hw_clock_default_khz);
    ASSERT_TRUE(hw_create_device(1, "dogwood-j"));
    EXPECT_EQ(dev_debugs[0]->ring, dev_debugs[1]->ring);
    EXPECT_STREQ(dev_states[1]->work_dir, "./");
    // Refused without change.
    dev_state *kept = dev_states[1];
    EXPECT_EQ(hw_create_device(32, "dogwood-a"), 0);
    EXPECT_EQ(hw_create_device(1, "dogwood-z"), 0);
    EXPECT_EQ(dev_states[1], kept);

    // Recreating drops what the old device had.
    dev_make_current(1);
    auto *e = static_cast<watch_entry *>(dsp_alloc(sizeof(watch_entry), 1));
    ASSERT_NE(e, nullptr);
    e->number = 1;
    e->kind = watch_register;
    strcpy(e->text, "r0");
    dbg_watch_insert(&dev_debugs[1]->watches, e);
    dev_debugs[1]->hio.enabled = 0;
    ASSERT_TRUE(hw_create_device(1, "DOGWOOD-J"));
    EXPECT_EQ(dev_debugs[1]->watches.next, nullptr);
    EXPECT_EQ(dev_debugs[1]->brk_list, nullptr);
    EXPECT_EQ(dev_debugs[1]->hio.enabled, 1);
    EXPECT_EQ(dev_debugs[0]->ring, dev_debugs[1]->ring);
    hw_delete_device(1);
    EXPECT_EQ(dev_states[1], nullptr);
    EXPECT_NE(dev_debugs[0]->ring, nullptr);
}

// The coprocessors of dogwood-g keep their register views in the hardware
// debuggers, but the views are the chip's registers: the simulator's
// models are linked in and never reset or clocked there (no pin-level
// interface, no edges, no clock or reset of their own), and what the
// debugger writes lands in the chip's X memory as it stands.
TEST_F(HwKernelTest, CoprocessorViewsReachTheChipAndTheModelsNeverRun) {
    open("dogwood-g");
    const dev_type *type = dev_types[dev_states[0]->type_index];
    EXPECT_EQ(type->pin_iface, nullptr);
    EXPECT_EQ(type->core_pin_ops, nullptr);
    EXPECT_EQ(dev_type_pin_iface_on(type), 0);
    struct view {
        const char *reg, *group;
        uint32_t addr, value;
    };
    // The accelerator's set-up and the cipher's enable, as a program writes
    // them before a command.
    const view views[] = {{"vptr", "viac", 0xff92, 0x0379},
                          {"vtcr", "viac", 0xff96, 0x00c1},
                          {"encwsr", "enc", 0xffcd, 0x0002},
                          {"encen", "enc", 0xffcc, 0x0001}};
    for (const view &v : views) {
        SCOPED_TRACE(v.reg);
        int g, r;
        reg(v.reg, &g, &r);
        const reg_group &row = type->groups[g];
        EXPECT_STREQ(row.name, v.group);
        EXPECT_EQ(row.base + uint32_t(r), v.addr);
        EXPECT_EQ(row.pin_map, nullptr);
        EXPECT_EQ(row.ops->edge_ops, nullptr);
        EXPECT_EQ(row.ops->clock, nullptr);
        EXPECT_EQ(row.ops->reset, nullptr);
        EXPECT_EQ(row.ops->irq_pending, nullptr);
        // The simulator's row names, on the chip's operations.
        const reg_group *sim = nullptr;
        for (int k = 0; k < dev_types_sim[dev_states[0]->type_index]->group_count; k++)
            if (!strcmp(dev_types_sim[dev_states[0]->type_index]->groups[k].name, v.group))
                sim = &dev_types_sim[dev_states[0]->type_index]->groups[k];
        ASSERT_NE(sim, nullptr);
        EXPECT_NE(sim->ops->edge_ops, nullptr) << "the simulator clocks the model";
        EXPECT_EQ(row.ops->reg_table, sim->ops->reg_table);
        EXPECT_NE(row.ops->get_reg, sim->ops->get_reg);

        uint32_t value[3] = {v.value, 0, 0};
        ASSERT_EQ(dev_reg_write(0, g, r, value), 1);
        EXPECT_EQ(chip_mem('x', v.addr, 1), std::vector<uint32_t>{v.value});
    }
    // A step of the chip leaves the words as the chip keeps them: no model
    // takes them up, raises a request or clears them.
    set_pc(0x40, {insn_nop, insn_nop, insn_debug});
    ASSERT_EQ(hw_step(0, 1), 1);
    ASSERT_TRUE(wait_stop());
    ASSERT_EQ(hw_check_registers(0), 1);
    EXPECT_NE(dev_states[0]->pc, 0x40u);
    for (const view &v : views) {
        SCOPED_TRACE(v.reg);
        int g, r;
        reg(v.reg, &g, &r);
        uint32_t back[3] = {};
        ASSERT_EQ(dev_reg_read(0, g, r, back), 1);
        EXPECT_EQ(back[0], v.value);
        EXPECT_EQ(chip_mem('x', v.addr, 1), std::vector<uint32_t>{v.value});
    }
}

TEST(HwTypes, SameNamesOrderAndMapsWithChipGroups) {
    const dev_type *const *hw = hw_types();
    for (int t = 0; t < dev_type_slots; t++) {
        if (t >= dev_type_count) {
            EXPECT_EQ(hw[t], nullptr);
            continue;
        }
        const dev_type *sim = dev_types_sim[t];
        ASSERT_NE(hw[t], nullptr);
        EXPECT_STREQ(hw[t]->name, sim->name);
        EXPECT_EQ(hw[t]->regions, sim->regions);
        EXPECT_EQ(hw[t]->methods->remap, sim->methods->remap) << sim->name;
        EXPECT_EQ(hw[t]->methods->read_words, hw_mem_read_words);
        int g, r;
        for (const char *name : {"oscr", "otlcr", "jidr", "id", "cnt4", "pc", "bpmrg"})
            EXPECT_TRUE(dev_reg_find_in(hw[t], name, &g, &r)) << sim->name << " " << name;
        EXPECT_FALSE(dev_reg_find_in(hw[t], "misc", &g, &r)) << sim->name;
        for (int k = 0; k < hw[t]->group_count; k++) {
            EXPECT_STRNE(hw[t]->groups[k].name, "csim");
            EXPECT_NE(hw[t]->groups[k].ops->set_reg, nullptr);
        }
        EXPECT_EQ(hw[t]->groups[0].ops->reg_count, 66u);
    }
}

TEST(HwMemblock, MergesContinuationsAndLooksUpWithinNodes) {
    hw_memblock_clear();
    const uint32_t one = 7, four[4] = {1, 2, 3, 4}, uniform_block = 9;
    ASSERT_EQ(hw_memblock_add(0, space_p, 0x100, 1, 1, &one), 1);
    ASSERT_EQ(hw_memblock_add(0, space_p, 0x101, 4, 0, four), 1);
    ASSERT_EQ(hw_memblock_nodes(), 1);
    uint32_t start, count;
    int uniform;
    ASSERT_EQ(hw_memblock_node(0, &start, &count, &uniform), 1);
    EXPECT_EQ(start, 0x100u);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(uniform, 0);
    uint32_t w = 0;
    ASSERT_EQ(hw_memblock_lookup(0, space_p, 0x100, &w), 1);
    EXPECT_EQ(w, 7u);
    ASSERT_EQ(hw_memblock_lookup(0, space_p, 0x104, &w), 1);
    EXPECT_EQ(w, 4u);
    EXPECT_EQ(hw_memblock_lookup(0, space_p, 0x105, &w), 0); // just past the end
    EXPECT_EQ(hw_memblock_lookup(1, space_p, 0x100, &w), 0); // another device
    EXPECT_EQ(hw_memblock_lookup(0, space_x, 0x100, &w), 0); // another space

    // A uniform block of several words is never merged; it stands for all.
    ASSERT_EQ(hw_memblock_add(0, space_p, 0x105, 16, 1, &uniform_block), 1);
    EXPECT_EQ(hw_memblock_nodes(), 2);
    ASSERT_EQ(hw_memblock_lookup(0, space_p, 0x114, &w), 1);
    EXPECT_EQ(w, 9u);
    // Nor is anything merged into it.
    ASSERT_EQ(hw_memblock_add(0, space_p, 0x115, 1, 0, &one), 1);
    EXPECT_EQ(hw_memblock_nodes(), 3);
    hw_memblock_clear();
    EXPECT_EQ(hw_memblock_nodes(), 0);
}

} // namespace
