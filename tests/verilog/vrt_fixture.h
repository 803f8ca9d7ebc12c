// Shared set-up of the run-time tests: a cleared argument table and the
// diagnostic sink opened to a list the test reads.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "verilog/vrt_services.h"
#include "verilog/vrt_task.h"

inline std::vector<std::string> &vrt_reports() {
    static std::vector<std::string> texts;
    return texts;
}

inline void vrt_collect(FILE *, const char *text) {
    vrt_reports().push_back(text);
}

// A text as a Verilog string value: words least significant first, the
// first character in the top byte.
inline std::vector<uint32_t> verilog_string(const std::string &text) {
    std::vector<uint32_t> words((text.size() + 3) / 4);
    for (size_t k = 0; k < text.size(); k++) {
        size_t from_low = text.size() - 1 - k;
        words[from_low / 4] |= uint32_t(uint8_t(text[k])) << (8 * (from_low % 4));
    }
    return words;
}

class VrtTest : public testing::Test {
  protected:
    void SetUp() override {
        memset(vrt_params, 0, sizeof vrt_params);
        vrt_param_count = 0;
        vrt_time = 0;
        vrt_reports().clear();
        vrt_report_hook = vrt_collect;
    }
    void TearDown() override { vrt_report_hook = nullptr; }

    // Argument n as a call site fills it.
    static void set_arg(int n, uint32_t kind, uint32_t lo, uint32_t hi = 0, uint32_t width = 32) {
        vrt_params[n - 1] = {.width = width, .kind = kind, .value_lo = lo, .value_hi = hi};
    }
    static std::string reports() {
        std::string all;
        for (const std::string &t : vrt_reports())
            all += t;
        return all;
    }
};
