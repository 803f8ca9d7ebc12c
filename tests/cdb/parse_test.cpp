// The C expression parser on the generated program: tree shapes
// (precedence, associativity, casts, sizeof, p # n, calls with their
// argument lists), type names, member nodes, decay nodes, and every
// message with its column.  Each parse must leave no node behind: the
// node lists are checked here, leaks show under the sanitizer build.
#include <gtest/gtest.h>

#include <string>

#include "cdb/cdb_eval.h"
#include "cdb/cdb_lex.h"
#include "cdb/cdb_parse.h"
#include "kernel/cmd_tokens.h"
#include "expr_fixture.h"
#include "tree_text.h"

namespace {

// Adds a text form of the parse result to the expression fixture, so that a table row can compare
// a whole tree, or its error, with one string.
struct CdbParse : CdbExprTest {
    // The tree of a text as text, the tree freed; the message on failure.
    static std::string shape(const char *text) {
        // A message left by an earlier parse would otherwise be reported as this one's; with the
        // reset, a silent failure shows as "(none)".
        cmd_set_error(nullptr);
        cdb_node *root = cdb_parse_expr(text);
        // Checked before the tree is freed, and on success as well as failure: a finished tree
        // must already be off the parser's lists. EXPECT is used because ASSERT returns without a
        // value and so cannot stand in a function that returns a string.
        EXPECT_EQ(cdb_node_list_count(), 0) << text;
        EXPECT_EQ(cdb_deferred_count(), 0) << text;
        if (!root) return std::string("error: ") + (cmd_error_msg ? cmd_error_msg : "(none)");
        // The text has to be taken before the tree is freed, since it is built from the nodes.
        std::string s = tree_text(root);
        cdb_free_tree(root);
        return s;
    }
};

// Trees are written in prefix form, operator first, so grouping is visible without knowing the
// precedence table: {count-v-3} gives (- (- count v) 3), which shows that minus groups to the
// left, while {count=v=3} nests on the right. Type leaves print as their hexadecimal type code, so
// int appears as 0x4.
TEST_F(CdbParse, TreeShapes) {
    struct row {
        const char *text, *tree;
    } rows[] = {
        // Precedence and associativity.
        {"{count*v+3}", "(+ (* count v) 3)"},
        {"{count-v-3}", "(- (- count v) 3)"},
        {"{count=v=3}", "(= count (= v 3))"},
        // A compound assignment becomes a plain one whose value repeats
        // the left operand's object.
        {"{count += v *= 2}", "(= count (+ ref (= v (* ref 2))))"},
        {"{count?v:lg?1:2}", "(?: count v (?: lg 1 2))"},
        {"{count?v=1:2}", "(?: count (= v 1) 2)"},
        {"{count||v&&lg}", "(|| count (&& v lg))"},
        {"{count|v^count&1}", "(| count (^ v (& count 1)))"},
        {"{count==v<count}", "(== count (< v count))"},
        {"{count!=v>=count<<1}", "(!= count (>= v (<< count 1)))"},
        {"{count<<v+1}", "(<< count (+ v 1))"},
        {"{count%v/2*3}", "(* (/ (% count v) 2) 3)"},
        {"{-count*v}", "(* (- count) v)"},
        {"{!count++}", "(! (post++ count))"},
        {"{-count--}", "(- (post-- count))"},
        {"{++count--}", "error: Operand to pre-increment not an lvalue"},
        {"{~-+count}", "(~ (- (+ count)))"},
        {"{*&count}", "(* (& count))"},
        {"{count,v,3}", "(, (, count v) 3)"},
        {"{(count+v)*3}", "(* (+ count v) 3)"},
        {"{count;}", "count"},
        {"{ count   }  ", "count"},
        // The view operator binds like a cast, below the postfix operators.
        {"{ip#4}", "(# ip 4)"},
        {"{*ip#4}", "(* (decay (# ip 4)))"},
        {"{ptpp[1]#2}", "(# ([] ptpp 1) 2)"},
        // Casts and sizeof.
        {"{(int)count}", "(cast 0x4 count)"},
        {"{count = (int)3}", "(= count (cast 0x4 3))"},
        {"{(char *)ip + 1}", "(+ (cast 0x12 ip) 1)"},
        {"{sizeof(int)}", "(sizeof 0x4)"},
        {"{sizeof count}", "(sizeof count)"},
        {"{sizeof (count)}", "(sizeof count)"},
        {"{sizeof count++}", "(sizeof (post++ count))"},
        {"{sizeof matrix}", "(sizeof matrix)"}, // no decay under sizeof
        // Calls: arguments in source order here, reversed on the callee.
        {"{add(1,2,3)}", "(call add 1 2 3)"},
        {"{add()}", "(call add)"},
        {"{add(1, main(2), 3)}", "(call add 1 (call main 2) 3)"},
        {"{(*fp)(count)}", "(call (* fp) count)"},
        // Members; the right operand is the member leaf with its offset.
        {"{pt.y}", "(. pt m1)"},
        {"{ptp->y + 1}", "(+ (-> ptp m1) 1)"},
        {"{fl.b}", "(. fl m3)"},
        // Arrays and functions used as values decay.
        {"{matrix[1]}", "([] (decay matrix) 1)"},
        {"{&matrix}", "(& matrix)"},
        {"{main + 0}", "(+ (fdecay main) 0)"},
        // Constants and enumeration constants are leaves.
        {"{'A' + blue + 0x10}", "(+ (+ 65 (cast 0x4 6)) 16)"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the streamed source text tells
    // which row failed.
    for (const row &r : rows)
        EXPECT_EQ(shape(r.text), r.tree) << r.text;
}

// Two kinds of depth are tried. The 120 parentheses are all open when count is reached, yet add no
// node, so the tree is just count. The 200 unary operators all wait for the operand 1, and each of
// them then becomes a node.
TEST_F(CdbParse, DeepNestingGrowsTheStacks) {
    std::string text = "{" + std::string(120, '(') + "count" + std::string(120, ')') + "}";
    EXPECT_EQ(shape(text.c_str()), "count");
    text = "{" + std::string(200, '~') + "1}";
    std::string want;
    // Builds the expected text from the outside in: 200 openings, the constant, then 200 closing
    // parentheses.
    for (int i = 0; i < 200; i++)
        want += "(~ ";
    want += "1" + std::string(200, ')');
    EXPECT_EQ(shape(text.c_str()), want);
}

// The type of a cast, or its message.
TEST_F(CdbParse, TypeNames) {
    // A type code keeps the base type in its low four bits and each derivation in two bits above
    // them, with 1 for a pointer. So char * is 0x12 and int ** is 0x54. Six stars fill bits 4 to
    // 15 as 0x5554; a seventh would run into bit 16, where the frac codes begin, and is refused. A
    // typedef's own levels count too: intp holds one, so six more stars are too many.
    struct row {
        const char *text;
        cdb_type type;       // 0: refused
        const char *message; // when refused
    } rows[] = {
        {"{(unsigned long int)count}", 0xf},
        {"{(long unsigned)count}", 0xf},
        {"{(unsigned)count}", 0xe},
        {"{(signed)count}", 0x4},
        {"{(signed char)count}", 0x2},
        {"{(char unsigned)count}", 0xc},
        {"{(short int)count}", 0x3},
        {"{(unsigned short)count}", 0xd},
        {"{(int long)count}", 0x5},
        {"{(void)count}", 0x1},
        {"{(float)count}", 0x6},
        {"{(double)count}", 0x7},
        {"{(frac)count}", 0x10000},
        {"{(unsigned frac)count}", 0x10001},
        {"{(long frac)count}", 0x10002},
        {"{(unsigned long frac)count}", 0x10003},
        {"{(accum)count}", 0x10004},
        {"{(long accum)count}", 0x10005},
        {"{(struct point *)ptp}", 0x18},
        {"{(union num *)ip}", 0x19},
        {"{(enum color)count}", 0xa},
        // Typedef names reach the rows of the combined types.
        {"{(ulong_t int)count}", 0xf},
        {"{(ulong_t frac)count}", 0x10003},
        {"{(uchar_t int)count}", 0xc},
        {"{(point_t *)ptp}", 0x18},
        // Each star is a pointer level in front.
        {"{(char *)ip}", 0x12},
        {"{(int **)ip}", 0x54},
        {"{(intp)ip}", 0x14},
        {"{(intp *)ip}", 0x54},
        {"{(int *****)ip}", 0x1554},
        {"{(int ******)ip}", 0x5554},
        {"{(int *******)ip}", 0, "Type has too many derived levels"},
        {"{(intp ******)ip}", 0, "Type has too many derived levels"},
        {"{(long long)count}", 0, "Two or more data types in cast"},
        {"{(short long)count}", 0, "Two or more data types in cast"},
        {"{(long double)count}", 0, "Two or more data types in cast"},
        {"{(int unsigned)count}", 0, "Two or more data types in cast"},
        {"{(unsigned point_t)count}", 0, "Two or more data types in cast"},
        {"{(struct nosuch)count}", 0, "There is no struct or union named nosuch"},
        {"{(union point)count}", 0, "There is no struct or union named point"},
        {"{(enum nosuch)count}", 0, "There is no enumeration called nosuch"},
    };
    // The order of the words matters in some rows: (int long) is accepted as 0x5 and (char
    // unsigned) as 0xc, but (int unsigned) counts as two data types. A change to the combining
    // rules has to keep these differences.
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        cmd_set_error(nullptr);
        cdb_node *root = cdb_parse_expr(r.text);
        EXPECT_EQ(cdb_node_list_count(), 0);
        EXPECT_EQ(cdb_deferred_count(), 0);
        // A refused row must give both a null root and its message. There is no tree to inspect or
        // free, so the loop moves on.
        if (!r.type) {
            EXPECT_EQ(root, nullptr);
            ASSERT_NE(cmd_error_msg, nullptr);
            EXPECT_STREQ(cmd_error_msg, r.message);
            continue;
        }
        // Fatal, because the lines below dereference the root; the parser's message is printed to
        // explain the failure.
        ASSERT_NE(root, nullptr) << (cmd_error_msg ? cmd_error_msg : "");
        ASSERT_EQ(root->op, cdb_op_cast);
        // The target type is stored twice, on the type leaf at the left and on the cast node
        // itself, and the two must agree.
        EXPECT_EQ(root->left->value->type, r.type);
        EXPECT_EQ(root->value->type, r.type);
        cdb_free_tree(root);
    }

    // Tags travel with their type leaves.
    cdb_node *root = cdb_parse_expr("{(struct point *)ip}");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->left->value->type, 0x18u);
    // Code 0x18 says only "pointer to struct". The tag tells which struct, so it must be carried
    // along with the type.
    EXPECT_EQ(root->left->value->tag, p.point);
    cdb_free_tree(root);
    root = cdb_parse_expr("{(enum color)count}");
    ASSERT_NE(root, nullptr);
    // The same holds for enumerations: code 0xa is shared, and the tag picks out color.
    EXPECT_EQ(root->left->value->tag, p.color);
    cdb_free_tree(root);
}

// A member node has two sides. Its right leaf is a plain number, the member's offset, while the
// node's own value describes the selected object with its type, class and lvalue flag.
TEST_F(CdbParse, MemberNodes) {
    cdb_node *root = cdb_parse_expr("{pt.y}");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->op, cdb_op_dot);
    const cdb_value *leaf = root->right->value;
    // The member y lies one word after x.
    EXPECT_EQ(leaf->ival[0], 1u); // offset in words
    EXPECT_EQ(leaf->type, cdb_t_int);
    // The offset is not an object, so the leaf cannot be assigned to, although the whole node can.
    EXPECT_EQ(leaf->lvalue, 0);
    EXPECT_EQ(root->value->type, cdb_t_int);
    EXPECT_EQ(root->value->lvalue, 1);
    EXPECT_EQ(root->value->sclass, cdb_class_extern);
    cdb_free_tree(root);

