// The dogwood driver's memory access: words moved one at a time by moves
// that the halted core executes through r0 (post-incremented, m0 linear),
// x and y words through x0 and ogdbr, program words through the 24-bit
// window x:$FFF4.  The registers and window words an access uses are saved
// first and restored at the end, also after a failure as far as the core
// still answers.
//
// Buffer layout per word (most significant byte first):
//   p  3 bytes, or 4 with a zero byte first
//   x, y  2 bytes, or 4 with two zero bytes first
//   l  4 bytes: the y word, then the x word
#include "plugins/dogwoodcore/dogwood.h"

namespace dogwood {

namespace {

// A window word (x:$FFF2 or x:$FFF3) through ogdbr.
relay_status read_window(module_state &m, uint32_t insn, uint32_t *value)
{
    if (relay_status r = dw_exec_imm(m, insn, insn_ogdb_address))
        return r;
    return dw_emport_read(m, pos_ogdbr, value);
}

relay_status read_ogdbr_after(module_state &m, uint32_t insn, uint32_t *value)
{
    if (relay_status r = dw_exec(m, insn))
        return r;
    return dw_emport_read(m, pos_ogdbr, value);
}

relay_status load_window(module_state &m, uint32_t word)
{
    if (relay_status r = dw_exec_imm(m, insn_load_window_low, word & 0xFFFF))
        return r;
    return dw_exec_imm(m, insn_load_window_high, word >> 16 & 0xFF);
}

relay_status save_context(module_state &m, uint32_t space)
{
    mem_save &s = m.save;
    s = {};
    if (space == cdrv_space_p) {
        if (relay_status r = read_window(m, insn_window_low, &s.window_low))
            return r;
        if (relay_status r = read_window(m, insn_window_high, &s.window_high))
            return r;
        s.saved_window = true;
    }
    if (space == cdrv_space_l) {
        if (relay_status r = dw_core_read(m, reg_x1, &s.x1))
            return r;
        s.saved_x1 = true;
    }
    if (relay_status r = dw_core_read(m, reg_x0, &s.x0))
        return r;
    s.saved_x0 = true;
    if (relay_status r = dw_core_read(m, reg_r0, &s.r0))
        return r;
    s.saved_r0 = true;
    if (relay_status r = dw_core_read(m, reg_m0, &s.m0))
        return r;
    s.saved_m0 = true;
    return dw_core_write(m, reg_m0, linear_m0);
}

// Puts back what was saved, every part even when one fails; the first
// error.
relay_status restore_context(module_state &m)
{
    const mem_save &s = m.save;
    relay_status first = relay_ok;
    auto keep = [&first](relay_status r) {
        if (!first)
            first = r;
    };
    if (s.saved_window) {
        keep(dw_exec_imm(m, insn_load_window_low, s.window_low));
        keep(dw_exec_imm(m, insn_load_window_high, s.window_high));
    }
    if (s.saved_x1)
        keep(dw_core_write(m, reg_x1, s.x1));
    if (s.saved_x0)
        keep(dw_core_write(m, reg_x0, s.x0));
    if (s.saved_r0)
        keep(dw_core_write(m, reg_r0, s.r0));
    if (s.saved_m0)
        keep(dw_core_write(m, reg_m0, s.m0));
    return first;
}

// The end of an access that got as far as `r`: the context restored, and
// the cache no longer trusted after a failure.
relay_status finish(module_state &m, relay_status r)
{
    relay_status restored = restore_context(m);
    if (!r)
        r = restored;
    if (r)
        m.invalid = 1;
    return r;
}

uint32_t word_of(const uint8_t *b, uint32_t bytes)
{
    uint32_t w = 0;
    for (uint32_t i = 0; i < bytes; i++)
        w = w << 8 | b[i];
    return w;
}

void put_word(uint8_t *b, uint32_t unit, uint32_t bytes, uint32_t word)
{
    for (uint32_t i = 0; i < unit - bytes; i++)
        b[i] = 0;
    for (uint32_t i = 0; i < bytes; i++)
        b[unit - 1 - i] = uint8_t(word >> 8 * i);
}

// The significant bytes of one word of the space: 3 for p, 2 for x and y
// (l words are two of those).
uint32_t word_bytes(uint32_t space)
{
    return space == cdrv_space_p ? 3 : 2;
}

// The word of a buffer unit: its last significant bytes (a wider unit
// carries zero bytes first).
uint32_t unit_word(const uint8_t *b, uint32_t space, uint32_t unit)
{
    uint32_t bytes = word_bytes(space);
    return word_of(b + unit - bytes, bytes);
}

relay_status read_words(module_state &m, uint32_t space, uint32_t words, uint32_t u,
                        uint8_t *buffer)
{
    for (uint32_t i = 0; i < words; i++, buffer += u) {
        uint32_t w = 0, second = 0;
        relay_status r;
        switch (space) {
        case cdrv_space_p: {
            uint32_t high = 0, low = 0;
            r = dw_exec(m, insn_p_to_window);
            if (!r)
                r = read_window(m, insn_window_high, &high);
            if (!r)
                r = read_window(m, insn_window_low, &low);
            w = (high & 0xFF) << 16 | (low & 0xFFFF);
            break;
        }
        case cdrv_space_x:
            r = read_ogdbr_after(m, insn_x_read, &w);
            break;
        case cdrv_space_y:
            r = read_ogdbr_after(m, insn_y_read, &w);
            break;
        default:
            r = read_ogdbr_after(m, insn_l_y_read, &w);
            if (!r)
                r = read_ogdbr_after(m, insn_x_read, &second);
            break;
        }
        if (r)
            return r;
        if (space == cdrv_space_l) {
            put_word(buffer, 2, 2, w);
            put_word(buffer + 2, 2, 2, second);
        } else {
            put_word(buffer, u, word_bytes(space), w);
        }
    }
    return relay_ok;
}

relay_status write_words(module_state &m, uint32_t space, uint32_t words, uint32_t u,
                         const uint8_t *buffer)
{
    for (uint32_t i = 0; i < words; i++, buffer += u) {
        relay_status r;
        switch (space) {
        case cdrv_space_p:
            r = load_window(m, unit_word(buffer, space, u));
            if (!r)
                r = dw_exec(m, insn_window_to_p);
            break;
        case cdrv_space_x:
        case cdrv_space_y:
            r = dw_core_write(m, reg_x0, unit_word(buffer, space, u));
            if (!r)
                r = dw_exec(m, space == cdrv_space_x ? insn_x_write : insn_y_write);
            break;
        default:
            r = dw_core_write(m, reg_x0, word_of(buffer, 2));
            if (!r)
                r = dw_exec(m, insn_l_y_write);
            if (!r)
                r = dw_core_write(m, reg_x0, word_of(buffer + 2, 2));
            if (!r)
                r = dw_exec(m, insn_x_write);
            break;
        }
        if (r)
            return r;
    }
    return relay_ok;
}

relay_status fill_words(module_state &m, uint32_t space, uint32_t words, uint32_t u,
                        const uint8_t *value)
{
    relay_status r;
    switch (space) {
    case cdrv_space_p:
        r = load_window(m, unit_word(value, space, u));
        break;
    case cdrv_space_x:
    case cdrv_space_y:
        r = dw_core_write(m, reg_x0, unit_word(value, space, u));
        break;
    default:
        r = dw_core_write(m, reg_x0, word_of(value, 2));
        if (!r)
            r = dw_core_write(m, reg_x1, word_of(value + 2, 2));
        break;
    }
    for (uint32_t i = 0; i < words && !r; i++) {
        switch (space) {
        case cdrv_space_p:
            r = dw_exec(m, insn_window_to_p);
            break;
        case cdrv_space_x:
            r = dw_exec(m, insn_x_write);
            break;
        case cdrv_space_y:
            r = dw_exec(m, insn_y_write);
            break;
        default:
            r = dw_exec(m, insn_l_y_write);
            if (!r)
                r = dw_exec(m, insn_l_x1_write);
            break;
        }
    }
    return r;
}

// The checks every memory slot makes, in order; the bytes per word to use.
relay_status check_access(module_state &m, uint32_t space, uint32_t bytes_per_word,
                          const uint8_t *buffer, uint32_t *u)
{
    m.host->host_select(1);
    if (!buffer)
        return relay_invalid_parameter;
    if (relay_status r = dw_need_debug(m))
        return r;
    if (space > cdrv_space_l)
        return relay_invalid_parameter;
    const space_size &s = dw_space_sizes[space];
    if (bytes_per_word == 0)
        bytes_per_word = s.natural;
    if (bytes_per_word != s.natural && bytes_per_word != s.wide)
        return relay_invalid_parameter;
    *u = bytes_per_word;
    return relay_ok;
}

}  // namespace

relay_status dw_mem_read(module_state &m, uint32_t space, uint32_t address, uint32_t words,
                         uint32_t u, uint8_t *buffer)
{
    if (relay_status r = save_context(m, space))
        return finish(m, r);
    relay_status r = dw_core_write(m, reg_r0, address);
    if (!r)
        r = read_words(m, space, words, u, buffer);
    return finish(m, r);
}

relay_status dw_mem_write(module_state &m, uint32_t space, uint32_t address, uint32_t words,
                          uint32_t u, const uint8_t *buffer)
{
    if (relay_status r = save_context(m, space))
        return finish(m, r);
    relay_status r = dw_core_write(m, reg_r0, address);
    if (!r)
        r = write_words(m, space, words, u, buffer);
    return finish(m, r);
}

relay_status dw_mem_fill(module_state &m, uint32_t space, uint32_t address, uint32_t words,
                         uint32_t u, const uint8_t *value)
{
    if (relay_status r = save_context(m, space))
        return finish(m, r);
    relay_status r = dw_core_write(m, reg_r0, address);
    if (!r)
        r = fill_words(m, space, words, u, value);
    return finish(m, r);
}

relay_status dw_read_memory(module_state &m, uint32_t space, uint32_t bytes_per_word,
                            uint32_t address, uint32_t count, uint8_t *buffer)
{
    uint32_t u = 0;
    if (relay_status r = check_access(m, space, bytes_per_word, buffer, &u))
        return r;
    if (!cdrv_run_fits(address, count / u, space_words))
        return relay_invalid_parameter;
    return count / u ? dw_mem_read(m, space, address, count / u, u, buffer) : relay_ok;
}

relay_status dw_write_memory(module_state &m, uint32_t space, uint32_t bytes_per_word,
                             uint32_t address, uint32_t count, const uint8_t *buffer)
{
    uint32_t u = 0;
    if (relay_status r = check_access(m, space, bytes_per_word, buffer, &u))
        return r;
    if (!cdrv_run_fits(address, count / u, space_words))
        return relay_invalid_parameter;
    return count / u ? dw_mem_write(m, space, address, count / u, u, buffer) : relay_ok;
}

// The word count is the byte count over the caller's bytes per word, as
// for the other memory slots.
relay_status dw_fill_memory(module_state &m, uint32_t space, uint32_t bytes_per_word,
                            uint32_t address, uint32_t count, const uint8_t *value)
{
    uint32_t u = 0;
    if (relay_status r = check_access(m, space, bytes_per_word, value, &u))
        return r;
    if (!cdrv_run_fits(address, count / u, space_words))
        return relay_invalid_parameter;
    return count / u ? dw_mem_fill(m, space, address, count / u, u, value) : relay_ok;
}

}  // namespace dogwood
