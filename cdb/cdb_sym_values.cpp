// Values made from symbol entries, and the memory space of C data.
//
// An entry's value word is its address, frame offset, register number or
// member offset (by class); its first auxiliary entry holds the tag in
// word 0 (struct, union, enum), a bit field's width in word 2 and an
// array's four dimensions in words 3-6, 0 standing for 1.
//
// The C data space comes from the memory model in auxiliary word 5 of the
// first ".file" entry (class 103):
//
//   model   709 710 711 712 713 714 715 716
//   1        y   y   x   y   x   y   y   y
//   2        x   x   x   x   x   x   x   x
//   3        l   l   l   l   l   l   l   l
//   other    y   l   x   y   x   y   x   x
//
// and core 715 keeps its C data in p whatever the model.
#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "kernel/device.h"

namespace {

constexpr int32_t c_space_p = 0, c_space_x = 1, c_space_y = 2, c_space_l = 3;

void fill_from_entry(const cdb_table &t, cdb_value *v, int32_t i) {
    const coff_syment &e = t.e[i];
    v->loc = e.value;
    v->space = int32_t(e.space);
    v->type = e.type;
    v->sclass = int32_t(e.sclass);
    cdb_type base = cdb_base(e.type);
    v->tag = base == cdb_t_struct || base == cdb_t_union || base == cdb_t_enum ? int32_t(t.aux(i, 0)) : 0;
    bool array = cdb_is_array(e.type);
    for (int k = 0; k < 4; k++) {
        uint32_t dim = array ? t.aux(i, 3 + k) : 1;
        v->dims[k] = dim ? dim : 1;
    }
    v->lvalue = 1;
}

// The core whose cases the data-space rules follow (the installed table
// may serve a core through another's).
int32_t core_id() {
    return cdb_case_of(cur_dev_type ? int32_t(cur_dev_type->core_id) : 714);
}

int32_t space_of_model(uint32_t model, int32_t core) {
    switch (model) {
    case 1:
        return core == 711 || core == 713 ? c_space_x : c_space_y;
    case 2:
        return c_space_x;
    case 3:
        return c_space_l;
    default:
        switch (core) {
        case 710:
            return c_space_l;
        case 711:
        case 713:
        case 715:
        case 716:
            return c_space_x;
        default:
            return c_space_y;
        }
    }
}

} // namespace

cdb_node *cdb_identifier_node(const char *name) {
    int32_t i = cdb_lookup_identifier(name);
    if (i < 0) {
        cdb_set_errorf("undeclared identifier %s", name ? name : "");
        return nullptr;
    }
    cdb_node *n = cdb_new_node();
    if (n) fill_from_entry(cdb_current_table(), n->value, i);
    return n;
}

void cdb_value_from_symbol(cdb_value *v, int32_t index) {
    cdb_table t = cdb_current_table();
    if (!v || !t.has(index)) return;
    fill_from_entry(t, v, index);
    bool bit_field = t.sclass(index) == cdb_class_bit_field;
    v->sclass = bit_field ? cdb_class_bit_field : cdb_class_extern;
    v->space = cdb_data_space();
    if (bit_field) v->dims[0] = t.aux(index, 2);
}

void cdb_set_data_space() {
    if (!cur_dev_debug) return;
    cdb_table t = cdb_current_table();
    uint32_t model = 0;
    for (int32_t i = 0; i < t.n; i = t.next(i)) {
        if (t.sclass(i) == cdb_class_file && t.named(i, ".file")) {
            model = t.aux(i, 5);
            break;
        }
    }
    cur_dev_debug->c_data_space = space_of_model(model, core_id());
}

void cdb_set_data_space_code(int32_t code) {
    if (cur_dev_debug) cur_dev_debug->c_data_space = code;
}

int cdb_data_space() {
    if (core_id() == 715) return c_space_p;
    return cur_dev_debug ? cur_dev_debug->c_data_space : c_space_y;
}
