// Helpers shared by the argument checkers' files.
#pragma once

#include <cstdint>

struct dexp_value;

// Sets the pending message and the error column.
void arg_fail(const char *msg, int col);
// Column of token p (the end of the line for an absent token).
int arg_col(int p);
void arg_set(int p, char kind);
// Evaluates token p with the current type's flags (masked when `masked`);
// the value only when the evaluator consumed the whole token.  On failure
// the error column is where the evaluator stopped.
dexp_value *arg_eval(int p, bool masked, uint32_t mask);

// Temporarily narrows token p to [skip, cut) of its text: the offset moves
// past `skip` characters and the text is ended at `cut` (-1: keep).
struct tok_narrow {
    int p, old_offset, cut_at;
    char cut_typed, cut_work;
};
void tok_narrow_begin(tok_narrow *n, int p, int skip, int cut);
void tok_narrow_end(const tok_narrow *n);
