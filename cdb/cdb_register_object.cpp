// C objects in registers: register variables (the register that the
// debug information numbers, named by the variable's type) and device
// registers named with "$" in an expression.  A register variable of an
// outer frame lives where an inner frame's prologue saved the register.  A register crosses the
// kernel's access layer as three words r0, r1, r2 (accumulators: low
// part, high part, extension).
//
// A named register's type comes from its name, else from its width bits:
//   cnt*, cyc*, ictr*       unsigned int
//   r<digit>...             pointer to unsigned int
//   d<digit>, .d, .x        double      d<digit>.s   float
//   others                  unsigned int, or unsigned long when wide
#include <bit>
#include <cctype>
#include <cstring>

#include "cdb/cdb_frame.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_object_access.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "cdb/cdb_value.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

// 715 keeps a second word for these.
bool is_715_wide_int(cdb_type t) {
    return t == cdb_t_int || t == cdb_t_uint || t == cdb_t_enum || t == cdb_t_enum_member;
}

// Bounds-checks a group and register number against the current device type and gives the table
// entry, or null when no device type is set, the group has no register table, or either number is
// out of range. The sign test on reg comes before the unsigned cast, which would turn a negative
// number into a huge one.
const reg_desc *desc_of(int group, int reg) {
    if (!cur_dev_type || group < 0 || group >= cur_dev_type->group_count) return nullptr;
    const periph_ops *ops = cur_dev_type->groups[group].ops;
    if (!ops || !ops->reg_table || reg < 0 || uint32_t(reg) >= ops->reg_count) return nullptr;
    return &ops->reg_table[reg];
}

// Clears the three words before any test, so a caller sees zeros rather than stack garbage after a
// failure. A failure has already been reported when this returns false; callers just pass it on.
bool read_register(int group, int reg, uint32_t r[3]) {
    r[0] = r[1] = r[2] = 0;
    // The tests short-circuit, so dev_reg_read runs only with a device state present and a
    // register the table knows.
    if (!cur_dev_state || !desc_of(group, reg) ||
        !dev_reg_read(cur_dev_state->dev_num, group, reg, r)) {
        cdb_error("unable to read register");
        return false;
    }
    return true;
}

// Takes the same path as read_register, with the same checks before the device is touched. The
// words must already be in register layout, as variable_to_words or named_to_words leaves them.
bool write_register(int group, int reg, const uint32_t r[3]) {
    if (!cur_dev_state || !desc_of(group, reg) ||
        !dev_reg_write(cur_dev_state->dev_num, group, reg, r)) {
        cdb_error("unable to write register");
        return false;
    }
    return true;
}

// The register that holds a register variable; false after the report.
bool variable_register(const char *name, int *group, int *reg) {
    // The name comes from cdb_register_name, not from the user, so a failed lookup is an internal
    // error here, while cdb_register_node reports one as a user error.
    if (!cur_dev_type || !dev_reg_find_in(cur_dev_type, name, group, reg)) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return false;
    }
    return true;
}

// With an outer frame selected, the stack slot where a function it called
// saved the register (the nearest such function holds the frame's value);
// null for the innermost frame or a register no inner frame saved.
const cdb_saved_register *saved_slot(const char *name) {
    const cdb_frame *selected = cdb_selected_frame();
    if (!selected) return nullptr;
    // The walk starts one frame inside the selected one and moves inward, so the first match is
    // the save made closest to the selected frame. Saves further in may hold values that later
    // functions had put in the register.
    for (const cdb_frame *f = selected->inner; f; f = f->inner)
        for (const cdb_saved_register *r = f->saved_regs; r; r = r->next)
            if (strncmp(r->name, name, 5) == 0) return r;
    return nullptr;
}

// Reads or writes the variable in its slot as a memory object of its type.
int access_saved(cdb_value *v, const cdb_saved_register &slot, int (*access)(cdb_value *)) {
    // Works on a copy so that the variable itself keeps its register class, number and type; only
    // the value words travel back. For a store, the copy also carries the new value in.
    cdb_value m = *v;
    m.sclass = cdb_class_extern;
    m.loc = slot.address;
    m.space = slot.space;
    m.lvalue = 1;
    const int ok = access(&m);
    for (int k = 0; k < 3; k++)
        v->ival[k] = m.ival[k];
    v->dval = m.dval;
    v->fval = m.fval;
    return ok;
}

