// The parallel port's pins, shadows and batches, and the opening and
// closing of the port.
//
//   data    (base + 0)  bit 7..0 = pins 9..2          outputs
//   status  (base + 1)  bit 7 = /pin 11, 6 = pin 10, 5 = pin 12,
//                       4 = pin 13, 3 = pin 15         inputs
//   control (base + 2)  bit 0 = /pin 1, 1 = /pin 14, 2 = pin 16,
//                       3 = /pin 17                    outputs
//
// Only the data register is written, and every write goes out repeat + 1
// times (the repeats stretch the TCK phases).  A write whose byte equals
// the register's last byte is skipped, so a TCK period costs two writes.
#include "portprobe/pp_port.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "portprobe/pp_sim_port.h"

// Turns pin levels into port register accesses, sent at once or collected into a batch.
// pp_port_open picks a backend, takes its handle and sizes the batch buffers; until then
// pp_pin_write and pp_pin_read do nothing. pp_pin_set changes only the shadow byte and
// pp_pin_write sends that whole byte, so several pins can change in one port write. After
// pp_batch_begin, accesses queue in order until a flush, and pp_batch_flush_read hands back the
// bits read. The state is global and has no lock.
pp_port_record pp_port;
// Opening and closing leave these bytes alone, so levels set earlier go out with the register's
// next write.
uint8_t pp_shadow[pp_reg_count];
uint32_t pp_repeat;
std::string pp_last_error;
pp_batch_state pp_batch;

//     pin           register               bit       direction               inverted
const pp_pin pp_pin_table[pp_pin_count] = {
    /*  1 */ {.reg = pp_reg_control, .bit = 0, .dir = pp_pin_out, .inverted = true},
    /*  2 */ {.reg = pp_reg_data,    .bit = 0, .dir = pp_pin_out, .inverted = false},
    /*  3 */ {.reg = pp_reg_data,    .bit = 1, .dir = pp_pin_out, .inverted = false},
    /*  4 */ {.reg = pp_reg_data,    .bit = 2, .dir = pp_pin_out, .inverted = false},
    /*  5 */ {.reg = pp_reg_data,    .bit = 3, .dir = pp_pin_out, .inverted = false},
    /*  6 */ {.reg = pp_reg_data,    .bit = 4, .dir = pp_pin_out, .inverted = false},
    /*  7 */ {.reg = pp_reg_data,    .bit = 5, .dir = pp_pin_out, .inverted = false},
    /*  8 */ {.reg = pp_reg_data,    .bit = 6, .dir = pp_pin_out, .inverted = false},
    /*  9 */ {.reg = pp_reg_data,    .bit = 7, .dir = pp_pin_out, .inverted = false},
    /* 10 */ {.reg = pp_reg_status,  .bit = 6, .dir = pp_pin_in,  .inverted = false},
    /* 11 */ {.reg = pp_reg_status,  .bit = 7, .dir = pp_pin_in,  .inverted = true},
    /* 12 */ {.reg = pp_reg_status,  .bit = 5, .dir = pp_pin_in,  .inverted = false},
    /* 13 */ {.reg = pp_reg_status,  .bit = 4, .dir = pp_pin_in,  .inverted = false},
    /* 14 */ {.reg = pp_reg_control, .bit = 1, .dir = pp_pin_out, .inverted = true},
    /* 15 */ {.reg = pp_reg_status,  .bit = 3, .dir = pp_pin_in,  .inverted = false},
    /* 16 */ {.reg = pp_reg_control, .bit = 2, .dir = pp_pin_out, .inverted = false},
    /* 17 */ {.reg = pp_reg_control, .bit = 3, .dir = pp_pin_out, .inverted = true},
};

