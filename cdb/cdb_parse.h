// The C expression parser: the single door through which braced C text
// enters the debugger, and the node builders that its reductions call.
// Building is checking: each operator node goes through the operator
// dispatch in check mode as it is made, so a tree that parses is typed.
//
// Every node of a parse is on the parse's node list: a failed parse frees
// them all; a successful one hands the tree to the caller (cdb_free_tree)
// and frees only the nodes that reductions consumed (the deferred list).
#pragma once

#include <cstdint>

#include "cdb/cdb_value.h"

// The root of the tree of a braced expression, or null after the error
// has been set (cdb_error_column tells where).  Sets the target
// parameters of the current core and records the scope the expression
// depends on (cdb_scope_func, cdb_scope_block).
cdb_node *cdb_parse_expr(const char *text);

// The generated parser over cdb_lex: 0 when the tokens form an
// expression (the root in cdb_parse_result), 1 on any failure.
int cdb_parse();
cdb_node *cdb_parse_result();
extern cdb_node *cdb_parse_tree;
// Reports a parser message: "<message> near <token>", or "premature end
// of C expression" at the end of the text.
void cdb_parse_error(const char *message);

// Node builders of the reductions; each gives null after its message (an
// operand that is already null gives null at once).
cdb_node *cdb_make_type_node(cdb_type type);
cdb_node *cdb_make_binary_node(cdb_node *left, int32_t op, cdb_node *right);
cdb_node *cdb_make_unary_node(int32_t op, cdb_node *operand);
cdb_node *cdb_make_cond_node(cdb_node *condition, cdb_node *then_part, cdb_node *else_part);
// Hangs the argument list (last argument first) on the callee.
cdb_node *cdb_make_call_node(cdb_node *callee, cdb_arg_link *args);
cdb_node *cdb_make_member_node(cdb_node *structure, const char *name);
cdb_node *cdb_make_arrow_node(cdb_node *pointer, const char *name);

// Argument lists: each new argument goes in front.  Null when memory runs
// out (the list given is then left as it was).
cdb_arg_link *cdb_new_arg_list(cdb_node *arg);
cdb_arg_link *cdb_add_arg(cdb_arg_link *list, cdb_node *arg);
// Frees the links of a list that no callee took (not the arguments).
void cdb_free_arg_links(cdb_arg_link *list);

// Type names.  A struct, union or enum with its tag name (token
// cdb_tok_struct, cdb_tok_union or cdb_tok_enum).
cdb_node *cdb_make_tag_node(int32_t keyword, const char *name);
// A specifier followed by a list: the first specifier's leaf with the
// combined type word ("two or more data types in cast" when they do not
// combine); the list's leaf is deferred.
cdb_node *cdb_combine_specifiers(cdb_node *first, cdb_node *rest);
// A pointer declarator of `count` stars over the specifier's type, each a
// level in front ("type has too many derived levels" past six).
cdb_node *cdb_add_pointer_levels(cdb_node *spec, int count);
