// relaysim's requests: the checks every request passes, and the table of
// the opcodes served with the driver slot or server state behind each.
#include <cstdio>
#include <cstring>

#include "platform/relay/relaysim.h"

namespace {

// A request being answered.
struct exchange {
    relaysim_server &s;
    relaysim_client &client;
    relay_request_header rq;
    // Points into the caller's message and is not a copy, so an exchange must not outlive the
    // relaysim_serve call that built it.
    const uint8_t *payload;
    uint32_t payload_length;
    // Null until check_request has accepted a request of core scope.
    relaysim_core *core;            // requests on a core
    // results[0] goes out as reply word 3, so results[3] is word 6. These words are sent even when
    // the status is an error.
    uint32_t results[6];            // reply words 3-8
    std::vector<uint8_t> data;      // reply payload
};

uint32_t word(const exchange &e, uint32_t i)
{
    return e.rq.word[i];
}

// Dereferences e.core, so it may be used only for opcodes of core scope, after check_request.
const cdrv_ops &ops_of(const exchange &e)
{
    return relaysim_driver(*e.core);
}

// Words of one request or reply payload at most.
bool too_many_words(uint32_t count)
{
    return count > relay_max_words;
}

// Greets the client, which check_request demands before other requests. A client whose major
// version is below the server's is refused, and a higher one is accepted. The connection word
// given here is the one later requests must repeat; another hello replaces it.
relay_status serve_hello(exchange &e)
{
    uint32_t major = relay_get_be32(e.payload);
    if (major < relaysim_major)
        return relay_api_below_minimum;
    e.client.greeted = true;
    e.client.connection = word(e, relay_rq_connection);
    e.results[0] = relaysim_major;
    e.results[1] = relaysim_minor;
    return relay_ok;
}

// Compares the client's chain with the one served and changes nothing. It succeeds only if the
// count and each type match in order.
relay_status serve_set_chain(exchange &e)
{
    uint32_t count = word(e, 8);
    if (too_many_words(count))
        return relay_data_overflow;
    // The types themselves must be present before the loop below reads them.
    if (e.payload_length < count * 4)
        return relay_invalid_parameter;
    uint32_t zeros = 0;
    for (uint32_t i = 0; i < count; i++)
        zeros += relay_get_be32(e.payload + 4 * i) == 0;
    // An entry of zero is counted as 12 more payload bytes: 3 entries with one zero need 12 + 12 =
    // 24 bytes. The sum is made in 64 bits so that it cannot wrap.
    if (uint64_t(count) * 4 + uint64_t(zeros) * 12 != e.payload_length)
        return relay_invalid_parameter;
    // The chain is the one served: a list that names another is refused.
    if (zeros || count != e.s.cores.size())
        return relay_invalid_parameter;
    for (uint32_t i = 0; i < count; i++)
        if (relay_get_be32(e.payload + 4 * i) != e.s.cores[i]->type)
            return relay_invalid_parameter;
    return relay_ok;
}

// The number of cores goes into reply word 6 and their types into the payload, four big-endian
// bytes each: two cores give 8 bytes.
relay_status serve_get_chain(exchange &e)
{
    e.results[3] = uint32_t(e.s.cores.size());
    e.data.resize(4 * e.s.cores.size());
    for (size_t i = 0; i < e.s.cores.size(); i++)
        relay_put_be32(&e.data[4 * i], e.s.cores[i]->type);
    return relay_ok;
}

// Keeps the clock with the core and calls no driver. Zero is refused and leaves the former value.
relay_status serve_set_clock(exchange &e)
{
    if (word(e, 8) == 0)
        return relay_invalid_parameter;
    e.core->clock = word(e, 8);
    return relay_ok;
}

relay_status serve_get_version(exchange &e)
{
    e.results[0] = relaysim_major;
    e.results[1] = relaysim_minor;
    return relay_ok;
}

// Asks the driver for the mode and passes it to relaysim_note_mode before replying, so the
// server's record follows what the client is told. If the driver fails, nothing is noted.
relay_status serve_get_state(exchange &e)
{
    relay_core_mode mode = relay_mode_undefined;
    if (relay_status r = ops_of(e).cdrv_get_state(e.core->device, &mode))
        return r;
    relaysim_note_mode(e.s, *e.core, mode);
    e.results[2] = mode;
    return relay_ok;
}

// Shared by both reset opcodes; debug tells them apart. The reset is given the whole server and
// not one core, so only the converter word is checked here.
relay_status serve_reset(exchange &e, bool debug)
{
    if (word(e, relay_rq_converter) != 0)
        return relay_invalid_parameter;
    return relaysim_reset(e.s, debug, false);
}

relay_status serve_reset_debug(exchange &e)
{
    return serve_reset(e, true);
}

relay_status serve_reset_run(exchange &e)
{
    return serve_reset(e, false);
}

// Words of one memory space of the chip (16-bit addresses).
constexpr uint32_t memory_words = 0x10000;

// Memory words: word 6 bytes per word, word 8 a byte count that is a whole
// number of words.
relay_status check_memory(const exchange &e)
{
    // The width is tested for zero before it divides. A width of 3 with 10 bytes leaves a
    // remainder of 1 and is refused; a count of 0 bytes passes.
    uint32_t width = word(e, 6), bytes = word(e, 8);
    if (width == 0 || width > 4 || bytes % width)
        return relay_invalid_parameter;
    return relay_ok;
}

// ---- converter 0's memories and sequence (spaces relay_cc_space + 0-2)

bool converter_space(const exchange &e)
{
    return word(e, 5) >= relay_cc_space;
}

// A run of whole 4-byte words inside one converter memory: its first word.
relay_status cc_run(const exchange &e, uint32_t bytes, std::vector<uint32_t> **mem)
{
    if (!e.s.options.converter)
        return relay_unimplemented;
    // The subtraction relies on callers having tested converter_space first.
    uint32_t space = word(e, 5) - relay_cc_space, address = word(e, 7);
    // The address is tested before it is subtracted, so the room left cannot wrap. Comparing with
    // that room also avoids an overflowing address plus count: two words below the end, 8 bytes
    // fit and 12 do not.
    if (space > 2 || word(e, 6) != 4 || bytes % 4 || address >= relay_cc_words ||
        bytes / 4 > relay_cc_words - address)
        return relay_invalid_parameter;
    *mem = &e.s.cc.mem[space];
    return relay_ok;
}

// cc_run has limited the byte count to what the memory holds, which also limits the reply buffer.
relay_status serve_cc_read(exchange &e)
{
    std::vector<uint32_t> *mem = nullptr;
    if (relay_status r = cc_run(e, word(e, 8), &mem))
        return r;
    uint32_t count = word(e, 8) / 4;
    e.data.resize(word(e, 8));
    for (uint32_t i = 0; i < count; i++)
        relay_put_be32(&e.data[4 * i], (*mem)[word(e, 7) + i]);
    return relay_ok;
}

relay_status serve_cc_write(exchange &e)
{
    std::vector<uint32_t> *mem = nullptr;
    if (relay_status r = cc_run(e, word(e, 8), &mem))
        return r;
    if (e.payload_length != word(e, 8))
        return relay_invalid_parameter;
    // Only the low 24 bits of each word are kept: 0x12345678 is stored as 0x345678.
    for (uint32_t i = 0; i < word(e, 8) / 4; i++)
        (*mem)[word(e, 7) + i] = relay_get_be32(e.payload + 4 * i) & 0xFFFFFF;
    return relay_ok;
}

relay_status serve_cc_fill(exchange &e)
{
    std::vector<uint32_t> *mem = nullptr;
    if (relay_status r = cc_run(e, word(e, 8), &mem))
        return r;
    // The payload is one 4-byte word however long the run is.
    if (e.payload_length != 4)
        return relay_invalid_parameter;
    uint32_t value = relay_get_be32(e.payload) & 0xFFFFFF;
    for (uint32_t i = 0; i < word(e, 8) / 4; i++)
        (*mem)[word(e, 7) + i] = value;
    return relay_ok;
}

// Only marks the sequence as running and resets its result. It is walked elsewhere, for one in
// serve_cc_wait.
relay_status serve_cc_execute(exchange &e)
{
    if (!e.s.options.converter)
        return relay_unimplemented;
    e.s.cc.running = true;
    e.s.cc.result = relay_ok;
    return relay_ok;
}

relay_status serve_cc_wait(exchange &e)
{
    if (!e.s.options.converter)
        return relay_unimplemented;
    // The walk is limited by a budget so that one request cannot hold the server without end. If
    // the sequence is still running after it, the client gets a time-out and may wait again, since
    // running stays set.
    relaysim_cc_walk(e.s, relaysim_cc_budget);
    if (e.s.cc.running)
        return relay_cc_timeout;
    // Set before the result is returned, so the client receives the stop position even when the
    // sequence ended with an error.
    e.results[0] = e.s.cc.stop_yptr;
    return e.s.cc.result;
}

relay_status serve_cc_stop(exchange &e)
{
    if (!e.s.options.converter)
        return relay_unimplemented;
    // The result and stop position are left as they are.
    e.s.cc.running = false;
    return relay_ok;
}

relay_status serve_read_memory(exchange &e)
{
    // Converter spaces go to the server's own memories, before any rule or driver call meant for a
    // core.
    if (converter_space(e))
        return serve_cc_read(e);
    // A read carries no payload to match the count against, so the count must be limited before it
    // sizes the reply buffer.
    if (word(e, 8) > relay_max_payload)
        return relay_data_overflow;
    if (relay_status r = check_memory(e))
        return r;
    e.data.resize(word(e, 8));
    return ops_of(e).cdrv_read_memory(e.core->device, word(e, 5), word(e, 6), word(e, 7),
                                      word(e, 8), e.data.data());
}

relay_status serve_write_memory(exchange &e)
{
    if (converter_space(e))
        return serve_cc_write(e);
    if (relay_status r = check_memory(e))
        return r;
    // The driver gets the count and a bare pointer, so the payload must hold exactly that many
    // bytes.
    if (e.payload_length != word(e, 8))
        return relay_invalid_parameter;
    return ops_of(e).cdrv_write_memory(e.core->device, word(e, 5), word(e, 6), word(e, 7),
                                       word(e, 8), e.payload);
}

relay_status serve_fill_memory(exchange &e)
{
    if (converter_space(e))
        return serve_cc_fill(e);
    if (relay_status r = check_memory(e))
        return r;
    // check_memory has ruled out a width of zero, so the division below is defined. With a width
    // of 2, 131072 bytes are 65536 words and pass; 131074 bytes are refused.
    if (e.payload_length != word(e, 6))
        return relay_invalid_parameter;
    // A fill carries one word whatever its count: more words than a memory
    // space holds would keep the server busy for nothing.
    if (word(e, 8) / word(e, 6) > memory_words)
        return relay_invalid_parameter;
    return ops_of(e).cdrv_fill_memory(e.core->device, word(e, 5), word(e, 6), word(e, 7),
                                      word(e, 8), e.payload);
}

// Registers: word 10 the first number, word 8 the count.
relay_status check_registers(const exchange &e)
{
    uint32_t first = word(e, 10), count = word(e, 8);
    if (too_many_words(count))
        return relay_data_overflow;
    // Refuses a range that wraps past the last 32-bit number: first 0xFFFFFFFF with count 1
    // passes, with count 2 the sum becomes 0. A count of 0 is let through first, as count - 1
    // would wrap.
    if (count && first + (count - 1) < first)
        return relay_invalid_parameter;
    return relay_ok;
}

// Reads one register at a time and stops at the first failure. relaysim_serve then drops the
// values already read, so the client gets all of them or none.
relay_status serve_read_registers(exchange &e)
{
    if (relay_status r = check_registers(e))
        return r;
    uint32_t count = word(e, 8);
    e.data.resize(4 * size_t(count));
    for (uint32_t i = 0; i < count; i++) {
        uint32_t v = 0;
        if (relay_status r = ops_of(e).cdrv_read_register(e.core->device, word(e, 10) + i, &v))
            return r;
        relay_put_be32(&e.data[4 * i], v);
    }
    return relay_ok;
}

relay_status serve_write_registers(exchange &e)
{
    if (relay_status r = check_registers(e))
        return r;
    uint32_t count = word(e, 8);
    if (e.payload_length != 4 * count)
        return relay_invalid_parameter;
    // Registers are written in order. If one fails, those before it keep their new values.
    for (uint32_t i = 0; i < count; i++)
        if (relay_status r = ops_of(e).cdrv_write_register(e.core->device, word(e, 10) + i,
                                                           relay_get_be32(e.payload + 4 * i)))
            return r;
    return relay_ok;
}

// A go or step leaves debug mode; the core is polled until it stops.
relay_status core_left_debug(exchange &e, relay_status r)
{
    // Takes the status of a driver call already made. Only on success is the core marked as
    // running and its arming dropped, so a client must arm it again after each go or step.
    if (r == relay_ok) {
        e.core->running = true;
        e.core->armed = false;
        relaysim_note_mode(e.s, *e.core, relay_mode_execute);
    }
    return r;
}

relay_status serve_go(exchange &e)
{
    return core_left_debug(e, ops_of(e).cdrv_go(e.core->device));
}

relay_status serve_step(exchange &e)
{
    // Word 9 is passed on as a signed number: 0xFFFFFFFF becomes -1.
    return core_left_debug(e, ops_of(e).cdrv_step(e.core->device, int32_t(word(e, 9))));
}

// The core's record changes only if the driver halted it. Unlike a go, a halt leaves armed alone.
relay_status serve_halt(exchange &e)
{
    relay_status r = ops_of(e).cdrv_halt(e.core->device);
    if (r == relay_ok) {
        e.core->running = false;
        relaysim_note_mode(e.s, *e.core, relay_mode_debug);
    }
    return r;
}

relay_status serve_notify(exchange &e)
{
    uint32_t value = word(e, 10);
    // The value 5 arms the core and is not kept as a note. Values 0 to 2 are kept, and 3, 4 and
    // those above 5 are refused.
    if (value == 5) {
        e.core->armed = true;
        return relay_ok;
    }
    if (value > 2)
        return relay_invalid_parameter;
    // The last few only: a client notifying for ever must not grow memory.
    std::vector<uint32_t> &notes = e.core->notes;
    // One note leaves for each one added once the limit is reached, so the list stays at that
    // length with the oldest gone.
    if (notes.size() >= relaysim_notes_kept)
        notes.erase(notes.begin());
    notes.push_back(value);
    e.core->last_note = uint8_t(value);
    return relay_ok;
}

relay_status serve_get_status(exchange &e)
{
    relaysim_core &c = *e.core;
    // In lock-step mode a running core is looked at here, as the loop
    // would between requests, so that a core started from the control
    // channel runs and its stop is seen.
    relay_core_mode mode = relay_mode_undefined;
    // If the driver fails here the request still succeeds and reports the mode last noted.
    if (e.s.options.lockstep && c.running && ops_of(e).cdrv_get_state(c.device, &mode) == relay_ok)
        relaysim_note_mode(e.s, c, mode);
    e.data.assign(relaysim_status_bytes, 0);
    e.data[0] = uint8_t(c.mode);
    e.data[1] = c.stopped_self;
    e.data[2] = c.changed;
    e.data[3] = c.outside_reset;
    e.data[4] = c.armed;
    e.data[5] = c.last_note;
    // These three flags are reported once and then cleared. They belong to the core and not to the
    // client, so a status read by one client also clears them for the others. The mode, armed and
    // last_note stay.
    c.stopped_self = c.changed = c.outside_reset = 0;
    return relay_ok;
}

// Payload rule of a row: an exact size, or checked by the serve function.
constexpr uint32_t payload_checked = 0xFFFFFFFF;

// Ties an opcode to its payload rule and its function. The function runs only after check_request
// has passed, so it can rely on an exact payload size given here.
struct request_row {
    relay_opcode opcode;
    uint32_t payload;
    relay_status (*serve)(exchange &e);
};

//                      opcode                          payload                serve
constexpr request_row request_rows[] = {
    {.opcode = relay_op_set_chain,       .payload = payload_checked, .serve = serve_set_chain},
    {.opcode = relay_op_set_clock,       .payload = 0,               .serve = serve_set_clock},
    {.opcode = relay_op_get_version,     .payload = 0,               .serve = serve_get_version},
    {.opcode = relay_op_get_state,       .payload = 0,               .serve = serve_get_state},
    {.opcode = relay_op_reset_debug,     .payload = 0,               .serve = serve_reset_debug},
    {.opcode = relay_op_reset_run,       .payload = 0,               .serve = serve_reset_run},
    {.opcode = relay_op_read_memory,     .payload = 0,               .serve = serve_read_memory},
    {.opcode = relay_op_write_memory,    .payload = payload_checked, .serve = serve_write_memory},
    {.opcode = relay_op_fill_memory,     .payload = payload_checked, .serve = serve_fill_memory},
    {.opcode = relay_op_read_registers,  .payload = 0,               .serve = serve_read_registers},
    {.opcode = relay_op_write_registers, .payload = payload_checked, .serve = serve_write_registers},
    {.opcode = relay_op_go,              .payload = 0,               .serve = serve_go},
    {.opcode = relay_op_halt,            .payload = 0,               .serve = serve_halt},
    {.opcode = relay_op_step,            .payload = 0,               .serve = serve_step},
    {.opcode = relay_op_get_chain,       .payload = 0,               .serve = serve_get_chain},
    {.opcode = relay_op_notify,          .payload = 0,               .serve = serve_notify},
    {.opcode = relay_op_get_status,      .payload = 0,               .serve = serve_get_status},
    {.opcode = relay_op_hello,           .payload = 8,               .serve = serve_hello},
    {.opcode = relay_op_cc_execute,      .payload = 0,               .serve = serve_cc_execute},
    {.opcode = relay_op_cc_wait,         .payload = 0,               .serve = serve_cc_wait},
    {.opcode = relay_op_cc_stop,         .payload = 0,               .serve = serve_cc_stop},
};

// Returns null for an opcode without a row; relaysim_serve answers relay_unimplemented if such a
// request passes the other checks.
const request_row *row_of(uint32_t opcode)
{
    for (const request_row &r : request_rows)
        if (r.opcode == opcode)
            return &r;
    return nullptr;
}

// The checks every request passes before its row runs.
relay_status check_request(exchange &e, const request_row *row)
{
    uint32_t opcode = word(e, relay_rq_opcode);
    // The range test must come first, since the opcode then indexes the table.
    if (opcode >= relay_opcode_count || !relay_opcodes[opcode].name)
        return relay_invalid_parameter;
    relay_scope scope = relay_opcodes[opcode].scope;
    if (scope == relay_scope_server)
        return relay_invalid_parameter;
    // Hello is let through before the greeting and connection tests because it is the request that
    // sets both.
    if (opcode == relay_op_hello)
        return e.payload_length == 8 ? relay_ok : relay_invalid_parameter;
    if (!e.client.greeted)
        return relay_invalid_handle;
    if ((scope == relay_scope_connection || scope == relay_scope_core) &&
        word(e, relay_rq_connection) != e.client.connection)
        return relay_invalid_handle;
    if (scope == relay_scope_core) {
        // Only converter 0 is served, and the core number is checked before it indexes the list.
        if (word(e, relay_rq_converter) != 0 || word(e, relay_rq_core) >= e.s.cores.size())
            return relay_invalid_handle;
        e.core = e.s.cores[word(e, relay_rq_core)].get();
    }
    if ((opcode == relay_op_set_chain || opcode == relay_op_get_chain) &&
        word(e, relay_rq_converter) != 0)
        return relay_invalid_handle;
    // A request without a row has no size rule to break, so it passes here.
    if (row && row->payload != payload_checked && e.payload_length != row->payload)
        return relay_invalid_parameter;
    return relay_ok;
}

std::string trace_line(const exchange &e, relay_status status)
{
    char text[64];
    // The opcode's name without the common prefix.
    std::string line = relay_opcode_name(word(e, relay_rq_opcode));
    // rfind from position 0 matches only at the start, and 9 is the length of the prefix.
    if (line.rfind("relay_op_", 0) == 0)
        line.erase(0, 9);
    snprintf(text, sizeof text, " %u/%u/%u", word(e, 2), word(e, 3), word(e, 4));
    line += text;
    // Words that are zero are left out to keep lines short: word 5 of 1 and word 8 of 4, with the
    // rest zero, add " w5=1 w8=4".
    for (uint32_t i = 5; i <= 10; i++) {
        if (word(e, i)) {
            snprintf(text, sizeof text, " w%u=%u", i, word(e, i));
            line += text;
        }
    }
    if (e.payload_length) {
        snprintf(text, sizeof text, " +%u", e.payload_length);
        line += text;
    }
    snprintf(text, sizeof text, " -> %u", status);
    return line + text;
}

}  // namespace