namespace {

struct pp_error_row {
    pp_error error;
    const char *format;  // may hold one %u for the port number
};

constexpr pp_error_row pp_error_rows[] = {
    {.error = pp_err_driver,     .format = "Failed opening WinDriver device\n"},
    {.error = pp_err_version,    .format = "Incorrect WinDriver version\n"},
    {.error = pp_err_port_table, .format = "Failed locking BIOS.\n"},
    {.error = pp_err_no_port,    .format = "LPT:%u does not exist.\n"},
    {.error = pp_err_claim,      .format = "Failed locking LPT:%u.\n"},
    {.error = pp_err_memory,     .format = "Out of memory for LPT:%u.\n"},
};

// pp_error_text indexes the rows by error code, so a row out of place would give the wrong
// message; the check stops the build instead.
constexpr bool pp_error_rows_in_order()
{
    for (unsigned i = 0; i < sizeof pp_error_rows / sizeof pp_error_rows[0]; i++)
        if (pp_error_rows[i].error != i)
            return false;
    return true;
}
static_assert(pp_error_rows_in_order(), "pp_error_rows must follow the pp_error codes");

const pp_port_ops *pp_choose_backend()
{
    // Unset, empty or exactly "0" picks the ppdev port; "1" and even "00" pick the simulated one.
    const char *sim = getenv(PP_SIM_PORT_ENV);
    bool simulated = sim && *sim && !(sim[0] == '0' && sim[1] == 0);
    return simulated ? &pp_port_sim : &pp_port_ppdev;
}

void pp_note(bool ok)
{
    if (!ok)
        pp_port.failed = true;
}

void pp_batch_send();

void pp_batch_push(uint8_t kind, uint8_t reg, uint8_t value)
{
    pp_batch_state &b = pp_batch;
    // A full queue is sent first, so the index below stays inside the buffer sized by
    // pp_port_open.
    if (b.queued == pp_batch_capacity)
        pp_batch_send();
    b.queue[b.queued++] = {.kind = kind, .reg = reg, .value = value};
    if (kind == pp_xfer_read)
        b.queued_reads++;
}

// Sends the queued part of a batch; a long batch goes out in several parts
// and its reads keep counting across them.
void pp_batch_send()
{
    pp_batch_state &b = pp_batch;
    if (b.queued == 0)
        return;
    bool ok;
    // Without reads, the batch shrinks to plain bytes for one call. That call names the data
    // register and ignores each entry's reg, so such a batch must hold data writes only.
    if (b.queued_reads == 0) {
        for (size_t i = 0; i < b.queued; i++)
            b.string[i] = b.queue[i].value;
        ok = pp_port.ops->write_string(pp_port.handle, pp_reg_data, b.string.data(), b.queued);
    } else {
        ok = pp_port.ops->transfer(pp_port.handle, b.queue.data(), b.queued);
        for (size_t i = 0; i < b.queued; i++) {
            if (b.queue[i].kind != pp_xfer_read)
                continue;
            uint32_t j = b.reads_done++;
            if (j / 8 >= b.reads.size())
                b.reads.resize(j / 8 + 1);
            uint8_t mask = uint8_t(1u << (j % 8));
            // The vector keeps bytes from earlier batches, so the first bit of each byte clears
            // it. Read 9, for example, goes to byte 1 under mask 0x02.
            if (mask == 1)
                b.reads[j / 8] = 0;
            // Status bit 7 is pin 11 inverted, so a clear bit means a high pin and stores a 1.
            if (!(b.queue[i].value & 0x80))
                b.reads[j / 8] |= mask;
        }
    }
    b.ok = b.ok && ok;
    pp_note(ok);
    b.queued = 0;
    b.queued_reads = 0;
}

}  // namespace

std::string pp_error_text(pp_error e, uint32_t n)
{
    char text[64];
    snprintf(text, sizeof text, pp_error_rows[e].format, unsigned(n));
    return text;
}

bool pp_port_number_ok(uint32_t n)
{
    // Above 4 only even numbers pass: 3 and 888 are accepted, 0 and 5 refused.
    return n >= 1 && (n <= 4 || n % 2 == 0);
}

