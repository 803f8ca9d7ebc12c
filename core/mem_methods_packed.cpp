// Packed memory methods: a 24-bit value spread over consecutive words --
// 16 + 8 bits over two data words, the Y and X words of a two-word space,
// 8-bit words (byte-wide memories) or the little-endian bytes of e0/e1.
#include "core/mem_methods_impl.h"
#include "kernel/mem_methods.h"

namespace {

bool is_data_space(int32_t s) {
    switch (s) {
    case space_x:
    case space_y:
    case space_xe:
    case space_xi:
    case space_xr:
    case space_ye:
    case space_yi:
    case space_yr:
        return true;
    default:
        return false;
    }
}

bool is_pair_space(int32_t s) {
    return s == space_l || s == space_li || s == space_le;
}

// Reduces a space to one whose accesses carry a single word: a two-word space becomes its Y half,
// and the P alias becomes P.
int32_t byte_space(int32_t s) {
    switch (s) {
    case space_l:
        return space_y;
    case space_p_alias:
        return space_p;
    case space_le:
        return space_ye;
    case space_li:
        return space_yi;
    default:
        return s;
    }
}

} // namespace

// Takes the low 8 bits of three consecutive words, lowest first: $56, $34, $12 give $123456. All
// three are read and *out is set even after a failure, which shows only in the result, 0 instead
// of 3.
int mem_read_packed3_via(mem_read_fn read, int32_t space, uint32_t addr, uint32_t *out) {
    space = byte_space(space);
    uint32_t v = 0;
    int ok = 1;
    for (uint32_t i = 0; i < 3; i++) {
        uint32_t w[2] = {0, 0};
        ok &= read(space, addr + i, w) > 0;
        v |= (w[0] & 0xff) << (8 * i);
    }
    *out = v;
    return ok ? 3 : 0;
}

int core_mem_read_packed3(int32_t space, uint32_t addr, uint32_t *out) {
    return mem_read_packed3_via(core_mem_read, space, addr, out);
}

int mem_write_packed3_via(mem_write_fn write, int32_t space, uint32_t addr, uint32_t value) {
    space = byte_space(space);
    int ok = 1;
    for (uint32_t i = 0; i < 3; i++) {
        uint32_t w[2] = {(value >> (8 * i)) & 0xff, 0};
        ok &= write(space, addr + i, w) > 0;
    }
    return ok ? 3 : 0;
}

int core_mem_write_packed3(int32_t space, uint32_t addr, uint32_t value) {
    // The status is dropped: the caller gets 3, the addresses covered, even if a write failed.
    mem_write_packed3_via(core_mem_write, space, addr, value);
    return 3;
}

// Reads one 24-bit value through the given reader and returns how many addresses it took up, or 0
// on failure. e0 and e1 are handled before byte_flag is looked at, so the flag has no effect on
// them.
int mem_read_packed_via(mem_read_fn read, int32_t space, uint32_t addr, uint32_t *out,
                        int byte_flag) {
    *out = 0;
    if (space == space_e0 || space == space_e1) {
        uint32_t v = 0;
        uint32_t used = 0; // em bytes assembled
        // The core reader returns 3 bytes for e1, so one round is enough. For e0 it returns 2, so
        // a second round brings in a fourth byte, which the final mask removes: bytes $56, $34,
        // $12, $ff give $123456 and a result of 4.
        while (used * 8 < 24) {
            uint32_t w[2] = {0, 0};
            int n = read(space, addr + used, w);
            if (!n) return 0;
            v |= w[0] << (8 * used);
            used += uint32_t(n);
        }
        *out = v & 0xffffff;
        return int(used);
    }
    if (byte_flag) return mem_read_packed3_via(read, space, addr, out);
    // The word at addr gives bits 0-15 and the next one bits 16-23: $3456 and $0012 make $123456.
    if (is_data_space(space)) {
        uint32_t lo[2] = {0, 0}, hi[2] = {0, 0};
        const bool low_read = read(space, addr, lo) > 0;  // both words are read in any case
        const bool high_read = read(space, addr + 1, hi) > 0;
        const bool ok = low_read && high_read;
        *out = ((hi[0] << 16) & 0xffffff) | (lo[0] & 0xffff);
        return ok ? 2 : 0;
    }
    // Same split within one address: the Y word holds the low 16 bits, the X word the high 8.
    if (is_pair_space(space)) {
        uint32_t w[2] = {0, 0};
        int ok = read(space, addr, w);
        *out = ((w[1] << 16) & 0xffffff) | (w[0] & 0xffff);
        return ok ? 1 : 0;
    }
    uint32_t w[2] = {0, 0};
    int ok = read(byte_space(space), addr, w);
    *out = w[0];
    return ok > 0 ? 1 : 0;
}

