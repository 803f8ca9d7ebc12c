// The unary operators & * + - ~ ! and the increments.
//
// & takes the address of a memory object or a function (never of a
// register variable, a bit field or a device register); * designates the
// object a pointer points at, read only when something fetches it.  ++
// and -- add one element to a pointer and one unit of the lowest word to
// any other value (1.0 to a float), so a frac grows by its smallest step.
#include "cdb/cdb_arith.h"
#include "cdb/cdb_convert.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_operand.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_util.h"

namespace {

// Check of + - ~: the operand promoted, its type the node's.
int promoted(cdb_node **operand, cdb_node *node, bool ok, const char *message) {
    if (!ok) {
        cdb_set_error(message);
        return 0;
    }
    if (!cdb_promote(operand)) return 0;
    // Read through the operand link after the promotion, which was handed that link, so the node
    // gets the promoted type and not the original one.
    cdb_copy_type(node->value, (*operand)->value);
    return 1;
}

// The constant one of a value's type (int for a pointer).
cdb_value one_of(const cdb_value *v) {
    // Zeroed first, so lvalue stays 0 and the constant designates no target object when the
    // arithmetic fetches it.
    cdb_value one{};
    one.type = cdb_is_pointer(v->type) ? cdb_type(cdb_t_int) : v->type;
    // Fills the split words, the single and the double alike, so the caller need not know which of
    // them the current core's addition reads.
    if (cdb_is_floating(v->type)) {
        one.ival[0] = 8192;
        one.ival[1] = 0x400000;
        one.fval = 1.0f;
        one.dval = 1.0;
    } else {
        one.ival[0] = 1;
    }
    return one;
}

// Shared body of ++ and --: fetches v, computes the neighbouring value in a separate record and
// writes it back to the object v designates. A failed fetch or computation returns 0 before
// anything is stored.
int step(cdb_value *v, bool up) {
    if (!cdb_fetch_value(v)) return 0;
    cdb_value one = one_of(v);
    cdb_value sum = *v;
    if (cdb_is_pointer(v->type)) {
        if (!(up ? cdb_pointer_offset(v, &one, &sum) : cdb_pointer_minus(v, &one, &sum))) return 0;
        // Just the address word is taken over; ival[1], the memory space of the pointer, stays as
        // fetched.
        v->ival[0] = sum.ival[0];
    } else {
        if (!(up ? cdb_add_values(v, &one, &sum) : cdb_sub_values(v, &one, &sum))) return 0;
        cdb_copy_words(v, &sum);
    }
    // v already holds the new words here, so after a failed store it may differ from the target
    // object.
    return cdb_store_value(v);
}

// One operator: up selects adding or subtracting, post selects whether the node gets the words
// from before or after the step, and name goes into the check messages.
struct incdec_row {
    int32_t op;
    const char *name;
    bool up;
    bool post;
};

constexpr incdec_row incdec_rows[] = {
    {.op = cdb_op_post_inc, .name = "post-increment", .up = true, .post = true},
    {.op = cdb_op_pre_inc, .name = "pre-increment", .up = true, .post = false},
    {.op = cdb_op_post_dec, .name = "post-decrement", .up = false, .post = true},
    {.op = cdb_op_pre_dec, .name = "pre-decrement", .up = false, .post = false},
};

} // namespace

int cdb_increment(cdb_value *v) {
    return step(v, true);
}

int cdb_decrement(cdb_value *v) {
    return step(v, false);
}

// Check mode validates the operand and gives the node its type, changing nothing on the target;
// the other mode performs the step and fills the node's words.
int cdb_incdec_op(cdb_node **operand, int32_t op, cdb_node *node, int mode) {
    const incdec_row *row = nullptr;
    for (const incdec_row &r : incdec_rows)
        if (r.op == op) row = &r;
    if (!row) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    cdb_value *v = (*operand)->value;
    if (mode == cdb_check_mode) {
        // An array can designate an object and still not be assigned to, so it gets the lvalue
        // message. A struct object passes this test and is refused by the scalar test below.
        if (v->lvalue != 1 || cdb_is_array(v->type)) {
            cdb_set_errorf("operand to %s not an lvalue", row->name);
            return 0;
        }
        if (!cdb_is_scalar(v->type)) {
            cdb_set_errorf("operand to %s not scalar type", row->name);
            return 0;
        }
        cdb_copy_type(node->value, v);
        return 1;
    }
    // The old words must reach the node before the step, because the step overwrites v. With an
    // int i of 5, i++ yields 5 and leaves 6 in the object, while ++i yields 6.
    if (row->post) {
        if (!cdb_fetch_value(v)) return 0;
        cdb_copy_words(node->value, v);
        return row->up ? cdb_increment(v) : cdb_decrement(v);
    }
    if (!(row->up ? cdb_increment(v) : cdb_decrement(v))) return 0;
    // The result comes from v fetched again after the store, not from the computed sum.
    if (!cdb_fetch_value(v)) return 0;
    cdb_copy_words(node->value, v);
    return 1;
}

