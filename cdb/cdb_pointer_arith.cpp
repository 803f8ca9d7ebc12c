// Pointer arithmetic in elements of the pointed-to type: a pointer plus
// or minus an integer (also the subscript and the increments), and the
// distance of two pointers.  Only the index's low word takes part; the
// memory space of the pointer is kept.
#include "cdb/cdb_convert.h"
#include "cdb/cdb_int_words.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_ops.h"
#include "cdb/cdb_util.h"

namespace {

// The element size of a pointer's type; 0 (after the internal-error
// report) for one without a size.
uint32_t element_size(const cdb_value *pointer) {
    cdb_value element = *pointer;
    element.type = cdb_type_remove_level(pointer->type);
    cdb_value size{};
    return cdb_sizeof(&element, &size) ? size.ival[0] : 0;
}

int offset(cdb_value *pointer, cdb_value *index, cdb_value *result, bool down) {
    if (!cdb_fetch_value(pointer) || !cdb_fetch_value(index)) return 0;
    if (!cdb_is_pointer(pointer->type) || !cdb_is_integral(index->type)) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    const uint32_t step = index->ival[0] * element_size(pointer);
    const uint32_t address = down ? pointer->ival[0] - step : pointer->ival[0] + step;
    result->ival[0] = address & cdb_params.addr_mask;
    result->ival[1] = pointer->ival[1];
    result->ival[2] = 0;
    return 1;
}

} // namespace

int cdb_pointer_offset(cdb_value *pointer, cdb_value *index, cdb_value *result) {
    return offset(pointer, index, result, false);
}

int cdb_pointer_minus(cdb_value *pointer, cdb_value *index, cdb_value *result) {
    return offset(pointer, index, result, true);
}

int cdb_pointer_difference(cdb_value *a, cdb_value *b, cdb_value *result) {
    if (!cdb_fetch_value(a) || !cdb_fetch_value(b)) return 0;
    if (!cdb_is_pointer(a->type) || !cdb_is_pointer(b->type)) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    const uint32_t size = element_size(a);
    if (size == 0) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    const int64_t distance = int64_t(a->ival[0]) - int64_t(b->ival[0]);
    result->ival[0] = uint32_t(uint64_t(distance / int64_t(size)) & cdb_params.word_mask);
    result->ival[1] = 0;
    result->ival[2] = 0;
    return 1;
}
