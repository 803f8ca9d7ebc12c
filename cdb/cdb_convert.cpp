// The value conversion that cast nodes run, dispatched by target type.
#include "cdb/cdb_convert.h"

#include "cdb/cdb_object.h"
#include "cdb/cdb_util.h"

namespace {

using worker = int (*)(const cdb_value *, cdb_value *);

struct fixed_row {
    cdb_type type;
    worker convert;
};

// Searched by type, so the order of the rows does not matter. A fixed-point type without a row
// here ends in the internal error below.
constexpr fixed_row fixed_targets[] = {
    {.type = cdb_t_laccum, .convert = cdb_convert_to_long_accum},
    {.type = cdb_t_ulfrac, .convert = cdb_convert_to_ulong_frac},
    {.type = cdb_t_lfrac, .convert = cdb_convert_to_long_frac},
    {.type = cdb_t_accum, .convert = cdb_convert_to_accum},
    {.type = cdb_t_ufrac, .convert = cdb_convert_to_ufrac},
    {.type = cdb_t_frac, .convert = cdb_convert_to_frac},
};

} // namespace

// The worker is chosen by the target's type alone; the type already in the result is not
// consulted.
int cdb_convert_value(const cdb_value *target, cdb_value *operand, cdb_value *result) {
    if (!cdb_fetch_value(operand)) return 0;
    // The result may be the operand itself.
    const cdb_value src = *operand;
    const cdb_type t = target->type;
    if (cdb_is_pointer(t)) return cdb_convert_to_pointer(&src, result);
    switch (t) {
    case cdb_t_char:
    case cdb_t_short:
    case cdb_t_int:
    case cdb_t_enum:
    case cdb_t_enum_member:
        // The narrow types share the int worker, which masks to the target word and not to a char
        // or short width. The flag matters for floating sources: off the split-float cores 3e9
        // saturates to 0x7fffffff when signed but stays 3000000000 when unsigned, both before the
        // word mask.
        return cdb_convert_to_int(&src, result, true);
    case cdb_t_uchar:
    case cdb_t_ushort:
    case cdb_t_uint:
        return cdb_convert_to_int(&src, result, false);
    case cdb_t_long:
        return cdb_convert_to_long(&src, result, true);
    case cdb_t_ulong:
        return cdb_convert_to_long(&src, result, false);
    case cdb_t_float:
        return cdb_convert_to_float(&src, result);
    case cdb_t_double:
        return cdb_convert_to_double(&src, result);
    // Succeeds without touching the result, but the operand has been fetched by now, so a failed
    // fetch fails a cast to void too.
    case cdb_t_void:
        return 1;
    default:
        break;
    }
    for (const fixed_row &row : fixed_targets)
        if (row.type == t) return row.convert(&src, result);
    cdb_internal_error(cdb_module_eval, __LINE__);
    return 0;
}
