// The 22 exports of the portprobe module, with C linkage.  Word arguments
// are cut to the low byte or the low 16 bits they carry.  An export never
// calls another export, so nothing the host process defines can take
// their place inside the module.
#include <cerrno>
#include <ctime>

#include "portprobe/portprobe.h"
#include "portprobe/pp_port.h"
#include "portprobe/pp_tap.h"

// Gives C callers the module's port, TAP, scan and log functions. Most entry points narrow their
// word arguments, make one pp_ call and convert its result. They take no handle: they act on
// module-wide state, so all callers share one port and one TAP record. A flag counts as set when
// its low byte is nonzero, so 0x100 reads as false.
#define PP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

uint8_t low_byte(uint32_t w) { return uint8_t(w); }
uint16_t low_16(uint32_t w) { return uint16_t(w); }

}  // namespace

// The six exports that do nothing share one function.
extern "C" __attribute__((visibility("hidden"))) void pp_nothing(void) {}
// An alias finds its target by symbol name in the same source file, so pp_nothing needs C linkage
// and its definition here; hidden visibility keeps that name out of the exports.
PP_EXPORT void jtag_divisor(void) __attribute__((alias("pp_nothing"), nothrow));
PP_EXPORT void jtag_driver_configuration(void) __attribute__((alias("pp_nothing"), nothrow));
PP_EXPORT void jtag_get_base_address(void) __attribute__((alias("pp_nothing"), nothrow));
PP_EXPORT void jtag_set_base_address(void) __attribute__((alias("pp_nothing"), nothrow));
PP_EXPORT void release_to_os(void) __attribute__((alias("pp_nothing"), nothrow));
PP_EXPORT void scan_chain_position(void) __attribute__((alias("pp_nothing"), nothrow));

PP_EXPORT void JtagDrv_Close(void)
{
    pp_close_controller();
}

PP_EXPORT int32_t JtagDrv_Open(uint32_t port)
{
    return pp_open_controller(low_16(port), false) ? 0 : -1;
}

PP_EXPORT void JtagDrv_Version(uint32_t *major, uint32_t *minor)
{
    if (major)
        *major = 2;
    if (minor)
        *minor = 2;
}

PP_EXPORT void Jtag_ShutdownController(void)
{
    pp_close_controller();
}

PP_EXPORT int32_t init_jtag_controller(uint32_t port)
{
    // Unlike JtagDrv_Open, this returns 0 whatever the open gave, so the return value tells
    // callers nothing about a failure.
    pp_open_controller(low_16(port), true);
    return 0;
}

PP_EXPORT void jtag_logging_off(void)
{
    pp_log_off();
}

PP_EXPORT void jtag_logging_on(void)
{
    pp_log_on();
}

PP_EXPORT int32_t jtag_speed(uint32_t speed)
{
    return int32_t(pp_speed(speed));
}

PP_EXPORT void os_delay(uint32_t milliseconds)
{
    // 65,537 is cut to 1 ms; 1,500 becomes 1 s and 500,000,000 ns, keeping tv_nsec in the range
    // nanosleep accepts.
    unsigned ms = low_16(milliseconds);
    timespec left = {.tv_sec = time_t(ms / 1000), .tv_nsec = long(ms % 1000) * 1000000};
    // A signal ends nanosleep early with the unslept time in left, so the loop sleeps only the
    // remainder.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

PP_EXPORT int32_t reset_tap(uint32_t trst, uint32_t end_state)
{
    return pp_reset_tap(low_byte(trst) != 0, low_byte(end_state));
}

PP_EXPORT void scan_in(uint32_t dr, uint32_t bits, uint8_t *in, uint32_t end_state)
{
    pp_scan(pp_scan_in, low_byte(dr) != 0, low_16(bits), nullptr, in, low_byte(end_state));
}

PP_EXPORT void scan_io(uint32_t dr, uint32_t bits, const uint8_t *out, uint8_t *in,
                       uint32_t end_state)
{
    pp_scan(pp_scan_io, low_byte(dr) != 0, low_16(bits), out, in, low_byte(end_state));
}

PP_EXPORT void scan_out(uint32_t dr, uint32_t bits, const uint8_t *out, uint32_t end_state)
{
    pp_scan(pp_scan_out, low_byte(dr) != 0, low_16(bits), out, nullptr, low_byte(end_state));
}

PP_EXPORT int32_t state_jump(uint32_t state)
{
    // Overwrites the recorded state without touching the port, so it is right only when the chain
    // is already in that state.
    pp_tap.state = tap_state(low_byte(state));
    pp_tap.in_shift = false;
    return pp_tap.state;
}

PP_EXPORT int32_t state_move(uint32_t state)
{
    return pp_state_move(low_byte(state));
}

PP_EXPORT void write_pin(uint32_t level)
{
    pp_pin_write(pp_pin_aux, low_byte(level) != 0);
}
