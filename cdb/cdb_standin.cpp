// STAND-IN, to be deleted by the C-debugger task: a provisional C
// expression parser that checks only the braces and notes whether the
// text calls a function (a name followed by "(").
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_tokens.h"

struct cdb_node {
    bool has_call;
};

static int error_column;
static int quiet;

cdb_node *cdb_parse_expr(const char *text) {
    error_column = 0;
    size_t n = strlen(text);
    if (n < 2 || text[0] != '{' || text[n - 1] != '}') {
        error_column = static_cast<int>(n);
        cdb_set_error("syntax error: expression must be in braces");
        return nullptr;
    }
    bool call = false;
    for (size_t i = 1; i + 1 < n; i++) {
        if (text[i] != '(') continue;
        size_t j = i;
        while (j > 1 && text[j - 1] == ' ')
            j--;
        if (j > 1 && (isalnum(static_cast<unsigned char>(text[j - 1])) || text[j - 1] == '_'))
            call = true;
    }
    auto *node = static_cast<cdb_node *>(calloc(1, sizeof(cdb_node)));
    if (node) node->has_call = call;
    return node;
}

bool cdb_tree_has_call(const cdb_node *tree) {
    return tree && tree->has_call;
}
void cdb_free_tree(cdb_node *tree) {
    free(tree);
}
int cdb_error_column() {
    return error_column;
}
void cdb_set_quiet(int flag) {
    quiet = flag;
}

void cdb_set_error(const char *message) {
    if (quiet || !message) return;
    char text[256];
    size_t n = strnlen(message, sizeof text - 1);
    memcpy(text, message, n);
    text[n] = 0;
    text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
    cmd_set_error(text);
}
