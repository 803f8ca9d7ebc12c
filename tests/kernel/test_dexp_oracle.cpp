// The evaluator against the C++ compiler: a generated table of integer
// expressions over every binary and unary operator, with C's precedence,
// truncating division and arithmetic right shifts (gen_dexp_oracle.py),
// parsed and run again from their recording.
#include <gtest/gtest.h>

#include <string>

#include "kernel/dexp.h"
#include "kernel/dexp_fake_device.h"
#include "kernel/dexp_oracle_table.h"
#include "platform/headless.h"

TEST(DexpOracle, MatchesTheCompilerOnGeneratedExpressions) {
    headless_install(false);
    fake::install();
    int checked = 0, too_long = 0;
    for (const dexp_oracle_row &row : dexp_oracle_rows) {
        std::string text = row.text;
        sv_optr = text.data();
        dexp_code code{};
        dexp_recording = &code;
        dexp_value *v = dexp_eval(0x14000008);
        ASSERT_NE(v, nullptr) << row.text << ": " << dexp_last_error;
        // Values are 40 bits wide: ext (8) : mid (16) : low (16).
        long long got = (static_cast<long long>(v->ext) << 32) |
                        (static_cast<long long>(v->mid) << 16) | v->low;
        if (got & (1LL << 39)) got -= 1LL << 40;
        EXPECT_EQ(got, row.value) << row.text;
        dexp_free(v);
        checked++;
        // Recorded as it was evaluated, it runs to the same value (the
        // longest are too long to keep).
        if (code.state != 1) {
            too_long++;
            continue;
        }
        v = dexp_code_run(&code);
        ASSERT_NE(v, nullptr) << row.text;
        long long again = (static_cast<long long>(v->ext) << 32) |
                          (static_cast<long long>(v->mid) << 16) | v->low;
        if (again & (1LL << 39)) again -= 1LL << 40;
        EXPECT_EQ(again, row.value) << row.text;
        dexp_free(v);
    }
    EXPECT_GE(checked, 400);
    EXPECT_LE(too_long, checked / 20);
    fake::uninstall();
}
