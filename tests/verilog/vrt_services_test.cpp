// The run-time services a stand-alone model would use: options, output
// channels, values and strings, the value change dump, $finish, the loop
// report and the shift functions.
#include <unistd.h>

#include "vrt_fixture.h"

namespace {

// The command line handed to the parser and the state expected afterwards. A nonzero status goes
// with the usage text; an unknown option merely warns and leaves the status at 0.
struct option_case {
    std::vector<const char *> argv;
    int status;
    int32_t init_value;
    int init_given;
    int no_check;
    const char *report;
};

TEST_F(VrtTest, OptionsParseAsAStandAloneModelWould) {
    // A seed too large for 32 bits is cut to INT32_MAX, not wrapped. Parsing stops at the first
    // stray word: in "-no_check stray -init 3" the first option has taken effect and the seed is
    // never read.
    const option_case cases[] = {
        {{"model"}, 0, 0, 0, 0, ""},
        {{"model", "-init", "5", "+trace", "-no_check"}, 0, 5, 1, 1, ""},
        {{"model", "-init", "-12"}, 0, -12, 1, 0, ""},
        {{"model", "-init", "99999999999"}, 0, INT32_MAX, 1, 0, ""},
        {{"model", "-init"},
         1,
         0,
         0,
         0,
         "Usage: model [-init 0|1|seed] [+userstring] [-no_check]\n"},
        {{"model", "stray"},
         1,
         0,
         0,
         0,
         "Usage: model [-init 0|1|seed] [+userstring] [-no_check]\n"},
        {{"model", "-no_check", "stray", "-init", "3"},
         1,
         0,
         0,
         1,
         "Usage: model [-init 0|1|seed] [+userstring] [-no_check]\n"},
        {{"model", "-fast"}, 0, 0, 0, 0, "Warning: Unrecognized option \"-fast\" ignored.\n"},
    };
    for (const option_case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.argv));
        vrt_reports().clear();
        // The wrong values 77 and 1 are planted so that the parser has to reset both itself; the
        // row with no options expects 0 and 0. The no-check flag is cleared by the test instead.
        vrt_init_value = 77;
        vrt_init_given = 1;
        vrt_no_check = 0;
        vrt_argc = int(c.argv.size());
        // The parser's argument pointer refers to storage inside this test's table, which is why
        // it is set back to null after the loop.
        vrt_argv = c.argv.data();
        EXPECT_EQ(vrt_parse_options(), c.status);
        EXPECT_EQ(vrt_init_value, c.init_value);
        EXPECT_EQ(vrt_init_given, c.init_given);
        EXPECT_EQ(vrt_no_check, c.no_check);
        EXPECT_EQ(reports(), c.report);
    }
    // The fixture does not restore these globals, so the test does; a no-check flag left set would
    // silence the loop report in a later test.
    vrt_argc = 0;
    vrt_argv = nullptr;
    vrt_no_check = 0;
    vrt_init_given = 0;
}

// A match returns the text behind the prefix, as a pointer and not a copy of the whole argument.
// An empty or null prefix finds nothing, although an empty one would fit any plus argument.
TEST_F(VrtTest, PlusArgumentsAreFoundByPrefix) {
    const char *argv[] = {"+seed=1", "-init", "+seed=2", "+verbose"};
    vrt_argc = 4;
    vrt_argv = argv;
    EXPECT_STREQ(vrt_scan_plusarg("seed="), "2"); // from the second argument on
    EXPECT_STREQ(vrt_scan_plusarg("verb"), "ose");
    EXPECT_EQ(vrt_scan_plusarg("quiet"), nullptr);
    EXPECT_EQ(vrt_scan_plusarg(""), nullptr);
    EXPECT_EQ(vrt_scan_plusarg(nullptr), nullptr);
    vrt_argc = 0;
    vrt_argv = nullptr;
}

TEST_F(VrtTest, ModelResetSetsChannelZeroAndWarnsOfInit) {
    // Cleared first so that the check at the end proves the reset assigned standard output.
    vrt_channels[0] = nullptr;
    testing::internal::CaptureStdout();
    // The reset runs once without and once with the init flag. Exactly one warning in the captured
    // text shows that the first run was quiet. The warning arrives on standard output, not in the
    // fixture's report list.
    vrt_init_given = 0;
    vrt_model_reset();
    vrt_init_given = 1;
    vrt_model_reset();
    vrt_init_given = 0;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: Unsupported initialization attempt ignored.\n");
    EXPECT_EQ(vrt_channels[0], stdout);
}

