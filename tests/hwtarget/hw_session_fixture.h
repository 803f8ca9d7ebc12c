// A hardware debugger session against relaysim, as the hardware programs
// set one up: the hardware types and command table, the headless output
// services and device 0, a dogwood-a, current.
#pragma once

#include "relaysim_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fe/fe_output.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

class HwSessionTest : public RelaysimTest {
protected:
    char dir[64] = "";

    // Starts relaysim with `relay_args` and opens the session.  With a
    // `dir_prefix` the registers are read in and the debugger's files land
    // in a fresh directory of the test's own (/tmp/<prefix>_XXXXXX).  The
    // requests of the set-up and its output are forgotten.
    void open_session(const std::vector<std::string> &relay_args = {},
                      const char *dir_prefix = nullptr) {
        start(relay_args);
        hw_types_install();
        hw_cmd_table_install();
        cmd_run_line_install(hw_dispatch_command);
        headless_install(false);
        fe_hardware_build = 1;
        hw_run_forget();
        ASSERT_TRUE(hw_create_device(0, "dogwood-a"));
        cur_dev_num = 0;
        dev_make_current(0);
        if (dir_prefix) {
            ASSERT_EQ(hw_check_registers(0), 1);
            snprintf(dir, sizeof dir, "/tmp/%s_XXXXXX", dir_prefix);
            ASSERT_NE(mkdtemp(dir), nullptr);
            snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s/", dir);
        }
        served();
        headless_clear();
    }

    void TearDown() override {
        for (int d = 0; d < dev_max; d++)
            hw_delete_device(d);
        hw_memblock_clear();
        cmd_run_line_install(nullptr);
        fe_hardware_build = 0;
        user_break_flag = 0;
        RelaysimTest::TearDown();
        if (dir[0]) {
            std::string rm = std::string("rm -rf ") + dir;
            (void)!system(rm.c_str());
        }
    }
};
