// The Fire task call sites of the cipher model, all driven by one binding
// table: a row names the statement (task, source line) and its two bit
// orders; the words are the register file's, in its order.
#include "cipher/ciph_calls.h"

#include "cipher/ciph_instance.h"
#include "cipher/fire.h"

namespace {

// Moves register-file bits of block B into the run-time's shared argument table, calls a Fire task
// and moves the arguments back. A site function passes its fixed table row to ciph_call_through,
// which turns the row's task and selector into an input run and an output run. fill_run loads both
// before the dispatch and store_run writes both back after it. The argument table, its count and
// vrt_time are globals that each call overwrites, so a site has to finish its copy-back before
// another one fills.
constexpr const char *ciph_source = "black_box";
// At sixteen bits a word this makes 224 one-bit records, the length of the output run for both
// tasks.
constexpr int ciph_bound_words = 14; // received or result words of a call

// Argument records first, first + 1, ... stand for `bits` bits of the
// register-file words from `word` on, sixteen to a word; the bits of a
// word run up from bit 0 or down from bit 15.
struct bit_run {
    int first; // record index (argument number - 1)
    int word;  // register-file word of the first record
    int bits;
    bool descending;
};

// Replaces each record whole, so nothing from an earlier call survives in the run.
void fill_run(const uint32_t *B, const bit_run &run) {
    for (int k = 0; k < run.bits; k++) {
        // The run counts positions in ciph_reg_file, which maps them to indexes of B, so
        // consecutive words of a run need not be adjacent in B.
        uint32_t value = B[ciph_reg_file[run.word + k / 16]];
        // For k = 183, the last encoder input, the word is run.word + 11 and k % 16 is 7: bit 7
        // ascending, bit 8 descending.
        int bit = run.descending ? 15 - k % 16 : k % 16;
        vrt_params[run.first + k] = {
            .width = 1, .kind = vrt_readwrite, .value_lo = value >> bit & 1, .value_hi = 0};
    }
}

// Inverse of fill_run: given the same run it returns each record to the bit it was loaded from. A
// task that writes nothing therefore leaves the words unchanged.
void store_run(uint32_t *B, const bit_run &run) {
    for (int k = 0; k < run.bits; k++) {
        uint32_t &value = B[ciph_reg_file[run.word + k / 16]];
        int bit = run.descending ? 15 - k % 16 : k % 16;
        // Only bit 0 of the record is used, and the other 31 bits of the word are kept.
        value = (value & ~(uint32_t(1) << bit)) | (vrt_params[run.first + k].value_lo & 1) << bit;
    }
}

} // namespace

void ciph_call_through(const vrt_task_cell *table, const ciph_call_row &row, int32_t reason,
                       uint32_t *B) {
    bool decode = row.task == ciph_task_decode;
    int inputs = decode ? fire_coded_bits : fire_data_bits;
    bit_run in = {
        .first = 0, .word = ciph_file_opnd, .bits = inputs, .descending = (row.selector & 1) != 0};
    // The output run starts right behind the inputs: at record 184 for encode, 224 for decode.
    bit_run out = {.first = inputs,
                   .word = ciph_file_res,
                   .bits = ciph_bound_words * 16,
                   .descending = (row.selector & 2) != 0};
    // 224 + 224 = 448 for decode, the last of its 449 records. For encode it is 408, one past the
    // end, and is not used.
    int status = in.bits + out.bits; // record of the decoder's status argument

    vrt_param_count = decode ? ciph_decode_args : ciph_encode_args;
    fill_run(B, in);
    // Results are loaded too, because store_run copies them back whether or not the task wrote
    // them.
    fill_run(B, out);
    if (decode)
        vrt_params[status] = {
            .width = 2, .kind = vrt_readwrite, .value_lo = B[ciph_b_dec_status] & 3, .value_hi = 0};
    vrt_time = B[ciph_b_time];
    vrt_dispatch(table, ciph_source, row.line, decode ? "$vFire_decode" : "$vFire_encode", reason);
    store_run(B, in);
    store_run(B, out);
    // The word is stored unmasked although only two bits went in, so readers mask it with 3, as
    // the control logic does.
    if (decode) B[ciph_b_dec_status] = vrt_params[status].value_lo;
}

namespace {

// The index is fixed at compile time and has to name the row whose call field is the calling
// function; rows_in_place does not compare the two.
template <int index> void run_site(int32_t reason, uint32_t *B) {
    ciph_call_through(vrt_task_table, ciph_call_sites[index], reason, B);
}

} // namespace

