// C objects in target memory, by type and core.  M0, M1, M2 are the words
// at A, A+1, A+2; an object lies least significant word first:
//
//   long, long frac        M1:M0        accum       ext M1, word M0
//   long accum             M2:M1:M0     pointer     M0 (space: C data)
//   float (16-bit cores)   IEEE single, high half M1, low half M0
//   float (24-bit cores)   split float, exponent M0, mantissa M1
//   float (710)            IEEE single in M0
//   double (710)           high half M0, low half M1 (in L: low Y, high X)
//
// In space L one access moves a Y:X pair, so the 24-bit cores and 714
// take a two-word object from one access there; 710 never reads a second
// word for a long.  Structures are their address; a structure store
// copies the source's words.  Core 715 addresses bytes through memory
// operations no device type here has: its objects are refused.
#include <bit>

#include "cdb/cdb_object_access.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

bool reads_second_word(int32_t space) {
    switch (cdb_params.case_id) {
    case 711:
    case 713:
    case 716:
        return true;
    case 709:
    case 712:
    case 714:
        return space != cdb_space_l;
    default:
        return false;
    }
}

int32_t y_for_l(int32_t space) {
    return space == cdb_space_l ? cdb_space_y : space;
}

// The IEEE single whose halves are two 16-bit words, and back.
float single_of_halves(uint32_t low, uint32_t high) {
    return std::bit_cast<float>(((high & 0xffff) << 16) | (low & 0xffff));
}

// The address form of objects that are not read: structures, arrays and
// functions.
bool is_address_form(cdb_type t) {
    cdb_type b = cdb_base(t);
    if (cdb_is_array(t) || cdb_is_function(t)) return true;
    return cdb_derived(t) == 0 && (b == cdb_t_struct || b == cdb_t_union);
}

bool refuse_715(const char *message) {
    if (cdb_params.case_id != 715) return false;
    cdb_error(message);
    return true;
}

// ival[0..1] from one access at A (both in space L), then ival[1] from A+1
// where the core reads a second word, and ival[2] from A+2 for long accum.
int read_words(cdb_value *v, int count) {
    const int32_t s = v->space;
    const uint32_t a = v->loc;
    uint32_t w[2] = {0, 0};
    if (!cdb_word_read(s, a, w)) return 0;
    v->ival[0] = w[0];
    if (s == cdb_space_l) v->ival[1] = w[1];
    if (count < 2 || !reads_second_word(s)) return 1;
    if (!cdb_word_read(s, a + 1, w)) return 0;
    v->ival[1] = w[0];
    if (count < 3) return 1;
    if (!cdb_word_read(s, a + 2, w)) return 0;
    v->ival[2] = w[0];
    return 1;
}

int read_real(cdb_value *v, bool is_double) {
    const int32_t s = v->space;
    const uint32_t a = v->loc;
    uint32_t w[2] = {0, 0};
    if (!cdb_word_read(s, a, w)) return 0;
    v->ival[0] = w[0];
    if (s == cdb_space_l) v->ival[1] = w[1];
    bool second = is_double ? s != cdb_space_l : reads_second_word(s);
    if (second) {
        if (!cdb_word_read(s, a + 1, w)) return 0;
        v->ival[1] = w[0];
    }
    if (cdb_core_16bit()) {
        v->fval = single_of_halves(v->ival[0], v->ival[1]);
    } else if (cdb_core_32bit()) {
        if (!is_double) {
            v->fval = std::bit_cast<float>(v->ival[0]);
        } else {
            bool in_l = s == cdb_space_l;
            uint64_t high = in_l ? v->ival[1] : v->ival[0];
            uint64_t low = in_l ? v->ival[0] : v->ival[1];
            v->dval = std::bit_cast<double>((high << 32) | low);
        }
    }
    return 1;
}

// A word-by-word copy of a structure from the value's source address.
int copy_structure(const cdb_value *v) {
    const uint32_t size = cdb_tag_size(v->tag);
    const int32_t from_space = int32_t(v->ival[1]);
    for (uint32_t k = 0; k < size; k++) {
        uint32_t w[2] = {0, 0};
        if (!cdb_word_read(from_space, v->ival[0] + k, w)) return 0;
        if (!cdb_word_write(v->space, v->loc + k, w)) return 0;
    }
    return 1;
}

// One access at A (a Y:X pair in space L), then the further words where
// the core writes them.
int write_words(const cdb_value *v, int32_t s, int count) {
    const uint32_t a = v->loc;
    const uint32_t first[2] = {v->ival[0], v->ival[1]};
    if (!cdb_word_write(s, a, first)) return 0;
    if (count < 2 || !reads_second_word(s)) return 1;
    const uint32_t second[2] = {v->ival[1], 0};
    if (!cdb_word_write(s, a + 1, second)) return 0;
    if (count < 3) return 1;
    const uint32_t third[2] = {v->ival[2], 0};
    return cdb_word_write(s, a + 2, third) ? 1 : 0;
}

// Two words at A and A+1, or one pair access in space L.
int write_pair(int32_t s, uint32_t a, uint32_t low, uint32_t high) {
    const uint32_t first[2] = {low, high};
    if (!cdb_word_write(s, a, first)) return 0;
    if (s == cdb_space_l) return 1;
    const uint32_t second[2] = {high, 0};
    return cdb_word_write(s, a + 1, second) ? 1 : 0;
}

