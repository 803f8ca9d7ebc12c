// The C debugger's vocabulary: the type word, the storage classes, the
// value record that every expression node carries, the expression-tree
// node with its operation codes, and the call-argument list.
//
// Type word (the same encoding as a symbol entry's type in the load file):
//
//   31      17 16 15 14 13 12 11 10 9 8 7 6 5 4 3   0
//   [ unused ][F][ L6 ][ L5 ][ L4 ][ L3][ L2][ L1][base]
//
//   base = bits 0-3, F = the fixed-point family; levels L1..L6 are 2-bit
//   derived levels (1 pointer to, 2 function returning, 3 array of), L1
//   the outermost: 0x14 pointer to int, 0x74 array of pointers to int.
//
// Who frees what: a node owns its value record, its argument links and
// (through left, mid, right and the links) its subtrees.  Every node is
// made by cdb_new_node during a parse and recorded on the parse's node
// list; a successful parse hands the tree to the caller, who frees it
// with cdb_free_tree.
#pragma once

#include <cstdint>

using cdb_type = uint32_t;

// Base types (the bits of cdb_base_mask).
enum cdb_base_type : uint32_t {
    cdb_t_none = 0,
    cdb_t_void = 1,
    cdb_t_char = 2,
    cdb_t_short = 3,
    cdb_t_int = 4,
    cdb_t_long = 5,
    cdb_t_float = 6,
    cdb_t_double = 7,
    cdb_t_struct = 8,
    cdb_t_union = 9,
    cdb_t_enum = 10,
    cdb_t_enum_member = 11,
    cdb_t_uchar = 12,
    cdb_t_ushort = 13,
    cdb_t_uint = 14,
    cdb_t_ulong = 15,
    cdb_t_frac = 0x10000,
    cdb_t_ufrac = 0x10001,
    cdb_t_lfrac = 0x10002,
    cdb_t_ulfrac = 0x10003,
    cdb_t_accum = 0x10004,
    cdb_t_laccum = 0x10005,
};

constexpr cdb_type cdb_base_mask = 0x1000F;
constexpr cdb_type cdb_fixed_bit = 0x10000;
constexpr cdb_type cdb_level1_mask = 0x30;
constexpr int cdb_max_levels = 6;

// Derived-level codes.
enum cdb_level : uint32_t {
    cdb_level_none = 0,
    cdb_level_pointer = 1,
    cdb_level_function = 2,
    cdb_level_array = 3,
};

inline cdb_type cdb_base(cdb_type t) { return t & cdb_base_mask; }
// The derived bits (everything outside the base).
inline cdb_type cdb_derived(cdb_type t) { return t & ~cdb_base_mask; }
inline uint32_t cdb_level1(cdb_type t) { return (t & cdb_level1_mask) >> 4; }
inline bool cdb_is_pointer(cdb_type t) { return (t & cdb_level1_mask) == 0x10; }
inline bool cdb_is_function(cdb_type t) { return (t & cdb_level1_mask) == 0x20; }
inline bool cdb_is_array(cdb_type t) { return (t & cdb_level1_mask) == 0x30; }

// Classes of plain (underived) types.
bool cdb_is_integral(cdb_type t);   // char .. unsigned long, enum, enum member
bool cdb_is_one_word_int(cdb_type t); // integral but not long or unsigned long
// Objects that the L space keeps in its Y half (arrays by their elements):
// pointers, one-word integers, and floats of core 710.
bool cdb_one_word_in_l(cdb_type t);
bool cdb_is_long(cdb_type t);       // long, unsigned long
bool cdb_is_floating(cdb_type t);   // float, double
bool cdb_is_fixed(cdb_type t);      // frac .. long accum
bool cdb_is_arithmetic(cdb_type t); // integral, floating or fixed
bool cdb_is_scalar(cdb_type t);     // arithmetic or pointer

// Puts a level in front (pointer to T: code cdb_level_pointer).  A type
// that already has six levels is refused with "type has too many derived
// levels" as the command's pending error: 0, *t unchanged.
int cdb_type_add_level(cdb_type *t, uint32_t code);
// The type that a pointer, function or array of T designates (level 1
// removed); the base, fixed-point bit included, is kept.
cdb_type cdb_type_remove_level(cdb_type t);

// Storage classes (symbol entries and values share the codes).
enum cdb_storage_class : int32_t {
    cdb_class_none = 0,
    cdb_class_auto = 1,       // loc: frame offset (signed)
    cdb_class_extern = 2,     // loc: address, space: memory-space code
    cdb_class_static = 3,     // as extern
    cdb_class_register = 4,   // loc: register number
    cdb_class_argument = 9,   // loc: frame offset
    cdb_class_struct_tag = 10,
    cdb_class_union_tag = 12,
    cdb_class_typedef = 13,
    cdb_class_enum_tag = 15,
    cdb_class_enum_member = 16,
    cdb_class_register_param = 17,
    cdb_class_bit_field = 18,   // loc, space: the containing struct; tag: the member entry
    cdb_class_fixed_local = 19, // as extern
    cdb_class_block = 100,
    cdb_class_function_body = 101,
    cdb_class_end_of_struct = 102,
    cdb_class_file = 103,
    cdb_class_end_function = -1,
    cdb_class_device_register = INT32_MIN, // loc: register index, space: group index
};

