// Bit fields: a member of width w at bit offset p from the start of its
// structure (both from the load file) lies in up to three target words,
// from bit s = p % W of the word at A + p / W upward:
//
//        word A'+2           word A'+1           word A'
//   [ ........ | rest ][      middle      ][  first   | ...s bits... ]
//
// The field's value is ival[1]:ival[0] (bit k of the field is bit k of
// ival[0] below W, bit k - W of ival[1] above).  A field that would reach
// beyond three words is refused; a store changes only the field's bits of
// the words it spans and then reads the field back, so the value holds
// what the field holds (truncated and sign-extended).  Space L stands for
// its Y half.
#include "cdb/cdb_object_access.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_util.h"

namespace {

struct field_place {
    int32_t space;
    uint32_t first; // address of the field's first word
    uint32_t shift; // s
    uint32_t width; // w
    uint32_t words; // words the field spans (1 to 3)
};

bool place_of(const cdb_value *v, field_place *f) {
    cdb_table t = cdb_current_table();
    if (!t.has(v->tag)) return false;
    const uint32_t w = cdb_params.word_bits;
    const uint32_t p = t.e[v->tag].value;
    const uint64_t width = v->dims[0];
    f->space = v->space == cdb_space_l ? cdb_space_y : v->space;
    f->first = v->loc + p / w;
    f->shift = p % w;
    f->width = uint32_t(width);
    const uint64_t end = f->shift + width;
    if (width == 0 || end > 3 * uint64_t(w)) return false;
    f->words = uint32_t((end + w - 1) / w);
    return true;
}

unsigned __int128 mask_of(uint32_t bits) {
    return (static_cast<unsigned __int128>(1) << bits) - 1;
}

bool extends_sign(cdb_type t, uint32_t width) {
    if (width > cdb_params.word_bits) return t == cdb_t_long;
    switch (t) {
    case cdb_t_char:
    case cdb_t_short:
    case cdb_t_int:
    case cdb_t_enum_member:
    case cdb_t_enum:
    case cdb_t_long:
        return true;
    default:
        return false;
    }
}

} // namespace

int cdb_read_bit_field(cdb_value *v) {
    field_place f{};
    if (!place_of(v, &f)) {
        cdb_error("unable to read memory");
        return 0;
    }
    const uint32_t w = cdb_params.word_bits;
    unsigned __int128 span = 0;
    for (uint32_t k = 0; k < f.words; k++) {
        uint32_t word[2] = {0, 0};
        if (!cdb_word_read(f.space, f.first + k, word)) return 0;
        span |= static_cast<unsigned __int128>(word[0] & cdb_params.word_mask) << (k * w);
    }
    unsigned __int128 field = (span >> f.shift) & mask_of(f.width);
    if (extends_sign(v->type, f.width) && ((field >> (f.width - 1)) & 1)) field |= ~mask_of(f.width);
    v->ival[0] = uint32_t(field) & cdb_params.word_mask;
    v->ival[1] = uint32_t(field >> w) & cdb_params.word_mask;
    if (f.width <= w) v->ival[1] = 0;
    v->ival[2] = 0;
    return 1;
}

int cdb_write_bit_field(cdb_value *v) {
    field_place f{};
    if (!place_of(v, &f)) {
        cdb_error("unable to write memory");
        return 0;
    }
    const uint32_t w = cdb_params.word_bits;
    uint32_t old[3] = {0, 0, 0};
    unsigned __int128 span = 0;
    for (uint32_t k = 0; k < f.words; k++) {
        uint32_t word[2] = {0, 0};
        if (!cdb_word_read(f.space, f.first + k, word)) return 0;
        old[k] = word[0];
        span |= static_cast<unsigned __int128>(word[0] & cdb_params.word_mask) << (k * w);
    }
    const unsigned __int128 value = (static_cast<unsigned __int128>(v->ival[1] & cdb_params.word_mask) << w) |
                                    (v->ival[0] & cdb_params.word_mask);
    const unsigned __int128 field_mask = mask_of(f.width) << f.shift;
    span = (span & ~field_mask) | ((value << f.shift) & field_mask);
    for (uint32_t k = 0; k < f.words; k++) {
        // Bits above the word stay as the word had them.
        const uint32_t word[2] = {(old[k] & ~cdb_params.word_mask) |
                                      (uint32_t(span >> (k * w)) & cdb_params.word_mask),
                                  0};
        if (!cdb_word_write(f.space, f.first + k, word)) return 0;
    }
    return cdb_fetch_value(v);
}