int write_real(const cdb_value *v, bool is_double) {
    int32_t s = v->space;
    const uint32_t a = v->loc;
    if (cdb_core_16bit()) {
        uint32_t bits = std::bit_cast<uint32_t>(v->fval);
        return write_pair(s, a, bits & 0xffff, bits >> 16);
    }
    if (cdb_core_24bit()) return write_pair(s, a, v->ival[0], v->ival[1]);
    if (!is_double) {
        const uint32_t w[2] = {std::bit_cast<uint32_t>(v->fval), 0};
        return cdb_word_write(y_for_l(s), a, w) ? 1 : 0;
    }
    uint64_t bits = std::bit_cast<uint64_t>(v->dval);
    auto high = uint32_t(bits >> 32), low = uint32_t(bits);
    if (s == cdb_space_l) return write_pair(s, a, low, high);
    return write_pair(s, a, high, low);
}

} // namespace

bool cdb_core_16bit() {
    return cdb_params.word_bits == 16;
}

bool cdb_core_24bit() {
    return cdb_params.word_bits == 24;
}

bool cdb_core_32bit() {
    return cdb_params.word_bits == 32;
}

bool cdb_word_read(int32_t space, uint32_t address, uint32_t words[2]) {
    uint32_t w[2] = {0, 0};
    if (!cur_dev_state ||
        !dev_mem_read(cur_dev_state->dev_num, space, address & cdb_params.addr_mask, w)) {
        cdb_error("unable to read memory");
        return false;
    }
    words[0] = w[0];
    if (space == cdb_space_l) words[1] = w[1];
    return true;
}

bool cdb_word_write(int32_t space, uint32_t address, const uint32_t words[2]) {
    const uint32_t w[2] = {words[0], space == cdb_space_l ? words[1] : 0};
    // A word that would land nowhere (read-only memory, no memory) is an
    // error, not a write that silently stores nothing.
    uint32_t refused = 0;
    if (cur_dev_state && !dev_mem_find_unwritable(space, address & cdb_params.addr_mask, 1, 1, &refused)) {
        char text[256];
        dev_mem_unwritable_text(space, refused, text, sizeof text);
        cdb_error(text);
        return false;
    }
    if (!cur_dev_state ||
        !dev_mem_write(cur_dev_state->dev_num, space, address & cdb_params.addr_mask, w)) {
        cdb_error("unable to write memory");
        return false;
    }
    return true;
}

int cdb_read_memory_object(cdb_value *v) {
    const cdb_type t = v->type;
    if (is_address_form(t)) {
        v->ival[0] = v->loc;
        v->ival[1] = uint32_t(v->space);
        return 1;
    }
    if (refuse_715("unable to read memory")) return 0;
    v->ival[0] = v->ival[1] = v->ival[2] = 0;
    if (cdb_is_pointer(t)) {
        uint32_t w[2] = {0, 0};
        if (!cdb_word_read(v->space, v->loc, w)) return 0;
        v->ival[0] = w[0];
        v->ival[1] = uint32_t(cdb_data_space());
        return 1;
    }
    switch (cdb_base(t)) {
    case cdb_t_void:
        return 1;
    case cdb_t_char:
    case cdb_t_short:
    case cdb_t_int:
    case cdb_t_enum:
    case cdb_t_enum_member:
    case cdb_t_uchar:
    case cdb_t_ushort:
    case cdb_t_uint:
    case cdb_t_frac:
    case cdb_t_ufrac: {
        uint32_t w[2] = {0, 0};
        if (!cdb_word_read(v->space, v->loc, w)) return 0;
        v->ival[0] = w[0];
        return 1;
    }
    case cdb_t_long:
    case cdb_t_ulong:
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
    case cdb_t_accum:
        return read_words(v, 2);
    case cdb_t_laccum:
        return read_words(v, 3);
    case cdb_t_float:
        return read_real(v, false);
    case cdb_t_double:
        return read_real(v, true);
    default:
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 1;
    }
}

int cdb_write_memory_object(cdb_value *v) {
    const cdb_type t = v->type;
    if (refuse_715("unable to write memory")) return 0;
    const int32_t s = v->space;
    if (cdb_is_pointer(t)) {
        const uint32_t w[2] = {v->ival[0] & cdb_params.addr_mask, 0};
        return cdb_word_write(y_for_l(s), v->loc, w) ? 1 : 0;
    }
    if (cdb_derived(t) == 0 && (cdb_base(t) == cdb_t_struct || cdb_base(t) == cdb_t_union))
        return copy_structure(v);
    switch (cdb_base(t)) {
    case cdb_t_char:
    case cdb_t_short:
    case cdb_t_int:
    case cdb_t_enum:
    case cdb_t_enum_member:
    case cdb_t_uchar:
    case cdb_t_ushort:
    case cdb_t_uint: {
        const uint32_t w[2] = {v->ival[0], 0};
        return cdb_word_write(y_for_l(s), v->loc, w) ? 1 : 0;
    }
    case cdb_t_long:
    case cdb_t_ulong:
        return write_words(v, cdb_core_32bit() ? y_for_l(s) : s, 2);
    case cdb_t_frac:
    case cdb_t_ufrac:
        return write_words(v, s, 1);
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
    case cdb_t_accum:
        return write_words(v, s, 2);
    case cdb_t_laccum:
        return write_words(v, s, 3);
    case cdb_t_float:
        return write_real(v, false);
    case cdb_t_double:
        return write_real(v, true);
    default:
        cdb_internal_error(cdb_module_eval, __LINE__);
        return 1;
    }
}
