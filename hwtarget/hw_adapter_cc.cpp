// The target adapter's access to a command converter: its three memories
// through the memory requests with the converter's space words, and its
// Emport sequence (start, wait for the stop, stop).  The handle of the
// core under debug names the converter (its second word).  Words travel as
// 4 bytes, big-endian, masked to 24 bits.
#include "hwtarget/hw_adapter_internal.h"

namespace {

constexpr uint32_t cc_word_mask = 0xFFFFFF;

// A run of `count` words inside one 64K space, within one request.
bool valid_run(uint32_t space, uint32_t address, int count)
{
    return space <= 2 && count >= 0 && count <= hw_max_read_words &&
           uint64_t(address) + uint32_t(count) <= relay_cc_words;
}

uint8_t cc_bytes[relay_max_payload];

} // namespace

int hw_cc_read_words(int, uint32_t space, uint32_t address, int count, uint32_t *values)
{
    if (!valid_run(space, address, count) || (count && !values)) return hw_result_failed;
    if (count == 0) return hw_result_ok;
    uint32_t bytes = 4 * uint32_t(count);
    relay_status st = relay_req_read_memory(hw_handle(1), relay_cc_space + space, 4,
                                            address, bytes, cc_bytes);
    if (st != relay_ok) return hw_map_result(st);
    for (int i = 0; i < count; i++)
        values[i] = relay_get_be32(cc_bytes + 4 * i) & cc_word_mask;
    return hw_result_ok;
}

int hw_cc_write_words(int, uint32_t space, uint32_t address, int count, const uint32_t *values)
{
    if (!valid_run(space, address, count) || (count && !values)) return hw_result_failed;
    if (count == 0) return hw_result_ok;
    for (int i = 0; i < count; i++)
        relay_put_be32(cc_bytes + 4 * i, values[i] & cc_word_mask);
    return hw_map_result(relay_req_write_memory(hw_handle(1), relay_cc_space + space, 4,
                                                address, 4 * uint32_t(count), cc_bytes));
}

int hw_cc_fill_words(int, uint32_t space, uint32_t address, int count, uint32_t value)
{
    if (space > 2 || count < 0 || uint64_t(address) + uint32_t(count) > relay_cc_words)
        return hw_result_failed;
    if (count == 0) return hw_result_ok;
    uint8_t word[4];
    relay_put_be32(word, value & cc_word_mask);
    return hw_map_result(relay_req_fill_memory(hw_handle(1), relay_cc_space + space, 4,
                                               address, 4 * uint32_t(count), word));
}

int hw_cc_execute(int)
{
    return hw_map_result(relay_req_cc_execute(hw_handle(1)));
}

int hw_cc_wait(int, uint32_t *yptr)
{
    uint32_t at = 0;
    relay_status st = relay_req_cc_wait(hw_handle(1), &at);
    if (st == relay_ok && yptr) *yptr = at & 0xFFFF;
    return hw_map_result(st);
}

int hw_cc_stop(int)
{
    return hw_map_result(relay_req_cc_stop(hw_handle(1)));
}
