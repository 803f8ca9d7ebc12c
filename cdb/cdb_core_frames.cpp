// The per-core rows of caller discovery, and the pieces every walk over a
// function's words shares: the bounded program reader and the pattern
// matchers.
//
//   family  scan pushes                frame block                    pops
//   16-bit  3806/FC1F, 01E6             3FDC imm 0 3611 (+imm, signed) 3211
//   24-bit  405E00/C0FFFF, /F4FFFF,     3E0000/FF00FF or 76F400 imm,   205600
//           055E3C/FFFF3F               22D000, 204E00 (+imm)
//   32-bit  2007A000/E00FFFF8,          800036/FF80007F, 0AEA2000,     15B5A000
//           0137A07C/FFFFF6FF           15B3A000 (+imm)
#include "cdb/cdb_core_frames.h"

#include <iterator>

#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"

namespace {

// A mask of all ones leaves no bit free, so the whole word has to equal the value.
constexpr uint32_t exact = 0xffffffff;

// clang-format off
constexpr cdb_imm_pattern frame_16 = {.mask = 0, .value = 0, .shift = 0, .bits = 0, .long_form = 0x3FDC,
                                      .signed16 = true, .second = 0, .second_or_zero = false, .third = 0x3611};
// The short form carries its immediate in bits 8 to 15: 0x3E1200 matches under the mask and gives
// 0x12.
constexpr cdb_imm_pattern frame_24 = {.mask = 0xFF00FF, .value = 0x3E0000, .shift = 8, .bits = 0xff,
                                      .long_form = 0x76F400, .signed16 = false, .second = 0x22D000,
                                      .second_or_zero = false, .third = 0x204E00};
// The immediate sits in bits 7 to 22. For 0x800236 the shift gives 0x10004, and the 0xffff mask
// drops the opcode bit that came down with it, leaving 4.
constexpr cdb_imm_pattern frame_32 = {.mask = 0xFF80007F, .value = 0x800036, .shift = 7, .bits = 0xffff,
                                      .long_form = 0, .signed16 = false, .second = 0x0AEA2000,
                                      .second_or_zero = false, .third = 0x15B3A000};

constexpr cdb_word_pattern push_16a = {.mask = 0xFC1F, .value = 0x3806};
constexpr cdb_word_pattern push_16b = {.mask = exact, .value = 0x01E6};
constexpr cdb_word_pattern push_24a = {.mask = 0xC0FFFF, .value = 0x405E00};
constexpr cdb_word_pattern push_24b = {.mask = 0xF4FFFF, .value = 0x405E00};
constexpr cdb_word_pattern push_24c = {.mask = 0xFFFF3F, .value = 0x055E3C};
constexpr cdb_word_pattern r6_up_24 = {.mask = exact, .value = 0x205E00};
constexpr cdb_word_pattern push_32a = {.mask = 0xE00FFFF8, .value = 0x2007A000};
constexpr cdb_word_pattern push_32b = {.mask = 0xFFFFF6FF, .value = 0x0137A07C};
constexpr cdb_word_pattern sp_up_32 = {.mask = exact, .value = 0x15B7A000};

constexpr cdb_prologue_family scan_16 = {.frame = frame_16, .second_ends_walk = false,
                                         .pushes = {push_16a, push_16b}, .push_count = 2};
constexpr cdb_prologue_family scan_24 = {.frame = frame_24, .second_ends_walk = true,
                                         .pushes = {push_24a, push_24b, push_24c}, .push_count = 3};
constexpr cdb_prologue_family scan_32 = {.frame = frame_32, .second_ends_walk = true,
                                         .pushes = {push_32a, push_32b}, .push_count = 2};

// The push counts of the callers' stack pointers: the 24-bit frame block
// may have 0 for its second word, and r6 moved by one counts.
constexpr cdb_imm_pattern count_frame_709 = {.mask = 0xFF00FF, .value = 0x3E0000, .shift = 8, .bits = 0xff,
                                             .long_form = 0x76F400, .signed16 = false, .second = 0x22D000,
                                             .second_or_zero = true, .third = 0x204E00};
constexpr cdb_prologue_family count_709 = {.frame = count_frame_709, .second_ends_walk = true,
                                           .pushes = {push_24a, push_24b, push_24c, r6_up_24}, .push_count = 4};
constexpr cdb_prologue_family count_710 = {.frame = frame_32, .second_ends_walk = true,
                                           .pushes = {push_32a, push_32b, sp_up_32}, .push_count = 3};

// The marker has the same pattern as push_24c, which is left out of scan_pushes, so scanned_return
// does not count a repeated marker word. With two pushes after the marker it reads the return
// address at sp - 3.
constexpr cdb_caller_family callers_709 = {
    .software_stack = true, .fp_is_caller_sp = false, .stack_l_as_y = true,
    .marker = {.mask = 0xFFFF3F, .value = 0x055E3C},
    .scan_pushes = {push_24a, push_24b, r6_up_24}, .scan_push_count = 3, .count = count_709};
constexpr cdb_caller_family callers_710 = {
    .software_stack = true, .fp_is_caller_sp = false, .stack_l_as_y = true,
    .marker = {.mask = 0xFFFFF6FF, .value = 0x0137A07C},
    .scan_pushes = {push_32a}, .scan_push_count = 1, .count = count_710};
// The marker 0x3B06 also fits push_16a. scanned_return tests for the marker first, so its first
// occurrence starts the count without being counted, while a later one counts as a push. The count
// for the caller's stack pointer has no marker step and uses the same patterns through scan_16.
constexpr cdb_caller_family callers_711 = {
    .software_stack = false, .fp_is_caller_sp = true, .stack_l_as_y = false,
    .marker = {.mask = exact, .value = 0x3B06},
    .scan_pushes = {push_16a, push_16b}, .scan_push_count = 2, .count = scan_16};

constexpr cdb_adjust_family adjust_711 = {.pop = 0x3211, .frame = frame_16, .add_immediate = true};
// A zero long_form switches that form off, but a zero second is a real requirement: the word after
// the immediate word has to be 0. The third word differs from the one in frame_24, which keeps
// frame set-up and frame removal apart.
constexpr cdb_adjust_family adjust_709 = {
    .pop = 0x205600,
    .frame = {.mask = 0xFF00FF, .value = 0x3E0000, .shift = 8, .bits = 0xff, .long_form = 0,
              .signed16 = false, .second = 0, .second_or_zero = false, .third = 0x204600},
    .add_immediate = false};
constexpr cdb_adjust_family adjust_other = {
    .pop = 0x15B5A000,
    .frame = {.mask = 0xFF80007F, .value = 0x800036, .shift = 7, .bits = 0xffff, .long_form = 0,
              .signed16 = false, .second = 0, .second_or_zero = false, .third = 0x15B1A000},
    .add_immediate = false};

} // namespace

