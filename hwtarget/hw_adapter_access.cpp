// The target adapter's register and memory access: debug-port register
// runs, core registers, and memory words read, written and filled, each in
// one Relay request on handle 1.
//
// Word widths on the wire: reads take 4 bytes a word in every space;
// writes 4 for program memory and 2 (the low 16 bits) for X and Y; a fill
// sends one word of 3 bytes (program) or 2 (X, Y).  All big-endian.
#include <new>

#include "hwtarget/hw_adapter_internal.h"

namespace {

// A request's result with the refresh that follows it.
int finish(relay_status st, hw_target_status *status)
{
    hw_refresh(status);
    return hw_map_result(st);
}

bool valid_space(uint32_t space)
{
    return space <= 2;
}

// Debug-port runs: index 21 is not served and is skipped; on reads, index
// 20 goes in a request of its own first.  Answers the run left for the
// main request in *first / *count.
int emport_run(int first, int count, bool reading, uint32_t *values, int *left,
               bool *requested) // values written only when reading
{
    *requested = false;
    if (first < 0 || count < 0 || first > hw_emport_count || count > hw_emport_count - first ||
        (count && !values))
        return hw_result_failed;
    int n = count;
    int last = first + n - 1;
    if (first <= hw_emport_unserved && hw_emport_unserved <= last) n--;
    last = first + n - 1;
    if (reading && first <= hw_emport_read_alone && hw_emport_read_alone <= last) {
        *requested = true;
        relay_status st =
            relay_req_read_registers(hw_handle(1),
                                     hw_emport_relay_first + hw_emport_read_alone, 1,
                                     values + (hw_emport_read_alone - first));
        if (st != relay_ok) return hw_result_failed;
        n--;
    }
    *left = n;
    return hw_result_ok;
}

} // namespace

int hw_read_emport_regs(int, int first, int count, uint32_t *values, hw_target_status *status)
{
    int n;
    bool requested;
    if (emport_run(first, count, true, values, &n, &requested) != hw_result_ok)
        return hw_result_failed;
    relay_status st = relay_ok;
    if (n > 0) {
        st = relay_req_read_registers(hw_handle(1), hw_emport_relay_first + uint32_t(first),
                                      uint32_t(n), values);
        requested = true;
    }
    return requested ? finish(st, status) : hw_result_ok;
}

int hw_write_emport_regs(int, int first, int count, const uint32_t *values,
                         hw_target_status *status)
{
    int n;
    bool requested;
    if (emport_run(first, count, false, const_cast<uint32_t *>(values), &n, &requested) != hw_result_ok)
        return hw_result_failed;
    if (n == 0) return hw_result_ok; // only otlcr: nothing to send
    relay_status st = relay_req_write_registers(
        hw_handle(1), hw_emport_relay_first + uint32_t(first), uint32_t(n), values);
    return finish(st, status);
}

int hw_read_core_regs(int, uint32_t first, int count, uint32_t *values, hw_target_status *status)
{
    if (count < 0 || count > int(relay_max_words) || (count && !values)) return hw_result_failed;
    relay_status st = relay_req_read_registers(hw_handle(1), first, uint32_t(count), values);
    return finish(st, status);
}

int hw_write_core_regs(int, uint32_t first, int count, const uint32_t *values,
                       hw_target_status *status)
{
    if (count < 0 || count > int(relay_max_words) || (count && !values)) return hw_result_failed;
    relay_status st =
        relay_req_write_registers(hw_handle(1), first, uint32_t(count), values);
    return finish(st, status);
}

int hw_read_target_words(int, uint32_t space, uint32_t address, int count, uint32_t *values,
                         hw_target_status *status)
{
    if (!valid_space(space) || count < 0 || count > hw_max_read_words || (count && !values))
        return hw_result_failed;
    if (count == 0) return hw_result_ok;
    uint32_t bytes = uint32_t(count) * 4;
    uint8_t *buffer = new (std::nothrow) uint8_t[bytes];
    if (!buffer) return hw_result_failed;
    relay_status st = relay_req_read_memory(hw_handle(1), space, 4, address, bytes, buffer);
    if (st == relay_ok)
        for (int i = 0; i < count; i++)
            values[i] = relay_get_be32(buffer + 4 * i);
    delete[] buffer;
    return finish(st, status);
}

int hw_write_target_words(int, uint32_t space, uint32_t address, int count,
                          const uint32_t *values, hw_target_status *status)
{
    uint32_t width = space == 0 ? 4 : 2;
    if (!valid_space(space) || count < 0 || uint64_t(count) * width > relay_max_payload ||
        (count && !values))
        return hw_result_failed;
    if (count == 0) return hw_result_ok;
    uint32_t bytes = uint32_t(count) * width;
    uint8_t *buffer = new (std::nothrow) uint8_t[bytes];
    if (!buffer) return hw_result_failed;
    for (int i = 0; i < count; i++) {
        uint8_t *at = buffer + width * uint32_t(i);
        if (width == 4) {
            relay_put_be32(at, values[i]);
        } else {
            at[0] = uint8_t(values[i] >> 8);
            at[1] = uint8_t(values[i]);
        }
    }
    relay_status st =
        relay_req_write_memory(hw_handle(1), space, width, address, bytes, buffer);
    delete[] buffer;
    return finish(st, status);
}

int hw_fill_target_words(int, uint32_t space, uint32_t address, int count, uint32_t value,
                         hw_target_status *status)
{
    uint32_t width = space == 0 ? 3 : 2;
    if (!valid_space(space) || count < 0 || uint64_t(count) * width > 0xffffffffu)
        return hw_result_failed;
    if (count == 0) return hw_result_ok;
    uint8_t word[3];
    if (width == 3) {
        word[0] = uint8_t(value >> 16);
        word[1] = uint8_t(value >> 8);
        word[2] = uint8_t(value);
    } else {
        word[0] = uint8_t(value >> 8);
        word[1] = uint8_t(value);
    }
    relay_status st = relay_req_fill_memory(hw_handle(1), space, width, address,
                                            uint32_t(count) * width, word);
    return finish(st, status);
}