// Joins two target words into the bits of a float, masking each first so stray high bits of the
// low word cannot reach the high half. With a word_mask of 0xffff, low 0x0000 and high 0x3f80 give
// 0x3f800000, which is 1.0f.
uint32_t float_bits_of_halves(uint32_t low, uint32_t high) {
    const uint32_t m = cdb_params.word_mask;
    return ((high & m) << 16) | (low & m);
}

// The high word carries sign and exponent: low 0 and high 0x3ff00000 give 1.0. The cast to 64 bits
// must precede the shift, as shifting a 32-bit value by 32 is undefined.
double double_of_halves(uint32_t low, uint32_t high) {
    return std::bit_cast<double>((uint64_t(high) << 32) | low);
}

// Register words -> value words of a register variable; false for a type
// no register holds.
bool variable_from_words(cdb_value *v, const uint32_t r[3]) {
    const cdb_type t = v->type;
    const int32_t core = cdb_params.case_id;
    if (cdb_is_pointer(t)) {
        // A pointer value is an address in ival[0] and a memory space in ival[1]. The register
        // holds only the address, so the space is filled in from the current data space, except on
        // 715, where it is 0.
        v->ival[0] = r[0] & cdb_params.addr_mask;
        v->ival[1] = core == 715 ? 0 : uint32_t(cdb_data_space());
        return true;
    }
    if (cdb_is_one_word_int(t)) {
        v->ival[0] = r[0];
        v->ival[1] = core == 715 && is_715_wide_int(t) ? r[1] : 0;
        return true;
    }
    switch (t) {
    case cdb_t_long:
    case cdb_t_ulong:
        v->ival[0] = r[0];
        // On 710 a long fits in one word, so whatever the access layer returned in r[1] is
        // dropped.
        v->ival[1] = core == 710 ? 0 : r[1];
        return true;
    case cdb_t_frac:
    case cdb_t_ufrac:
        v->ival[0] = r[0];
        return true;
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
    case cdb_t_accum:
        v->ival[0] = r[0];
        v->ival[1] = r[1];
        return true;
    case cdb_t_laccum:
        v->ival[0] = r[0];
        v->ival[1] = r[1];
        v->ival[2] = r[2];
        return true;
    case cdb_t_float:
    case cdb_t_double:
        // On 24-bit cores the two words stay raw in ival. The other cores convert to a host
        // number: fval or dval on 32-bit cores, and fval for both types on the rest, where a
        // double is also kept in single precision.
        if (cdb_core_24bit()) {
            v->ival[0] = r[0];
            v->ival[1] = r[1];
        } else if (cdb_core_32bit()) {
            if (t == cdb_t_float) v->fval = std::bit_cast<float>(r[0]);
            else v->dval = double_of_halves(r[0], r[1]);
        } else {
            v->fval = std::bit_cast<float>(float_bits_of_halves(r[0], r[1]));
        }
        return true;
    default:
        return false;
    }
}

// Value words -> register words (the inverse of variable_from_words).
bool variable_to_words(const cdb_value *v, uint32_t r[3]) {
    const cdb_type t = v->type;
    const int32_t core = cdb_params.case_id;
    // Words that the type does not use are written as zero, so they must be cleared before the
    // type is looked at.
    r[0] = r[1] = r[2] = 0;
    if (cdb_is_pointer(t)) {
        r[0] = v->ival[0] & cdb_params.addr_mask;
        return true;
    }
    if (cdb_is_one_word_int(t)) {
        r[0] = v->ival[0];
        if (core == 715 && is_715_wide_int(t)) r[1] = v->ival[1];
        return true;
    }
    switch (t) {
    case cdb_t_long:
    case cdb_t_ulong:
        r[0] = v->ival[0];
        r[1] = core == 710 ? 0 : v->ival[1];
        return true;
    case cdb_t_frac:
    case cdb_t_ufrac:
        r[0] = v->ival[0];
        return true;
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
    case cdb_t_accum:
        r[0] = v->ival[0];
        r[1] = v->ival[1];
        return true;
    case cdb_t_laccum:
        r[0] = v->ival[0];
        r[1] = v->ival[1];
        r[2] = v->ival[2];
        return true;
    case cdb_t_float:
    case cdb_t_double:
        if (cdb_core_24bit()) {
            r[0] = v->ival[0];
            r[1] = v->ival[1];
        } else if (cdb_core_32bit() && t == cdb_t_float) {
            r[0] = std::bit_cast<uint32_t>(v->fval);
        } else if (cdb_core_32bit()) {
            uint64_t bits = std::bit_cast<uint64_t>(v->dval);
            r[0] = uint32_t(bits);
            r[1] = uint32_t(bits >> 32);
        } else {
            uint32_t bits = std::bit_cast<uint32_t>(v->fval);
            // The inverse of float_bits_of_halves: 1.0f is 0x3f800000, so r[0] becomes 0x0000 and
            // r[1] 0x3f80.
            r[0] = bits & 0xffff;
            r[1] = bits >> 16;
        }
        return true;
    default:
        return false;
    }
}

