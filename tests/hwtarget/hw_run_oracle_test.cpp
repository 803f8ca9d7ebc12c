// The simulator is the oracle for what a program computes on the chip:
// the end-to-end sessions of tbdebugcon's run commands and of dspsim
// running the same program to the same stops must show the same register
// values at every `display` (the sessions themselves are checked against
// the programs by their end-to-end cases).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// name=value pairs of the line after each display command, without the
// highlight braces.
std::vector<std::string> shown_values(const std::string &path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::string> out;
    std::string line;
    bool after_display = false;
    const std::regex pair(R"(([a-z0-9]+)=\s*\{?\$?([0-9a-f]+)\}?)");
    while (std::getline(in, line)) {
        if (after_display) {
            for (std::sregex_iterator i(line.begin(), line.end(), pair), end; i != end; ++i) {
                std::string value = (*i)[2];
                value.erase(0, std::min(value.find_first_not_of('0'), value.size() - 1));
                out.push_back((*i)[1].str() + "=" + value);
            }
        }
        after_display = line.rfind("display ", 0) == 0;
    }
    return out;
}

TEST(HwRunOracle, ChipStopsShowWhatTheSimulatorShows) {
    struct pair_row {
        const char *chip, *sim; // the chip's session may go on further
    };
    const pair_row rows[] = {
        {"tbdebugcon/run_step.out", "run_hw_oracle_step.out"},
        {"tbdebugcon/run_go.out", "run_hw_oracle_go.out"},
    };
    const std::string dir = DSP_SOURCE_DIR "/tests/e2e/";
    for (const pair_row &r : rows) {
        std::vector<std::string> chip = shown_values(dir + r.chip);
        std::vector<std::string> sim = shown_values(dir + r.sim);
        ASSERT_GE(sim.size(), 10u) << r.sim;
        ASSERT_GE(chip.size(), sim.size()) << r.chip;
        chip.resize(sim.size());
        EXPECT_EQ(chip, sim) << r.chip << " against " << r.sim;
    }
}

} // namespace
