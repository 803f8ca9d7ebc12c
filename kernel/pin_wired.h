// A pin map's rows made into straight-line code at compile time: each row
// becomes a load, a rotation, masks and a store with its constants folded
// in.  The code does exactly what core_pins_wire_in/out do with the rows
// on a record of at least `words` words (the largest word any row names,
// and the core's words the selects read): copy rows and constants in
// their order, then the selects; the copy-out rows after the edge.  Rows
// with a bad bit field are left out, as the interpreter leaves them out.
//
//   using W = pin_wired<in, n_in, out, n_out, consts, n_consts, selects, n_selects>;
//   pin_map m = {..., .wired_in = W::in, .wired_out = W::out, .wired_words = W::words};
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "kernel/reg_group.h"

namespace pin_wired_detail {

constexpr bool bits_ok(uint32_t low, uint32_t high) {
    return low <= high && high < 32;
}
constexpr uint32_t field(uint32_t low, uint32_t high) {
    const uint32_t width = high - low + 1;
    return (width == 32 ? 0xffffffffu : ((1u << width) - 1)) << low;
}

// bus[to] bits to_low..to_high from bus[from] bits from_low..from_high.
template <uint32_t to, uint32_t to_low, uint32_t to_high, uint32_t from, uint32_t from_low,
          uint32_t from_high>
[[gnu::always_inline]] inline void copy(uint32_t *bus) {
    if constexpr (bits_ok(to_low, to_high) && bits_ok(from_low, from_high)) {
        constexpr int rot = int((to_low - from_low) & 31);
        constexpr uint32_t to_mask = field(to_low, to_high);
        constexpr uint32_t take = to_mask & std::rotl(field(from_low, from_high), rot);
        const uint32_t v = std::rotl(bus[from], rot) & take;
        if constexpr (to_mask == 0xffffffffu)
            bus[to] = v;
        else
            bus[to] = (bus[to] & ~to_mask) | v;
    }
}

template <const pin_copy_row *rows, size_t i> [[gnu::always_inline]] inline void copy_in(uint32_t *bus) {
    constexpr pin_copy_row r = rows[i];
    copy<r.word_a, r.low_a, r.high_a, r.word_b, r.low_b, r.high_b>(bus);
}
template <const pin_copy_row *rows, size_t i> [[gnu::always_inline]] inline void copy_out(uint32_t *bus) {
    constexpr pin_copy_row r = rows[i];
    copy<r.word_b, r.low_b, r.high_b, r.word_a, r.low_a, r.high_a>(bus);
}
template <const pin_const_row *rows, size_t i> [[gnu::always_inline]] inline void constant(uint32_t *bus) {
    constexpr pin_const_row r = rows[i];
    if constexpr (bits_ok(r.low, r.high)) {
        constexpr uint32_t m = field(r.low, r.high);
        bus[r.word] = (bus[r.word] & ~m) | ((r.value << r.low) & m);
    }
}
// A chip select: the active-low decode of address bits 3-6 (word 33)
// while the strobe (word 34, bit 0) is low, or a constant low line.
template <const pin_select_row *rows, size_t i> [[gnu::always_inline]] inline void select(uint32_t *bus) {
    constexpr pin_select_row r = rows[i];
    if constexpr (bits_ok(r.low, r.high)) {
        constexpr uint32_t m = field(r.low, r.high);
        uint32_t line = 0;
        if constexpr (r.kind == 1)
            line = ((bus[33] >> 3) & 0xf) == r.select && (bus[34] & 1) == 0 ? 0 : 1;
        bus[r.word] = (bus[r.word] & ~m) | ((line << r.low) & m);
    }
}

template <const pin_copy_row *in, size_t... i>
[[gnu::always_inline]] inline void copies_in([[maybe_unused]] uint32_t *bus, std::index_sequence<i...>) {
    (copy_in<in, i>(bus), ...);
}
template <const pin_copy_row *out, size_t... i>
[[gnu::always_inline]] inline void copies_out([[maybe_unused]] uint32_t *bus, std::index_sequence<i...>) {
    (copy_out<out, i>(bus), ...);
}
template <const pin_const_row *c, size_t... i>
[[gnu::always_inline]] inline void constants([[maybe_unused]] uint32_t *bus, std::index_sequence<i...>) {
    (constant<c, i>(bus), ...);
}
template <const pin_select_row *s, size_t... i>
[[gnu::always_inline]] inline void selects([[maybe_unused]] uint32_t *bus, std::index_sequence<i...>) {
    (select<s, i>(bus), ...);
}

// One past the largest word a row names, and at least the core's words
// the selects read.
template <class Row, class F> constexpr uint32_t reach(const Row *rows, uint32_t n, F words_of) {
    uint32_t top = 0;
    for (uint32_t i = 0; i < n; i++)
        top = std::max(top, words_of(rows[i]) + 1);
    return top;
}

} // namespace pin_wired_detail

template <const pin_copy_row *in, uint32_t in_count, const pin_copy_row *out, uint32_t out_count,
          const pin_const_row *consts = nullptr, uint32_t const_count = 0,
          const pin_select_row *selects = nullptr, uint32_t select_count = 0>
struct pin_wired {
    static void in_fn(uint32_t *bus) {
        namespace d = pin_wired_detail;
        d::copies_in<in>(bus, std::make_index_sequence<in_count>{});
        d::constants<consts>(bus, std::make_index_sequence<const_count>{});
        d::selects<selects>(bus, std::make_index_sequence<select_count>{});
    }
    static void out_fn(uint32_t *bus) {
        pin_wired_detail::copies_out<out>(bus, std::make_index_sequence<out_count>{});
    }
    static constexpr uint32_t words = [] {
        namespace d = pin_wired_detail;
        auto copy_words = [](const pin_copy_row &r) { return std::max(r.word_a, r.word_b); };
        uint32_t w = 35;
        w = std::max(w, d::reach(in, in_count, copy_words));
        w = std::max(w, d::reach(out, out_count, copy_words));
        w = std::max(w, d::reach(consts, const_count, [](const pin_const_row &r) { return r.word; }));
        w = std::max(w, d::reach(selects, select_count, [](const pin_select_row &r) { return r.word; }));
        return w;
    }();
};