//  core   push table                                     scan      callers       pops          loop flag
const cdb_core_frame_row cdb_core_frame_rows_sim[] = {
    {.core_id = 709, .push_rows = cdb_push_rows_24,  .push_count = cdb_push_count_24,  .second_push_row = false, .scan = &scan_24, .callers = &callers_709, .adjust = &adjust_709,   .loop_flag = 0x8000},
    {.core_id = 710, .push_rows = cdb_push_rows_710.rows, .push_count = cdb_push_count_710, .second_push_row = true,  .scan = &scan_32, .callers = &callers_710, .adjust = &adjust_other, .loop_flag = 0x80000000},
    {.core_id = 711, .push_rows = cdb_push_rows_711, .push_count = cdb_push_count_711, .second_push_row = false, .scan = &scan_16, .callers = &callers_711, .adjust = &adjust_711,   .loop_flag = 0x8000},
    {.core_id = 712, .push_rows = cdb_push_rows_24,  .push_count = cdb_push_count_24,  .second_push_row = false, .scan = &scan_24, .callers = nullptr,      .adjust = &adjust_other, .loop_flag = 0x8000},
    {.core_id = 713, .push_rows = cdb_push_rows_713, .push_count = cdb_push_count_713, .second_push_row = false, .scan = &scan_16, .callers = nullptr,      .adjust = &adjust_other, .loop_flag = 0x8000},
    {.core_id = 714, .push_rows = cdb_push_rows_24,  .push_count = cdb_push_count_24,  .second_push_row = false, .scan = &scan_24, .callers = nullptr,      .adjust = &adjust_other, .loop_flag = 0x8000},
    {.core_id = 715, .push_rows = nullptr,           .push_count = 0,                  .second_push_row = false, .scan = nullptr,  .callers = nullptr,      .adjust = &adjust_other, .loop_flag = 0x8000},
    {.core_id = 0,   .push_rows = nullptr,           .push_count = 0,                  .second_push_row = false, .scan = nullptr,  .callers = nullptr,      .adjust = &adjust_other, .loop_flag = 0x80000000},
};
// The header declares the table without a bound, so other files need this count to know its
// length.
const int32_t cdb_core_frame_rows_sim_count = int32_t(std::size(cdb_core_frame_rows_sim));
// clang-format on

namespace {
// The pointer and the count describe one table and have to change together, as
// cdb_core_frames_install does.
const cdb_core_frame_row *installed_rows = cdb_core_frame_rows_sim;
int32_t installed_count = int32_t(std::size(cdb_core_frame_rows_sim));
} // namespace

// The rows are not copied, so the caller's table has to stay alive while it is installed. A null
// pointer brings back the simulator's rows and ignores count.
void cdb_core_frames_install(const cdb_core_frame_row *rows, int32_t count) {
    installed_rows = rows ? rows : cdb_core_frame_rows_sim;
    installed_count = rows ? count : cdb_core_frame_rows_sim_count;
}

