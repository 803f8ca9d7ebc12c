// Services that the argument checkers and the command line use of their
// neighbours: the source-line parser and help printer of the debugger
// commands, the C debugger's parser, and the one-line assembler.
#pragma once

#include <cstdint>

// Debugger commands.
// Accepts a source-line reference at token `pos` (kind 'p', address and
// space written); 0 with "Invalid line number" pending otherwise.
int src_parse_line_token(int pos);
void cmd_help_show_topic(const char *topic);
void cmd_help_list_commands();
// Moves the source or assembly display by `lines` (0x7fff: current line).
void src_show_current_line(int lines);
// The scroll range and first line of the source or assembly display; 0
// when there is none.
int src_view_scroll(int *range, int *position);

// C debugger.
struct cdb_node;
cdb_node *cdb_parse_expr(const char *text);
bool cdb_tree_has_call(const cdb_node *tree);
void cdb_free_tree(cdb_node *tree);
int cdb_error_column();
void cdb_set_error(const char *message);
void cdb_set_quiet(int flag);

// One-line assembler: the result of the last assembled line.
struct asm_result_t {
    int32_t status; // words produced; 0 empty or comment; -1 error
    uint32_t word0, word1, word2;
    const char *message; // valid when status is -1
    uint32_t extra_count;
    uint32_t extra_words[8];
};
extern asm_result_t asm_result;
void asm_assemble_line(const char *line, uint32_t location);