    // A bit field: the node names the member entry and the field's width.
    root = cdb_parse_expr("{fl.b}");
    ASSERT_NE(root, nullptr);
    // For a bit field the leaf counts bits, where an ordinary member's leaf counts words.
    EXPECT_EQ(root->right->value->ival[0], 3u); // bit offset
    EXPECT_EQ(root->value->sclass, cdb_class_bit_field);
    EXPECT_EQ(root->value->tag, p.flags_b);
    // For a bit field dims[0] holds the width, here 4 bits, instead of an array dimension.
    EXPECT_EQ(root->value->dims[0], 4u);
    EXPECT_EQ(root->value->lvalue, 1);
    cdb_free_tree(root);

    // Through a pointer, also one that a dereference gives.
    root = cdb_parse_expr("{ptp->x}");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->op, cdb_op_arrow);
    // The first member has offset 0, and the leaf is still present.
    EXPECT_EQ(root->right->value->ival[0], 0u);
    cdb_free_tree(root);
    root = cdb_parse_expr("{(*ptpp)->y}");
    ASSERT_NE(root, nullptr);
    cdb_free_tree(root);
}

// The argument list hangs on the callee, root->mid, and not on the call node, whose left, right
// and args stay null. Code that walks the tree for arguments has to look there.
TEST_F(CdbParse, CallArgumentsAreListedLastFirst) {
    cdb_node *root = cdb_parse_expr("{add(1, 2, 3)}");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->op, cdb_op_call);
    EXPECT_EQ(root->left, nullptr);
    EXPECT_EQ(root->right, nullptr);
    EXPECT_EQ(root->args, nullptr);
    std::string order;
    // Each constant is appended as it is met, so the arguments 1, 2, 3 read back as "321".
    for (const cdb_arg_link *l = root->mid->args; l; l = l->next)
        order += std::to_string(l->arg->value->ival[0]);
    EXPECT_EQ(order, "321");
    EXPECT_TRUE(cdb_tree_has_call(root));
    cdb_free_tree(root);

    root = cdb_parse_expr("{count + 1}");
    ASSERT_NE(root, nullptr);
    // The counterpart without a call, so that a function that just answers true would fail.
    EXPECT_FALSE(cdb_tree_has_call(root));
    cdb_free_tree(root);
}

