// The data reads and writes of the fast simulator take a short lane for
// plain x and y RAM.  Each access here runs on two devices of one type:
// through the fast simulator's read and write on one, through the memory
// path (pipe_read_memory, pipe_write_memory) on the other.  Both must leave
// the same words and the same access rings.
#include <gtest/gtest.h>

#include <string>

#include "core/fast_sim.h"
#include "core/mem_class_map.h"
#include "core/pipe_regs_services.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_ws.h"
#include "pipeline/sim_mode.h"
#include "platform/headless.h"

namespace {

struct access_case {
    const char *what;
    int32_t space; // space_x or space_y (the operand's space has the same value)
    uint32_t addr;
};

// dogwood: xi 0-0xfff, xr 0x1000-0x27ff (protected), peripherals from
// 0xff80; yi 0-0xfff, yr 0x1000-0xffff.
constexpr access_case cases[] = {
    {"x RAM", space_x, 0x20},   {"y RAM", space_y, 0x7ff},  {"x RAM, last word", space_x, 0xfff},
    {"x ROM", space_x, 0x1800}, {"y ROM", space_y, 0x3000}, {"x beyond the ROM", space_x, 0x9000},
};

struct FastSimMemory : ::testing::Test {
    void SetUp() override { make("dogwood"); }
    static void make(const char *type) {
        headless_install(false);
        for (int dev : {0, 1}) {
            ASSERT_EQ(dev_create(dev, type), 1);
            ASSERT_GE(dev_select(dev), 0);
            dev_states[dev]->sim->fast_mode = 1;
            ctx(dev)->phase = phase_1100;
        }
    }
    void TearDown() override {
        fsim_cur = {};
        dev_delete_all();
    }
    static cycle_ctx *ctx(int dev) { return cycle_ctx_of(dev_states[dev]->reg_blocks[0]); }
    // Device 0 through the fast simulator, device 1 through the memory path.
    static uint32_t read(int dev, int32_t space, uint32_t addr) {
        EXPECT_GE(dev_select(dev), 0);
        if (dev == 1) {
            uint32_t v = 0;
            pipe_read_memory(ctx(1), space, addr, &v);
            return v;
        }
        fsim_cur = {};
        fsim_cur.ctx = ctx(0);
        fsim_cur.fast = 1;
        return pipe_fast_read_memory(addr, space);
    }
    static void write(int dev, int32_t space, uint32_t addr, uint32_t value) {
        EXPECT_GE(dev_select(dev), 0);
        if (dev == 1) {
            pipe_write_memory(ctx(1), space, addr, &value);
            return;
        }
        fsim_cur = {};
        fsim_cur.ctx = ctx(0);
        fsim_cur.fast = 1;
        pipe_fast_write_memory(addr, space, value);
    }
    static uint32_t stored(int dev, int32_t space, uint32_t addr) {
        EXPECT_GE(dev_select(dev), 0);
        uint32_t v[2] = {0, 0};
        core_mem_read(space, addr, v);
        return v[0];
    }
    static void expect_same_rings(const char *what) {
        const dev_debug *a = dev_debugs[0], *b = dev_debugs[1];
        EXPECT_EQ(a->rings_totalled, b->rings_totalled) << what;
        for (int i = 0; i < cur_dev_type->region_count; i++) {
            for (int reads : {0, 1}) {
                const dbg_access_ring &ra =
                    reads ? a->region_display[i].reads : a->region_display[i].writes;
                const dbg_access_ring &rb =
                    reads ? b->region_display[i].reads : b->region_display[i].writes;
                EXPECT_EQ(ra.total, rb.total) << what << ", row " << i << " reads " << reads;
                EXPECT_EQ(ra.newest, rb.newest) << what << ", row " << i;
                EXPECT_EQ(dbg_ring_count(ra, a->ring_epoch), dbg_ring_count(rb, b->ring_epoch))
                    << what << ", row " << i;
                for (int k = 0; k < dbg_ring_size; k++) {
                    EXPECT_EQ(ra.addr[k], rb.addr[k]) << what << ", row " << i;
                    EXPECT_EQ(ra.tag[k], rb.tag[k]) << what << ", row " << i;
                }
            }
        }
    }
};

TEST_F(FastSimMemory, WritesAndReadsMatchTheMemoryPath) {
    for (const access_case &c : cases) {
        uint32_t got[2];
        for (int dev : {0, 1}) {
            write(dev, c.space, c.addr, 0xabcdef);
            write(dev, c.space, c.addr, 0x123456); // a second access in the instruction
            got[dev] = read(dev, c.space, c.addr);
        }
        EXPECT_EQ(got[0], got[1]) << c.what;
        EXPECT_EQ(stored(0, c.space, c.addr), stored(1, c.space, c.addr)) << c.what;
        expect_same_rings(c.what);
        for (int dev : {0, 1}) // the next instruction
            dev_debugs[dev]->ring_epoch++;
    }
    EXPECT_EQ(stored(0, space_x, 0x20), 0x3456u) << "x RAM keeps 16 bits";
}

// The lane takes its words and rows from the class map; a map made for
// the other device, or before the rows changed, must not serve it.
TEST_F(FastSimMemory, AMapOfAnotherDeviceOrGenerationIsNotUsed) {
    write(1, space_x, 0x40, 0x1111); // the kept map is device 1's
    write(0, space_x, 0x40, 0x2222);
    EXPECT_EQ(stored(0, space_x, 0x40), 0x2222u);
    EXPECT_EQ(stored(1, space_x, 0x40), 0x1111u);
    EXPECT_EQ(read(0, space_x, 0x40), 0x2222u);
    dev_region_gen++;
    write(0, space_x, 0x41, 0x3333);
    EXPECT_EQ(read(0, space_x, 0x41), 0x3333u);
    EXPECT_EQ(stored(1, space_x, 0x41), 0u);
}

// The lane skips the remap for omr, so it must not serve a type that has
// one, also when that type became current over a map kept for another.
int remaps;
void count_remap(uint32_t) {
    remaps++;
}

TEST_F(FastSimMemory, ATypeWithARemapGetsNoLane) {
    EXPECT_EQ(read(0, space_x, 0x40), 0u); // the map and the block's rings are kept
    const dev_type *own = cur_dev_type;
    mem_methods methods = *own->methods;
    methods.remap = count_remap;
    dev_type remapping = *own;
    remapping.methods = &methods;
    remaps = 0;
    const dev_type *types[] = {&remapping, own};
    for (const dev_type *type : types) {
        cur_dev_type = type;
        fsim_cur = {};
        fsim_cur.ctx = ctx(0);
        fsim_cur.fast = 1;
        pipe_fast_read_memory(0x40, space_x);
        EXPECT_EQ(remaps, 1) << (type == own ? "own type" : "remapping type");
    }
    cur_dev_type = own;
}

// The remaps of the fixed memory maps leave every region where it is:
// the lane serves those types as one without a remap, and must leave the
// words and rings the memory path leaves.
struct FastSimMemoryFixedMap : FastSimMemory, ::testing::WithParamInterface<const char *> {
    void SetUp() override { make(GetParam()); }
};

TEST_P(FastSimMemoryFixedMap, TheLaneServesAndMatchesTheMemoryPath) {
    const access_case ram[] = {{"x RAM", space_x, 0x20}, {"y RAM", space_y, 0x7f}};
    for (const access_case &c : ram) {
        uint32_t got[2];
        for (int dev : {0, 1}) {
            write(dev, c.space, c.addr, 0x654321);
            got[dev] = read(dev, c.space, c.addr);
        }
        EXPECT_EQ(got[0], got[1]) << c.what;
        expect_same_rings(c.what);
        ASSERT_GE(dev_select(0), 0);
        ASSERT_NE(mem_last_map, nullptr);
        EXPECT_EQ(mem_last_map->lane_type, cur_dev_type) << c.what << ": no lane";
    }
}

INSTANTIATE_TEST_SUITE_P(Types, FastSimMemoryFixedMap, ::testing::Values("dogwood-q", "dogwood-f"),
                         [](const auto &info) {
                             std::string n = info.param;
                             return n.substr(n.find('-') + 1);
                         });

// An absolute operand may carry an address above $ffff: the word is the
// one at its low 16 bits, the wait states are those of the whole address
// (beyond the internal rows, so external).  The plain lanes must not read
// such an address as a free internal one.
TEST_F(FastSimMemory, AnAddressAboveTheMapCountsItsWaitStates) {
    struct wide_case {
        const char *what;
        int space;    // the operand's space
        int32_t code; // its space code
        uint32_t addr;
    };
    const wide_case wide[] = {
        {"x RAM", ops_x, space_x, 0x10020},
        {"y RAM", ops_y, space_y, 0x1e07ff},
        {"p", ops_p, space_p, 0x10040},
    };
    for (const wide_case &w : wide) {
        for (int dev : {0, 1}) {
            ctx(dev)->regs[reg_bcr] = 0x1fffff;
            ctx(dev)->lat.ws_total = 0;
        }
        write(0, w.code, w.addr & 0xffff, 0x1234);
        EXPECT_EQ(read(0, w.space, w.addr), 0x1234u) << w.what;
        EXPECT_GE(dev_select(1), 0);
        EXPECT_EQ(pipe_external_wait_states(ctx(1), w.code, w.addr), 1) << w.what;
        EXPECT_GT(ctx(1)->lat.ws_total, 0u) << w.what;
        EXPECT_EQ(ctx(0)->lat.ws_total, ctx(1)->lat.ws_total) << w.what;
    }
}

// A multiply-accumulate's two reads go through one entry that opens the
// lane once for both.  They must come out as two single reads do: the
// words, the rings, the reads recorded in the pending writes and the
// answers of the write log, also when a read leaves the lane, and when
// the first read's record answers the second (a device in the cycle model
// records its reads).  Device 0 takes the pair entry, device 1 two reads.
TEST_F(FastSimMemory, APairOfReadsEndsAsTwoReads) {
    struct pair_case {
        const char *what;
        int space0;
        uint32_t addr0;
        int space1;
        uint32_t addr1;
    };
    const pair_case pairs[] = {
        {"x and y RAM", ops_x, 0x20, ops_y, 0x7ff},
        {"the same word twice", ops_x, 0x21, ops_x, 0x21},
        {"the first from ROM", ops_x, 0x1800, ops_y, 0x22},
        {"the second from ROM", ops_x, 0x23, ops_y, 0x3000},
        {"the first above $ffff", ops_x, 0x10024, ops_y, 0x24},
        {"the second from p", ops_y, 0x25, ops_p, 0x40},
    };
    enum { fast, cycle_model, write_log, modes };
    const char *const mode_names[] = {"fast", "cycle model", "write log"};
    struct model_restore {
        int was = pipe_cycle_model_present;
        ~model_restore() { pipe_cycle_model_present = was; }
    } restore;
    uint32_t word = 0x100;
    for (int mode = 0; mode < modes; mode++) {
        pipe_cycle_model_present = mode == cycle_model;
        for (const pair_case &p : pairs) {
            SCOPED_TRACE(std::string(p.what) + ", " + mode_names[mode]);
            uint32_t got[2][2];
            for (int dev : {0, 1}) {
                cycle_ctx *c = ctx(dev);
                dev_states[dev]->sim->fast_mode = mode != cycle_model;
                for (int32_t s : {space_x, space_y})
                    for (uint32_t a : {p.addr0, p.addr1})
                        write(dev, s, a & 0xffff, word + a + uint32_t(s));
                c->write_log.count = c->pending_writes.count = 0;
                if (mode == write_log) {
                    c->write_log.entry[0] = {p.addr1, 0x777, uint32_t(p.space1)};
                    c->write_log.count = 1;
                }
                c->lat.ws_total = 0;
                EXPECT_GE(dev_select(dev), 0);
                fsim_cur = {};
                fsim_cur.ctx = c;
                fsim_cur.fast = 1;
                if (dev == 0) {
                    uint64_t v = fsim_read_pair(p.addr0, p.space0, p.addr1, p.space1);
                    got[dev][0] = uint32_t(v);
                    got[dev][1] = uint32_t(v >> 32);
                } else {
                    got[dev][0] = pipe_fast_read_memory(p.addr0, p.space0);
                    got[dev][1] = pipe_fast_read_memory(p.addr1, p.space1);
                }
            }
            EXPECT_EQ(got[0][0], got[1][0]);
            EXPECT_EQ(got[0][1], got[1][1]);
            expect_same_rings(p.what);
            const cycle_ctx *a = ctx(0), *b = ctx(1);
            for (auto list : {&cycle_ctx::write_log, &cycle_ctx::pending_writes}) {
                ASSERT_EQ((a->*list).count, (b->*list).count);
                for (uint32_t i = 0; i < (a->*list).count; i++) {
                    EXPECT_EQ((a->*list).entry[i].address, (b->*list).entry[i].address);
                    EXPECT_EQ((a->*list).entry[i].value, (b->*list).entry[i].value);
                    EXPECT_EQ((a->*list).entry[i].space, (b->*list).entry[i].space);
                }
            }
            if (mode == cycle_model && p.addr0 == p.addr1) { // the record answered it
                EXPECT_EQ(b->pending_writes.entry[0].address, 0xffffffffu);
            }
            EXPECT_EQ(a->phase, b->phase);
            EXPECT_EQ(a->sig.wide_access, b->sig.wide_access);
            EXPECT_EQ(a->lat.ws_total, b->lat.ws_total);
            for (int dev : {0, 1}) // the next instruction
                dev_debugs[dev]->ring_epoch++;
            word += 0x1000;
        }
    }
}

} // namespace