int core_mem_read_packed(int32_t space, uint32_t addr, uint32_t *out, int byte_flag) {
    return mem_read_packed_via(core_mem_read, space, addr, out, byte_flag);
}

// Predicts the address count a write would cover, without writing; 0 means that at least part of
// it would not be stored.
int core_mem_probe_write(int32_t space, uint32_t addr, int packed) {
    if (!packed) return core_mem_probe_plain(space, addr);
    // The packed forms of core_mem_write_packed with byte flag 0: e0/e1
    // stop at the first failed byte.
    if (space == space_e0 || space == space_e1) {
        uint32_t used = 0;
        while (used * 8 < 24) {
            int n = core_mem_probe_plain(space, addr + used);
            if (!n) return 0;
            used += uint32_t(n);
        }
        return int(used);
    }
    // The words core_mem_write_packed writes with byte flag 0: two data
    // words, one word of a two-word space, else one word.
    if (is_data_space(space))
        return core_mem_probe_plain(space, addr) && core_mem_probe_plain(space, addr + 1) ? 2 : 0;
    // A two-word space is probed as it is, since byte_space would reduce it to Y and leave the X
    // half untested.
    return core_mem_probe_plain(is_pair_space(space) ? space : byte_space(space), addr) ? 1 : 0;
}

// Counterpart of mem_read_packed_via. With strict 0 a failed write still returns the normal
// address count, so callers can step on; with strict set it returns 0. The e0/e1 branch returns 0
// on failure in either case.
int mem_write_packed_via(mem_write_fn write, int32_t space, uint32_t addr, uint32_t value,
                         int byte_flag, int strict) {
    if (space == space_e0 || space == space_e1) {
        uint32_t used = 0;
        while (used * 8 < 24) {
            // The shifted value is passed uncut, as the core writer takes the bytes it needs. For
            // e0, $123456 is written as $3456 and then $0012, which covers four bytes and sets the
            // fourth to 0.
            uint32_t w[2] = {value >> (8 * used), 0};
            int n = write(space, addr + used, w);
            // Besides reporting the failure, this keeps the loop from repeating forever on a write
            // that advances by 0.
            if (!n) return 0;
            used += uint32_t(n);
        }
        return int(used);
    }
    if (byte_flag) {
        int n = mem_write_packed3_via(write, space, addr, value);
        return strict ? n : 3;
    }
    if (is_data_space(space)) {
        uint32_t lo[2] = {value & 0xffff, 0}, hi[2] = {(value >> 16) & 0xff, 0};
        const bool low_written = write(space, addr, lo) > 0;  // both words are written in any case
        const bool high_written = write(space, addr + 1, hi) > 0;
        const bool ok = low_written && high_written;
        return ok || !strict ? 2 : 0;
    }
    if (is_pair_space(space)) {
        uint32_t w[2] = {value & 0xffff, (value >> 16) & 0xff};
        int ok = write(space, addr, w) > 0;
        return ok || !strict ? 1 : 0;
    }
    uint32_t w[2] = {value, 0};
    int ok = write(byte_space(space), addr, w) > 0;
    return ok || !strict ? 1 : 0;
}

int core_mem_write_packed(int32_t space, uint32_t addr, uint32_t value, int byte_flag) {
    // Strict is 0 here, so outside e0 and e1 the result is an address step and says nothing about
    // success; core_mem_probe_write can tell beforehand.
    return mem_write_packed_via(core_mem_write, space, addr, value, byte_flag, 0);
}
