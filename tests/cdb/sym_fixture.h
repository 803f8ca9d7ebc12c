// The C debugger's device (CdbTest) with a working directory of its own,
// into which generated C programs are written and loaded with the `load`
// command.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "c_program.h"
#include "cdb/cdb_symbols.h"
#include "cdb_fixture.h"
#include "cdb/dbg_info.h"
#include "kernel/interp_link.h"

struct CdbSymTest : CdbTest {
    std::string dir;

    void SetUp() override {
        CdbTest::SetUp();
        std::string t = testing::TempDir() + "cdbsymXXXXXX";
        dir = mkdtemp(t.data());
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s/", dir.c_str());
    }
    void TearDown() override {
        CdbTest::TearDown();
        (void)system(("rm -rf " + dir).c_str());
    }

    std::string path(const std::string &name) const { return dir + "/" + name; }
    void write(const std::string &name, const fx::bytes &b) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Writes the bytes as a load file and loads it; true when the device
    // then has symbols.
    bool load_bytes(const fx::bytes &b, const std::string &name = "prog.cld") {
        write(name, b);
        cmd_run_line(0, ("load " + path(name)).c_str());
        dev_make_current(0);
        return dbg_cur() && dbg_cur()->nsyms > 0;
    }
    bool load(cprog::program &p) { return load_bytes(cprog::build(p)); }
    static void at(uint32_t pc) { cur_dev_state->pc = pc; }
    static void clear_scope() {
        cdb_scope_block = -1;
        cdb_scope_func = -1;
    }
};
