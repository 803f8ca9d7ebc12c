// The evaluation walk on parsed trees: the order in which operator nodes
// are applied (recorded by an evaluation context whose apply step only
// notes the node), short-circuits and sizeof, suspension at calls and
// resumption, the node stack's limit, and the truth test per type and
// core.  The handlers themselves are tested with the operators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdb/cdb_eval.h"
#include "cdb/cdb_parse.h"
#include "platform/headless.h"
#include "expr_fixture.h"
#include "tree_text.h"

namespace {

std::vector<std::string> applied;
const cdb_node *fail_at = nullptr;

int record(cdb_node *n) {
    applied.push_back(tree_text(n));
    return n != fail_at;
}

struct CdbWalk : CdbExprTest {
    cdb_eval_context recording{};
    cdb_node *root = nullptr;

    void SetUp() override {
        CdbExprTest::SetUp();
        recording.apply = record;
        cdb_use_eval_context(&recording);
        applied.clear();
        fail_at = nullptr;
    }
    void TearDown() override {
        cdb_free_tree(root);
        cdb_use_eval_context(nullptr);
        CdbExprTest::TearDown();
    }
    void parse(const char *text) {
        cdb_free_tree(root);
        root = cdb_parse_expr(text);
        ASSERT_NE(root, nullptr) << text;
        applied.clear();
    }
    // Finishes the target call on top of the stack as the call's return
    // does: its value filled, the node put back.
    static const cdb_node *finish_call(uint32_t result) {
        cdb_node *call = cdb_pop_node();
        EXPECT_NE(call, nullptr);
        if (!call) return nullptr;
        EXPECT_EQ(call->op, cdb_op_call);
        EXPECT_EQ(call->done, 1);
        call->value->ival[0] = result;
        cdb_push_node(call);
        return call;
    }
};

using strings = std::vector<std::string>;

TEST_F(CdbWalk, OrderShortCircuitsAndSizeof) {
    struct row {
        const char *text;
        strings order;
    } rows[] = {
        {"{1+2*3}", {"(* 2 3)", "(+ 1 (* 2 3))"}},
        // Operands left before right, each subtree completely.
        {"{count = v++}", {"(post++ v)", "(= count (post++ v))"}},
        {"{ip[v] = v++}", {"([] ip v)", "(post++ v)", "(= ([] ip v) (post++ v))"}},
        {"{count = v = 3}", {"(= v 3)", "(= count (= v 3))"}},
        {"{-count, ~v}", {"(- count)", "(~ v)", "(, (- count) (~ v))"}},
        // Short-circuits: the skipped operand is never applied.
        {"{0 && -1}", {"(&& 0 (- 1))"}},
        {"{1 && -1}", {"(- 1)", "(&& 1 (- 1))"}},
        {"{1 || -1}", {"(|| 1 (- 1))"}},
        {"{0 || -1}", {"(- 1)", "(|| 0 (- 1))"}},
        {"{1 ? -2 : -3}", {"(- 2)", "(?: 1 (- 2) (- 3))"}},
        {"{0 ? -2 : -3}", {"(- 3)", "(?: 0 (- 2) (- 3))"}},
        {"{0 && add(1)}", {"(&& 0 (call add 1))"}},
        {"{(1 || -1) + -2}", {"(|| 1 (- 1))", "(- 2)", "(+ (|| 1 (- 1)) (- 2))"}},
        // The operand of sizeof is not evaluated.
        {"{sizeof(count++)}", {"(sizeof (post++ count))"}},
        {"{sizeof -count + 1}", {"(sizeof (- count))", "(+ (sizeof (- count)) 1)"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        parse(r.text);
        EXPECT_EQ(cdb_eval_tree(root), cdb_eval_done);
        EXPECT_EQ(applied, r.order);
        EXPECT_EQ(cdb_pop_node(), root);
        EXPECT_EQ(cdb_pop_node(), nullptr);
    }
}

TEST_F(CdbWalk, ALeafIsItsOwnResult) {
    parse("{count}");
    EXPECT_EQ(cdb_eval_tree(root), cdb_eval_done);
    EXPECT_TRUE(applied.empty());
    cdb_node *top = cdb_pop_node();
    EXPECT_EQ(top, root);
    EXPECT_EQ(top->value->lvalue, 1); // still designates count
}

// f(1, g(2)): suspends at g, then at f; the leaf 1 needs no evaluation.
TEST_F(CdbWalk, CallsSuspendAndResumeInSourceOrder) {
    parse("{add(1, main(2))}");
    EXPECT_EQ(cdb_eval_tree(root), cdb_eval_suspended);
    EXPECT_EQ(applied, (strings{"(call main 2)"}));
    const cdb_node *inner = finish_call(7);
    EXPECT_EQ(inner, root->mid->args->arg);
    EXPECT_EQ(cdb_resume_eval(), cdb_eval_suspended);
    EXPECT_EQ(applied, (strings{"(call main 2)", "(call add 1 (call main 2))"}));
    EXPECT_EQ(finish_call(9), root);
    EXPECT_EQ(cdb_resume_eval(), cdb_eval_done);
    EXPECT_EQ(applied.size(), 2u);
    EXPECT_EQ(cdb_pop_node(), root);
    EXPECT_EQ(root->value->ival[0], 9u);

    // Arguments in source order, then the callee expression, then the
    // call; the call's parent after the call has returned.
    parse("{(*fp)(-1, -2) + main()}");
    EXPECT_EQ(cdb_eval_tree(root), cdb_eval_suspended);
    EXPECT_EQ(applied, (strings{"(- 1)", "(- 2)", "(* fp)", "(call (* fp) (- 1) (- 2))"}));
    finish_call(1);
    applied.clear();
    EXPECT_EQ(cdb_resume_eval(), cdb_eval_suspended);
    EXPECT_EQ(applied, (strings{"(call main)"}));
    finish_call(2);
    applied.clear();
    EXPECT_EQ(cdb_resume_eval(), cdb_eval_done);
    EXPECT_EQ(applied, (strings{"(+ (call (* fp) (- 1) (- 2)) (call main))"}));
    EXPECT_EQ(cdb_pop_node(), root);

    // Only the chosen part of ?: calls.
    parse("{1 ? add(1) : main(2)}");
    EXPECT_EQ(cdb_eval_tree(root), cdb_eval_suspended);
    finish_call(3);
    EXPECT_EQ(cdb_resume_eval(), cdb_eval_done);
    EXPECT_EQ(applied, (strings{"(call add 1)", "(?: 1 (call add 1) (call main 2))"}));
}

TEST_F(CdbWalk, ANewEvaluationAbandonsASuspendedOne) {
    parse("{main()}");
    EXPECT_EQ(cdb_eval_tree(root), cdb_eval_suspended);
    cdb_node *other = cdb_parse_expr("{-1}");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(cdb_eval_tree(other), cdb_eval_done);
    EXPECT_EQ(cdb_pop_node(), other);
    cdb_free_tree(other);
    EXPECT_EQ(cdb_resume_eval(), cdb_eval_failed); // nothing left to resume
}

TEST_F(CdbWalk, AFailedHandlerStopsTheWalk) {
    parse("{-1 + -2}");
    fail_at = root->left;
    EXPECT_EQ(cdb_eval_tree(root), cdb_eval_failed);
    EXPECT_EQ(applied, (strings{"(- 1)"}));
    EXPECT_EQ(root->left->done, 1);
}

// The node stack never wraps: a tree deeper than it fails the evaluation
// with an internal-error report.
TEST_F(CdbWalk, AFullNodeStackFailsTheEvaluation) {
    cdb_node *n = cdb_new_node();
    ASSERT_NE(n, nullptr);
    for (int i = 0; i < cdb_node_stack_size + 10; i++) {
        cdb_node *up = cdb_new_node();
        ASSERT_NE(up, nullptr);
        up->op = cdb_op_minus;
        up->mid = n;
        n = up;
    }
    headless_clear();
    EXPECT_EQ(cdb_eval_tree(n), cdb_eval_failed);
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(last_line().rfind("{C error: internal error, please report (file cdbeval, line ", 0), 0u);
    cdb_clear_node_stack();
    cdb_nodes_parse_failed(); // frees the hand-made nodes
}

// Decay nodes of the real dispatch give the object's address.
struct CdbDecay : CdbWalk {
    void SetUp() override {
        CdbWalk::SetUp();
        cdb_use_eval_context(nullptr);
    }
};

TEST_F(CdbDecay, ArrayAndFunctionAddresses) {
    parse("{matrix + 1}");
    ASSERT_EQ(root->left->op, cdb_op_array_decay);
    ASSERT_EQ(cdb_apply_node(root->left), 1);
    EXPECT_EQ(root->left->value->ival[0], 0x12u);
    EXPECT_EQ(root->left->value->ival[1], 2u); // y
    parse("{main + 0}");
    ASSERT_EQ(cdb_apply_node(root->left), 1);
    EXPECT_EQ(root->left->value->ival[0], 0x100u);
    EXPECT_EQ(root->left->value->ival[1], 0u); // p

    // Not an array: no value, no message; an object the decay cannot
    // locate: an internal error.
    headless_clear();
    root->left->mid->value->type = cdb_t_int;
    EXPECT_EQ(cdb_apply_node(root->left), 0);
    EXPECT_TRUE(headless_transcript().empty());
    root->left->mid->value->type = 0x24;
    root->left->mid->value->sclass = cdb_class_register;
    EXPECT_EQ(cdb_apply_node(root->left), 0);
    EXPECT_EQ(last_line().rfind("{C error: internal error", 0), 0u);
}

TEST_F(CdbDecay, DispatchRefusesWhatItDoesNotKnow) {
    parse("{1 + 2}");
    headless_clear();
    EXPECT_EQ(cdb_binary_op(&root->left, &root->right, 999, root, cdb_evaluate_mode), 0);
    EXPECT_EQ(last_line().rfind("{C error: internal error", 0), 0u);
    cdb_node *missing = nullptr;
    EXPECT_EQ(cdb_unary_op(&missing, cdb_op_minus, root, cdb_evaluate_mode), 0);
    EXPECT_EQ(cdb_apply_node(root->left), 0); // a leaf has no handler
}

// Zero by type and core; values that designate no object are not read.
TEST_F(CdbTest, TruthTestByTypeAndCore) {
    struct row {
        uint32_t core;
        cdb_type type;
        uint32_t w0, w1, w2;
        float f;
        double d;
        int zero;
    } rows[] = {
        {714, cdb_t_int, 0, 5, 5, 1, 1, 1},
        {714, cdb_t_int, 1, 0, 0, 0, 0, 0},
        {714, 0x14, 0, 3, 0, 0, 0, 1}, // a pointer: the address only
        {714, cdb_t_long, 0, 1, 0, 0, 0, 0},
        {710, cdb_t_long, 0, 1, 0, 0, 0, 1}, // one-word long
        {714, cdb_t_ulong, 0, 0, 0, 0, 0, 1},
        {714, cdb_t_frac, 0, 1, 0, 0, 0, 1},
        {714, cdb_t_accum, 0, 1, 0, 0, 0, 0},
        {714, cdb_t_laccum, 0, 0, 1, 0, 0, 0},
        {714, cdb_t_laccum, 0, 0, 0, 0, 0, 1},
        {714, cdb_t_float, 1, 1, 0, 0, 1, 1},   // the single
        {714, cdb_t_double, 0, 0, 0, 2, 0, 0},  // a single on 714 too
        {709, cdb_t_float, 0, 1, 0, 0, 0, 0},   // split format
        {709, cdb_t_double, 0, 0, 0, 1, 1, 1},
        {710, cdb_t_double, 0, 0, 0, 1, 0, 1},  // the double
        {716, cdb_t_double, 0, 0, 0, 0, 3, 0},
        {710, cdb_t_float, 0, 0, 0, 4, 0, 0},
    };
    for (const row &r : rows) {
        use_core(r.core);
        SCOPED_TRACE(testing::Message() << r.core << " type " << std::hex << r.type << " " << r.w0 << " " << r.w1);
        cdb_value v{};
        v.type = r.type;
        v.ival[0] = r.w0;
        v.ival[1] = r.w1;
        v.ival[2] = r.w2;
        v.fval = r.f;
        v.dval = r.d;
        EXPECT_EQ(cdb_value_is_zero(&v), r.zero);
    }
    // A type without zero: an internal error, and not zero.
    use_core(714);
    headless_clear();
    cdb_value s{};
    s.type = cdb_t_struct;
    EXPECT_EQ(cdb_value_is_zero(&s), 0);
    EXPECT_EQ(last_line().rfind("{C error: internal error", 0), 0u);
}

// A breakpoint condition holds when its value is a pointer or arithmetic
// and not zero.
TEST_F(CdbTest, ConditionTruth) {
    cdb_node n{};
    cdb_value v{};
    n.value = &v;
    v.type = cdb_t_int;
    v.ival[0] = 2;
    EXPECT_EQ(cdb_node_is_true(&n), 1);
    v.ival[0] = 0;
    EXPECT_EQ(cdb_node_is_true(&n), 0);
    v.type = 0x18; // pointer to struct
    v.ival[0] = 0x40;
    EXPECT_EQ(cdb_node_is_true(&n), 1);
    v.type = cdb_t_frac;
    EXPECT_EQ(cdb_node_is_true(&n), 1);
    v.type = cdb_t_struct;
    EXPECT_EQ(cdb_node_is_true(&n), 0);
    v.type = 0x34; // an array
    EXPECT_EQ(cdb_node_is_true(&n), 0);
    EXPECT_EQ(cdb_node_is_true(nullptr), 0);
}

} // namespace
