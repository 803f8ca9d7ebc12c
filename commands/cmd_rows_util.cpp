// Helpers of the parse functions: keyword sequences, first characters and
// the refusal messages.
#include "commands/cmd_rows_util.h"

#include "kernel/cmd_args.h"
#include "kernel/cmd_args_internal.h"
#include "kernel/cmd_tokens.h"

int cmd_words_end(int p, const char *a, const char *b) {
    if (a) {
        if (!cmd_arg_keyword(p, a)) return 0;
        p++;
    }
    if (b) {
        if (!cmd_arg_keyword(p, b)) return 0;
        p++;
    }
    return cmd_expect_end(p);
}

int cmd_tok_starts(int p, char c) {
    return p >= 1 && p <= cmd_tok->count && tok_work(p)[0] == c;
}

int cmd_refuse_invalid(int p) {
    arg_fail("Invalid parameter", arg_col(p));
    return 0;
}
