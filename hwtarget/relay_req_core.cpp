// Request functions of the Relay client on one core: state, version and
// clock, memory, registers and value lists, run control, scans, notices,
// status bytes and command texts.
#include "hwtarget/relay_req_build.h"

namespace {

// Carries out requests addressed to one core, named by the connection, converter and core words of
// its handle. The public functions check the handle and the sizes, place their arguments in fixed
// header words and send through a few shared helpers, which differ in what the reply may carry:
// nothing, two words, or a payload of known size. Output buffers are filled after the reply has
// passed its checks, so a failed call leaves them as they were. Word 8 changes its unit with the
// request: bytes for memory, bits for scans, words for registers and lists. Word payloads and
// command texts are built in the shared relay_scratch, which allows one request at a time.
relay_status core_plain(relay_opcode opcode, relay_core_handle core, uint32_t word,
                        uint32_t value)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_core_request(opcode, core);
    // Index 0 stands for "no argument", as in relay_req_go and relay_req_halt, so this helper
    // cannot be used to set word 0.
    if (word) h.word[word] = value;
    return relay_run_plain(h, nullptr, 0);
}

// Words numbered first, first + 1 ... (register reads, value reads).
relay_status read_numbered(relay_opcode opcode, relay_core_handle core, uint32_t first,
                           uint32_t count, uint32_t *values)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    if (count > relay_max_words) return relay_data_overflow;
    if (count && !values) return relay_invalid_parameter;
    relay_request_header h = relay_core_request(opcode, core);
    h.word[10] = first;
    h.word[8] = count;
    relay_reply r;
    // The reply must hold exactly the words asked for, so a count of 3 needs 12 bytes and a
    // shorter answer is relay_cc_fault, not a partial read. A count of 0 is still sent and expects
    // an empty payload.
    relay_status st = relay_expect_payload(relay_transact(&h, nullptr, 0, &r), r, 4ull * count);
    if (st == relay_ok) relay_be_to_words(r.payload, count, values);
    return st;
}

// Sends `count` words from `values` as the payload of `h`.
relay_status send_words(relay_request_header &h, uint32_t count, const uint32_t *values)
{
    // Has to precede the conversion below, which writes 4 * count bytes into relay_scratch without
    // a check of its own and so relies on relay_max_words fitting that buffer.
    if (count > relay_max_words) return relay_data_overflow;
    if (count && !values) return relay_invalid_parameter;
    h.word[8] = count;
    relay_words_to_be(values, count, relay_scratch);
    return relay_run_plain(h, relay_scratch, 4 * count);
}

// Fills the words shared by memory reads, writes and fills. Word 8 is a length in bytes, not in
// units of bytes_per_word.
relay_request_header memory_request(relay_opcode opcode, relay_core_handle core, uint32_t space,
                                    uint32_t bytes_per_word, uint32_t address,
                                    uint32_t byte_count)
{
    relay_request_header h = relay_core_request(opcode, core);
    h.word[5] = space;
    h.word[6] = bytes_per_word;
    h.word[7] = address;
    h.word[8] = byte_count;
    return h;
}

// Rounds up to whole bytes: 8 bits need 1 byte, 9 need 2, and 0 need none. The sum is taken in 64
// bits because bits near the 32-bit maximum would otherwise wrap to a tiny size and slip past the
// callers' limit.
uint64_t scan_bytes(uint32_t bits)
{
    return (uint64_t(bits) + 7) / 8;
}

relay_request_header scan_request(relay_opcode opcode, relay_core_handle core, uint32_t arg9,
                                  uint32_t arg10, uint32_t bits)
{
    relay_request_header h = relay_core_request(opcode, core);
    h.word[9] = arg9;
    h.word[10] = arg10;
    h.word[8] = bits;
    return h;
}

// A scan whose reply brings the captured bytes; `out` (scan_io only) the
// bytes shifted in.
relay_status scan_captured(relay_opcode opcode, relay_core_handle core, uint32_t arg9,
                           uint32_t arg10, uint32_t bits, const uint8_t *out, uint8_t *in)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    uint64_t n = scan_bytes(bits);
    if (n > relay_max_payload) return relay_data_overflow;
    // With zero bits neither buffer is needed. Otherwise the capture buffer is required, and
    // relay_op_scan_io needs the outgoing bytes as well.
    if (n && (!in || (opcode == relay_op_scan_io && !out))) return relay_invalid_parameter;
    relay_request_header h = scan_request(opcode, core, arg9, arg10, bits);
    relay_reply r;
    // A scan-in passes a null out and so sends no payload; the relay learns the length from the
    // bit count in word 8.
    relay_status st = relay_transact(&h, out, out ? uint32_t(n) : 0, &r);
    st = relay_expect_payload(st, r, n);
    // The test of n matters because in may be null when no bits are scanned.
    if (st == relay_ok && n) memcpy(in, r.payload, n);
    return st;
}

} // namespace

// Here word 8 holds the clock value and is not a length.
relay_status relay_req_set_clock(relay_core_handle h, uint32_t clock)
{
    return core_plain(relay_op_set_clock, h, 8, clock);
}

