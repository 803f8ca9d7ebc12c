// STAND-IN, to be replaced by the source-line and symbol tasks: source
// line references, symbol lookups for the expression evaluator and the
// source display.  No references resolve; the display does nothing.
#include "asm/dexp.h"
#include "asm/dexp_link.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_tokens.h"

int src_parse_line_token(int pos) {
    (void)pos;
    cmd_set_error("Invalid line number");
    return 0;
}

int src_line_to_address(const char *, dexp_value *, uint32_t *) {
    return 0;
}
int coff_lookup_symbol(const char *, dexp_value *) {
    return 0;
}
void src_show_current_line(int) {}
