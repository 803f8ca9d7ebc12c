// Fetching and storing the target object that a C value designates: the
// dispatch by storage class, and frame-relative objects, which are
// memory objects at the frame pointer plus their offset (the stack
// pointer on core 715).
#include "cdb/cdb_object.h"

#include "cdb/cdb_frame.h"
#include "cdb/cdb_object_access.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"

namespace {

// Runs a memory reader or writer on the absolute location of an auto or
// argument object; the value keeps its frame offset afterwards.
int frame_relative(cdb_value *v, int (*access)(cdb_value *)) {
    const uint32_t offset = v->loc;
    const int32_t space = v->space;
    int32_t abs_space = 0;
    uint32_t address = 0;
    if (!cdb_auto_address(space, int32_t(offset), &abs_space, &address)) return 0;
    v->loc = address;
    v->space = abs_space;
    int ok = access(v);
    v->loc = offset;
    v->space = space;
    return ok;
}

int access_object(cdb_value *v, bool store) {
    switch (v->sclass) {
    case cdb_class_auto:
    case cdb_class_argument:
        return frame_relative(v, store ? cdb_write_memory_object : cdb_read_memory_object);
    case cdb_class_extern:
    case cdb_class_static:
    case cdb_class_fixed_local:
        return store ? cdb_write_memory_object(v) : cdb_read_memory_object(v);
    case cdb_class_bit_field:
        return store ? cdb_write_bit_field(v) : cdb_read_bit_field(v);
    case cdb_class_register:
    case cdb_class_register_param:
        return store ? cdb_write_register_variable(v) : cdb_read_register_variable(v);
    case cdb_class_device_register:
        return store ? cdb_write_named_register(v) : cdb_read_named_register(v);
    default:
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
}

} // namespace

// A read-only device register is no lvalue (it cannot be assigned) but is
// still read: only register leaves carry its storage class.
int cdb_fetch_value(cdb_value *v) {
    if (v->lvalue != 1 && v->sclass != cdb_class_device_register) return 1;
    return access_object(v, false);
}

int cdb_store_value(cdb_value *v) {
    if (v->lvalue != 1) {
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 0;
    }
    return access_object(v, true);
}

int cdb_auto_address(int32_t, int32_t offset, int32_t *out_space, uint32_t *out_address) {
    if (cdb_params.case_id == 715) {
        *out_address = (uint32_t(offset) + cdb_stack_pointer()) & cdb_params.addr_mask;
        *out_space = 0;
        return 1;
    }
    *out_address = (uint32_t(offset) + cdb_frame_pointer()) & cdb_params.addr_mask;
    *out_space = cdb_data_space();
    return 1;
}