relay_status relay_req_go(relay_core_handle h)
{
    return core_plain(relay_op_go, h, 0, 0);
}

relay_status relay_req_halt(relay_core_handle h)
{
    return core_plain(relay_op_halt, h, 0, 0);
}

// The step count goes in word 9, unlike the counts of memory and list requests in word 8.
relay_status relay_req_step(relay_core_handle h, uint32_t count)
{
    return core_plain(relay_op_step, h, 9, count);
}

relay_status relay_req_cc_execute(relay_core_handle h)
{
    return core_plain(relay_op_cc_execute, h, 0, 0);
}

// Delivers reply word 3 through yptr; the word after it is dropped by passing null for the second
// result.
relay_status relay_req_cc_wait(relay_core_handle h, uint32_t *yptr)
{
    if (relay_check_handle(h.connection) != relay_ok) return relay_invalid_handle;
    relay_request_header r = relay_core_request(relay_op_cc_wait, h);
    return relay_run_pair(r, nullptr, 0, 3, yptr, nullptr);
}

relay_status relay_req_cc_stop(relay_core_handle h)
{
    return core_plain(relay_op_cc_stop, h, 0, 0);
}

relay_status relay_req_tap_move(relay_core_handle h, uint32_t argument)
{
    return core_plain(relay_op_tap_move, h, 9, argument);
}

relay_status relay_req_notify(relay_core_handle h, uint32_t value)
{
    return core_plain(relay_op_notify, h, 10, value);
}

// The argument goes in header word 10 while the value forms a four-byte big-endian payload, built
// in a local array and not in relay_scratch.
relay_status relay_req_put_word(relay_core_handle core, uint32_t argument, uint32_t value)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_core_request(relay_op_put_word, core);
    h.word[10] = argument;
    uint8_t word[4];
    relay_put_be32(word, value);
    return relay_run_plain(h, word, 4);
}

relay_status relay_req_get_version(relay_core_handle core, uint32_t *major, uint32_t *minor)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_core_request(relay_op_get_version, core);
    return relay_run_pair(h, nullptr, 0, 3, major, minor);
}

// Its two results sit in reply words 6 and 7, not in 3 and 4 as for relay_req_get_version.
relay_status relay_req_query_two(relay_core_handle core, uint32_t *first, uint32_t *second)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_core_request(relay_op_query_two, core);
    return relay_run_pair(h, nullptr, 0, 6, first, second);
}

relay_status relay_req_get_state(relay_core_handle core, relay_core_mode *mode)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_core_request(relay_op_get_state, core);
    relay_reply r;
    relay_status st = relay_expect_payload(relay_transact(&h, nullptr, 0, &r), r, 0);
    // The mode is copied from word 5 without a range check; relay_mode_text copes with values
    // outside the known modes.
    if (st == relay_ok && mode) *mode = r.header.word[5];
    return st;
}

relay_status relay_req_get_status(relay_core_handle core, uint8_t bytes[16])
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_core_request(relay_op_get_status, core);
    relay_reply r;
    // The payload must be exactly 16 bytes, matching the array the caller supplies. A null bytes
    // still makes the request and just discards the data.
    relay_status st = relay_expect_payload(relay_transact(&h, nullptr, 0, &r), r, 16);
    if (st == relay_ok && bytes) memcpy(bytes, r.payload, 16);
    return st;
}

// Returns memory bytes in the order the reply carries them, with no conversion to host words, so a
// caller wanting numbers has to apply the target's byte order itself.
relay_status relay_req_read_memory(relay_core_handle core, uint32_t space,
                                   uint32_t bytes_per_word, uint32_t address,
                                   uint32_t byte_count, uint8_t *bytes)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    if (byte_count > relay_max_payload) return relay_data_overflow;
    if (byte_count && !bytes) return relay_invalid_parameter;
    relay_request_header h =
        memory_request(relay_op_read_memory, core, space, bytes_per_word, address, byte_count);
    relay_reply r;
    relay_status st = relay_expect_payload(relay_transact(&h, nullptr, 0, &r), r, byte_count);
    if (st == relay_ok && byte_count) memcpy(bytes, r.payload, byte_count);
    return st;
}

relay_status relay_req_write_memory(relay_core_handle core, uint32_t space,
                                    uint32_t bytes_per_word, uint32_t address,
                                    uint32_t byte_count, const uint8_t *bytes)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    if (byte_count > relay_max_payload) return relay_data_overflow;
    if (byte_count && !bytes) return relay_invalid_parameter;
    relay_request_header h =
        memory_request(relay_op_write_memory, core, space, bytes_per_word, address, byte_count);
    // The caller's bytes are passed on directly without going through relay_scratch, and in the
    // order given.
    return relay_run_plain(h, bytes, byte_count);
}