// A descriptor is a mask with one bit per channel: channel i answers to 1 << i, and 0 means that
// the open failed. Channel 0 is standard output, so files start at channel 1.
TEST_F(VrtTest, ChannelsFillUpAndCloseByDescriptor) {
    std::string t = testing::TempDir() + "vrtchXXXXXX";
    std::string dir = mkdtemp(t.data());
    vrt_model_reset();
    std::vector<uint32_t> got;
    // The descriptors are collected first and checked afterwards, while all channels stay open, so
    // the next open finds the table full.
    for (int i = 1; i < vrt_channel_count; i++)
        got.push_back(vrt_open_channel((dir + "/ch" + std::to_string(i)).c_str()));
    for (int i = 1; i < vrt_channel_count; i++)
        EXPECT_EQ(got[size_t(i - 1)], 1u << i);
    EXPECT_EQ(vrt_open_channel((dir + "/one_too_many").c_str()), 0u);

    vrt_fclose(1); // standard output stays
    EXPECT_EQ(vrt_channels[0], stdout);
    // Still refused, because closing bit 0 freed no slot.
    EXPECT_EQ(vrt_open_channel((dir + "/still_full").c_str()), 0u);

    // The name as a Verilog string, its blank dropped.
    vrt_fclose(1u << 5 | 1u << 9);
    std::string name = dir + "/ x.v";
    std::vector<uint32_t> words = verilog_string(name);
    // Channels 5 and 9 were both closed just above; the lowest free one is taken.
    EXPECT_EQ(vrt_fopen(words.data(), int(words.size()), int(8 * name.size())), 1u << 5);
    fputs("line\n", vrt_channels[5]);
    EXPECT_EQ(access((dir + "/x.v").c_str(), F_OK), 0);
    // A failed open must not use up the slot, so channel 9 is still null on the next line and is
    // given out two lines further on.
    EXPECT_EQ(vrt_open_channel((dir + "/no/such/dir").c_str()), 0u);
    EXPECT_EQ(vrt_channels[9], nullptr);
    EXPECT_EQ(vrt_open_channel((dir + "\\x").c_str()), 1u << 9); // a Windows separator
    EXPECT_EQ(access((dir + "/x").c_str(), F_OK), 0);

    // With all bits set, every file channel is closed in one call, including the two reopened
    // above.
    vrt_fclose(0xFFFFFFFF);
    for (int i = 1; i < vrt_channel_count; i++)
        EXPECT_EQ(vrt_channels[i], nullptr);
    vrt_warn_channel("top", 3, 4);
    EXPECT_EQ(reports(), "\"top\", 3: Warning: Channel 4 not open.\n");
}

TEST_F(VrtTest, ValuesAreWrittenInBinaryAndHexadecimal) {
    struct value_case {
        std::vector<uint32_t> words;
        int radix, suppress, width;
        std::string text;
    };
    // Words come least significant first, so {0xDEADBEEF, 0x1} at 33 bits prints as 1deadbeef. The
    // digit count follows the width: 12 bits make three hexadecimal digits, 0a5, and suppression
    // drops the leading zero but leaves a lone 0 for the value zero. An unsupported radix or a
    // width of 0 gives a single 0.
    const value_case cases[] = {
        {{0x5}, 2, 0, 4, "0101"},
        {{0x5}, 2, 1, 4, "101"},
        {{0x0}, 2, 1, 4, "0"},
        {{0xA5}, 16, 0, 12, "0a5"},
        {{0xA5}, 16, 1, 12, "a5"},
        {{0xFF}, 16, 0, 5, "1f"}, // the top digit holds only the width's bits
        {{0xDEADBEEF, 0x1}, 16, 0, 33, "1deadbeef"},
        {{0x80000000, 0x2}, 2, 1, 34, "101" + std::string(31, '0')},
        {{0x5}, 10, 0, 4, "0"},
        {{0x5}, 16, 1, 0, "0"},
    };
    for (const value_case &c : cases) {
        SCOPED_TRACE(c.text);
        char buf[128] = {};
        FILE *f = fmemopen(buf, sizeof buf, "w");
        vrt_write_value(f, c.words.data(), c.radix, c.suppress, c.width);
        // The stream is buffered, so the text reaches the buffer for certain only once it is
        // closed; comparing earlier could see an empty string.
        fclose(f);
        EXPECT_EQ(std::string(buf), c.text);
    }
}

