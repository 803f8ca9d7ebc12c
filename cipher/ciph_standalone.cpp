// Create, finish and destroy of a stand-alone cipher model instance.
#include "cipher/ciph_standalone.h"

#include <cstdio>
#include <initializer_list>

#include "cipher/ciph_calls.h"
#include "cipher/ciph_instance.h"
#include "kernel/mem_store.h"
#include "verilog/vrt_services.h"
#include "verilog/vrt_task.h"

int ciph_create(int argc, const char *const *argv, uint32_t **A, uint32_t **B, uint32_t **C,
                uint32_t **D) {
    *A = *B = *C = *D = nullptr;
    vrt_argc = argc;
    vrt_argv = argv;
    // Parsing comes before any allocation, so bad arguments return with nothing to free.
    if (vrt_parse_options() != 0) return 1;
    uint32_t *a = static_cast<uint32_t *>(dsp_alloc(ciph_a_words * 4, 1));
    uint32_t *b = static_cast<uint32_t *>(dsp_alloc(ciph_b_words * 4, 1));
    uint32_t *c = static_cast<uint32_t *>(dsp_alloc(ciph_c_words * 4, 1));
    uint32_t *d = static_cast<uint32_t *>(dsp_alloc(ciph_d_words * 4, 1));
    // The caller's pointers are set only once all four blocks exist, so on this path they stay
    // null and never name a freed block.
    if (!a || !b || !c || !d) {
        for (uint32_t *block : {a, b, c, d})
            dsp_free(block);
        return 1;
    }
    *A = a;
    *B = b;
    *C = c;
    *D = d;
    ciph_call_all_tasks(vrt_reason_end_of_compile, a, b, c, d);
    return 0;
}

int ciph_finish(const char *file, int line, int level, uint32_t *A, uint32_t *B, uint32_t *C,
                uint32_t *D) {
    vrt_close_dump();
    // Any other level still closes the dump but skips the message and the task calls.
    if (level < 0 || level > 2) return 0;
    // The unstarted time 0xFFFFFFFF is -1 when signed, so it prints as 0; the stored word changes
    // too, before the call sites run.
    if (int32_t(B[ciph_b_time]) < 0) B[ciph_b_time] = 0;
    printf("\"%s\", %d: $finish at simulation time %u.\n", file ? file : "", line, B[ciph_b_time]);
    fflush(stdout);
    ciph_call_all_tasks(vrt_reason_finish, A, B, C, D);
    return 0;
}

int ciph_destroy(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    // Must precede the frees: it reads the time from B and hands all four blocks to the call
    // sites.
    ciph_finish("command_line", 0, 0, A, B, C, D);
    for (uint32_t *block : {A, B, C, D})
        dsp_free(block);
    return 0;
}
