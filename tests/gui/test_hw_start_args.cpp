// tbdebug's start-up words and the family check of its default type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_hw.h"
#include "gui/gui_start.h"
#include "platform/kit/kit_headless.h"

namespace {

struct args_case {
    std::vector<const char *> words;   // after the program name
    const char *relay;                 // expected address
    const char *file;                  // expected command file, or null
};

} // namespace

TEST(HwStartArgs, RelayAddressAndCommandFileByTheirCount)
{
    // The word count decides how the words are read. A single word is the command file, even "-d".
    // Two words give an address when the first is "-d" and otherwise leave the default with no
    // file. With four words the address still counts but no file is taken.
    const args_case cases[] = {
        {{}, "LOCAL:", nullptr},
        {{"init.cmd"}, "LOCAL:", "init.cmd"},
        {{"-d", "SERVER:host:5000", "init.cmd"}, "SERVER:host:5000", "init.cmd"},
        {{"-d", "SERVER:host"}, "SERVER:host", nullptr},
        // "-d" is matched exactly, and only in the first place.
        {{"-D", "SERVER:host"}, "LOCAL:", nullptr},
        {{"init.cmd", "-d"}, "LOCAL:", nullptr},
        {{"-d", "SERVER:host", "a.cmd", "b.cmd"}, "SERVER:host", nullptr},
        {{"-d"}, "LOCAL:", "-d"},
    };
    for (const args_case &c : cases) {
        // The program name fills argv[0], so the count passed on is one more than the number of
        // words in the case.
        std::vector<char *> argv = {const_cast<char *>("tbdebug")};
        for (const char *w : c.words)
            argv.push_back(const_cast<char *>(w));
        hw_start_args a = hw_start_parse_args(int(argv.size()), argv.data(), "LOCAL:");
        std::string label = std::to_string(c.words.size()) + " words" + (c.words.empty() ? "" : std::string(", first ") + c.words[0]);
        EXPECT_STREQ(a.relay, c.relay) << label;
        if (c.file)
            EXPECT_STREQ(a.file, c.file) << label;
        else
            EXPECT_EQ(a.file, nullptr) << label;
    }
}

TEST(HwStartArgs, DefaultTypeMustBelongToAKnownFamily)
{
    // The family is the part before the dash, and a name without a dash passes too. The match
    // covers the whole word and its case: "dog" and "Dogwood-a" fail below.
    for (const char *t : {"dogwood-a", "dogwood", "alder-x", "birch", "cedar-2", "ginkgo-k", "hazel-q"})
        EXPECT_TRUE(hw_family_known(t)) << t;
    for (const char *t : {"", "oak-1", "ironwood-a", "Dogwood-a", "dog"})
        EXPECT_FALSE(hw_family_known(t)) << t;
    EXPECT_FALSE(hw_family_known(nullptr));
}

namespace {
bool start_headless(const char *app, const kit_settings &settings, std::string *)
{
    kit_headless_start(app, settings);
    return true;
}
} // namespace

TEST(HwStartArgs, AnUnknownFamilyEndsTheProgramWithStatusOne)
{
    // gui_launch is shared by the whole program, so the entire record is saved here and put back
    // before the checks.
    gui_launch_options kept = gui_launch;
    gui_launch.start_kit = start_headless;
    char prog[] = "tbdebug";
    char *argv[] = {prog, nullptr};
    // Capturing has to begin before hw_start, which prints the message itself.
    testing::internal::CaptureStdout();
    int status = hw_start(1, argv, "oak-1");
    std::string out = testing::internal::GetCapturedStdout();
    gui_launch = kept;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Unknown device type: oak-1\n");
}