// A decay node wraps the array or function in its mid child and gives it a pointer type. In the
// type codes array is 3 and function is 2, with the outermost derivation in the lowest pair of
// bits: matrix is 0xF4, an array of arrays of int, and decays to 0xD4.
TEST_F(CdbParse, DecayNodes) {
    cdb_node *root = cdb_parse_expr("{matrix + 1}");
    ASSERT_NE(root, nullptr);
    const cdb_node *d = root->left;
    ASSERT_EQ(d->op, cdb_op_array_decay);
    EXPECT_EQ(d->value->type, 0xD4u); // pointer to array of 3 int
    // The outer dimension is gone after the decay, so the inner 3 comes first.
    EXPECT_EQ(d->value->dims[0], 3u);
    EXPECT_EQ(d->value->dims[1], 1u);
    EXPECT_EQ(d->value->dims[3], 1u);
    // The decayed pointer is a computed value without storage of its own, so it is not an lvalue,
    // even though it keeps the class of the array.
    EXPECT_EQ(d->value->lvalue, 0);
    EXPECT_EQ(d->value->sclass, cdb_class_extern);
    // The wrapped node keeps its undecayed type.
    EXPECT_EQ(d->mid->value->type, 0xF4u);
    cdb_free_tree(root);

    root = cdb_parse_expr("{main + 0}");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->left->op, cdb_op_function_decay);
    EXPECT_EQ(root->left->value->type, 0x94u); // pointer to function returning int
    cdb_free_tree(root);
}