// Delivers a pointer's words, address in ival[0] and space in ival[1], the same pair that
// cdb_deref_op reads back. The result's type is not set here; cdb_address_op does that in its
// check.
int cdb_object_address(const cdb_value *object, cdb_value *result) {
    switch (object->sclass) {
    case cdb_class_extern:
    case cdb_class_static:
    case cdb_class_fixed_local:
        result->ival[0] = object->loc;
        result->ival[1] = uint32_t(object->space);
        return 1;
    case cdb_class_auto:
    case cdb_class_argument: {
        int32_t space = 0;
        uint32_t address = 0;
        // The offset is signed, hence the cast. Address and space go to locals first, so the
        // result stays untouched when the frame lookup fails.
        if (!cdb_auto_address(object->space, int32_t(object->loc), &space, &address)) return 0;
        result->ival[0] = address;
        result->ival[1] = uint32_t(space);
        return 1;
    }
    // For objects other than functions, the check in cdb_address_op has already refused register
    // variables, bit fields and device registers.
    default:
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
}

int cdb_address_op(cdb_node **operand, int32_t, cdb_node *node, int mode) {
    const cdb_value *v = (*operand)->value;
    // Uses the operand's designation alone; its contents are not fetched.
    if (mode != cdb_check_mode) return cdb_object_address(v, node->value);
    const int32_t c = v->sclass;
    // A function has an address without being an lvalue, so the class and lvalue tests are skipped
    // for it.
    if (!cdb_is_function(v->type)) {
        if (c == cdb_class_register || c == cdb_class_register_param) {
            cdb_set_error("operand of unary & invalid since it is in a register");
            return 0;
        }
        if (v->lvalue != 1 || c == cdb_class_bit_field || c == cdb_class_device_register) {
            cdb_set_error("operand of unary & invalid");
            return 0;
        }
    }
    cdb_copy_type(node->value, v);
    // Int, 0x4, becomes pointer to int, 0x14. An operand that already has six derived levels fails
    // here with the error set by cdb_type_add_level.
    return cdb_type_add_level(&node->value->type, cdb_level_pointer);
}

int cdb_deref_op(cdb_node **operand, int32_t, cdb_node *node, int mode) {
    cdb_value *p = (*operand)->value, *v = node->value;
    if (mode == cdb_check_mode) {
        // Void has no object to designate, so 0x11, pointer to void, is refused; 0x51, pointer to
        // pointer to void, passes because removing a level leaves 0x11.
        if (!cdb_is_pointer(p->type) || cdb_type_remove_level(p->type) == cdb_t_void) {
            cdb_set_error("operand of unary * invalid");
            return 0;
        }
        cdb_copy_type(v, p);
        v->type = cdb_type_remove_level(p->type);
        v->lvalue = 1;
        // A pointer carries a final address and space, which is what loc and space mean for an
        // extern object. This also lets &*p return p's own words through cdb_object_address.
        v->sclass = cdb_class_extern;
        return 1;
    }
    if (!cdb_fetch_value(p)) return 0;
    v->loc = p->ival[0];
    v->space = int32_t(p->ival[1]);
    return 1;
}

int cdb_plus_op(cdb_node **operand, int32_t, cdb_node *node, int mode) {
    if (mode == cdb_check_mode)
        return promoted(operand, node, cdb_is_arithmetic((*operand)->value->type), "operand of unary + invalid");
    if (!cdb_fetch_value((*operand)->value)) return 0;
    cdb_copy_words(node->value, (*operand)->value);
    return 1;
}

int cdb_minus_op(cdb_node **operand, int32_t, cdb_node *node, int mode) {
    if (mode == cdb_check_mode)
        return promoted(operand, node, cdb_is_arithmetic((*operand)->value->type), "operand of unary - invalid");
    return cdb_negate((*operand)->value, node->value);
}

int cdb_complement_op(cdb_node **operand, int32_t, cdb_node *node, int mode) {
    if (mode == cdb_check_mode)
        return promoted(operand, node, cdb_is_integral((*operand)->value->type), "operand of unary ~ invalid");
    return cdb_complement((*operand)->value, node->value);
}

int cdb_not_op(cdb_node **operand, int32_t, cdb_node *node, int mode) {
    if (mode == cdb_check_mode) {
        if (!promoted(operand, node, cdb_is_scalar((*operand)->value->type), "operand of unary ! invalid"))
            return 0;
        // The answer is an int whatever the operand was, so the type, tag and dimensions taken
        // over by promoted are replaced.
        node->value->type = cdb_t_int;
        node->value->tag = 0;
        for (uint32_t &d : node->value->dims)
            d = 1;
        return 1;
    }
    return cdb_not((*operand)->value, node->value);
}

int cdb_complement(cdb_value *v, cdb_value *result) {
    if (!cdb_fetch_value(v)) return 0;
    // Host words are wider than target words, so the complement is masked: with a 24-bit word, ~5
    // gives 0xFFFFFA.
    const uint32_t m = cdb_params.word_mask;
    if (cdb_is_one_word_int(v->type)) {
        result->ival[0] = ~v->ival[0] & m;
        result->ival[1] = 0;
    } else if (cdb_is_long(v->type)) {
        result->ival[0] = ~v->ival[0] & m;
        // A long is a single word on the one-word cores, so its second word must stay 0 there.
        result->ival[1] = cdb_core_one_word() ? 0 : ~v->ival[1] & m;
    } else {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    result->ival[2] = 0;
    return 1;
}

// Zero as the truth test of && and || sees it.
int cdb_not(cdb_value *v, cdb_value *result) {
    // cdb_value_is_zero returns 0 both for a nonzero value and for a failed fetch. Fetching here
    // first keeps a failure from being reported as the result 0.
    if (!cdb_fetch_value(v)) return 0;
    if (!cdb_is_scalar(v->type)) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    result->ival[0] = cdb_value_is_zero(v) ? 1 : 0;
    result->ival[1] = 0;
    result->ival[2] = 0;
    return 1;
}
