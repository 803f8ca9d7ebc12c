// The windowed hardware debugger `tbdebug`: the windowed front end of
// dspsim with the hardware debuggers' tables and hooks installed (command
// table, line runner, polling, menu rows, device preferences, window
// refresh rules).  A chip runs by itself: the run polling asks every
// running device whether it stopped and serves the stop; the macro polling
// feeds the next command-file line once no device runs.
#pragma once

#include "gui/gui_exec.h"
#include "platform/kit/kit_loop.h"

// The whole life of tbdebug on the kit started by gui_launch: argument
// rules, the family of the default type, the Relay connection, device 0
// and its check, the banner, the windows, the command file and the event
// loop.  Returns the exit status (1 without a Relay or for a default type
// of no known family).
int hw_start(int argc, char **argv, const char *default_type);

// The Relay address and the command file of tbdebug's words: "-d"
// address [file], or one word, the command file.  `file` is null when
// none runs.
struct hw_start_args {
    const char *relay;
    const char *file;
};
hw_start_args hw_start_parse_args(int argc, char **argv, const char *default_relay);

// The default type names one of the families alder, birch, cedar,
// dogwood, ginkgo and hazel (by its prefix).
bool hw_family_known(const char *type_name);

// Installs the hardware tables and hooks in the front end (idempotent).
void hw_gui_install();
// The front end's flavour of the hardware debugger.
extern const gui_flavour hw_gui_flavour;

// The polling events (each returns 1).
int hw_run_poll(kit_event *ev);
int hw_macro_poll(kit_event *ev);

// The wait b command is waiting for the current device.
bool hw_wait_b_pending();

// How often running chips are asked whether they stopped.
constexpr long hw_poll_period_ns = 10000000;

// The hint line of the windowed wait b.
constexpr const char *hw_wait_b_hint = "{Wait command: Press the <Stop> button to continue.}\t";
