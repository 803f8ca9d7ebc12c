// The simulated parallel port's link to a JTAG target in the host process.
//
// With PORTPROBE_SIM set (to anything but "" or "0") when a port is opened,
// portprobe drives no hardware: it looks up the C function
// `portprobe_sim_port` in the process (dlsym of the default scope, so the
// executable must export it, e.g. with -Wl,--export-dynamic-symbol) and
// asks it for port n.  The host answers with a record it owns, or null
// when it has no such port.  The port then behaves as a PC parallel port
// with the JTAG cable on it:
//
//   data register    bit 1 TMS (pin 3), bit 2 TCK (pin 4), bit 3 TDI (pin 5),
//                    bit 4 TRST (pin 6), bits 0, 5-7 pins 2, 7-9 (not wired)
//   status register  bit 7 = NOT TDO (pin 11, inverted by the port);
//                    the other bits read 0
//   control register kept, not wired
//
// Every data-register write hands the four cable levels to `drive`, also
// when they repeat a previous write; every status read asks `sense_tdo`.
#pragma once

#include <stdint.h>

enum { pp_sim_port_version = 1 };

struct pp_sim_port {
    uint32_t version;     // pp_sim_port_version
    void *target;         // handed back to the two calls
    void (*drive)(void *target, int tck, int tms, int tdi, int trst);
    int (*sense_tdo)(void *target);
    // Kept by the port: register contents and what went through it.
    // `requests` counts the port layer's requests: a single access, a
    // string of data writes or a list of accesses is one request.
    uint8_t data, control;
    uint64_t data_writes, control_writes, status_reads, requests;
    // Set by the host: every request fails and does nothing, as on a port
    // that went away.
    int32_t refuse;
};

typedef struct pp_sim_port *pp_sim_port_fn(uint32_t port);
#define PP_SIM_PORT_SYMBOL "portprobe_sim_port"
#define PP_SIM_PORT_ENV "PORTPROBE_SIM"
