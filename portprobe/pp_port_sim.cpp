// The simulated parallel port: the registers of a port with the JTAG
// cable on it, wired to a target that the host process supplies through
// `portprobe_sim_port` (pp_sim_port.h).  Used in place of hardware when
// PORTPROBE_SIM is set.
#include <dlfcn.h>

#include "portprobe/pp_port.h"
#include "portprobe/pp_sim_port.h"

namespace {

// Stands in for hardware by keeping the register bytes in a record that the host process owns and
// passing cable levels to the host's callbacks. Opening finds the host's lookup function, asks it
// for the port and checks the record, whose pointer then serves as the handle. Single, string and
// list accesses all end in the same put and get helpers, and differ in how they count requests and
// treat refusals.
constexpr uint8_t sim_tms = 1 << 1, sim_tck = 1 << 2, sim_tdi = 1 << 3, sim_trst = 1 << 4;

bool sim_open(void **handle, uint32_t n, std::string &error)
{
    // The host's lookup function stands where a port driver would be.
    void *symbol = dlsym(RTLD_DEFAULT, PP_SIM_PORT_SYMBOL);
    if (!symbol) {
        error = pp_error_text(pp_err_driver, n);
        return false;
    }
    pp_sim_port *port = nullptr;
    // A number that names no port never reaches the host; it ends in the same error as a null
    // answer.
    if (pp_port_number_ok(n))
        port = reinterpret_cast<pp_sim_port_fn *>(symbol)(n);
    if (!port) {
        error = pp_error_text(pp_err_no_port, n);
        return false;
    }
    // The version is compared first, so the callback fields are looked at only in a record of the
    // expected layout.
    if (port->version != pp_sim_port_version || !port->drive || !port->sense_tdo) {
        error = pp_error_text(pp_err_version, n);
        return false;
    }
    *handle = port;
    return true;
}

// Callers turn away the status register beforehand, because whatever is not control is treated as
// data here. A data byte of 0x16 drives TCK, TMS and TRST to 1 and TDI to 0; the double negation
// turns each masked bit into 0 or 1.
void sim_put(pp_sim_port *port, uint8_t reg, uint8_t value)
{
    if (reg == pp_reg_control) {
        port->control = value;
        port->control_writes++;
        return;
    }
    port->data = value;
    port->data_writes++;
    port->drive(port->target, !!(value & sim_tck), !!(value & sim_tms), !!(value & sim_tdi),
                !!(value & sim_trst));
}

uint8_t sim_get(pp_sim_port *port, uint8_t reg)
{
    if (reg == pp_reg_data)
        return port->data;
    if (reg == pp_reg_control)
        return port->control;
    port->status_reads++;
    // The port inverts this pin, so TDO high reads as 0x00 and TDO low as 0x80.
    return port->sense_tdo(port->target) ? 0x00 : 0x80;
}

bool sim_write(void *handle, uint8_t reg, uint8_t value)
{
    auto *port = static_cast<pp_sim_port *>(handle);
    if (reg == pp_reg_status || port->refuse)
        return false;
    port->requests++;
    sim_put(port, reg, value);
    return true;
}

bool sim_read(void *handle, uint8_t reg, uint8_t *value)
{
    auto *port = static_cast<pp_sim_port *>(handle);
    if (port->refuse)
        return false;
    port->requests++;
    *value = sim_get(port, reg);
    return true;
}

bool sim_write_string(void *handle, uint8_t reg, const uint8_t *bytes, size_t count)
{
    auto *port = static_cast<pp_sim_port *>(handle);
    if (reg == pp_reg_status || port->refuse)
        return false;
    port->requests++;
    for (size_t i = 0; i < count; i++)
        sim_put(port, reg, bytes[i]);
    return true;
}

bool sim_transfer(void *handle, pp_xfer *list, size_t count)
{
    auto *port = static_cast<pp_sim_port *>(handle);
    if (port->refuse)
        return false;
    // The whole list counts as one request, however long it is. A write to the status register
    // makes the result false, but the entries after it are still carried out.
    port->requests++;
    bool ok = true;
    for (size_t i = 0; i < count; i++) {
        pp_xfer &x = list[i];
        if (x.kind == pp_xfer_read)
            x.value = sim_get(port, x.reg);
        else if (x.reg != pp_reg_status)
            sim_put(port, x.reg, x.value);
        else
            ok = false;
    }
    return ok;
}

// The record belongs to the host, so there is nothing to free.
void sim_close(void *) {}

}  // namespace

const pp_port_ops pp_port_sim = {
    .name = "simulated",
    .open = sim_open,
    .write = sim_write,
    .read = sim_read,
    .write_string = sim_write_string,
    .transfer = sim_transfer,
    .close = sim_close,
};
