// The argument text of a frame line: each parameter of the function as
// name=value, separated by ", ".  The parameters are the entries after the
// function's ".bf" up to its first block or body entry:
//
//   class 9  (argument)        at frame pointer + offset, in the C data space
//   class 19 (fixed address)   at the entry's address and space
//   class 17 (register)        in the register the entry names
#include <string>

#include "cdb/cdb_frame.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_text.h"
#include "cdb/cdb_util.h"

namespace {

// The parameter's value, located for an activation with that frame
// pointer; false for an entry that is no parameter.
bool parameter_value(const cdb_table &t, int32_t i, uint32_t frame_ptr, cdb_value *v) {
    const int32_t sclass = t.sclass(i);
    if (sclass != cdb_class_argument && sclass != cdb_class_fixed_local &&
        sclass != cdb_class_register_param)
        return false;
    *v = cdb_value{};
    cdb_value_from_symbol(v, i);
    const coff_syment &e = t.e[i];
    switch (sclass) {
    case cdb_class_fixed_local:
        v->sclass = cdb_class_extern;
        v->loc = e.value;
        v->space = int32_t(e.space);
        break;
    case cdb_class_register_param:
        v->sclass = cdb_class_register_param;
        v->loc = e.value;
        v->space = int32_t(e.space);
        break;
    default:
        v->sclass = cdb_class_extern;
        v->loc = (e.value + frame_ptr) & cdb_params.addr_mask;
        v->space = cdb_data_space();
        break;
    }
    return true;
}

} // namespace

const char *cdb_format_frame_args(int32_t function, uint32_t frame_ptr) {
    static std::string text;
    text.clear();
    int32_t bf = cdb_function_bf(function);
    if (bf < 0) return text.c_str();
    cdb_table t = cdb_current_table();
    bool first = true;
    for (int32_t i = t.next(bf); i < t.n; i = t.next(i)) {
        const int32_t sclass = t.sclass(i);
        if (sclass == cdb_class_function_body || sclass == cdb_class_block) break;
        cdb_value v;
        if (!parameter_value(t, i, frame_ptr, &v)) continue;
        if (!first) text += ", ";
        first = false;
        text += cdb_symbol_name(i);
        text += "=";
        // A value that cannot be read was reported by the reader; the
        // parameter keeps its place with nothing after "=".
        if (cdb_fetch_value(&v)) text += cdb_value_text(&v, -1);
    }
    return text.c_str();
}
