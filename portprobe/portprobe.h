// portprobe: a JTAG chain on a PC parallel port, for the Relay server that
// loads it.  These are the module's only exports.  Every word argument is
// 32 bits of which only the low byte (flags, states, levels) or the low 16
// bits (bit counts, port numbers, milliseconds) count.
//
// TAP states: 0 Test-Logic-Reset, 1 Run-Test/Idle, 2 Pause-DR, 3 Pause-IR,
// 4 Shift-DR, 5 Shift-IR (as the start of a move: Exit1-DR, Exit1-IR).
// Scan buffers belong to the caller: bit i is bit i%8 of byte i/8, bit 0
// shifted first.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void JtagDrv_Close(void);
int32_t JtagDrv_Open(uint32_t port);
void JtagDrv_Version(uint32_t *major, uint32_t *minor);
void Jtag_ShutdownController(void);
int32_t init_jtag_controller(uint32_t port);
void jtag_divisor(void) __attribute__((nothrow));
void jtag_driver_configuration(void) __attribute__((nothrow));
void jtag_get_base_address(void) __attribute__((nothrow));
void jtag_logging_off(void);
void jtag_logging_on(void);
void jtag_set_base_address(void) __attribute__((nothrow));
int32_t jtag_speed(uint32_t speed);
void os_delay(uint32_t milliseconds);
void release_to_os(void) __attribute__((nothrow));
int32_t reset_tap(uint32_t trst, uint32_t end_state);
void scan_chain_position(void) __attribute__((nothrow));
void scan_in(uint32_t dr, uint32_t bits, uint8_t *in, uint32_t end_state);
void scan_io(uint32_t dr, uint32_t bits, const uint8_t *out, uint8_t *in, uint32_t end_state);
void scan_out(uint32_t dr, uint32_t bits, const uint8_t *out, uint32_t end_state);
int32_t state_jump(uint32_t state);
int32_t state_move(uint32_t state);
void write_pin(uint32_t level);

#ifdef __cplusplus
}
#endif
