// The routines behind the Fire-code user tasks: they take their bits from
// the run-time's argument table, run the Fire routines on local vectors and
// put the results back.  They keep no state between calls.
#include "cipher/fire_tasks.h"

#include "cipher/fire.h"
#include "verilog/vrt_task.h"

namespace {

constexpr int32_t encode_out = fire_data_bits + 1;  // first code bit argument
constexpr int32_t decode_out = fire_coded_bits + 1; // first result argument
constexpr int32_t decode_status = decode_out + fire_coded_bits;

// Elements 0..n-1 from the low 16 bits of arguments 1..n.
void get_bits(fire_bits *v, int n) {
    for (int i = 0; i < n; i++)
        v->elem[i] = int16_t(vrt_getp(i + 1) & 0xFFFF);
}

void put_bits(int32_t first, const fire_bits *v, int n) {
    for (int i = 0; i < n; i++)
        vrt_putp(first + i, uint32_t(v->elem[i]));
}

// A 32-bit register part from its two 16-bit halves.
uint32_t get_part(int32_t n) {
    uint32_t hi = 0;
    uint32_t lo = vrt_getlongp(&hi, n);
    return hi << 16 | lo;
}

void put_part(int32_t n, uint32_t part) {
    vrt_putlongp(n, part & 0xFFFF, part >> 16 & 0xFFFF);
}

} // namespace

int fire_encode_task(int32_t, int32_t reason) {
    if (reason != vrt_reason_call) return 0;
    fire_bits data;
    fire_bits codeword;
    data.count = fire_data_bits;
    get_bits(&data, fire_data_bits);
    fire_encode(&data, &codeword);
    put_bits(encode_out, &codeword, fire_coded_bits);
    return 0;
}

int fire_decode_task(int32_t, int32_t reason) {
    if (reason != vrt_reason_call) return 0;
    fire_bits received;
    fire_bits result;
    received.count = fire_coded_bits;
    get_bits(&received, fire_coded_bits);
    fire_status status = fire_decode(&received, &result);
    put_bits(decode_out, &result, fire_coded_bits);
    vrt_putp(decode_status, uint32_t(status));
    return 0;
}

int fire_shift_task(int32_t, int32_t) {
    uint32_t low = get_part(1);
    uint32_t high = get_part(2);
    int16_t out;
    fire_shift(&low, &high, &out);
    put_part(1, low);
    put_part(2, high);
    vrt_putp(3, uint32_t(out));
    return 0;
}
