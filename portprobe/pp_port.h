// The parallel port under portprobe: its three registers, the JTAG cable's
// pins on them, the shadow copies with write skipping, the batching of a
// move or scan into one port request, and opening and closing the port
// through one of two port-access back ends (Linux ppdev, or the simulated
// port of pp_sim_port.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum pp_reg : uint8_t { pp_reg_data, pp_reg_status, pp_reg_control, pp_reg_count };

// One access of a request list; a read leaves the byte read in `value`.
enum pp_xfer_kind : uint8_t { pp_xfer_write = 1, pp_xfer_read = 2 };
struct pp_xfer {
    uint8_t kind, reg, value;
};

// A port-access back end.  Every call but open and close takes the handle
// that open gave; each returns false when the port refused the access.
struct pp_port_ops {
    const char *name;
    // Opens LPT n (1-4) or the port at base address n; on failure the
    // failure text (pp_error_text) goes to `error`.
    bool (*open)(void **handle, uint32_t n, std::string &error);
    bool (*write)(void *handle, uint8_t reg, uint8_t value);
    bool (*read)(void *handle, uint8_t reg, uint8_t *value);
    // Bytes written one after the other to one register, as one request.
    bool (*write_string)(void *handle, uint8_t reg, const uint8_t *bytes, size_t count);
    // Writes and reads in list order, as one request.
    bool (*transfer)(void *handle, pp_xfer *list, size_t count);
    void (*close)(void *handle);
};

extern const pp_port_ops pp_port_ppdev;
extern const pp_port_ops pp_port_sim;

// The failure texts of an opening, kept in pp_last_error.
enum pp_error {
    pp_err_driver,       // the port layer cannot be reached
    pp_err_version,      // the port layer is of another version
    pp_err_port_table,   // the table of ports cannot be read
    pp_err_no_port,      // no such port
    pp_err_claim,        // the port exists but cannot be had
    pp_err_memory,       // no room for the batch queues
};
std::string pp_error_text(pp_error e, uint32_t n);

// Port numbers 1 to 4 name LPT1-LPT4; even numbers from 6 up are base
// addresses; 0, 5 and odd numbers above are no port.
bool pp_port_number_ok(uint32_t n);

// The ppdev back end's lookup, with the two roots as parameters for tests:
// LPT n is <dev>/parport(n-1); a base address is the parport whose
// <proc>/parportN/base-addr begins with it.
bool pp_ppdev_resolve(uint32_t n, const std::string &proc_root, const std::string &dev_root,
                      std::string &path, std::string &error);
bool pp_ppdev_open_at(void **handle, uint32_t n, const std::string &proc_root,
                      const std::string &dev_root, std::string &error);

// The DB-25 pins 1 to 17 (index = pin - 1).
enum pp_pin_dir : uint8_t { pp_pin_in = 1, pp_pin_out = 2 };
struct pp_pin {
    uint8_t reg, bit, dir;
    bool inverted;  // the register bit is the inverse of the pin level
};
constexpr unsigned pp_pin_count = 17;
extern const pp_pin pp_pin_table[pp_pin_count];

enum pp_pin_index : uint8_t {
    pp_pin_aux = 1,    // pin 2, write_pin's output
    pp_pin_tms = 2,    // pin 3
    pp_pin_tck = 3,    // pin 4
    pp_pin_tdi = 4,    // pin 5
    pp_pin_trst = 5,   // pin 6, active low
    pp_pin_power = 8,  // pin 9, high while the port is open
    pp_pin_tdo = 10,   // pin 11
};

// A batch holds at most this many accesses; a longer one is sent in parts.
constexpr size_t pp_batch_capacity = 155648;

// The open port: its back end and handle.
struct pp_port_record {
    const pp_port_ops *ops = nullptr;
    void *handle = nullptr;          // null: no port open
    // The byte each register last received; -1 when not known (after an
    // opening, so that the first write always reaches the port).
    int last_written[pp_reg_count] = {-1, -1, -1};
    bool failed = false;             // an access failed since last cleared
};
extern pp_port_record pp_port;

extern uint8_t pp_shadow[pp_reg_count];  // the registers as the pins set them
extern uint32_t pp_repeat;               // every write goes out pp_repeat + 1 times
extern std::string pp_last_error;        // the failure text of the last opening

// A batch collects the writes and reads of one move or scan into one
// request (or into several, when it outgrows the queue).
struct pp_batch_state {
    bool on = false;
    std::vector<pp_xfer> queue;      // room for pp_batch_capacity
    std::vector<uint8_t> string;     // the bytes of a write-only part
    size_t queued = 0, queued_reads = 0;
    std::vector<uint8_t> reads;      // read j of the batch is bit j: 1 when status bit 7 was 0
    uint32_t reads_done = 0;         // reads already sent
    bool ok = true;                  // every request of the batch succeeded
};
extern pp_batch_state pp_batch;

// Opening and closing (the back end from PORTPROBE_SIM).
bool pp_port_open(uint32_t n);
void pp_port_close();
inline bool pp_port_is_open() { return pp_port.handle != nullptr; }

void pp_pin_set(unsigned pin, bool level);
void pp_pin_write(unsigned pin, bool level);
// The pin's level, or -1 when the read was queued in a batch (or the pin
// is no input).
int pp_pin_read(unsigned pin);

// Batch mode on, unless `logging`.
void pp_batch_begin(bool logging);
// Send what is queued, end batch mode and tell whether every request of the
// batch succeeded (false when no batch was open).  A batch of writes only
// goes out as a string write; one with reads as a list, and its reads fill
// bits 0, 1, ... of `in` (each byte cleared at its bit 0).
bool pp_batch_flush();
bool pp_batch_flush_read(uint8_t *in);
