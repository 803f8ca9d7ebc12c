// The cipher coprocessor's bus latches between the full evaluations of
// slots 0 and 23: the evaluators of slots 1, 24, 26 and 49 follow the read
// side (clocks, read path, data bus, vector, request pin, the encadr
// readback, the deferred monitor copy), those of slots 25 and 48 add the
// write path in a second pass.  They assign no pending pair.
//
//   rising edge   24 read   25 two-pass   26 read
//   falling edge  48 two-pass   49 read   (0 full)   1 read   (23 full)
//
// Write data is therefore taken only at slots 0, 23, 25 and 48, and since
// the capture needs clk0 and the drive clk1, never from the model's own
// drive.
#include "cipher/ciph_model.h"
#include "cipher/ciph_nets.h"

namespace {

void read_side(const ciph_m &m, bool write_phase) {
    cn_encadr(m);
    if (write_phase) m.C[cc_phase] = cbit(m.B, cb_phase);
    cn_clocks(m);
    cn_read_path(m);
    cn_drive(m);
    cn_vector(m);
    cn_request(m);
    // The clocked logic asks for a copy on a rising access clock; it comes
    // one unit later.
    if (cbit(m.A, ca_monitor_due)) {
        m.A[ca_monitor_due] = 0;
        ciph_monitor_copy(m.B, m.C, m.D);
    }
}

void two_pass(const ciph_m &m) {
    cn_clocks(m);
    cn_first_pass_reads(m);
    cn_drive(m);
    cn_encadr(m);
    cn_vector(m);
    cn_request(m);
    cn_waddr(m);
    cn_wdata(m);
    cn_wsel(m);
}

} // namespace

// Slot 1 also writes the bus phase, which slot 0 has already switched.
void ciph_eval_01(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    read_side({A, B, C, D}, true);
}

void ciph_eval_24(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    read_side({A, B, C, D}, false);
}

void ciph_eval_26(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    read_side({A, B, C, D}, false);
}

void ciph_eval_49(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    read_side({A, B, C, D}, false);
}

void ciph_eval_25(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    two_pass({A, B, C, D});
}

void ciph_eval_48(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    two_pass({A, B, C, D});
}