// Answers one request: decode, check, run, then build the reply. It returns true when *reply holds
// an answer, which includes refusals. On false *reply is untouched and nothing is to be sent.
bool relaysim_serve(relaysim_server &s, relaysim_client &c, const uint8_t *message,
                    uint32_t length, std::vector<uint8_t> *reply)
{
    // The payload length is found by subtraction, so the caller must pass at least a whole header.
    exchange e{.s = s, .client = c, .rq = {}, .payload = message + relay_request_header_bytes,
               .payload_length = length - relay_request_header_bytes, .core = nullptr,
               .results = {}, .data = {}};
    relay_decode_request(message, &e.rq);
    // Requests dropped while silent are counted too.
    s.requests++;
    if (s.silent) {
        // A server gone silent: the request is neither run nor answered.
        if (s.tracing)
            s.trace.push_back(trace_line(e, relay_ok) + " dropped");
        return false;
    }
    const request_row *row = row_of(word(e, relay_rq_opcode));
    relay_status status = check_request(e, row);
    if (status == relay_ok)
        status = row ? row->serve(e) : relay_unimplemented;
    // A failed request may have filled part of its data; clearing it makes the error reply a
    // header only.
    if (status != relay_ok)
        e.data.clear();
    if (s.tracing)
        s.trace.push_back(trace_line(e, status));

    relay_reply_header h = {};
    // The length covers the header as well as the payload.
    h.word[relay_rp_length] = relay_reply_header_bytes + uint32_t(e.data.size());
    h.word[relay_rp_opcode] = word(e, relay_rq_opcode);
    h.word[relay_rp_status] = status;
    for (uint32_t i = 0; i < 6; i++)
        h.word[3 + i] = e.results[i];
    // The request's sequence word is returned unchanged, so the client can match the reply to its
    // request.
    h.word[relay_rp_sequence] = word(e, relay_rq_sequence);
    reply->resize(h.word[relay_rp_length]);
    relay_encode_reply(h, reply->data());
    // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
    if (!e.data.empty())
        memcpy(reply->data() + relay_reply_header_bytes, e.data.data(), e.data.size());
    return true;
}
