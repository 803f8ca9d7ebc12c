// Data ALU: operations on the middle word of an accumulator (and, or, eor,
// not, one-bit and multi-bit lsl/lsr, rol, ror).  The low word and the
// extension stay as they were; Z and N judge the 16-bit middle word only.
#include "core/alu_handlers.h"
#include "core/alu_math.h"

using namespace alu_math;

namespace {

constexpr unsigned max_logical_steps = 25;

// Narrows a whole-accumulator destination to its middle word.
void narrow(alu_ctx &c) {
    if (c.dest_code == alu_reg_a) c.dest_code = alu_reg_a1;
    if (c.dest_code == alu_reg_b) c.dest_code = alu_reg_b1;
}

void finish(alu_ctx &c, uint32_t &img, uint32_t m) {
    m &= 0xFFFF;
    if (m == 0) img |= ccr_z;
    if (m & 0x8000) img |= ccr_n;
    put_middle(c, m);
    narrow(c);
}

void logical(alu_ctx &c, uint32_t &img, uint32_t m) {
    img &= ~(ccr_v | ccr_z | ccr_n);
    finish(c, img, m);
}

// Shift of the middle word with C: clears C V Z N first.
void shifted(alu_ctx &c, uint32_t &img, uint32_t m, unsigned carry_out) {
    img &= ~(ccr_c | ccr_v | ccr_z | ccr_n);
    img |= carry_out;
    finish(c, img, m);
}

unsigned count5(const alu_ctx &c) {
    unsigned n = word(c.src_mid) & 0x1F;
    return n > max_logical_steps ? max_logical_steps : n;
}

} // namespace

void alu_run_and(alu_ctx &c, uint32_t &img) {
    logical(c, img, word(c.dst_mid) & word(c.src_mid));
}
void alu_run_or(alu_ctx &c, uint32_t &img) {
    logical(c, img, word(c.dst_mid) | word(c.src_mid));
}
void alu_run_eor(alu_ctx &c, uint32_t &img) {
    logical(c, img, word(c.dst_mid) ^ word(c.src_mid));
}
void alu_run_not(alu_ctx &c, uint32_t &img) {
    logical(c, img, ~word(c.dst_mid));
}

void alu_run_lsl(alu_ctx &c, uint32_t &img) {
    uint32_t m = word(c.dst_mid);
    shifted(c, img, m << 1, m >> 15);
}

void alu_run_lsr(alu_ctx &c, uint32_t &img) {
    uint32_t m = word(c.dst_mid);
    shifted(c, img, m >> 1, m & 1);
}

void alu_run_rol(alu_ctx &c, uint32_t &img) {
    uint32_t m = word(c.dst_mid);
    shifted(c, img, (m << 1) | (img & ccr_c), m >> 15);
}

void alu_run_ror(alu_ctx &c, uint32_t &img) {
    uint32_t m = word(c.dst_mid);
    shifted(c, img, (m >> 1) | ((img & ccr_c) << 15), m & 1);
}

void alu_run_lsl_n(alu_ctx &c, uint32_t &img) {
    uint32_t m = word(c.dst_mid), carry = 0;
    for (unsigned i = count5(c); i > 0; --i) {
        carry = (m >> 15) & 1;
        m = (m << 1) & 0xFFFF;
    }
    shifted(c, img, m, carry);
}

void alu_run_lsr_n(alu_ctx &c, uint32_t &img) {
    uint32_t m = word(c.dst_mid), carry = 0;
    for (unsigned i = count5(c); i > 0; --i) {
        carry = m & 1;
        m >>= 1;
    }
    shifted(c, img, m, carry);
}