// A $ name becomes a leaf with a storage class of its own. It is marked as an lvalue, so the
// parser can accept it where an object is needed, as on the left of an assignment.
TEST_F(CdbParse, RegisterLeaves) {
    cdb_node *root = cdb_parse_expr("{$r0}");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->value->sclass, cdb_class_device_register);
    EXPECT_EQ(root->value->lvalue, 1);
    cdb_free_tree(root);
}

TEST_F(CdbParse, MessagesAndColumns) {
    // The leading 1 makes the long name a misplaced token and not an undeclared identifier. With
    // 250 letters after the 18 characters of "Syntax error near ", the full message would have 268
    // characters.
    std::string long_token = "{1 " + std::string(250, 'a') + "}";
    // Columns count from 0 at the opening brace, so in {count;v} the v is at 7. A premature end
    // points at the last token read: the + at 6 in {count+}, the v at 9 in {count ? v}. A bad type
    // combination is reported at the closing parenthesis, column 11 in {(long long)count}. Text
    // without its closing brace gives the position just past its end.
    struct row {
        std::string text;
        const char *message;
        int column;
    } rows[] = {
        {"{count+}", "Premature end of C expression", 6},
        {"{count ? v}", "Premature end of C expression", 9},
        {"{\t}", "Premature end of C expression", 0},
        {"{count;v}", "Syntax error near v", 7},
        {"{count}}", "Syntax error near }", 6},
        {"{count v}", "Syntax error near v", 7},
        {"{auto}", "Syntax error near auto", 1},
        {"{count while}", "Syntax error near while", 7},
        {"{(int)count = 3}", "Syntax error near =", 12},
        {"{ip#count}", "Syntax error near count", 4},
        {"{ip#-1}", "Syntax error near -", 4},
        {"{sizeof int}", "Syntax error near int", 8},
        {"{count.red}", "Syntax error near red", 7},
        {"{count\xe9}", "Syntax error near \xe9", 6},
        {"{count $r0}", "Syntax error near $r0", 7},
        {"{add(1, 2 +)}", "Syntax error near )", 11},
        {"{add(1, nosuch)}", "Undeclared identifier nosuch", 8},
        {"{nosuch}", "Undeclared identifier nosuch", 1},
        {"{1 + nosuch * 2}", "Undeclared identifier nosuch", 5},
        {"{count.x}", "Requesting member `x' in item that is not structure or union", 7},
        {"{pt->x}", "Attempting to use -> operator on item that is not pointer", 5},
        {"{ptpp->x}", "Requesting member `x' in item that is not structure or union", 7},
        {"{ip->x}", "Requesting member `x' in item that is not structure or union", 5},
        {"{pt.z}", "`z' is not a member of the structure", 4},
        {"{nu.z}", "`z' is not a member of the union", 4},
        {"{ptp->z}", "`z' is not a member of the structure", 6},
        {"{(long long)count}", "Two or more data types in cast", 11},
        {"{1e400 + 1}", "Float constant exceeds range", 1},
        {"{$nosuch}", "Register nosuch unknown", 1},
        {"{ x", "Incomplete C expression", 3},
        {"{ }", "Empty C expression", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        // Without the reset a row that sets no message could pass on the text of the row before
        // it.
        cmd_set_error(nullptr);
        EXPECT_EQ(cdb_parse_expr(r.text.c_str()), nullptr);
        // Some rows fail after nodes exist, such as the 1 in {1 + nosuch * 2}. The caller gets a
        // null root and cannot free them, so the parser has to release them itself.
        EXPECT_EQ(cdb_node_list_count(), 0);
        EXPECT_EQ(cdb_deferred_count(), 0);
        ASSERT_NE(cmd_error_msg, nullptr);
        EXPECT_STREQ(cmd_error_msg, r.message);
        EXPECT_EQ(cdb_error_column(), r.column);
    }

    // A message near a long token is cut at 255 characters.
    cmd_set_error(nullptr);
    EXPECT_EQ(cdb_parse_expr(long_token.c_str()), nullptr);
    ASSERT_NE(cmd_error_msg, nullptr);
    std::string m = cmd_error_msg;
    // The cut leaves 255 - 18 = 237 of the 250 letters.
    EXPECT_EQ(m.size(), 255u);
    // With start position 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(m.rfind("Syntax error near aaaa", 0), 0u);
}

// Without the start-up code's call stub a call cannot run, so it does not
// parse.
using CdbParseNoStub = CdbSymTest;

// Loads its program through the plain symbol fixture. The refusal concerns calls only: after it,
// the same function name must still parse as a value, which also shows that the failed parse does
// not spoil the next one.
TEST_F(CdbParseNoStub, CallsNeedTheCallStub) {
    cprog::program p = cprog::make();
    ASSERT_TRUE(load(p));
    cmd_set_error(nullptr);
    EXPECT_EQ(cdb_parse_expr("{main()}"), nullptr);
    ASSERT_NE(cmd_error_msg, nullptr);
    EXPECT_STREQ(cmd_error_msg, "Command-line function calls aren't supported in your crt0 file");
    EXPECT_EQ(cdb_node_list_count(), 0);
    // Here main decays to a pointer and nothing has to run, so no stub is needed.
    cdb_node *root = cdb_parse_expr("{main + 1}");
    ASSERT_NE(root, nullptr);
    cdb_free_tree(root);
}

// The parse records the scope of the deepest name it used.
TEST_F(CdbParse, ScopeOfTheExpression) {
    // Set before parsing because inner is looked up from this address, which lies within its
    // block.
    at(0x104);
    cdb_node *root = cdb_parse_expr("{inner + count}");
    ASSERT_NE(root, nullptr);
    // A block-level name records both its block and the function around it.
    EXPECT_EQ(cdb_scope_block, p.b_inner);
    EXPECT_EQ(cdb_scope_func, p.main_bf);
    cdb_free_tree(root);
    root = cdb_parse_expr("{shared}");
    ASSERT_NE(root, nullptr);
    // The second parse must reset both values to -1; otherwise shared would appear tied to the
    // block left over from the parse of inner.
    EXPECT_EQ(cdb_scope_block, -1);
    EXPECT_EQ(cdb_scope_func, -1);
    cdb_free_tree(root);
}

} // namespace
