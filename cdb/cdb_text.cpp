// The shared text of the C debugger's type and value formatters, type
// names, and the typed print of the evaluate command.
//
// The buffer keeps its capacity between texts: an append grows it by
// doubling until the text fits, or divides it by 16 when the text is
// short against it, so one long structure does not hold a large buffer
// for ever.  A failed growth keeps what is there and drops later appends
// until the next reset: the text ends cleanly where memory ran out.
#include <cstring>

#include "cdb/cdb_symbols.h"
#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_text.h"
#include "cdb/cdb_util.h"

namespace {

struct text_buffer {
    char *text = nullptr;
    size_t length = 0;
    size_t capacity = 64;
    bool full = false; // a growth failed: appends are dropped until a reset
};

text_buffer buffer;

bool make_buffer() {
    if (buffer.text) return true;
    buffer.text = static_cast<char *>(cdb_alloc(buffer.capacity + 1));
    if (!buffer.text) return false;
    buffer.text[0] = 0;
    return true;
}

void append_type_base(const cdb_value *v);

} // namespace

void cdb_text_reset() {
    buffer.length = 0;
    buffer.full = false;
    if (make_buffer()) buffer.text[0] = 0;
}

void cdb_text_append(const char *text) {
    if (!text || buffer.full || !make_buffer()) return;
    const size_t n = strlen(text);
    const size_t need = buffer.length + n;
    size_t capacity = buffer.capacity;
    if (need < capacity / 16) {
        capacity /= 16;
    } else {
        while (need >= capacity) {
            if (capacity > (SIZE_MAX - 1) / 2) {
                buffer.full = true;
                return;
            }
            capacity *= 2;
        }
    }
    // Only a changed capacity moves the buffer: a reallocation per append
    // would copy a long text once for every item appended to it.
    if (capacity != buffer.capacity) {
        char *grown = static_cast<char *>(cdb_realloc(buffer.text, capacity + 1));
        if (!grown) {
            buffer.full = true;
            return;
        }
        buffer.text = grown;
        buffer.capacity = capacity;
    }
    memcpy(buffer.text + buffer.length, text, n + 1);
    buffer.length = need;
}

const char *cdb_text_get() {
    if (!make_buffer()) return "";
    return buffer.text;
}

size_t cdb_text_capacity() {
    return buffer.capacity;
}

const char *cdb_type_text(const cdb_value *v) {
    cdb_text_reset();
    cdb_format_type(v);
    return cdb_text_get();
}

const char *cdb_value_text(const cdb_value *v, int radix) {
    cdb_text_reset();
    cdb_format_value(v, radix);
    return cdb_text_get();
}

void cdb_format_type(const cdb_value *value) {
    cdb_value v = *value;
    char text[64];
    for (;;) {
        switch (cdb_level1(v.type)) {
        case cdb_level_pointer:
            cdb_text_append("pointer to ");
            break;
        case cdb_level_array:
            snprintf(text, sizeof text, "array [%ld] of ", long(v.dims[0]));
            cdb_text_append(text);
            v.dims[0] = v.dims[1];
            v.dims[1] = v.dims[2];
            v.dims[2] = v.dims[3];
            v.dims[3] = 1;
            break;
        case cdb_level_function:
            cdb_text_append("function returning ");
            break;
        default:
            append_type_base(&v);
            return;
        }
        v.type = cdb_type_remove_level(v.type);
    }
}

void cdb_print_typed_value(int radix, const cdb_value *v) {
    if (!v) {
        cdb_internal_error(cdb_module_util, __LINE__);
        return;
    }
    cdb_text_reset();
    cdb_format_type(v);
    cdb_text_append(": ");
    cdb_format_value(v, radix);
    cdb_print_wrapped(cdb_text_get(), "", "", 0, 0);
}

namespace {

const char *base_name(cdb_type base) {
    switch (base) {
    case cdb_t_void: return "void";
    case cdb_t_char: return "char";
    case cdb_t_short: return "short";
    case cdb_t_int: return "int";
    case cdb_t_long: return "long";
    case cdb_t_float: return "float";
    case cdb_t_double: return "double";
    case cdb_t_uchar: return "unsigned char";
    case cdb_t_ushort: return "unsigned short";
    case cdb_t_uint: return "unsigned int";
    case cdb_t_ulong: return "unsigned long";
    case cdb_t_frac: return "frac";
    case cdb_t_ufrac: return "unsigned frac";
    case cdb_t_lfrac: return "long frac";
    case cdb_t_ulfrac: return "unsigned long frac";
    case cdb_t_accum: return "accum";
    case cdb_t_laccum: return "long accum";
    default: return nullptr;
    }
}

// The tag entry when it is one of the class asked for.
bool is_tag(int32_t tag, int32_t sclass) {
    cdb_table t = cdb_current_table();
    return tag > 0 && t.has(tag) && t.sclass(tag) == sclass;
}

void append_type_base(const cdb_value *v) {
    const cdb_type base = cdb_base(v->type);
    if (const char *name = base_name(base)) {
        cdb_text_append(name);
        return;
    }
    switch (base) {
    case cdb_t_enum:
        cdb_text_append("enum ");
        cdb_text_append(is_tag(v->tag, cdb_class_enum_tag) ? cdb_symbol_name(v->tag) : "<type unknown>");
        return;
    case cdb_t_enum_member: {
        int32_t tag = cdb_enum_tag_of(v->tag);
        cdb_text_append("enum ");
        cdb_text_append(is_tag(tag, cdb_class_enum_tag) ? cdb_symbol_name(tag) : "<type unknown>");
        return;
    }
    case cdb_t_struct:
    case cdb_t_union: {
        const bool is_union = base == cdb_t_union;
        cdb_text_append(is_union ? "union " : "struct ");
        if (is_tag(v->tag, is_union ? cdb_class_union_tag : cdb_class_struct_tag)) {
            cdb_text_append(cdb_symbol_name(v->tag));
        } else {
            cdb_text_append(is_union ? "<union type not available>" : "<structure type not available>");
        }
        return;
    }
    default:
        cdb_internal_error(cdb_module_util, __LINE__);
        return;
    }
}

} // namespace
