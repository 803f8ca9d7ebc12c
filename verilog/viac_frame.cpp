// The frame of the Viterbi accelerator model around its schedule: a
// stand-alone instance's creation, $finish and destruction, the device
// type's straps, the three call sites through which the hardware reads and
// writes DSP memory, and the signal table's look-up.
//
// A call site passes two read-write arguments, the DMA address (13 bits)
// and the register word (16 bits), and copies both back after the task:
//
//   site               task            line  argument 1     argument 2
//   viac_call_wmem     $pli_dsp_wmem   47    dma_out_addr   vodr (D3)
//   viac_call_rmem_a   $pli_dsp_rmem   63    dma_in_addr    vbmr (D1)
//   viac_call_rmem_b   $pli_dsp_rmem   73    dma_in_addr    vidr (D0)
#include <cstdlib>
#include <cstring>

#include "verilog/viac_quiet.h"
#include "verilog/vrt_services.h"
#include "verilog/vrt_task.h"

namespace {

constexpr const char *source_file = "viac_dma_port_sws";

void call_site(int32_t reason, int line, const char *task, uint32_t *addr, uint32_t *data,
               uint32_t units, uint32_t *A, uint32_t *B) {
    viac_quiet_mark(A);
    vrt_params[0] = {.width = 13, .kind = vrt_readwrite, .value_lo = *addr & 0x1fff, .value_hi = 0};
    vrt_params[1] = {.width = 16, .kind = vrt_readwrite, .value_lo = *data & 0xffff, .value_hi = 0};
    vrt_param_count = 2;
    vrt_time = B[vs_time];
    vrt_call_task(source_file, line, task, reason);
    *addr = vrt_params[0].value_lo & 0x1fff;
    *data = vrt_params[1].value_lo & 0xffff;
    vrt_param_count = 0;
    // Written past set_b and set_d: whoever reads them evaluates again,
    // and the input channel's address is an output of its unit.
    viac_comb_mark(A, units);
    A[va_d_moved] = 1;
}

} // namespace

void viac_call_wmem(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *, uint32_t *D) {
    call_site(reason, 47, "$pli_dsp_wmem", &B[vs_dma_out_addr], &D[3],
              viac_readers.b[vs_dma_out_addr] | viac_readers.d[3], A, B);
}

void viac_call_rmem_a(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *, uint32_t *D) {
    call_site(reason, 63, "$pli_dsp_rmem", &B[vs_dma_in_addr], &D[1],
              vu_dmain | viac_readers.b[vs_dma_in_addr] | viac_readers.d[1], A, B);
}

void viac_call_rmem_b(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *, uint32_t *D) {
    call_site(reason, 73, "$pli_dsp_rmem", &B[vs_dma_in_addr], &D[0],
              vu_dmain | viac_readers.b[vs_dma_in_addr] | viac_readers.d[0], A, B);
}

void viac_call_all_tasks(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    viac_call_wmem(reason, A, B, C, D);
    viac_call_rmem_a(reason, A, B, C, D);
    viac_call_rmem_b(reason, A, B, C, D);
}

int viac_create(int argc, const char *const *argv, uint32_t **A, uint32_t **B, uint32_t **C,
                uint32_t **D) {
    if (!A || !B || !C || !D) return 1;
    vrt_argc = argc;
    vrt_argv = argv;
    if (vrt_parse_options() != 0) return 1;
    *A = static_cast<uint32_t *>(calloc(viac_a_words, sizeof(uint32_t)));
    *B = static_cast<uint32_t *>(calloc(viac_b_words, sizeof(uint32_t)));
    *C = static_cast<uint32_t *>(calloc(viac_c_words, sizeof(uint32_t)));
    *D = static_cast<uint32_t *>(calloc(viac_d_words, sizeof(uint32_t)));
    if (!*A || !*B || !*C || !*D) {
        free(*A), free(*B), free(*C), free(*D);
        *A = *B = *C = *D = nullptr;
        return 1;
    }
    viac_call_all_tasks(vrt_reason_end_of_compile, *A, *B, *C, *D);
    return 0;
}

int viac_finish(const char *file, int line, int level, uint32_t *A, uint32_t *B, uint32_t *C,
                uint32_t *D) {
    if (level < 0 || level > 2) return vrt_finish(file, line, level, B[vs_time]);
    if (int32_t(B[vs_time]) < 0) B[vs_time] = 0;
    int status = vrt_finish(file, line, level, B[vs_time]);
    viac_call_all_tasks(vrt_reason_finish, A, B, C, D);
    return status;
}

int viac_destroy(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    int status = 0;
    if (A && B && C && D) status = viac_finish("command_line", 0, 0, A, B, C, D);
    free(A);
    free(B);
    free(C);
    free(D);
    return status;
}

void viac_configure(uint32_t *B, uint32_t block, uint32_t vector) {
    B[vs_cfg_block] = block & 7;
    B[vs_cfg_vector] = (vector >> 1) & 0x7f;
}

const viac_signal_row *viac_signal_find(const char *name) {
    if (!name) return nullptr;
    for (const viac_signal_row &r : viac_signal_rows)
        if (strcmp(r.name, name) == 0) return &r;
    return nullptr;
}
