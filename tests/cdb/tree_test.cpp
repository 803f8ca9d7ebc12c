// Type words, nodes and who frees what.  Leaks and double frees show
// under the sanitizer build.
#include <gtest/gtest.h>

#include "cdb/cdb_value.h"
#include "cdb_fixture.h"
#include "kernel/cmd_tokens.h"
#include "kernel/mem_store.h"

namespace {

using CdbTree = CdbTest;

TEST_F(CdbTree, DerivedLevels) {
    struct row {
        cdb_type type, removed;
    } rows[] = {
        {0x54, 0x14},       // pointer to pointer to int
        {0x14, 0x4},        // pointer to int
        {0x10010, 0x10000}, // pointer to frac keeps the fixed-point bit
        {0x74, 0x14},       // array of pointers to int
        {0x10035, 0x10005}, // array of long accum
        {0xD4, 0x34},       // pointer to array of int
        {0xFFF4, 0x3FF4},   // six levels
    };
    for (const row &r : rows)
        EXPECT_EQ(cdb_type_remove_level(r.type), r.removed) << std::hex << r.type;

    cdb_type t = 0x34;
    ASSERT_EQ(cdb_type_add_level(&t, cdb_level_pointer), 1);
    EXPECT_EQ(t, 0xD4u);
    t = 0x10005;
    ASSERT_EQ(cdb_type_add_level(&t, cdb_level_function), 1);
    EXPECT_EQ(t, 0x10025u);
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(cdb_type_add_level(&t, cdb_level_pointer), 1);
    EXPECT_EQ(t, 0x12555u);
    EXPECT_EQ(cdb_type_remove_level(t), 0x10955u);
}

TEST_F(CdbTree, SeventhLevelRefused) {
    cdb_type t = 0x1554; // five pointer levels over int
    ASSERT_EQ(cdb_type_add_level(&t, cdb_level_pointer), 1);
    EXPECT_EQ(t, 0x5554u);
    cmd_set_error(nullptr);
    EXPECT_EQ(cdb_type_add_level(&t, cdb_level_pointer), 0);
    EXPECT_EQ(t, 0x5554u);
    ASSERT_NE(cmd_error_msg, nullptr);
    EXPECT_STREQ(cmd_error_msg, "Type has too many derived levels");
}

TEST_F(CdbTree, TypeClasses) {
    EXPECT_TRUE(cdb_is_integral(cdb_t_enum_member));
    EXPECT_TRUE(cdb_is_long(cdb_t_ulong));
    EXPECT_FALSE(cdb_is_integral(0x14));        // a pointer to int
    EXPECT_FALSE(cdb_is_fixed(0x10010));        // a pointer to frac
    EXPECT_TRUE(cdb_is_arithmetic(cdb_t_laccum));
    EXPECT_TRUE(cdb_is_scalar(0x18));           // pointer to struct
    EXPECT_FALSE(cdb_is_scalar(cdb_t_struct));
    EXPECT_FALSE(cdb_is_arithmetic(cdb_t_void));
}

TEST_F(CdbTree, FreshNodeIsZero) {
    cdb_node *n = cdb_new_node();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->op, 0);
    EXPECT_EQ(n->left, nullptr);
    EXPECT_EQ(n->mid, nullptr);
    EXPECT_EQ(n->right, nullptr);
    EXPECT_EQ(n->args, nullptr);
    ASSERT_NE(n->value, nullptr);
    EXPECT_EQ(n->value->lvalue, 0);
    EXPECT_EQ(n->value->type, 0u);
    for (uint32_t d : n->value->dims)
        EXPECT_EQ(d, 0u);
    EXPECT_EQ(cdb_node_list_count(), 1);
    cdb_nodes_parse_failed();
    EXPECT_EQ(cdb_node_list_count(), 0);
}

// f(a, b + c, g(d)): the arguments are held last first, and freeing the
// call frees the callee, every argument tree and the links.
TEST_F(CdbTree, CallNodeOwnsItsArguments) {
    auto leaf = [](int32_t tag) {
        cdb_node *n = cdb_new_node();
        n->value->tag = tag;
        return n;
    };
    cdb_node *call = cdb_new_node();
    call->op = cdb_op_call;
    call->mid = leaf(1);
    cdb_node *a = leaf(2);
    cdb_node *sum = cdb_new_node();
    sum->op = cdb_op_plus;
    sum->left = leaf(3);
    sum->right = leaf(4);
    cdb_node *inner = cdb_new_node();
    inner->op = cdb_op_call;
    inner->mid = leaf(5);
    ASSERT_EQ(cdb_push_arg(inner->mid, leaf(6)), 1);
    for (cdb_node *arg : {a, sum, inner})
        ASSERT_EQ(cdb_push_arg(call->mid, arg), 1);

    const cdb_arg_link *l = call->mid->args;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->arg, inner);
    EXPECT_EQ(l->next->arg, sum);
    EXPECT_EQ(l->next->next->arg, a);
    EXPECT_EQ(l->next->next->next, nullptr);

    cdb_nodes_parse_done();
    EXPECT_EQ(cdb_node_list_count(), 0);
    cdb_free_tree(call);
    cdb_free_tree(nullptr);
}

// A failed parse frees each node once, argument links included, even the
// nodes that a reduction consumed; a successful one frees only those.
TEST_F(CdbTree, NodeListsAtTheEndOfAParse) {
    cdb_node *callee = cdb_new_node();
    ASSERT_EQ(cdb_push_arg(callee, cdb_new_node()), 1);
    cdb_node *merged = cdb_new_node();
    ASSERT_EQ(cdb_defer_node(merged), 1);
    EXPECT_EQ(cdb_node_list_count(), 3);
    EXPECT_EQ(cdb_deferred_count(), 1);
    cdb_nodes_parse_failed();
    EXPECT_EQ(cdb_node_list_count(), 0);
    EXPECT_EQ(cdb_deferred_count(), 0);

    cdb_node *root = cdb_new_node();
    root->op = cdb_op_minus;
    root->mid = cdb_new_node();
    ASSERT_EQ(cdb_defer_node(cdb_new_node()), 1);
    cdb_nodes_parse_done();
    EXPECT_EQ(cdb_deferred_count(), 0);
    cdb_free_tree(root);
}

TEST_F(CdbTree, NodeAllocationFailureLeavesNothing) {
    for (int skip : {0, 1, 2}) {
        cdb_reset();
        dsp_alloc_fail_skip = skip;
        dsp_alloc_fail_count = 1;
        EXPECT_EQ(cdb_new_node(), nullptr) << "failing allocation " << skip;
        EXPECT_EQ(cdb_node_list_count(), 0);
        dsp_alloc_fail_count = 0;
        dsp_alloc_fail_skip = 0;
    }
    EXPECT_EQ(last_line(), "Insufficient memory: dsp_realloc");
}

} // namespace
