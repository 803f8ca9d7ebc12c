// Every clocked register group of every device type says when it next
// needs its clock and how to catch up on the calls it missed, so that an
// idle peripheral never keeps a device out of the fast run's tight loop.
#include <gtest/gtest.h>

#include "kernel/dev_type.h"
#include "kernel/reg_group.h"

namespace {

TEST(ClockRule, EveryClockedGroupOfEveryTypeCanBeLeftUnclocked) {
    int checked = 0;
    for (const dev_type *type : dev_types_sim) {
        for (int g : dev_group_lists_of(type).clocked) {
            const periph_ops *ops = type->groups[g].ops;
            SCOPED_TRACE(std::string(type->name) + " group " + type->groups[g].name);
            EXPECT_NE(ops->clock_idle, nullptr);
            EXPECT_NE(ops->clock_skip, nullptr);
            checked++;
        }
    }
    EXPECT_GT(checked, 0) << "no type lists a clocked group";
}

} // namespace
