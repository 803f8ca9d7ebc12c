// The stand-alone operations of the cipher model: create, finish, destroy.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cipher/ciph_calls.h"
#include "cipher/ciph_instance.h"
#include "cipher/ciph_standalone.h"
#include "verilog/vrt_services.h"
#include "verilog/vrt_task.h"

namespace {

// Checks what creating, finishing and destroying a cipher instance leave in its four word blocks,
// on standard output and in the vrt globals. The blocks come either from ciph_create or, for
// ciph_finish, from plain vectors that the test fills itself. The globals outlive a call, so
// vrt_param_count is zeroed before each call whose effect on it is checked.
struct blocks {
    uint32_t *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

class CiphStandalone : public testing::Test {
  protected:
    void SetUp() override { vrt_report_hook = nullptr; }
    // The argv arrays are locals of the test bodies, so the globals must not go on pointing at
    // them in later tests.
    void TearDown() override {
        vrt_argc = 0;
        vrt_argv = nullptr;
    }
};

TEST_F(CiphStandalone, CreateGivesZeroBlocksAndTellsTheSites) {
    const char *argv[] = {"black_box", "-init", "7", "+trace", nullptr};
    vrt_param_count = 0;
    blocks m;
    ASSERT_EQ(ciph_create(4, argv, &m.a, &m.b, &m.c, &m.d), 0);
    EXPECT_EQ(vrt_init_given, 1);
    // Reason 16 reached every site (the last one passes 449 arguments) and
    // changed nothing.  Every word of each block is in reach.
    EXPECT_EQ(vrt_param_count, 449);
    for (int i = 0; i < ciph_a_words; i++)
        ASSERT_EQ(m.a[i], 0u) << "A " << i;
    for (int i = 0; i < ciph_b_words; i++)
        ASSERT_EQ(m.b[i], 0u) << "B " << i; // time 0: not reset
    for (int i = 0; i < ciph_c_words; i++)
        ASSERT_EQ(m.c[i], 0u) << "C " << i;
    for (int i = 0; i < ciph_d_words; i++)
        ASSERT_EQ(m.d[i], 0u) << "D " << i;

    // The time word is set by hand so that the line printed by destroy shows it was read from
    // block B.
    m.b[ciph_b_time] = 4321;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ciph_destroy(m.a, m.b, m.c, m.d), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\"command_line\", 0: $finish at simulation time 4321.\n");
}

TEST_F(CiphStandalone, CreateRefusesBadArgumentsWithoutBlocks) {
    const char *missing_value[] = {"black_box", "-init", nullptr};
    const char *stray[] = {"black_box", "file.v", nullptr};
    for (const char *const *argv : {missing_value, stray}) {
        // A starts as a non-null dummy, so finding nullptr afterwards proves that the refused call
        // wrote it. D starts as nullptr and must merely stay so.
        blocks m{reinterpret_cast<uint32_t *>(8), nullptr, nullptr, nullptr};
        EXPECT_EQ(ciph_create(2, argv, &m.a, &m.b, &m.c, &m.d), 1) << argv[1];
        EXPECT_EQ(m.a, nullptr);
        EXPECT_EQ(m.d, nullptr);
    }
}

struct finish_case {
    const char *what;
    int level;
    uint32_t time;
    const char *printed;
    uint32_t time_after;
};

// A time with its top bit set counts as negative: 0x80000000 is printed and stored as 0, while
// 0x7FFFFFFF, the largest positive value, is kept. Outside levels 0 to 2 even 0xFFFFFFFF stays in
// place.
const finish_case finish_cases[] = {
    {"before time 0", 0, 0xFFFFFFFF, "\"black_box\", 77: $finish at simulation time 0.\n", 0},
    {"a negative time", 1, 0x80000000, "\"black_box\", 77: $finish at simulation time 0.\n", 0},
    {"a running model", 2, 0x7FFFFFFF,
     "\"black_box\", 77: $finish at simulation time 2147483647.\n", 0x7FFFFFFF},
    {"level 3", 3, 0xFFFFFFFF, "", 0xFFFFFFFF},
    {"level -1", -1, 500, "", 500},
};

TEST_F(CiphStandalone, FinishPrintsTheTimeForLevelsZeroToTwo) {
    for (const finish_case &f : finish_cases) {
        SCOPED_TRACE(f.what);
        std::vector<uint32_t> a(ciph_a_words), b(ciph_b_words), c(ciph_c_words), d(ciph_d_words);
        b[ciph_b_time] = f.time;
        // Two sentinels: word 115 must survive every level, while word 108 loses its upper half
        // only when the sites are told, going from 0xFFFF0001 to 1.
        b[115] = 0x12345678;
        b[108] = 0xFFFF0001;
        vrt_param_count = 0;
        vrt_dump_stream = tmpfile();
        ASSERT_NE(vrt_dump_stream, nullptr);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ciph_finish("black_box", 77, f.level, a.data(), b.data(), c.data(), d.data()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), f.printed);
        EXPECT_EQ(vrt_dump_stream, nullptr); // closed at every level
        EXPECT_EQ(b[ciph_b_time], f.time_after);
        EXPECT_EQ(b[115], 0x12345678u);
        bool told = *f.printed != '\0';
        EXPECT_EQ(vrt_param_count, told ? 449 : 0); // reason 9 reached the sites
        EXPECT_EQ(b[108], told ? 1u : 0xFFFF0001u);
    }
}

} // namespace
