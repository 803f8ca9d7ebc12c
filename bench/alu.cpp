// Data ALU throughput: decode, operand loading, handler and write-back of
// the instruction-level entry over a mix of data instructions, on a plain
// register array (the register file's own cost is measured elsewhere), and
// the cycle model's execute stage.
#include "core/alu_exec.h"
#include "core/alu_pipe.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

struct array_regs {
    uint32_t word[128] = {};
    uint32_t read(uint32_t code) { return word[code & 127]; }
    void write(uint32_t code, uint32_t value) { word[code & 127] = value; }
};

// add x0,a  mac x1,y0,b  rnd a  asl #5,a,b  extract #CO,b,a  div y1,a
// cmp b,a   mpyr -y1,x1,a  lsl #3,b  normf x0,b  tfr a,b  maxm a,b
constexpr uint32_t mix[] = {0x200040, 0x2000BA, 0x200011, 0x0C1D0B, 0x0C1810, 0x018070,
                            0x200005, 0x2000F5, 0x0C1E87, 0x0C1E29, 0x200009, 0x200015};
constexpr int rounds = 2000000;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main() {
    array_regs regs;
    for (uint32_t i = 0; i < 128; ++i)
        regs.word[i] = (i * 0x9E3779u) & 0xFFFF00;
    regs.word[alu_regno::a2] = 0x00, regs.word[alu_regno::b2] = 0xFF;

    auto t0 = std::chrono::steady_clock::now();
    uint32_t sr = 0x0300;
    for (int r = 0; r < rounds; ++r)
        for (uint32_t opcode : mix) {
            core_alu_execute_on(regs, opcode, 0x0804, 0, sr);
            sr = regs.word[alu_regno::sr] & 0xFFFF;
        }
    double t = seconds_since(t0);
    long n = long(rounds) * long(sizeof mix / sizeof mix[0]);
    printf("instruction-level entry: %.1f ns per operation (%ld operations)\n", t * 1e9 / double(n),
           n);

    auto ctx = std::make_unique<cycle_ctx>();
    alu_decoded decoded[sizeof mix / sizeof mix[0]];
    for (size_t i = 0; i < sizeof mix / sizeof mix[0]; ++i)
        core_alu_decode(mix[i], decoded[i]);
    t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const alu_decoded &d : decoded) {
            ctx->aluop_x = d;
            ctx->opnd_x[1] = ctx->alu_res_msp ^ 0x123400;
            core_alu_pipeline_stage(ctx.get());
        }
    t = seconds_since(t0);
    printf("cycle-model stage: %.1f ns per operation (check %06x)\n", t * 1e9 / double(n),
           ctx->alu_res_msp);
    return 0;
}
