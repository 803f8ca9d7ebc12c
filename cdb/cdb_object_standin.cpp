// STAND-IN, to be deleted by the task that builds reading and writing of
// C objects: a value that designates a target object cannot be read yet,
// frame-relative objects are located from a frame pointer of 0, and a
// device register named with "$" is an unsigned int found by name only.
#include <cstdio>

#include "cdb/cdb_object.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

int cdb_fetch_value(cdb_value *v) {
    if (!v->lvalue) return 1;
    cdb_error("unable to read memory");
    return 0;
}

int cdb_auto_address(int32_t, int32_t offset, int32_t *out_space, uint32_t *out_address) {
    *out_address = uint32_t(offset) & cdb_params.addr_mask;
    *out_space = cdb_data_space();
    return 1;
}

cdb_node *cdb_register_node(const char *name) {
    int group = 0, reg = 0;
    if (!name || !cur_dev_type || !dev_reg_find_in(cur_dev_type, name, &group, &reg)) {
        cdb_set_errorf("register %.10s unknown", name ? name : "");
        return nullptr;
    }
    cdb_node *n = cdb_new_node();
    if (!n) return nullptr;
    cdb_value *v = n->value;
    v->loc = uint32_t(reg);
    v->space = group;
    v->sclass = cdb_class_device_register;
    v->type = cdb_t_uint;
    for (uint32_t &d : v->dims)
        d = 1;
    v->lvalue = 1;
    return n;
}