TEST_F(VrtTest, StringsUnpackWithinTheirWords) {
    // "Hi" with a NUL and a blank: 0x48 0x69 0x00 0x20 in one word.
    const uint32_t word[] = {0x48690020};
    // The last argument decides what becomes of a NUL byte: with 0 it turns into a blank, with 1
    // it is dropped. The real blank at the end stays in both, and the name conversion on the third
    // line removes it as well.
    EXPECT_STREQ(vrt_unpack_string(word, 1, 32, 0), "Hi  ");
    EXPECT_STREQ(vrt_unpack_string(word, 1, 32, 1), "Hi ");
    EXPECT_STREQ(vrt_string_to_name(word, 1, 32), "Hi");
    EXPECT_STREQ(vrt_unpack_string(word, 1, 16, 1), " "); // the width covers the low bytes
    // Nine bits round up to two bytes, the NUL and the blank, so two blanks come back.
    EXPECT_STREQ(vrt_unpack_string(word, 1, 9, 0), "  ");

    // Most significant word first; a width beyond the words reads no further.
    const uint32_t two[] = {0x6c6c6f00, 0x00006865};
    // 48 bits take the two low bytes of the upper word, "he", and then the lower word, "llo" with
    // its NUL dropped.
    EXPECT_STREQ(vrt_unpack_string(two, 2, 48, 1), "hello");
    EXPECT_STREQ(vrt_unpack_string(two, 1, 4096, 1), "llo");
    // Zero words, a null pointer and a negative width each yield an empty string rather than a
    // null pointer.
    EXPECT_STREQ(vrt_unpack_string(two, 0, 64, 1), "");
    EXPECT_STREQ(vrt_unpack_string(nullptr, 4, 64, 1), "");
    EXPECT_STREQ(vrt_string_to_name(two, 2, -8), "");
}

TEST_F(VrtTest, DumpIdentifiersCountInBaseSixtyFour) {
    // The digits run from a for 0 to 9 for 63, most significant first and without padding: 64 is 1
    // * 64 + 0, thus "ba". The largest 32-bit number has a top digit of 3 followed by five of 63,
    // which gives "d99999".
    const struct {
        uint32_t n;
        const char *ident;
    } cases[] = {{0, "a"},   {1, "b"},     {26, "-"},     {63, "9"},
                 {64, "ba"}, {4095, "99"}, {4096, "baa"}, {0xFFFFFFFF, "d99999"}};
    for (const auto &c : cases)
        EXPECT_STREQ(vrt_dump_ident(c.n), c.ident) << c.n;
}

TEST_F(VrtTest, DumpWritersReachOnlyTheSink) {
    std::string t = testing::TempDir() + "vrtdumpXXXXXX";
    std::string dir = mkdtemp(t.data());
    std::string name = dir + "/wave.vcd";
    vrt_dumpfile("top.v", 3, name.c_str());
    vrt_dumpfile("top.v", 9, (dir + "/other.vcd").c_str());
    vrt_open_dump();
    ASSERT_NE(vrt_dump_stream, nullptr);
    vrt_dump_time(250);
    const uint32_t v[] = {0x5, 0x1};
    // Writes a line per bit, going down from bit 32, and returns the last bit written, 30. The
    // identifier number is the base plus the bit: 64 + 32 = 96 is "bF". Bit 32 is the lowest bit
    // of the second word, hence its 1.
    EXPECT_EQ(vrt_dump_vector(v, 32, 3, 64), 30);
    // A count of 0 still writes one line, the "1c" for bit 0 with identifier 2.
    EXPECT_EQ(vrt_dump_vector(v, 0, 0, 2), 0);
    EXPECT_EQ(vrt_dump_vector(v, 2, 10, 0), 0); // never below bit 0
    const char *lines[] = {"$var wire 1 a clk $end", "$enddefinitions $end"};
    vrt_dump_lines(lines, 2);
    // Finishing also closes the dump, as the null stream on the next line shows. The time lies
    // above INT32_MAX, so it has to be printed as unsigned.
    EXPECT_EQ(vrt_finish("top.v", 40, 1, 4000000000u), 0);
    EXPECT_EQ(vrt_dump_stream, nullptr);
    EXPECT_EQ(vrt_finish("top.v", 41, 3, 5), 0);
    EXPECT_EQ(reports(), "\"top.v\", 9: Warning: $dumpfile has already been set.\n"
                         "#250\n"
                         "1bF\n0bE\n0bD\n"
                         "1c\n"
                         "1c\n0b\n1a\n"
                         "$var wire 1 a clk $end\n$enddefinitions $end\n"
                         "\"top.v\", 40: $finish at simulation time 4000000000.\n");
    FILE *f = fopen(name.c_str(), "r");
    ASSERT_NE(f, nullptr);
    // With the hook set, the dump's text went to the report list, so the file exists but holds no
    // bytes.
    EXPECT_EQ(fgetc(f), EOF); // the dump stays empty
    fclose(f);
    EXPECT_EQ(access((dir + "/other.vcd").c_str(), F_OK), -1);
}

