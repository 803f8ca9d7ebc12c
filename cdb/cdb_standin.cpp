// STAND-IN, to be deleted by the C-debugger task that builds the parser: a
// provisional C expression parser that checks only the braces and notes
// whether the text calls a function (a name followed by "("), which makes
// the tree a call node.
#include <cctype>
#include <cstring>

#include "cdb/cdb_util.h"
#include "cdb/cdb_value.h"
#include "kernel/cmd_neighbours.h"

static int error_column;

static bool text_has_call(const char *text, size_t n) {
    for (size_t i = 1; i + 1 < n; i++) {
        if (text[i] != '(') continue;
        size_t j = i;
        while (j > 1 && text[j - 1] == ' ')
            j--;
        if (j > 1 && (isalnum(static_cast<unsigned char>(text[j - 1])) || text[j - 1] == '_'))
            return true;
    }
    return false;
}

cdb_node *cdb_parse_expr(const char *text) {
    error_column = 0;
    cdb_set_target_params();
    size_t n = strlen(text);
    if (n < 2 || text[0] != '{' || text[n - 1] != '}') {
        error_column = static_cast<int>(n);
        cdb_set_error("syntax error: expression must be in braces");
        return nullptr;
    }
    cdb_node *root = cdb_new_node();
    if (root && text_has_call(text, n)) {
        cdb_node *callee = cdb_new_node();
        if (!callee) {
            cdb_nodes_parse_failed();
            return nullptr;
        }
        root->op = cdb_op_call;
        root->mid = callee;
    }
    if (!root) {
        cdb_nodes_parse_failed();
        return nullptr;
    }
    cdb_nodes_parse_done();
    return root;
}

bool cdb_tree_has_call(const cdb_node *tree) {
    if (!tree) return false;
    if (tree->op == cdb_op_call) return true;
    if (cdb_tree_has_call(tree->left) || cdb_tree_has_call(tree->mid) || cdb_tree_has_call(tree->right))
        return true;
    for (const cdb_arg_link *l = tree->args; l; l = l->next)
        if (cdb_tree_has_call(l->arg)) return true;
    return false;
}

int cdb_error_column() {
    return error_column;
}
