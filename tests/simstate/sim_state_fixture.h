// A session in a fresh working directory for the state-file tests: an
// input file "in.io" and a program "prog.lod" to load, the headless front
// end, and every device and the search path gone afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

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
};
