// The hardware debuggers' command path: the Relay connection opened at
// start-up, device selection (which creates and checks a device on first
// use), the line runner that refreshes the register cache around each
// command, the hardware command table, and the argument checkers that only
// the hardware debuggers have.
#pragma once

#include <cstdint>

#include "kernel/cmd_table.h"

// Token kinds of the hardware checkers.
enum hw_tok_kind : char {
    tk_dev_list = 'k',
    tk_converter = 'J',
    tk_tms_line = 'L',
    tk_chain_pos = 'Q',
    tk_cc_name = 'Z',
};

constexpr uint16_t hw_relay_default_port = 41475;
constexpr uint32_t hw_relay_timeout_s = 30;
constexpr uint32_t hw_dogwood_core_type = 2;
constexpr uint32_t hw_dual_dsp_core_type = 11; // the dual-core chip's DSP core
constexpr uint32_t hw_dual_mcu_core_type = 12; // and its MCU core
constexpr uint32_t hw_chain_max = 24; // chain positions 0 to 23

// ---- argument checkers (1 accepted, 0 refused; see kernel/cmd_args.h)

// A device list at token p: one device ("dv2"), a comma list ("dv1,2,5",
// at most 32 numbers) or a range ("dv3..1" is 1, 2, 3), kind 'k'.  A "dv"
// token naming no device is accepted with an empty list.
int hw_parse_device_list(int p);
int cmd_arg_converter(int p);     // "cc" 0-31, kind 'J'
int cmd_arg_tms_line(int p);      // "tms" 0-1, kind 'L'
int cmd_arg_chain_pos(int p);     // "pos" 0-23, kind 'Q'
int cmd_arg_cc_name(int p);       // flag, xptr, yptr: 0-2, kind 'Z'
int cmd_arg_cc_addr(int p);       // y:, x:, p: (space 0-2) and an address to $FFFF
int cmd_arg_cc_block(int p);      // an address, a#count ('X') or a..end ('P')
int cmd_args_cc_display(int p);   // names and blocks from p to the end, at least one
// Memory addresses for device `dev`; "name:offset" takes the first memory
// region of that name holding the offset, a negative offset counting back
// from the region's end.
int hw_parse_device_address(int p, int dev);

// ---- the command table

// The hardware debuggers' table (59 rows) and the device-list operations
// of the check pass; installed once at start-up.
void hw_cmd_table_install();
// quit in the hardware debuggers: also closes the Relay connection.
int hw_quit_run(const char *line);

// ---- connection, selection, dispatch

// Opens the Relay connection (address forms below), configures the chain
// and sets the 30-second time-out: 1 connected, 0 failed
// (hw_relay_open_error says why).  Ctrl-C (the user break) cuts every
// later wait for the Relay short.
int hw_connect_relay(const char *address);
// "LOCAL:..." (the Relay on this machine, 127.0.0.1) or "SERVER:host[:port]",
// both prefixes in any case, port 41475 when none is given: 0 connected,
// 2 failed.  A chain of dogwood cores (one or several), or the dual-core
// chip's DSP and MCU cores, is kept as the Relay has it; any other is
// made one dogwood core; the chain is the adapter's (hw_adapter_set_chain).
int hw_open_relay(const char *address);
// Why the last opening failed ("Cannot reach the Relay at 127.0.0.1 port
// 41475: Connection refused", "The Relay refused to make converter 0's
// chain one dogwood core: Invalid parameter").
const char *hw_relay_open_error();
// Says that error, a line at a time, and "Please make sure the Relay is
// running" unless the Relay answered.
void hw_say_open_failure(void (*say)(const char *line));
// Closes the connection and opens it again at the same address, then asks
// every device's core for its state: 1 connected, 0 failed
// (hw_relay_open_error says why).
int hw_reconnect_relay();
// Before each command line (the check pass calls it): forgets a time-out
// of the line before, and when the connection was lost connects again,
// saying so, or says once that it is lost and why.
void hw_line_begin();
// 1 when this line has said that the connection is lost (connecting again
// at its start failed).
int hw_relay_down_told();
// After a command: tells the user, once, of a time-out, a user break or a
// lost connection that the command met, and lets later requests wait for
// the Relay again.
void hw_report_relay_trouble();
// Asks device n's core whether it is in debug mode and marks the device
// running or not (registers cached when stopped): 1, or 0 when the state
// could not be asked, which leaves the device's state unknown (not
// running, asked again before its next command).  Prints nothing but
// "Error reading registers".
int hw_learn_state(int n);
// Splits a Relay address: 1 with host and port, 0 for an address of no
// known form.
int hw_relay_address(const char *address, char *host, int host_size, uint16_t *port);
// Makes device n current, creating it with the first device type and
// checking its core when it does not exist: 0 when creating it failed.
int hw_select_device(int n);
// Runs one command line for device n (the line runner of the hardware
// builds): the command, then the target's state checked.
int hw_dispatch_command(int n, const char *line);
// The per-device text buffers of the device slots (256 characters each).
char *hw_device_text(int n);
// The session header "{Pod #%d}" before a line of another device.
void hw_output_install();
