// The task arguments, the task table and the dispatcher: what a generated
// call site and a task routine see of each other.
#include "../case_name.h"
#include "vrt_fixture.h"

#include "cipher/fire_tasks.h"
#include "periph/viac_tasks.h"

namespace {

// Calls seen by the routines of a test table.
struct seen_call {
    // 1 for routine_a, 2 for routine_b, so a test can tell which of a row's two entries was used.
    int routine;
    int32_t data;
    int32_t reason;
};
// Lives as long as the process and is not cleared by the fixture, so a test that counts calls has
// to empty it first.
std::vector<seen_call> calls;

// Has the signature of a task routine, so it can fill the call entry as well as the miscellaneous
// entry of a table row.
int routine_a(int32_t data, int32_t reason) {
    calls.push_back({1, data, reason});
    return 0;
}
int routine_b(int32_t data, int32_t reason) {
    calls.push_back({2, data, reason});
    return 0;
}

// Argument 1 of a two-argument call is read-write (lo 0x11, hi 0x22), argument
// 2 read-only (lo 0x33, hi 0x44); argument 3 lies beyond the count.
void two_args() {
    // The third argument is filled in although the count excludes it: an access that is off by one
    // would then give 0x55 instead of 0.
    vrt_param_count = 2;
    vrt_params[0] = {.width = 32, .kind = vrt_readwrite, .value_lo = 0x11, .value_hi = 0x22};
    vrt_params[1] = {.width = 32, .kind = vrt_readonly, .value_lo = 0x33, .value_hi = 0x44};
    vrt_params[2] = {.width = 32, .kind = vrt_readwrite, .value_lo = 0x55, .value_hi = 0x66};
}

// Each case sets up the call, acts and gives one observed number.
struct access_case {
    const char *what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and must pass
    // their state through the globals or their own locals.
    uint32_t (*run)();
    uint32_t expected;
};

// Makes GoogleTest show the title of a failing case in place of its raw bytes.
void PrintTo(const access_case &c, std::ostream *os) {
    *os << c.what;
}

// The comma operator orders the steps inside a lambda: the arguments are set up first, then the
// access happens, and the last operand is the observed number. Argument n sits in table entry n -
// 1. Reads outside the count or of an unknown kind give 0, and writes to such arguments or to
// read-only ones are dropped. An index out of bounds clamps to the upper bound on either side, so
// -1 gives 31 and not 0.
const access_case access_cases[] = {
    {"getp of argument 0", [] { return two_args(), vrt_getp(0); }, 0},
    {"getp of count + 1", [] { return two_args(), vrt_getp(3); }, 0},
    {"getp of read-write", [] { return two_args(), vrt_getp(1); }, 0x11},
    {"getp of read-only", [] { return two_args(), vrt_getp(2); }, 0x33},
    {"getp of kind 12", [] { return two_args(), vrt_params[0].kind = 12, vrt_getp(1); }, 0},
    {"getp of kind 0", [] { return two_args(), vrt_params[1].kind = 0, vrt_getp(2); }, 0},
    {"getp beyond the table with an oversized count",
     [] { return vrt_param_count = 600, vrt_getp(513); }, 0},
    {"getlongp gives the low word",
     [] {
         // The out word is a local that the first result ignores; the next case returns it to
         // check the high half.
         uint32_t hi = 0;
         return two_args(), vrt_getlongp(&hi, 2);
     },
     0x33},
    {"getlongp gives the high word",
     [] {
         uint32_t hi = 0;
         two_args();
         vrt_getlongp(&hi, 2);
         return hi;
     },
     0x44},
    {"getlongp with a null out pointer", [] { return two_args(), vrt_getlongp(nullptr, 1); }, 0},
    {"getlongp of count + 1 leaves the out word",
     [] {
         // A value the call would not produce by itself, so that finding it unchanged proves the
         // out word was not written, not even with 0.
         uint32_t hi = 0xABCD;
         two_args();
         vrt_getlongp(&hi, 3);
         return hi;
     },
     0xABCD},
    {"putp of argument 0 changes nothing",
     [] {
         two_args();
         vrt_putp(0, 7);
         // The sum covers both arguments at once: 0x11 + 0x33 is 0x44, and a stray store of 7 into
         // either would change it.
         return vrt_params[0].value_lo + vrt_params[1].value_lo;
     },
     0x11 + 0x33},
    {"putp of count + 1 changes nothing",
     [] { return two_args(), vrt_putp(3, 7), vrt_params[2].value_lo; }, 0x55},
    {"putp of read-write stores all 32 bits",
     [] { return two_args(), vrt_putp(1, 0xDEADBEEF), vrt_params[0].value_lo; }, 0xDEADBEEF},
    {"putp keeps the high word", [] { return two_args(), vrt_putp(1, 7), vrt_params[0].value_hi; },
     0x22},
    {"putp of read-only is dropped",
     [] { return two_args(), vrt_putp(2, 7), vrt_params[1].value_lo; }, 0x33},
    {"putp result", [] { return two_args(), uint32_t(vrt_putp(2, 7)); }, 0},
    {"putlongp of read-only changes neither word",
     [] {
         two_args();
         vrt_putlongp(2, 1, 2);
         // Both halves are packed into one number, low word on top, since a case can return just
         // one value; the stored values are small enough not to overlap.
         return vrt_params[1].value_lo << 16 | vrt_params[1].value_hi;
     },
     0x33 << 16 | 0x44},
    {"putlongp of read-write changes both",
     [] {
         two_args();
         vrt_putlongp(1, 1, 2);
         return vrt_params[0].value_lo << 16 | vrt_params[0].value_hi;
     },
     1 << 16 | 2},
    {"putlongp keeps width and kind",
     [] {
         two_args();
         vrt_putlongp(1, 1, 2);
         return vrt_params[0].width << 16 | vrt_params[0].kind;
     },
     32 << 16 | vrt_readwrite},
    {"sizep and typep of argument 1", [] { return two_args(), vrt_sizep(1) << 16 | vrt_typep(1); },
     32 << 16 | vrt_readwrite},
    {"sizep and typep of count + 1", [] { return two_args(), vrt_sizep(3) | vrt_typep(3); }, 0},
    {"nump", [] { return two_args(), uint32_t(vrt_nump()); }, 2},
    {"getlongtime gives the time and a zero high word",
     [] {
         uint32_t hi = 9;
         vrt_time = 1234;
         return vrt_getlongtime(&hi) + hi + vrt_gettime();
     },
     2468},
    {"a task written in capitals matches no row",
     [] {
         calls.clear();
         vrt_call_task("viac_dma_port_sws", 7, "$PLI_DSP_RMEM", vrt_reason_call);
         // The one report is the warning about a task that was not found, so names are compared
         // with regard to case.
         return uint32_t(vrt_reports().size());
     },
     1},
    {"an unknown task leaves every argument",
     [] {
         two_args();
         vrt_call_task("f", 1, "$nosuch", vrt_reason_call);
         return vrt_params[0].value_lo + vrt_params[1].value_lo;
     },
     0x11 + 0x33},
    {"reason 9 reaches $vshift_reg through misctf",
     [] {
         // The second argument's high word starts at 0 and the third argument at 7. The expected
         // result has 0x0010 in the former and 0 in the latter, so both must have been written,
         // which shows that the routine really ran for this reason.
         vrt_param_count = 3;
         vrt_params[0] = {.width = 32, .kind = vrt_readwrite, .value_lo = 0, .value_hi = 0x0800};
         vrt_params[1] = {.width = 32, .kind = vrt_readwrite, .value_lo = 0, .value_hi = 0};
         vrt_params[2] = {.width = 1, .kind = vrt_readwrite, .value_lo = 7, .value_hi = 0};
         vrt_call_task("f", 1, "$vshift_reg", vrt_reason_finish);
         return vrt_params[1].value_hi << 8 | vrt_params[2].value_lo;
     },
     0x0010 << 8},
    {"reason 16 leaves $vFire_encode's arguments",
     [] {
         // All 408 arguments get the value 5, and the loop below counts those that no longer hold
         // it. The count must be 0, because the routine is reached for this reason but has to
         // leave its arguments alone.
         vrt_param_count = 408;
         for (int i = 0; i < 408; i++)
             vrt_params[i] = {.width = 1, .kind = vrt_readwrite, .value_lo = 5, .value_hi = 0};
         vrt_call_task("f", 1, "$vFire_encode", vrt_reason_end_of_compile);
         uint32_t changed = 0;
         for (int i = 0; i < 408; i++)
             changed += vrt_params[i].value_lo != 5;
         return changed;
     },
     0},
    {"index 32 clamps to 31", [] { return uint32_t(vrt_check_index("m", 1, 0, 31, 32)); }, 31},
    {"index -1 clamps to 31", [] { return uint32_t(vrt_check_index("m", 1, 0, 31, -1)); }, 31},
    {"index 0 stays", [] { return uint32_t(vrt_check_index("m", 1, 0, 31, 0)); }, 0},
    {"index 31 stays", [] { return uint32_t(vrt_check_index("m", 1, 0, 31, 31)); }, 31},
    {"an index inside reports nothing",
     [] { return vrt_check_index("m", 1, 0, 31, 17), uint32_t(vrt_reports().size()); }, 0},
};

// The fixture clears the argument table, the time and the reports before each case, so cases that
// count reports or set just some of the arguments do not depend on their order.
class VrtAccessTest : public VrtTest, public testing::WithParamInterface<access_case> {};

TEST_P(VrtAccessTest, GivesExpectedValue) {
    EXPECT_EQ(GetParam().run(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, VrtAccessTest, testing::ValuesIn(access_cases), case_name());

TEST_F(VrtTest, TaskTableNamesTheFiveTasksInOrder) {
    struct row {
        const char *name;
        int16_t data;
        vrt_task_routine routine;
    };
    // The expected rows in table order. The number in the middle is passed to the routine as its
    // data argument, which the dispatcher test below follows through.
    const row rows[] = {
        {"$vshift_reg", 111, fire_shift_task},    {"$vFire_encode", 111, fire_encode_task},
        {"$vFire_decode", 111, fire_decode_task}, {"$pli_dsp_rmem", 0, per_viac_pli_rmem},
        {"$pli_dsp_wmem", 0, per_viac_pli_wmem},
    };
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        const vrt_task_cell &c = vrt_task_table[i];
        EXPECT_STREQ(c.name, rows[i].name);
        EXPECT_EQ(c.type, vrt_user_task);
        EXPECT_EQ(c.data, rows[i].data);
        EXPECT_EQ(c.calltf, rows[i].routine);
        // The same routine serves calls and miscellaneous reasons, so each has to look at the
        // reason it is given; it is also entered at the end of compilation and at finish.
        EXPECT_EQ(c.misctf, rows[i].routine);
        EXPECT_EQ(c.checktf, nullptr);
        EXPECT_EQ(c.sizetf, nullptr);
    }
    // Type 0 ends the table. A task added behind this row would never be found.
    EXPECT_EQ(vrt_task_table[5].type, 0);
}

TEST_F(VrtTest, DispatcherPicksRoutineByReasonAndFirstMatchingRow) {
    // The two "$t" rows differ in data and call routine, so the recorded call reveals which row
    // was picked. The last row has a name but type 0, which tests that the type is looked at
    // before the name.
    const vrt_task_cell table[] = {
        {.type = vrt_user_task, .data = -5, .calltf = routine_a, .misctf = routine_b, .name = "$t"},
        {.type = vrt_user_task, .data = 2, .calltf = routine_b, .misctf = routine_b, .name = "$t"},
        {.type = 2, .data = 3, .calltf = routine_a, .misctf = nullptr, .name = "$odd"},
        {.type = 0, .name = "$after_end"},
    };
    calls.clear();
    // The call reason goes to the row's call routine, while the two other reasons below go to its
    // miscellaneous routine, all with the data of the first "$t" row.
    vrt_dispatch(table, "src", 12, "$t", vrt_reason_call);
    vrt_dispatch(table, "src", 13, "$t", vrt_reason_finish);
    vrt_dispatch(table, "src", 14, "$t", vrt_reason_end_of_compile);
    // Fatal on purpose, since the checks that follow index the list.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].routine, 1);
    EXPECT_EQ(calls[0].data, -5); // widened with its sign
    EXPECT_EQ(calls[0].reason, vrt_reason_call);
    EXPECT_EQ(calls[1].routine, 2);
    EXPECT_EQ(calls[1].reason, vrt_reason_finish);
    EXPECT_EQ(calls[2].routine, 2);
    EXPECT_EQ(calls[2].data, -5);
    EXPECT_EQ(calls[2].reason, vrt_reason_end_of_compile);
    EXPECT_TRUE(vrt_reports().empty());

    // A row of another type is reported and still called; a missing
    // miscellaneous routine calls nothing; the walk ends at type 0.
    calls.clear();
    vrt_dispatch(table, "src", 20, "$odd", vrt_reason_call);
    vrt_dispatch(table, "src", 21, "$odd", vrt_reason_finish);
    vrt_dispatch(table, "src", 22, "$after_end", vrt_reason_call);
    // Of the three dispatches just the first calls something: the second finds no miscellaneous
    // routine and the third finds no row. The type error is still reported for the first two.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].data, 3);
    EXPECT_EQ(reports(), "\"src\", 20: Error: Illegal or unsupported PLI task type.\n"
                         "\"src\", 21: Error: Illegal or unsupported PLI task type.\n"
                         "\"src\", 22: Warning: Can't find user-defined PLI task, "
                         "\"$after_end\".\n");
}

TEST_F(VrtTest, ReportsGoNowhereWithoutAHook) {
    // SetUp installed the collecting hook, so it has to be removed here before anything is
    // reported.
    vrt_report_hook = nullptr;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    vrt_call_task("f", 1, "$nosuch", vrt_reason_call);
    // Clamping does not depend on the report: 99 still becomes 31 while the error text is
    // discarded.
    EXPECT_EQ(vrt_check_index("f", 2, 0, 31, 99), 31);
    // The result stays 1 although the captured output below is empty, so a caller cannot tell from
    // it whether the text was delivered.
    EXPECT_EQ(vrt_report(stdout, "%s", "x"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(VrtTest, IndexCheckReportsFileAndLine) {
    // The upper bound is inclusive, so 32 is the first index refused. The name and line given by
    // the caller lead the message.
    EXPECT_EQ(vrt_check_index("vis_ram16", 40, 0, 31, 32), 31);
    EXPECT_EQ(reports(), "\"vis_ram16\", 40: Error: Index out of bounds.\n");
}

} // namespace