// clang-format off
void ciph_encode_call_1a(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<0>(r, B); }
void ciph_encode_call_2a(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<1>(r, B); }
void ciph_encode_call_3a(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<2>(r, B); }
void ciph_encode_call_4a(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<3>(r, B); }
void ciph_decode_call_1a(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<4>(r, B); }
void ciph_decode_call_2a(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<5>(r, B); }
void ciph_decode_call_3a(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<6>(r, B); }
void ciph_decode_call_4a(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<7>(r, B); }
// Second copies use the first copy's index plus 8. Those rows have the same task, line and
// selector, the only fields ciph_call_through reads, so both copies behave alike.
void ciph_encode_call_1b(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<8>(r, B); }
void ciph_encode_call_2b(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<9>(r, B); }
void ciph_encode_call_3b(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<10>(r, B); }
void ciph_encode_call_4b(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<11>(r, B); }
void ciph_decode_call_1b(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<12>(r, B); }
void ciph_decode_call_2b(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<13>(r, B); }
void ciph_decode_call_3b(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<14>(r, B); }
void ciph_decode_call_4b(int32_t r, uint32_t *, uint32_t *B, uint32_t *, uint32_t *) { run_site<15>(r, B); }

// The extern declaration in the header gives this constexpr table external linkage, which lets the
// evaluators index it.
constexpr ciph_call_row ciph_call_sites[ciph_call_count] = {
    {.name = "ciph_encode_call_1a", .call = ciph_encode_call_1a, .task = ciph_task_encode, .line = 204, .selector = 0, .copy = 0},
    {.name = "ciph_encode_call_2a", .call = ciph_encode_call_2a, .task = ciph_task_encode, .line = 232, .selector = 1, .copy = 0},
    {.name = "ciph_encode_call_3a", .call = ciph_encode_call_3a, .task = ciph_task_encode, .line = 260, .selector = 2, .copy = 0},
    {.name = "ciph_encode_call_4a", .call = ciph_encode_call_4a, .task = ciph_task_encode, .line = 288, .selector = 3, .copy = 0},
    {.name = "ciph_decode_call_1a", .call = ciph_decode_call_1a, .task = ciph_task_decode, .line = 328, .selector = 0, .copy = 0},
    {.name = "ciph_decode_call_2a", .call = ciph_decode_call_2a, .task = ciph_task_decode, .line = 359, .selector = 1, .copy = 0},
    {.name = "ciph_decode_call_3a", .call = ciph_decode_call_3a, .task = ciph_task_decode, .line = 390, .selector = 2, .copy = 0},
    {.name = "ciph_decode_call_4a", .call = ciph_decode_call_4a, .task = ciph_task_decode, .line = 421, .selector = 3, .copy = 0},
    {.name = "ciph_encode_call_1b", .call = ciph_encode_call_1b, .task = ciph_task_encode, .line = 204, .selector = 0, .copy = 1},
    {.name = "ciph_encode_call_2b", .call = ciph_encode_call_2b, .task = ciph_task_encode, .line = 232, .selector = 1, .copy = 1},
    {.name = "ciph_encode_call_3b", .call = ciph_encode_call_3b, .task = ciph_task_encode, .line = 260, .selector = 2, .copy = 1},
    {.name = "ciph_encode_call_4b", .call = ciph_encode_call_4b, .task = ciph_task_encode, .line = 288, .selector = 3, .copy = 1},
    {.name = "ciph_decode_call_1b", .call = ciph_decode_call_1b, .task = ciph_task_decode, .line = 328, .selector = 0, .copy = 1},
    {.name = "ciph_decode_call_2b", .call = ciph_decode_call_2b, .task = ciph_task_decode, .line = 359, .selector = 1, .copy = 1},
    {.name = "ciph_decode_call_3b", .call = ciph_decode_call_3b, .task = ciph_task_decode, .line = 390, .selector = 2, .copy = 1},
    {.name = "ciph_decode_call_4b", .call = ciph_decode_call_4b, .task = ciph_task_decode, .line = 421, .selector = 3, .copy = 1},
};
// clang-format on

namespace {

// Each row sits where ciph_call_index puts it, so an evaluator finds a site
// by its selector without a search; a second copy names its first copy's line.
constexpr bool rows_in_place() {
    for (int i = 0; i < ciph_call_count; i++) {
        const ciph_call_row &r = ciph_call_sites[i];
        // For example, ciph_decode_call_3b has copy 1, task 1 and selector 2, giving 8 + 4 + 2 =
        // 14, its position in the table.
        if (ciph_call_index(r.copy, r.task, r.selector) != i) return false;
        // The check above has already placed copy 1 rows at 8 or higher, so i - 8 stays within the
        // table.
        if (r.copy == 1 && r.line != ciph_call_sites[i - 8].line) return false;
    }
    return true;
}
static_assert(rows_in_place());

} // namespace

// Runs all sixteen rows whatever the current bit order is. Each site copies back before the next
// one fills, so anything a task writes is input to later sites.
void ciph_call_all_tasks(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    for (const ciph_call_row &row : ciph_call_sites)
        row.call(reason, A, B, C, D);
}
