// The entry of the C expression parser and its message report.  One parse
// runs at a time; everything it made is freed when it fails, and on
// success only the tree survives, owned by the caller.
#include "cdb/cdb_parse.h"

#include "cdb/cdb_lex.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"

cdb_node *cdb_parse_expr(const char *text) {
    cdb_set_target_params();
    cdb_scope_block = -1;
    cdb_scope_func = -1;
    if (!cdb_lex_begin(text)) return nullptr;
    if (cdb_parse() != 0 || !cdb_parse_result()) {
        cdb_nodes_parse_failed();
        return nullptr;
    }
    cdb_node *root = cdb_parse_result();
    cdb_nodes_parse_done();
    return root;
}

// Cut at 255 characters, like every message of the C debugger.
void cdb_parse_error(const char *message) {
    const char *token = cdb_token_text();
    if (*token)
        cdb_set_errorf("%s near %s", message, token);
    else
        cdb_set_error("premature end of C expression");
}