bool pp_port_open(uint32_t n)
{
    pp_port_record &p = pp_port;
    pp_port_close();
    pp_last_error.clear();
    const pp_port_ops *ops = pp_choose_backend();
    void *handle = nullptr;
    std::string error;
    if (!ops->open(&handle, n, error)) {
        pp_last_error = error;
        return false;
    }
    // Allocating now makes a shortage fail the open, not a later scan. The handle is not yet in
    // pp_port, so the catch has to close it itself.
    try {
        pp_batch.queue.resize(pp_batch_capacity);
        pp_batch.string.resize(pp_batch_capacity);
        pp_batch.reads.reserve(8192);  // a scan's 65,535 reads
    } catch (const std::bad_alloc &) {
        ops->close(handle);
        pp_batch = {};
        pp_last_error = pp_error_text(pp_err_memory, n);
        return false;
    }
    p.ops = ops;
    p.handle = handle;
    // -1 equals no byte, so the first write to each register goes out even when its shadow is 0.
    for (int &b : p.last_written)
        b = -1;
    pp_batch.on = false;
    return true;
}

void pp_port_close()
{
    pp_port_record &p = pp_port;
    if (!p.handle)
        return;
    p.ops->close(p.handle);
    p.handle = nullptr;
    // Entries still queued are dropped unsent.
    pp_batch = {};
}

void pp_pin_set(unsigned pin, bool level)
{
    if (pin >= pp_pin_count || pp_pin_table[pin].dir != pp_pin_out)
        return;
    const pp_pin &row = pp_pin_table[pin];
    uint8_t mask = uint8_t(1u << row.bit);
    // An inverted pin needs the opposite bit: connector pin 1 (row 0) driven high clears control
    // bit 0, while pin 2 driven high sets data bit 0.
    if (level != row.inverted)
        pp_shadow[row.reg] |= mask;
    else
        pp_shadow[row.reg] &= uint8_t(~mask);
}

void pp_pin_write(unsigned pin, bool level)
{
    pp_port_record &p = pp_port;
    if (pin >= pp_pin_count || pp_pin_table[pin].dir != pp_pin_out || !p.handle)
        return;
    pp_pin_set(pin, level);
    uint8_t reg = pp_pin_table[pin].reg;
    uint8_t byte = pp_shadow[reg];
    if (byte == p.last_written[reg])
        return;
    // The bound is inclusive: a repeat of 0 sends the byte once, 3 sends it four times.
    for (uint32_t i = 0; i <= pp_repeat; i++) {
        if (pp_batch.on)
            pp_batch_push(pp_xfer_write, reg, byte);
        else
            pp_note(p.ops->write(p.handle, reg, byte));
    }
    // Noted already when queued: entries go out in order, so the next comparison is with the byte
    // the register will hold by then.
    p.last_written[reg] = byte;
}

int pp_pin_read(unsigned pin)
{
    pp_port_record &p = pp_port;
    if (pin >= pp_pin_count || pp_pin_table[pin].dir != pp_pin_in || !p.handle)
        return -1;
    const pp_pin &row = pp_pin_table[pin];
    if (pp_batch.on) {
        // The level is known only after the transfer, so the caller gets -1 here and the bit from
        // pp_batch_flush_read.
        pp_batch_push(pp_xfer_read, row.reg, 0xFF);
        return -1;
    }
    uint8_t byte = 0xFF;
    pp_note(p.ops->read(p.handle, row.reg, &byte));
    if (row.inverted)
        byte = uint8_t(~byte);
    // For a status byte of 0x90, pin 11 sees 0x6F after the inversion and gives 0, while pin 13
    // takes bit 4 and gives 1.
    return byte >> row.bit & 1;
}

void pp_batch_begin(bool logging)
{
    pp_batch_state &b = pp_batch;
    // No batch starts in these cases, so a flush returning false need not mean a failed transfer.
    if (logging || !pp_port.handle)
        return;
    b.on = true;
    b.queued = 0;
    b.queued_reads = 0;
    b.reads_done = 0;
    b.ok = true;
}

bool pp_batch_flush()
{
    if (!pp_batch.on)
        return false;
    pp_batch_send();
    pp_batch.on = false;
    return pp_batch.ok;
}

bool pp_batch_flush_read(uint8_t *in)
{
    pp_batch_state &b = pp_batch;
    if (!b.on)
        return false;
    pp_batch_send();
    b.on = false;
    // The vector may be longer than this batch, so the read count sets the length: 9 reads copy 2
    // bytes. The caller's buffer needs that room, and is filled even when a transfer failed.
    if (in)
        std::copy(b.reads.begin(), b.reads.begin() + (b.reads_done + 7) / 8, in);
    return b.ok;
}