// Register words -> value words of a named register.
bool named_from_words(cdb_value *v, const uint32_t w[3]) {
    const cdb_type t = v->type;
    const bool is_710 = cdb_params.case_id == 710;
    if (cdb_is_pointer(t)) {
        v->ival[0] = w[0];
        v->ival[1] = uint32_t(cdb_data_space());
        return true;
    }
    switch (t) {
    case cdb_t_int:
    case cdb_t_enum:
    case cdb_t_enum_member:
    case cdb_t_uint:
        v->ival[0] = w[0];
        v->ival[1] = 0;
        return true;
    case cdb_t_long:
    case cdb_t_ulong:
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
        v->ival[0] = w[0];
        v->ival[1] = w[1];
        return true;
    case cdb_t_frac:
    case cdb_t_ufrac:
        v->ival[0] = w[0];
        return true;
    case cdb_t_accum:
        // In a named register an accum is the high part and the extension, w[1] and w[2]; a
        // register variable of that type uses r[0] and r[1] instead. A long accum takes in the low
        // part as well.
        v->ival[0] = w[1];
        v->ival[1] = w[2];
        return true;
    case cdb_t_laccum:
        v->ival[0] = w[0];
        v->ival[1] = w[1];
        v->ival[2] = w[2];
        return true;
    case cdb_t_float:
        // Floating types are accepted in named registers on 710 only; elsewhere the false return
        // makes the caller report an internal error.
        if (!is_710) return false;
        v->fval = std::bit_cast<float>(w[0]);
        return true;
    case cdb_t_double:
        if (!is_710) return false;
        // The flag that cdb_register_node left in tag tells whether the register holds the
        // three-word extended format or a plain two-word double.
        v->dval = (uint32_t(v->tag) & cdb_reg_extended) ? cdb_ext_to_double(w) : double_of_halves(w[0], w[1]);
        return true;
    default:
        return false;
    }
}

// The inverse of named_from_words. Unused words go out as zero, and a pointer's memory space in
// ival[1] is not written, since the register has no room for it.
bool named_to_words(const cdb_value *v, uint32_t w[3]) {
    const cdb_type t = v->type;
    const bool is_710 = cdb_params.case_id == 710;
    w[0] = w[1] = w[2] = 0;
    if (cdb_is_pointer(t)) {
        w[0] = v->ival[0];
        return true;
    }
    switch (t) {
    case cdb_t_int:
    case cdb_t_enum:
    case cdb_t_enum_member:
    case cdb_t_uint:
    case cdb_t_frac:
    case cdb_t_ufrac:
        w[0] = v->ival[0];
        return true;
    case cdb_t_long:
    case cdb_t_ulong:
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
        w[0] = v->ival[0];
        w[1] = v->ival[1];
        return true;
    case cdb_t_accum:
        // Storing an accum also clears the low part, because w[0] keeps the zero set above.
        w[1] = v->ival[0];
        w[2] = v->ival[1];
        return true;
    case cdb_t_laccum:
        w[0] = v->ival[0];
        w[1] = v->ival[1];
        w[2] = v->ival[2];
        return true;
    case cdb_t_float:
        if (!is_710) return false;
        w[0] = std::bit_cast<uint32_t>(v->fval);
        return true;
    case cdb_t_double:
        if (!is_710) return false;
        if (uint32_t(v->tag) & cdb_reg_extended) {
            cdb_double_to_ext(v->dval, w);
        } else {
            uint64_t bits = std::bit_cast<uint64_t>(v->dval);
            w[0] = uint32_t(bits);
            w[1] = uint32_t(bits >> 32);
        }
        return true;
    default:
        return false;
    }
}

