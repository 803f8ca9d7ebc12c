// The generated program with the further names for expressions and the
// call stub, loaded, with the view pc outside every function (so the
// file-level names are those in scope).
#pragma once

#include "sym_fixture.h"

struct CdbExprTest : CdbSymTest {
    cprog::program p = cprog::make({.expr_names = true, .call_stub = true});
    void SetUp() override {
        CdbSymTest::SetUp();
        ASSERT_TRUE(load(p));
        at(0);
    }
};
