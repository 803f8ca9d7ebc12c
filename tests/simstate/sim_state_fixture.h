// A session in a fresh working directory for the state-file tests: an
// input file "in.io" and a program "prog.lod" to load, the headless front
// end, and every device and the search path gone afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/mem_space.h"
#include "kernel/mem_store.h"
#include "platform/headless.h"

// The whole text of a file.
inline std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes a file with exactly `text`.
inline void spill(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Where two texts first differ ("" when equal), for short failure output.
inline std::string first_diff(const std::string &a, const std::string &b) {
    if (a == b) return "";
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        i++;
    size_t from = i > 60 ? i - 60 : 0;
    return "at " + std::to_string(i) + ": ..." + a.substr(from, 120) + "\n--- vs ---\n..." +
           b.substr(from, 120);
}

// The text without its session-ring sections (a refused read reports its
// error into the session of the current device).
inline std::string without_rings(std::string s) {
    for (size_t at; (at = s.find("[win next, head]")) != std::string::npos;) {
        size_t end = s.find("[io files and external memory]", at);
        s.erase(at, end - at);
    }
    return s;
}

struct SimStateSession : ::testing::Test {
    std::filesystem::path old_dir;
    std::filesystem::path dir;

    void SetUp() override {
        headless_install(false);
        headless_clear();
        old_dir = std::filesystem::current_path();
        char tmpl[] = "/tmp/simstate_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::current_path(dir);
        std::ofstream("in.io", std::ios::binary) << "1\n2\n3\n4\n5\n";
        std::filesystem::copy_file(std::filesystem::path(DSP_SOURCE_DIR) / "tests/e2e/load_omf.lod",
                                   "prog.lod");
    }
    void TearDown() override {
        dev_delete_all();
        dbg_search_path[0] = '\0';
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }

    void run(const char *line) { cmd_run_line(cur_dev_num, line); }

    // The current device (a dogwood-d) with something in most parts of a
    // state file: registers and X memory (`change` line), display list and
    // radix, an output and an input file, three breakpoints and a word of
    // paged external memory.
    void fill_paged_device(const char *change) {
        run(change);
        run("display r0..r1 x:$fe..$101");
        run("radix d r1");
        run("output x:$0 out0");
        run("input x:$9 in.io");
        run("break p:$44");
        run("break r0>=$12 n");
        run("break r x:$10..$11 i2");
        ASSERT_EQ(mem_store_write(cur_dev_num, space_em, 0x12345, 0xabcdef), 1);
    }
};