// An exact id wins wherever it stands in the table, because the row of id 0 is just remembered
// until the loop ends. Core 716, for example, has no simulator row and gets the default, whose
// callers are null, so cdb_core_caller_pc returns 0 for it.
const cdb_core_frame_row *cdb_core_frames_of(int32_t core_id) {
    const cdb_core_frame_row *fallback = nullptr;
    for (int32_t k = 0; k < installed_count; k++) {
        if (installed_rows[k].core_id == core_id) return &installed_rows[k];
        if (installed_rows[k].core_id == 0) fallback = &installed_rows[k];
    }
    return fallback;
}

bool cdb_code::word(uint32_t a, uint32_t *w) {
    // Running past the limit is the normal end of a walk and leaves failed clear; callers tell it
    // from a read error by that flag. Once failed is set, later calls stop here, so the error is
    // reported once per cdb_code. In both cases *w keeps its old value.
    if (failed || a < start || a >= limit) return false;
    uint32_t out[2] = {0, 0};
    if (!cur_dev_state || !dev_mem_read(cur_dev_state->dev_num, space_p, a, out)) {
        cdb_error("error reading from program memory");
        failed = true;
        return false;
    }
    *w = out[0];
    return true;
}

// On false, *code is left untouched. On true, start <= body holds, and the flag of an earlier
// failed read has been cleared.
bool cdb_code_at(uint32_t pc, bool need_body, cdb_code *code) {
    const int32_t fn = cdb_function_at(pc);
    if (fn < 0) return false;
    const int32_t bf = cdb_function_bf(fn);
    if (need_body && bf < 0) return false;
    *code = cdb_code{};
    code->function = fn;
    code->start = cdb_current_table().e[fn].value;
    const uint32_t end = cdb_function_end(fn);
    // For a start near the top of the address range the sum wraps to a small number, which would
    // put the limit below the start. The cap then becomes UINT32_MAX and the function's end
    // decides.
    const uint32_t cap = code->start + cdb_walk_words < code->start ? UINT32_MAX : code->start + cdb_walk_words;
    code->limit = end < cap ? end : cap;
    // Without a body entry the prologue is taken as empty: prologue_end returns start and a
    // prologue walk visits no words.
    code->body = bf >= 0 ? cdb_current_table().e[bf].value : code->start;
    // The clamp to start has to come second: should the limit lie below start, body still ends up
    // at start.
    if (code->body > code->limit) code->body = code->limit;
    if (code->body < code->start) code->body = code->start;
    return true;
}

// Tries the block whose first word w was already read at a. A full match sets next to a + 3 in the
// short form and a + 4 in the long form, where the immediate takes a word of its own. With result
// none, next is a + 1, so a walk can go on with the following word.
cdb_imm_match cdb_match_imm(cdb_code &code, const cdb_imm_pattern &p, uint32_t a, uint32_t w) {
    cdb_imm_match m{.result = cdb_imm_match::none, .immediate = 0, .next = a + 1};
    uint32_t at = a + 1, imm = 0;
    // The test for a nonzero mask matters: frame_16 has mask 0 and value 0, and without it any
    // word would pass as a short form.
    if (p.mask && (w & p.mask) == p.value) {
        imm = (w >> p.shift) & p.bits;
    } else if (p.long_form && w == p.long_form) {
        // A long form whose immediate lies past the limit or cannot be read is reported as none,
        // not as a damaged block.
        if (!code.word(at, &imm)) return m;
        at++;
    } else {
        return m;
    }
    // With signed16, 0xFFFC becomes -4; without it, the same bits would give 65532.
    m.immediate = p.signed16 ? int32_t(int16_t(uint16_t(imm))) : int32_t(imm);
    uint32_t second = 0, third = 0;
    const bool have_second = code.word(at, &second);
    m.next = at + 1;
    // A second word that cannot be read counts as a wrong one. The immediate is already stored and
    // next already points past this position, so the caller can still use both.
    if (!have_second || !(second == p.second || (p.second_or_zero && second == 0))) {
        m.result = cdb_imm_match::second_wrong;
        return m;
    }
    const bool have_third = code.word(at + 1, &third);
    m.next = at + 2;
    m.result = have_third && third == p.third ? cdb_imm_match::matched : cdb_imm_match::third_wrong;
    return m;
}

// The answer is yes or no, not a number of hits: 0x405E00 fits both push_24a and push_24b, yet
// scanned_return adds one push for it. A count of 0 gives false without touching patterns.
bool cdb_match_any(const cdb_word_pattern *patterns, int32_t count, uint32_t w) {
    for (int32_t k = 0; k < count; k++)
        if ((w & patterns[k].mask) == patterns[k].value) return true;
    return false;
}