TEST_F(VrtTest, LoopReportListsItsLinesAndStopsAtTheLimit) {
    // The fixture does not reset the loop table, so the count has to start from zero here and is
    // put back to zero before the test ends.
    vrt_loop_count = 0;
    vrt_loop_note("a = b;");
    vrt_loop_note("b = a;");
    EXPECT_EQ(vrt_report_loop(120, 3), 0);
    EXPECT_EQ(reports(), "Run-time loop detected at time 120 (slot 3):\n  a = b;\n  b = a;\n");

    vrt_reports().clear();
    vrt_no_check = 1;
    EXPECT_EQ(vrt_report_loop(120, 3), 0);
    EXPECT_TRUE(vrt_reports().empty());
    vrt_no_check = 0;

    // Five notes more than the table holds; the surplus is dropped and the count stops at the
    // limit.
    for (int i = 0; i < vrt_loop_max + 5; i++)
        vrt_loop_note("x = x;");
    EXPECT_EQ(vrt_loop_count, vrt_loop_max);
    vrt_reports().clear();
    EXPECT_EQ(vrt_report_loop(7, 0), 1);
    // Each noted line is one report, and the heading and the closing error make the two extra.
    EXPECT_EQ(vrt_reports().size(), size_t(vrt_loop_max) + 2);
    EXPECT_EQ(vrt_reports().back(), "Internal Error: loop too large too be handled.\n");

    vrt_loop_count = 1 << 20; // a count set past the table is cut to it
    vrt_reports().clear();
    EXPECT_EQ(vrt_report_loop(7, 0), 1);
    EXPECT_EQ(vrt_reports().size(), size_t(vrt_loop_max) + 2);
    vrt_loop_count = 0;

    vrt_pending = 1;
    vrt_pending_text = "pending\n";
    vrt_reports().clear();
    vrt_print_pending();
    // The second call must print nothing, so the first one has to clear the pending flag.
    vrt_print_pending();
    EXPECT_EQ(reports(), "pending\n");
}

TEST_F(VrtTest, ShiftsMaskToTheirWidth) {
    // A shift by 32 must give 0, which a plain C++ shift of a 32-bit value does not promise. The
    // right shift masks after shifting: 0xF0 by 4 at width 2 is 0xF & 0x3 = 3, where masking first
    // would leave 0. Width 0 leaves no bits at all.
    const struct {
        bool left;
        uint32_t value, shift;
        int width;
        uint32_t result;
    } cases[] = {
        {true, 1, 32, 32, 0},
        {true, 0xFFFFFFFF, 31, 32, 0x80000000},
        {true, 0xF0F0F0F0, 4, 32, 0x0F0F0F00},
        {true, 0xFF, 4, 8, 0xF0},
        {true, 0xFF, 0, 31, 0xFF},
        {true, 0xFFFFFFFF, 1, 31, 0x7FFFFFFE},
        {true, 0xFF, 1, 0, 0},
        {false, 0x80000000, 31, 32, 1},
        {false, 0x80000000, 32, 32, 0},
        {false, 0xFFFFFFFF, 4, 8, 0xFF},
        {false, 0xF0, 4, 2, 0x3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.left ? vrt_shift_left(c.value, c.shift, c.width)
                         : vrt_shift_right(c.value, c.shift, c.width),
                  c.result)
            << c.left << " " << c.value << " " << c.shift << " " << c.width;
}

} // namespace
