// External X and Y data accesses of the cycle model against the static
// wait-state rule: with the program in internal memory, each access to
// external data memory holds the pipeline for the static count of bcr
// bits 0-4 (w for 1-3, w + 1 for 4-7, w + 2 from 8), each held cycle
// reported "ws", and the run takes exactly those cycles more than its
// instructions' counts.  The accesses of one instruction go over the one
// bus one after the other, each with its own count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_reg.h"
#include "pipeline/pipe_ext_wait.h"
#include "tests/pipeline/diff_external.h"

namespace {

diff_program data_program(std::vector<std::string> lines, int path) {
    diff_program p;
    p.lines = std::move(lines);
    p.path = path;
    p.regs = {
        {reg_r0, {0x10, 0, 0}},     {reg_r1, {0x30, 0, 0}},     {reg_r4, {0x20, 0, 0}},
        {reg_r5, {0x50, 0, 0}},     {reg_x0, {0x400000, 0, 0}}, {reg_y0, {0xc00000, 0, 0}},
        {reg_x1, {0x123456, 0, 0}}, {reg_y1, {0x0fedcb, 0, 0}}, {reg_a, {0x12, 0x345678, 0x9abcde}},
    };
    return p;
}

struct access_case {
    const char *what;
    std::vector<std::string> lines;
    int accesses; // external X and Y accesses the run makes
    int path = 0; // boundaries, when the program loops
};

const access_case access_cases[] = {
    {"x read", {"move x:(r0)+,x0"}, 1},
    {"y read", {"move y:(r4)+,y0"}, 1},
    {"x write", {"move x1,x:(r1)+"}, 1},
    {"y write", {"move x1,y:(r5)+"}, 1},
    {"reads back to back", {"move x:(r0)+,x0", "move y:(r4)+,y1", "move x:(r0)+,a"}, 3},
    {"writes back to back", {"move x1,x:(r1)+", "move y1,y:(r5)+", "move a,x:(r1)+"}, 3},
    {"a read stored at once", {"move x:(r0)+,x0", "move x0,y:(r5)+"}, 2},
    {"x and y read in one move", {"move x:(r0)+,x0 y:(r4)+,y0"}, 2},
    {"x and y written in one move", {"move x0,x:(r1)+ y0,y:(r5)+"}, 2},
    {"a read and a write in one move", {"move x:(r0)+,x0 a,y:(r5)+"}, 2},
    {"long read", {"move l:(r0)+,a"}, 2},
    {"long write", {"move a,l:(r1)+"}, 2},
    {"mac with two reads", {"mac x0,y0,a x:(r0)+,x1 y:(r4)+,y1", "nop", "move a,x:(r1)+"}, 3},
    {"repeated read", {"rep #3", "move x:(r0)+,x0", "move x0,y:(r5)+"}, 4, 3 + 3 + diff_drain_nops},
    {"loop of a read and a write", {"do #3,$44", "move x:(r0)+,x0", "move x0,y:(r5)+", "nop"}, 6,
     1 + 3 * 2 + 1 + diff_drain_nops},
    {"loop ending on a dual read", {"do #2,$44", "nop", "move x:(r0)+,x0 y:(r4)+,y0", "move x0,x:(r1)+"}, 5,
     1 + 2 * 2 + 1 + diff_drain_nops},
};

// Every case on the type with external data memory at several bcr
// values: the same registers and memory as fast mode at every boundary,
// the timing rules kept, and exactly the rule's wait for each access.
TEST(ExternalData, EachAccessWaitsTheStaticRule) {
    for (const access_case &c : access_cases) {
        for (uint32_t bcr : {1u, 2u, 3u, 4u, 7u, 8u, 31u}) {
            const diff_program p =
                diff_ext_apply("dogwood-c", data_program(c.lines, c.path), {.place = ext_data, .bcr = bcr});
            const diff_result r = diff_run("dogwood-c", p);
            const std::string where = std::string(c.what) + ", bcr " + std::to_string(bcr);
            EXPECT_TRUE(r.ok()) << where << ":\n" << r.text();
            EXPECT_EQ(r.instructions, c.path ? c.path : int(c.lines.size()) + diff_drain_nops) << where;
            for (const std::string &broken : diff_check_timing(r.timing)) ADD_FAILURE() << where << ": " << broken;
            const int want = c.accesses * int(pipe_ext_wait_cycles(bcr));
            EXPECT_EQ(diff_count_reports(r.timing, "ws"), want) << where;
            EXPECT_EQ(diff_hazard_cycles(r.timing), want)
                << where << " (" << diff_count_reports(r.timing, "ws") << " reported \"ws\")";
        }
    }
}

} // namespace
