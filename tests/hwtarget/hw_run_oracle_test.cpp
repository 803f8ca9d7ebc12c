// The simulator is the oracle for what a program computes on the chip:
// the end-to-end sessions of tbdebugcon's run commands and of dspsim
// running the same program to the same stops must show the same register
// values at every `display` (the sessions themselves are checked against
// the programs by their end-to-end cases).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <cctype>
#include <string>
#include <vector>

namespace {

// name=value pairs of the line after each display command, without the
// highlight braces.
// The pairs "name= value" of a display line, values without the highlight
// braces, the "$" and leading zeros.
void add_pairs(const std::string &line, std::vector<std::string> *out) {
    for (size_t eq = line.find('='); eq != std::string::npos; eq = line.find('=', eq + 1)) {
        size_t b = eq;
        while (b > 0 && isalnum(static_cast<unsigned char>(line[b - 1])))
            b--;
        size_t v = eq + 1;
        while (v < line.size() && (line[v] == ' ' || line[v] == '{' || line[v] == '$'))
            v++;
        size_t e = v;
        while (e < line.size() && isxdigit(static_cast<unsigned char>(line[e])))
            e++;
        std::string value = line.substr(v, e - v);
        value.erase(0, std::min(value.find_first_not_of('0'), value.size() ? value.size() - 1 : 0));
        out->push_back(line.substr(b, eq - b) + "=" + value);
    }
}

// The pairs of the line after each display command.
std::vector<std::string> shown_values(const std::string &path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::string> out;
    std::string line;
    bool after_display = false;
    while (std::getline(in, line)) {
        if (after_display) add_pairs(line, &out);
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
        {"tbdebugcon/run_lines.out", "run_hw_oracle_lines.out"},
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
