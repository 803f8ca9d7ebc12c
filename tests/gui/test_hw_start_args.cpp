// tbdebug's start-up words and the family check of its default type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_hw.h"

namespace {

struct args_case {
    std::vector<const char *> words;   // after the program name
    const char *relay;                 // expected address
    const char *file;                  // expected command file, or null
};

} // namespace

TEST(HwStartArgs, RelayAddressAndCommandFileByTheirCount)
{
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
    for (const char *t : {"dogwood-a", "dogwood", "alder-x", "birch", "cedar-2", "ginkgo-k", "hazel-q"})
        EXPECT_TRUE(hw_family_known(t)) << t;
    for (const char *t : {"", "oak-1", "ironwood-a", "Dogwood-a", "dog"})
        EXPECT_FALSE(hw_family_known(t)) << t;
    EXPECT_FALSE(hw_family_known(nullptr));
}