// One C value.  Which words hold it depends on the type and the core (see
// cdb_arith.h); ival words are masked to the target word width.
struct cdb_value {
    double dval;
    float fval;
    uint32_t ival[3]; // least significant word first
    uint32_t loc;     // address, frame offset or register number, by sclass
    int32_t space;    // memory-space code, or register-group index
    cdb_type type;
    int32_t sclass; // cdb_storage_class
    int32_t tag;    // tag entry, bit-field member entry, or register attributes
    uint32_t dims[4];
    int16_t lvalue; // 1 when loc, space and sclass designate a target object
};

// Node operation codes: below 128 the operator's character, above it the
// token numbering of the lexer, with codes of their own for operations
// that have no token.
enum cdb_node_op : int32_t {
    cdb_op_leaf = 0,
    cdb_op_not = '!',
    cdb_op_view = '#',
    cdb_op_mod = '%',
    cdb_op_amp = '&',
    cdb_op_star = '*',
    cdb_op_plus = '+',
    cdb_op_minus = '-',
    cdb_op_dot = '.',
    cdb_op_div = '/',
    cdb_op_lt = '<',
    cdb_op_assign = '=',
    cdb_op_gt = '>',
    cdb_op_xor = '^',
    cdb_op_or = '|',
    cdb_op_complement = '~',
    cdb_op_conditional = 291,
    cdb_op_mul_assign = 292,
    cdb_op_div_assign = 293,
    cdb_op_mod_assign = 294,
    cdb_op_add_assign = 295,
    cdb_op_sub_assign = 296,
    cdb_op_shl_assign = 297,
    cdb_op_shr_assign = 298,
    cdb_op_and_assign = 299,
    cdb_op_xor_assign = 300,
    cdb_op_or_assign = 301,
    cdb_op_log_or = 302,
    cdb_op_log_and = 303,
    cdb_op_eq = 304,
    cdb_op_ne = 305,
    cdb_op_le = 306,
    cdb_op_ge = 307,
    cdb_op_shl = 308,
    cdb_op_shr = 309,
    cdb_op_sizeof = 312,
    cdb_op_arrow = 313,
    cdb_op_cast = 319,
    cdb_op_post_inc = 320,
    cdb_op_pre_inc = 321,
    cdb_op_post_dec = 322,
    cdb_op_pre_dec = 323,
    cdb_op_subscript = 324,
    cdb_op_call = 325,
    cdb_op_comma = 326,
    cdb_op_array_decay = 328,
    cdb_op_function_decay = 329,
    // A compound assignment's left operand once more, inside the operation
    // that computes the new value: it repeats the designation of the
    // operand (`ref`) that the walk evaluated first, so that a[i++] += 1
    // evaluates i++ once.
    cdb_op_lvalue_ref = 330,
};

struct cdb_node;

// One argument of a call; the list holds the last argument first.
struct cdb_arg_link {
    cdb_node *arg;
    cdb_arg_link *next;
};

struct cdb_node {
    cdb_node *left;  // binary left operand; a cast's type leaf; ?: condition
    cdb_node *mid;   // unary operand; a call's callee; ?: then-part
    cdb_node *right; // binary right operand; a cast's operand; member leaf; ?: else-part
    int32_t op;      // cdb_node_op; 0 for a leaf
    cdb_value *value; // owned by the node
    cdb_arg_link *args; // only on a call's callee
    const cdb_node *ref; // cdb_op_lvalue_ref: the operand it repeats (not owned)
    int32_t done;       // evaluated in the current walk
};

// A new node with a zeroed value record, recorded on the node list; null
// (nothing left allocated) when memory runs out.
cdb_node *cdb_new_node();
// Puts an argument in front of a callee's list; 0 when memory runs out.
int cdb_push_arg(cdb_node *callee, cdb_node *arg);
// Records a node that a reduction consumed without keeping it: freed when
// the parse succeeds (it is on the node list as well).
int cdb_defer_node(cdb_node *node);
// End of a failed parse: every node of the list is freed (value, argument
// links, node; subtrees are list nodes themselves) and both lists empty.
void cdb_nodes_parse_failed();
// End of a successful parse: the tree belongs to the caller; the deferred
// nodes are freed and both lists empty.
void cdb_nodes_parse_done();
// Nodes on the node list and on the deferred list (for checks).
int cdb_node_list_count();
int cdb_deferred_count();
// Frees a tree and everything it owns (left, mid, right, value, argument
// trees and links, node).  Null does nothing.
void cdb_free_tree(cdb_node *tree);
