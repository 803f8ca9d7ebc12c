// What every core driver does with the host record it is given, and the
// byte order of the scan buffers.
//
// Until a host is bound, and for any callback a host leaves null, a driver
// talks to nothing: scans capture all ones, as TDO reads on a cable with no
// chip behind it, so every status check fails.
#pragma once

#include <stdint.h>

#include "plugins/cdrv.h"

namespace cdrv_stub {

inline void no_scan_in(uint32_t, uint32_t bits, uint8_t *in, uint32_t)
{
    bits &= 0xFFFF;
    for (uint32_t i = 0; i < bits; i += 8)
        in[i / 8] = uint8_t(bits - i >= 8 ? 0xFF : (1u << (bits - i)) - 1);
}

inline void no_scan_io(uint32_t dr, uint32_t bits, const uint8_t *, uint8_t *in, uint32_t end)
{
    no_scan_in(dr, bits, in, end);
}

inline void no_scan_out(uint32_t, uint32_t, const uint8_t *, uint32_t) {}
inline int32_t no_recover(uint32_t, uint32_t) { return 0; }
inline int32_t no_move(uint32_t) { return 0; }
inline void no_yield() {}
inline void no_select(uint32_t) {}

template <typename F> void fill_in(F &slot, F stub)
{
    if (!slot)
        slot = stub;
}

}  // namespace cdrv_stub

inline constexpr cdrv_host cdrv_no_host = {
    .host_recover = cdrv_stub::no_recover,
    .host_tap_move = cdrv_stub::no_move,
    .host_scan_io = cdrv_stub::no_scan_io,
    .host_scan_out = cdrv_stub::no_scan_out,
    .host_scan_in = cdrv_stub::no_scan_in,
    .host_sync_scan_out = cdrv_stub::no_scan_out,
    .host_yield = cdrv_stub::no_yield,
    .host_select = cdrv_stub::no_select,
};

// The host record as a driver keeps it: every callback it calls is set.
inline cdrv_host cdrv_host_filled(cdrv_host host)
{
    using cdrv_stub::fill_in;
    fill_in(host.host_recover, cdrv_no_host.host_recover);
    fill_in(host.host_tap_move, cdrv_no_host.host_tap_move);
    fill_in(host.host_scan_io, cdrv_no_host.host_scan_io);
    fill_in(host.host_scan_out, cdrv_no_host.host_scan_out);
    fill_in(host.host_scan_in, cdrv_no_host.host_scan_in);
    fill_in(host.host_sync_scan_out, cdrv_no_host.host_sync_scan_out);
    fill_in(host.host_yield, cdrv_no_host.host_yield);
    fill_in(host.host_select, cdrv_no_host.host_select);
    return host;
}

// Scan buffers carry multi-byte values least significant byte first.
inline uint32_t cdrv_get_le32(const uint8_t *b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline void cdrv_put_le32(uint8_t *b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[i] = uint8_t(v >> 8 * i);
}
