// Small helpers shared by the parse functions of the command rows.
#pragma once

// 1 when the tokens from position p are exactly the given keywords (none,
// one or two) and then the end of the line.
int cmd_words_end(int p, const char *a = nullptr, const char *b = nullptr);
// 1 when token p is present and starts with the character c.
int cmd_tok_starts(int p, char c);
// Leaves "Invalid parameter" at token p as the command error; returns 0.
int cmd_refuse_invalid(int p);