relay_status relay_req_fill_memory(relay_core_handle core, uint32_t space,
                                   uint32_t bytes_per_word, uint32_t address,
                                   uint32_t byte_count, const uint8_t *word)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    // Here the limit applies to the pattern and not to byte_count, since one word is all that
    // travels. Filling 1000000 bytes with a 4-byte word sends 4 bytes of payload.
    if (bytes_per_word > relay_max_payload) return relay_data_overflow;
    if (bytes_per_word && !word) return relay_invalid_parameter;
    relay_request_header h =
        memory_request(relay_op_fill_memory, core, space, bytes_per_word, address, byte_count);
    return relay_run_plain(h, word, bytes_per_word);
}

relay_status relay_req_read_registers(relay_core_handle h, uint32_t first, uint32_t count,
                                      uint32_t *values)
{
    return read_numbered(relay_op_read_registers, h, first, count, values);
}

relay_status relay_req_read_values(relay_core_handle h, uint32_t first, uint32_t count,
                                   uint32_t *values)
{
    return read_numbered(relay_op_read_values, h, first, count, values);
}

// Word 10 gives the first register; send_words adds the count in word 8 and the values as
// big-endian payload.
relay_status relay_req_write_registers(relay_core_handle core, uint32_t first, uint32_t count,
                                       const uint32_t *values)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_core_request(relay_op_write_registers, core);
    h.word[10] = first;
    return send_words(h, count, values);
}

// Takes no starting number, unlike relay_req_write_registers; the count and the values are all
// that is sent besides the core.
relay_status relay_req_write_list(relay_core_handle core, uint32_t count, const uint32_t *values)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    relay_request_header h = relay_core_request(relay_op_write_list, core);
    return send_words(h, count, values);
}

// Unlike the numbered reads this accepts a short answer: asking for 8 and getting 5 values with 20
// bytes succeeds and sets *got to 5. The caller must use *got, because the rest of values is left
// untouched.
relay_status relay_req_read_list(relay_core_handle core, uint32_t count, uint32_t *got,
                                 uint32_t *values)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    if (count > relay_max_words) return relay_data_overflow;
    if (!got || (count && !values)) return relay_invalid_parameter;
    relay_request_header h = relay_core_request(relay_op_read_list, core);
    h.word[8] = count;
    relay_reply r;
    relay_status st = relay_transact(&h, nullptr, 0, &r);
    // More values than were asked for is a reply to some other request.
    if (st == relay_ok && r.header.word[6] > count) return relay_cc_fault;
    return relay_take_counted(st, r, 1, count, got, values);
}

relay_status relay_req_scan_out(relay_core_handle core, uint32_t arg9, uint32_t arg10,
                                uint32_t bits, const uint8_t *out)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    uint64_t n = scan_bytes(bits);
    if (n > relay_max_payload) return relay_data_overflow;
    if (n && !out) return relay_invalid_parameter;
    relay_request_header h = scan_request(relay_op_scan_out, core, arg9, arg10, bits);
    // The payload length is in bytes while word 8 keeps the exact bit count, so 9 bits send 2
    // bytes and the header still says 9.
    return relay_run_plain(h, out, uint32_t(n));
}

relay_status relay_req_scan_in(relay_core_handle core, uint32_t arg9, uint32_t arg10,
                               uint32_t bits, uint8_t *in)
{
    return scan_captured(relay_op_scan_in, core, arg9, arg10, bits, nullptr, in);
}

relay_status relay_req_scan_io(relay_core_handle core, uint32_t arg9, uint32_t arg10,
                               uint32_t bits, const uint8_t *out, uint8_t *in)
{
    return scan_captured(relay_op_scan_io, core, arg9, arg10, bits, out, in);
}

relay_status relay_req_command_text(relay_core_handle core, const char *text, char *buffer,
                                    uint32_t size)
{
    if (relay_check_handle(core.connection) != relay_ok) return relay_invalid_handle;
    if (!text) return relay_invalid_parameter;
    // One byte is kept back for the terminator, which this request does send. A longer text is cut
    // at that point, where relay_req_text would refuse it.
    size_t length = strnlen(text, relay_max_payload - 1);
    memcpy(relay_scratch, text, length);
    relay_scratch[length] = 0;
    relay_request_header h = relay_core_request(relay_op_command_text, core);
    relay_reply r;
    relay_status st = relay_transact(&h, relay_scratch, uint32_t(length + 1), &r);
    if (st != relay_ok) return st;
    // The length of the answer comes from its own header word. It may be smaller than the payload
    // but not larger, or the copy below would read past the received bytes.
    uint32_t text_size = r.header.word[relay_rp_extra];
    if (text_size > r.payload_length) return relay_cc_fault;
    if (!buffer) return relay_ok;
    // This is found out after the relay has answered, so relay_invalid_parameter here does not
    // mean that the command was not sent.
    if (size < text_size) return relay_invalid_parameter;
    memcpy(buffer, r.payload, text_size);
    // A terminator is added when there is room. An answer of 5 bytes in a 5-byte buffer gets none,
    // while a 6-byte buffer gets a zero at index 5.
    if (text_size < size) buffer[text_size] = 0;
    return relay_ok;
}
