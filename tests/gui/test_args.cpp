// dspsim's command line: which front end a line asks for (text mode, real
// windows, the virtual back end), with and without a display to default
// to, and the lines that cannot be run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_args.h"

namespace {

enum mode { text, real, virt, refused };

struct args_case {
    std::vector<const char *> argv;
    bool display;                     // windows by default
    mode expected;
    std::vector<std::string> rest;    // after the program name
};

TEST(DspsimArgs, ModesAndTheirLines)
{
    const args_case cases[] = {
        {{"fir.cmd"}, false, text, {"fir.cmd"}},
        {{"fir.cmd"}, true, real, {"fir.cmd"}},
        {{"--headless", "fir.cmd"}, true, text, {"fir.cmd"}},
        {{"fir.cmd", "--headless"}, true, text, {"fir.cmd"}},
        {{"--headless", "--", "--headless"}, true, text, {"--", "--headless"}},
        {{}, true, real, {}},
        {{}, false, text, {}},
        {{"--windows", "--prefs", "p.json", "wlist a.asm"}, false, real, {"wlist a.asm"}},
        {{"--windows=virtual", "--ui-script=s.ui", "go"}, true, virt, {"go"}},
        {{"--single-document"}, true, real, {}},
        {{"--headless", "--windows"}, true, refused, {}},
        {{"--windows", "--windows=virtual"}, false, refused, {}},
        {{"--windows", "--ui-script", "s.ui"}, false, refused, {}},
        {{"--prefs", "p.json"}, false, refused, {}},
        {{"--windows", "one", "two"}, false, refused, {}},
    };
    for (const args_case &c : cases) {
        std::vector<char *> argv = {const_cast<char *>("dspsim")};
        std::string line;
        for (const char *a : c.argv) {
            argv.push_back(const_cast<char *>(a));
            line += std::string(" ") + a;
        }
        dspsim_args args;
        std::string error;
        bool ok = dspsim_parse_args(int(argv.size()), argv.data(), &args, &error, c.display);
        if (c.expected == refused) {
            EXPECT_FALSE(ok) << line;
            EXPECT_FALSE(error.empty()) << line;
            continue;
        }
        ASSERT_TRUE(ok) << line << ": " << error;
        mode got = !args.windows ? text : args.real_windows ? real : virt;
        EXPECT_EQ(got, c.expected) << line;
        EXPECT_EQ(std::vector<std::string>(args.rest.begin() + 1, args.rest.end()), c.rest) << line;
    }
}

} // namespace
