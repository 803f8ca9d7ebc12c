// The instruction-level entry of the data ALU, bound to the register file of
// the instruction-level model.
#include "core/alu_exec.h"
#include "core/pipe_regs.h"

namespace {

struct pipe_regs_port {
    uint32_t read(uint32_t code) { return pipe_read_register(code); }
    void write(uint32_t code, uint32_t value) {
        if (code == alu_regno::sr)
            pipe_store_now(code, value);
        else
            pipe_write_register(code, value);
    }
    void read_accumulator(uint32_t low, uint32_t &w0, uint32_t &w1, uint32_t &w2) {
        pipe_read_accumulator(low, w0, w1, w2);
    }
    void write_accumulator(uint32_t low, uint32_t w0, uint32_t w1, uint32_t w2) {
        pipe_write_accumulator(low, w0, w1, w2);
    }
};

} // namespace

void core_alu_execute_decoded(const alu_decoded &dec, uint32_t opcode, uint32_t ext_word,
                              uint32_t entry_flags, uint32_t sr) {
    pipe_regs_port regs;
    core_alu_execute_decoded_on(regs, dec, opcode, ext_word, entry_flags, sr);
}

void core_alu_execute(uint32_t opcode, uint32_t ext_word, uint32_t entry_flags, uint32_t sr) {
    alu_decoded dec;
    core_alu_decode(opcode, dec);
    core_alu_execute_decoded(dec, opcode, ext_word, entry_flags, sr);
}