// Tells whether a 712 register packs two value words into one register word. It relies on tag
// holding register flags, which is so for nodes built by cdb_register_node.
bool two_word_register(const cdb_value *v) {
    return cdb_params.case_id == 712 && (uint32_t(v->tag) & cdb_reg_two_words);
}

// Only the name is folded to lower case, so prefix must be given in lower case. A name shorter
// than the prefix fails at its terminating null, before anything past it is read.
bool name_starts(const char *name, const char *prefix) {
    for (; *prefix; name++, prefix++)
        if (tolower(static_cast<unsigned char>(*name)) != *prefix) return false;
    return true;
}

// The type of a named register; 0 after an internal-error report.
cdb_type named_type(const char *name, uint32_t flags) {
    // The name rules come before the width rules, so a counter is an unsigned int whatever its
    // width bits say.
    if (name_starts(name, "cnt") || name_starts(name, "cyc") || name_starts(name, "ictr"))
        return cdb_t_uint;
    const bool digit = isdigit(static_cast<unsigned char>(name[1])) != 0;
    // The pointer level sits above the low four bits, which hold the base type.
    if (name_starts(name, "r") && digit) return cdb_t_uint | (cdb_type(cdb_level_pointer) << 4);
    if (name_starts(name, "d") && digit) {
        const char *rest = name + 2;
        // "d0" and "d0.x" give double and "d0.s" float. Any other text after the digit falls
        // through to the width rules.
        if (!*rest || name_starts(rest, ".d") || name_starts(rest, ".x")) return cdb_t_double;
        if (name_starts(rest, ".s")) return cdb_t_float;
    }
    uint32_t narrow = 0, wide = 0;
    switch (cdb_params.case_id) {
    case 711:
    case 713:
    case 714:
    case 715:
    case 716:
        narrow = 0xf0000000;
        wide = 0x0f200000;
        break;
    case 709:
    case 712:
        narrow = 0xfc000000;
        wide = 0x03b00000;
        break;
    case 710:
        break;
    default:
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    // The narrow bits win when both kinds are set. On 710 both masks stay 0, so registers not
    // typed by name become unsigned int.
    if (flags & narrow) return cdb_t_uint;
    if (flags & wide) return cdb_t_ulong;
    return cdb_t_uint;
}

} // namespace

// Narrows the extended format to a double: sign in bit 31 of w[2], exponent in its low 11 bits,
// mantissa in w[1] and w[0] with an explicit leading one in bit 31 of w[1]. That bit is masked
// off, as a double implies it, and the low 11 bits of w[0] are cut without rounding. For w = {0,
// 0x80000000, 0x3ff}, high is 0x3ff00000 and low is 0, which is 1.0.
double cdb_ext_to_double(const uint32_t w[3]) {
    uint32_t low = (w[0] >> 11) | (w[1] << 21);
    uint32_t high = ((w[1] & 0x7fffffff) >> 11) | ((w[2] & 0x7ff) << 20) | (w[2] & 0x80000000);
    return double_of_halves(low, high);
}

// Widens a double, losing no fraction bits. For -1.5 the high word is 0xbff80000 and the low word
// 0, which gives w[2] = 0x800003ff, w[1] = 0xc0000000 and w[0] = 0.
void cdb_double_to_ext(double x, uint32_t w[3]) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const auto high = uint32_t(bits >> 32), low = uint32_t(bits);
    w[2] = (high & 0x80000000) | ((high >> 20) & 0x7ff);
    // The leading one that a double leaves implicit is made explicit here; zero has none, so its
    // mantissa stays 0.
    w[1] = ((high & 0xfffff) << 11) | (low >> 21) | (x != 0.0 ? 0x80000000 : 0);
    w[0] = low << 11;
}

// Combines the table's kept attribute bits with access flags. An unknown register gives 0, the
// same as one without restrictions, so callers that care must look the register up first.
uint32_t cdb_register_flags(int group, int reg) {
    const reg_desc *d = desc_of(group, reg);
    if (!d) return 0;
    uint32_t flags = d->attrs & cdb_reg_kept;
    // Either program-access attribute marks the register as memory mapped; having just one of them
    // also limits it to that direction.
    switch (d->attrs & (reg_attr_prog_read | reg_attr_prog_write)) {
    case reg_attr_prog_read:
        flags |= cdb_reg_read_only | cdb_reg_memory_mapped;
        break;
    case reg_attr_prog_write:
        flags |= cdb_reg_write_only | cdb_reg_memory_mapped;
        break;
    case reg_attr_prog_read | reg_attr_prog_write:
        flags |= cdb_reg_memory_mapped;
        break;
    default:
        break;
    }
    return flags;
}

