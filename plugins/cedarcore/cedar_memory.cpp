// Memory of a halted cedar core, moved word by word through (r0)+ with m0
// linear: a read executes a move of the word to X:$FFFFFC and reads ogdb, a
// write loads x0 (and x1 for l) and executes a store.  Words are 3 bytes in
// the buffer, most significant first; an l address is 6 bytes, the x word
// then the y word.
//
// The registers an access uses are saved first and put back at the end, also
// when a step fails on the way (as far as the core lets them be written);
// a failed access leaves the cache marked invalid.
#include "plugins/cedarcore/cedar.h"

namespace cedar {

namespace {

struct save_area {
    uint32_t number[3], value[3];   // in the order they are put back
    int count = 0;
    bool have_x1 = false;
    uint32_t x1 = 0;
    bool sr_cleared = false;        // sr bit 17 was cleared for the access
    uint32_t sr = 0;
};

relay_status save(save_area &s, uint32_t number)
{
    uint32_t v;
    if (relay_status r = cdrv_core_read(number, &v))
        return r;
    s.number[s.count] = number;
    s.value[s.count++] = v;
    return relay_ok;
}

relay_status restore(const save_area &s)
{
    if (s.have_x1)
        if (relay_status r = cdrv_core_write(reg_x1, s.x1))
            return r;
    for (int i = 0; i < s.count; i++)
        if (relay_status r = cdrv_core_write(s.number[i], s.value[i]))
            return r;
    if (s.sr_cleared)
        return cdrv_core_write(reg_sr, s.sr);
    return relay_ok;
}

// Puts back what was saved; the first error of the access is its result.
relay_status finish(cdrv_device &d, const save_area &s, relay_status r)
{
    relay_status back = restore(s);
    if (!r)
        r = back;
    if (r)
        d.cache_invalid = true;
    return r;
}

relay_status point_r0(uint32_t address)
{
    if (relay_status r = cdrv_core_write(reg_r0, address))
        return r;
    return cdrv_core_write(reg_m0, word_mask);
}

// Writes with sr bit 17 clear when the program had it set.
relay_status clear_sr17(const cdrv_device &d, save_area &s)
{
    if (!(d.saved_sr & sr_bit17))
        return relay_ok;
    if (relay_status r = cdrv_core_write(reg_sr, d.saved_sr & ~sr_bit17))
        return r;
    s.sr_cleared = true;
    s.sr = d.saved_sr;
    return relay_ok;
}

relay_status save_for_write(const cdrv_device &d, save_area &s, uint32_t address)
{
    relay_status r = clear_sr17(d, s);
    for (uint32_t n : {reg_x0, reg_r0, reg_m0})
        if (!r)
            r = save(s, n);
    return r ? r : point_r0(address);
}

uint32_t get_word(const uint8_t *b)
{
    return uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
}

void put_word(uint8_t *b, uint32_t v)
{
    b[0] = uint8_t(v >> 16);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v);
}

relay_status read_word(uint32_t insn, uint8_t *to)
{
    uint32_t v;
    if (relay_status r = cdrv_exec(insn))
        return r;
    if (relay_status r = cdrv_emport_read(pos_ogdb, &v))
        return r;
    put_word(to, v);
    return relay_ok;
}

// The checks every access makes before it scans anything: an attached
// device, a known space, whole words only, and a run of words within the
// 24-bit address space.
cdrv_device *check_access(uint32_t device, uint32_t space, uint32_t address, uint32_t count,
                          const void *buffer, relay_status *r)
{
    cdrv_device *d = cdrv_find_device(device);
    uint32_t unit = space == cdrv_space_l ? 6 : 3;
    *r = !d || space > cdrv_space_l || count % unit || (count && !buffer) ||
                 !cdrv_run_fits(address, count / unit, uint64_t(word_mask) + 1)
             ? relay_invalid_parameter : relay_ok;
    return *r ? nullptr : d;
}

}  // namespace

relay_status cdrv_read_memory(uint32_t device, uint32_t space, uint32_t, uint32_t address,
                              uint32_t count, uint8_t *buffer)
{
    relay_status r;
    cdrv_device *d = check_access(device, space, address, count, buffer, &r);
    if (!d)
        return r;
    save_area s;
    r = save(s, reg_r0);
    if (!r)
        r = save(s, reg_m0);
    if (!r)
        r = point_r0(address);
    const mem_insn &m = cdrv_mem_insns[space];
    for (uint32_t off = 0; off < count && !r; off += space == cdrv_space_l ? 6 : 3) {
        r = read_word(m.read, buffer + off);
        if (!r && space == cdrv_space_l)
            r = read_word(m.read_y, buffer + off + 3);
    }
    return finish(*d, s, r);
}

relay_status cdrv_write_memory(uint32_t device, uint32_t space, uint32_t, uint32_t address,
                               uint32_t count, const uint8_t *buffer)
{
    relay_status r;
    cdrv_device *d = check_access(device, space, address, count, buffer, &r);
    if (!d)
        return r;
    save_area s;
    r = save_for_write(*d, s, address);
    const mem_insn &m = cdrv_mem_insns[space];
    if (space == cdrv_space_l && !r) {
        r = cdrv_core_read(reg_x1, &s.x1);
        s.have_x1 = !r;
    }
    for (uint32_t off = 0; off < count && !r;) {
        if (space == cdrv_space_l) {
            r = cdrv_core_write(reg_x1, get_word(buffer + off));
            off += 3;
        }
        if (!r)
            r = cdrv_core_write(reg_x0, get_word(buffer + off));
        if (!r)
            r = cdrv_exec(m.write);
        off += 3;
    }
    return finish(*d, s, r);
}

relay_status cdrv_fill_memory(uint32_t device, uint32_t space, uint32_t, uint32_t address,
                              uint32_t count, const uint8_t *value)
{
    relay_status r;
    // An l fill would store whatever x1 holds beside the word: refused.
    cdrv_device *d = check_access(device, space == cdrv_space_l ? ~0u : space, address, count, value, &r);
    if (!d)
        return r;
    if (!value)
        return relay_invalid_parameter;
    save_area s;
    r = save_for_write(*d, s, address);
    if (!r)
        r = cdrv_core_write(reg_x0, get_word(value));
    for (uint32_t off = 0; off < count && !r; off += 3)
        r = cdrv_exec(cdrv_mem_insns[space].write);
    return finish(*d, s, r);
}

}  // namespace cedar
