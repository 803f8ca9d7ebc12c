// Pin waveforms for an independent check: a timed pin output file (lines
// "<cycle> <levels>", one character per pin: H or 1 high, L or 0 low, x
// unknown) or changes recorded by a test become a VCD file, and
// sigrok-cli's protocol decoders measure it (DSP_SIGROK_CLI, a required
// program of the test build).
//
//   vcd_signal tio{"tio0", {}};
//   tio.changes = {{0, 0}, {10, 1}, {18, 0}, ...};      // or vcd_read_timed
//   vcd_write(path, {tio}, end_cycle);
//   vcd_decode(path, "pwm:data=tio0", "pwm=duty-cycle")  // {"40.000000%", ...}
//
// One cycle is 10 ns in the file, so a decoder's "200.0 ns" is 20 cycles.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

constexpr int vcd_ns_per_cycle = 10;

struct vcd_change {
    uint64_t cycle;
    char level; // '0', '1' or 'x'
};

struct vcd_signal {
    std::string name;
    std::vector<vcd_change> changes; // in cycle order
};

// The pins of a timed pin output file, one signal per character column,
// named `names` in column order; false when a line is not "<cycle> <levels>"
// with as many levels as names.
inline bool vcd_read_timed(const std::string &path, const std::vector<std::string> &names,
                           std::vector<vcd_signal> &out) {
    std::ifstream in(path);
    if (!in) return false;
    out.clear();
    for (const std::string &n : names)
        out.push_back({n, {}});
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        uint64_t cycle;
        std::string levels;
        if (!(fields >> cycle >> levels) || levels.size() != names.size()) return false;
        for (size_t i = 0; i < names.size(); i++) {
            char c = levels[i];
            char level = (c == 'H' || c == '1') ? '1' : (c == 'L' || c == '0') ? '0' : 'x';
            std::vector<vcd_change> &ch = out[i].changes;
            if (ch.empty() || ch.back().level != level) ch.push_back({cycle, level});
        }
    }
    return true;
}

// Writes the signals as a VCD file ending at `end_cycle`.
inline bool vcd_write(const std::string &path, const std::vector<vcd_signal> &signals,
                      uint64_t end_cycle) {
    FILE *f = fopen(path.c_str(), "w");
    if (!f) return false;
    fprintf(f, "$timescale 1 ns $end\n$scope module dsp $end\n");
    for (size_t i = 0; i < signals.size(); i++)
        fprintf(f, "$var wire 1 %c %s $end\n", char('!' + i), signals[i].name.c_str());
    fprintf(f, "$upscope $end\n$enddefinitions $end\n");
    // Merge the changes by time.
    std::vector<size_t> next(signals.size(), 0);
    for (;;) {
        uint64_t t = UINT64_MAX;
        for (size_t i = 0; i < signals.size(); i++)
            if (next[i] < signals[i].changes.size() && signals[i].changes[next[i]].cycle < t)
                t = signals[i].changes[next[i]].cycle;
        if (t == UINT64_MAX || t >= end_cycle) break;
        fprintf(f, "#%llu\n", static_cast<unsigned long long>(t * vcd_ns_per_cycle));
        for (size_t i = 0; i < signals.size(); i++)
            while (next[i] < signals[i].changes.size() && signals[i].changes[next[i]].cycle == t)
                fprintf(f, "%c%c\n", signals[i].changes[next[i]++].level, char('!' + i));
    }
    fprintf(f, "#%llu\n", static_cast<unsigned long long>(end_cycle * vcd_ns_per_cycle));
    return fclose(f) == 0;
}

// Runs sigrok-cli's decoder (`decoder`, as after -P) on the file and
// returns the annotations of `annotations` (as after -A), one per line,
// without the "decoder-1: " prefix.
inline std::vector<std::string> vcd_decode(const std::string &path, const char *decoder,
                                           const char *annotations) {
    std::vector<std::string> out;
#ifdef DSP_SIGROK_CLI
    std::string cmd = std::string(DSP_SIGROK_CLI) + " -I vcd -i '" + path + "' -P " + decoder +
                      " -A " + annotations + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        size_t colon = line.find(": ");
        out.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
    }
    pclose(p);
#else
    (void)path;
    (void)decoder;
    (void)annotations;
    out.push_back("sigrok-cli is not configured for this test program");
#endif
    return out;
}
