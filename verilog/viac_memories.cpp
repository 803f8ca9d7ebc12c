// The accelerator's four memories: two path metric banks of 32 x 22 bits
// and two reliability banks of 32 x 16 bits, single-port, each with a
// register on its output.
//
// A state whose placement key has even parity lives in the even banks.
// Addresses, strobes and enables are plain t1 latches of the trellis and
// sequencer signals of one clock; the access happens at slot 48 of the
// next DSP cycle (the t0 falling edge), in this order:
//
//   reliability even, reliability odd     write, read, output register
//   path metric odd                       write (end of 48b), read (48c)
//   path metric even                      write, read
//
// so a word written in a cycle is read back in the same cycle.  The
// reliability banks are addressed like the path metrics while
// `rel_addr_en` is 1, otherwise both at word 16.  While the sequencer's
// zeroing mode is on, the path metric outputs read 0 in the t0 half and
// the output registers are not loaded.  Every index passes the run-time's
// check, as the generated memories do.
#include "verilog/viac_units.h"
#include "verilog/vrt_task.h"

namespace {

constexpr const char *ram22 = "vis_ram22";
constexpr const char *ram16 = "vis_ram16";
constexpr uint32_t pm_mask = 0x3fffff;

// The t0 half of a running cycle: memories are written and read only here.
bool t0_access(const uint32_t *B) {
    return B[vs_t0_en] && !B[vs_clk_phase];
}

uint32_t rel_addr(const uint32_t *B, int bank_addr) {
    return B[vs_rel_addr_en] & 1 ? B[bank_addr] & 31 : 16;
}

// One single-port access: write when strobed, read the same word, load the
// output register when enabled.  Returns the raw read data.
uint32_t access(const viac_m &m, const char *src, int write_line, int ram, uint32_t addr,
                bool we, uint32_t wdata, uint32_t mask) {
    if (we) set_b(m, ram + vrt_check_index(src, write_line, 0, 31, int32_t(addr)), wdata & mask);
    return m.B[ram + vrt_check_index(src, 45, 0, 31, int32_t(addr))] & mask;
}

bool pm_rd_en(const uint32_t *B) {
    return t0_access(B) && ((B[vs_pm_read_t1] | B[vs_rd_vpmarb]) & 1) && !(B[vs_pm_zero_t1] & 1);
}

} // namespace

void mem_t1_latch_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_t1_en]) return;
    uint32_t load = B[vs_pm_load_mode] & 1;
    uint32_t dsp_write = load & B[vs_pm_dsp_write] & 1;
    uint32_t bank_even = (B[vs_pm_dsp_bank] ^ B[vs_idx_parity]) & 1;
    uint32_t run_write = (load ^ 1) & B[vs_pm_write] & 1;
    set_b(m, vs_dsp_bank_even, bank_even);
    set_b(m, vs_pm_we_even_t1, run_write | (dsp_write & bank_even));
    set_b(m, vs_pm_we_odd_t1, run_write | (dsp_write & (bank_even ^ 1)));
    set_b(m, vs_rel_we_t1, B[vs_rel_write] & 1);
    set_b(m, vs_pm_read_t1, B[vs_pm_read] & 1);
    set_b(m, vs_pm_zero_t1, B[vs_pm_zero] & 1);
    set_b(m, vs_rel_read_t1, B[vs_rel_read] & 1);
    set_b(m, vs_rel_addr_en, B[vs_rel_enable] & 1);
}

void mem_access_rel_odd(const viac_m &m) {
    const uint32_t *B = m.B;
    bool t0 = t0_access(B);
    uint32_t ae = rel_addr(B, vs_bank_addr_even), ao = rel_addr(B, vs_bank_addr_odd);
    bool rel_we = t0 && (B[vs_rel_we_t1] & 1), rel_rd = t0 && (B[vs_rel_read_t1] & 1);
    set_b(m, vs_rel_addr_even, ae);
    set_b(m, vs_rel_addr_odd, ao);
    set_b(m, vs_rel_we, rel_we);
    set_b(m, vs_rel_rd_en, rel_rd);
    uint32_t even = access(m, ram16, 66, vs_rel_ram_even, ae, rel_we, B[vs_rel_wdata_even], 0xffff);
    uint32_t odd = access(m, ram16, 66, vs_rel_ram_odd, ao, rel_we, B[vs_rel_wdata_odd], 0xffff);
    if (rel_rd) {
        set_b(m, vs_rel_out_even, even);
        set_b(m, vs_rel_out_odd, odd);
    }
    // The odd path metric bank's write closes the evaluator.
    bool we_odd = t0 && (B[vs_pm_we_odd_t1] & 1);
    set_b(m, vs_pm_we_odd, we_odd);
    if (we_odd)
        set_b(m, vs_pm_ram_odd + vrt_check_index(ram22, 65, 0, 31, int32_t(B[vs_bank_addr_odd] & 31)),
              B[vs_pm_wdata_odd] & pm_mask);
}

void mem_access_pm(const viac_m &m) {
    const uint32_t *B = m.B;
    bool t0 = t0_access(B);
    bool rd = pm_rd_en(B);
    set_b(m, vs_pm_rd_en, rd);
    uint32_t odd = B[vs_pm_ram_odd + vrt_check_index(ram22, 45, 0, 31, int32_t(B[vs_bank_addr_odd] & 31))];
    if (rd) set_b(m, vs_pm_out_latch_odd, odd & pm_mask);
    bool we_even = t0 && (B[vs_pm_we_even_t1] & 1);
    set_b(m, vs_pm_we_even, we_even);
    uint32_t even = access(m, ram22, 65, vs_pm_ram_even, B[vs_bank_addr_even] & 31, we_even,
                           B[vs_pm_wdata_even], pm_mask);
    if (rd) set_b(m, vs_pm_out_latch_even, even);
    mem_outputs(m);
}

void mem_outputs(const viac_m &m) {
    const uint32_t *B = m.B;
    bool zero = t0_access(B) && (B[vs_pm_zero_t1] & 1);
    set_b(m, vs_pm_out_even, zero ? 0 : B[vs_pm_out_latch_even]);
    set_b(m, vs_pm_out_odd, zero ? 0 : B[vs_pm_out_latch_odd]);
}