int cdb_read_register_variable(cdb_value *v) {
    const char *name = cdb_register_name(v->type, int32_t(v->loc));
    if (!name) return 0;
    // The saved slot must be tried before the device, because the live register belongs to the
    // innermost frame and may since have been reused.
    if (const cdb_saved_register *saved = saved_slot(name)) return access_saved(v, *saved, cdb_fetch_value);
    int group = 0, reg = 0;
    if (!variable_register(name, &group, &reg)) return 0;
    uint32_t r[3];
    if (!read_register(group, reg, r)) return 0;
    // variable_from_words sets only the words its type uses; a frac, for one, leaves ival[1] and
    // ival[2] alone, so old contents are cleared first.
    v->ival[0] = v->ival[1] = v->ival[2] = 0;
    if (!variable_from_words(v, r)) cdb_internal_error(cdb_module_eval, __LINE__);
    return 1;
}

// Follows the same route as the read: the stack slot if an inner frame saved the register,
// otherwise the device. A write to a slot leaves the live register as it is.
int cdb_write_register_variable(cdb_value *v) {
    const char *name = cdb_register_name(v->type, int32_t(v->loc));
    if (!name) return 0;
    if (const cdb_saved_register *saved = saved_slot(name)) return access_saved(v, *saved, cdb_store_value);
    int group = 0, reg = 0;
    if (!variable_register(name, &group, &reg)) return 0;
    uint32_t r[3];
    // Conversion comes before the device access, so a type that no register holds is reported with
    // nothing written.
    if (!variable_to_words(v, r)) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    return write_register(group, reg, r) ? 1 : 0;
}

// Here space holds the register group and loc the register number, as cdb_register_node stored
// them.
int cdb_read_named_register(cdb_value *v) {
    uint32_t w[3];
    if (!read_register(v->space, int(v->loc), w)) return 0;
    if (two_word_register(v)) {
        // Splits the packed word into 24 and 8 bits, so 0x12345678 becomes w[0] = 0x345678 and
        // w[1] = 0x12. w[1] must be taken first, since the next line clears those bits in w[0].
        w[1] = (w[0] >> 24) & 0xff;
        w[0] &= 0xffffff;
    }
    if (!named_from_words(v, w)) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    return 1;
}

int cdb_write_named_register(cdb_value *v) {
    uint32_t w[3];
    if (!named_to_words(v, w)) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    if (two_word_register(v)) {
        // Packs the two words again: 0x345678 and 0x12 give 0x12345678. Bits of w[1] above the low
        // eight are shifted out.
        w[0] |= w[1] << 24;
        w[1] = 0;
    }
    if (!write_register(v->space, int(v->loc), w)) return 0;
    // The value is fetched again after the write, so the expression's result comes from the
    // register rather than from what was assigned. A failed fetch makes the whole write fail.
    return cdb_fetch_value(v);
}

// Turns a register name into a leaf node without reading the register; the value is fetched later
// through the group and number stored here. Null means failure.
cdb_node *cdb_register_node(const char *name) {
    int group = 0, reg = 0;
    if (!name || !cur_dev_type || !dev_reg_find_in(cur_dev_type, name, &group, &reg)) {
        cdb_set_errorf("register %.10s unknown", name ? name : "");
        return nullptr;
    }
    const uint32_t flags = cdb_register_flags(group, reg);
    // Refused when the node is built, so a write-only register cannot be named even as the target
    // of an assignment.
    if (flags & cdb_reg_write_only) {
        cdb_set_errorf("register %.10s is write-only", name);
        return nullptr;
    }
    const cdb_type type = named_type(name, flags);
    if (!type) return nullptr;
    cdb_node *n = cdb_new_node();
    if (!n) return nullptr;
    cdb_value *v = n->value;
    v->loc = uint32_t(reg);
    v->space = group;
    v->sclass = cdb_class_device_register;
    v->type = type;
    // For this storage class tag carries register flags, which two_word_register and the
    // extended-format tests read later.
    v->tag = int32_t(flags & cdb_reg_kept);
    for (uint32_t &d : v->dims)
        d = 1;
    v->lvalue = (flags & cdb_reg_read_only) ? 0 : 1;
    return n;
}
