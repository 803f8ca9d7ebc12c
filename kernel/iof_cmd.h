// The `input` and `output` commands: the executors of their forms and the
// helpers that their parse functions and executors share.
#pragma once

#include "kernel/cmd_table.h"

int cmd_output_run(const char *line);
int cmd_output_run_off(const char *line);
int cmd_output_run_file(const char *line);
int cmd_input_run(const char *line);
int cmd_input_run_off(const char *line);
int cmd_input_run_file(const char *line);
int cmd_input_run_term(const char *line);

// "#n" with n a positive decimal at token p: 1 (n in the token's first
// value), 0 when the token is not of that form.
int iof_hash_number(int p);
// Index of a trace target word: 0 history, 1 ehistory, 2 dhistory,
// 3 dsp_trace_buffer; -1 for any other word.
int iof_trace_word(const char *word);
