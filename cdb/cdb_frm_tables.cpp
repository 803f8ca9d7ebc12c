// Frame analysis of the default core, first half: after every load of debug
// information the code of each function is walked once, recording how far
// r6 (the C stack pointer, growing upward) stands above its value at the
// function's entry and where the return address lies.  The backtrace then
// answers from the two tables instead of decoding code again.
//
//   prologue table   {address, offset}: from here on r6 = entry r6 + offset
//   epilogue table   {address, kind, value}, kinds:
//                    -5 function start       -4 frame base (offset at body start)
//                    -2 hardware-loop body   -1 return address at entry r6 + value
//
// The run-time routine "prolog" (called after n6 is loaded with the size of
// the locals) moves r6 by n6, stores the return address there and pushes
// nine words of its own; a jump to "epilog" ends a function.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/dexp.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_frm_table.h"
#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_value.h"
#include "commands/dbg_cdb_link.h"
#include "commands/dbg_info.h"
#include "commands/sym_lookup.h"
#include "kernel/core_support.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_store.h"

cdb_frm_target_ops cdb_frm_target = {.pending_word = nullptr};

namespace {

constexpr uint32_t no_address = 0xffffffffu;
constexpr int32_t prolog_pushes = 9; // the words "prolog" pushes after the return address
constexpr uint32_t max_steps = 65534;

struct walk_state {
    std::vector<cdb_prologue_entry> *prologue;
    std::vector<cdb_epilogue_entry> *epilogue;
    size_t frame_base; // this function's kind -4 entry
    uint32_t body;
    int32_t offset = 0;
    int32_t n6 = 0;
    uint32_t i = 0; // the address after the word being examined
};

// P: r6 stands at the new offset from the address after the instruction.
void mark_offset(walk_state &w) {
    w.prologue->push_back({.address = w.i, .offset = w.offset});
}

// F: a move of r6 up to the body start fixes the frame base.
void mark_frame_base(walk_state &w) {
    if (w.i <= w.body) (*w.epilogue)[w.frame_base].value = w.offset;
}

bool read_program_word(int32_t space, uint32_t address, uint32_t *out) {
    if (cdb_frm_target.pending_word && cdb_frm_target.pending_word(space, address, out)) return true;
    return dev_mem_read(cur_dev_state->dev_num, space, address, out) != 0;
}

// The 7-bit displacement of "r6 loaded with r6 plus a displacement": bits
// 13-11 are its high three bits, bits 7-4 its low four, bit 13 the sign.
int32_t displacement7(uint32_t w) {
    int32_t d = int32_t(((w >> 11) & 7) << 4 | ((w >> 4) & 0xf));
    return d & 0x40 ? d - 0x80 : d;
}

// The single-word rules; false when none matched.
bool apply_one_word_rule(walk_state &w, uint32_t word, bool *ends) {
    if (word == 0x00000c || word == 0x000004) { // rts, rti
        *ends = true;
    } else if ((word & 0xffff00) == 0x205e00) { // (r6)+
        w.offset += 1;
        mark_offset(w);
        mark_frame_base(w);
    } else if (word == 0x205600) { // (r6)-
        w.offset -= 1;
        mark_offset(w);
    } else if ((word & 0xffff00) == 0x204e00) { // (r6)+n6
        w.offset += w.n6;
        mark_offset(w);
        mark_frame_base(w);
    } else if ((word & 0x0fc70f) == 0x040606) { // r6 = r6 + displacement
        w.offset += displacement7(word);
        mark_offset(w);
        mark_frame_base(w);
    } else if ((word & 0xffff00) == 0x204600) { // (r6)-n6
        w.offset -= w.n6;
        mark_offset(w);
        mark_frame_base(w);
    } else if ((word & 0xffffbf) == 0x055e3c) { // ssh to (r6)+
        w.epilogue->push_back({.address = w.i, .kind = cdb_epi_return_saved, .value = w.offset});
        w.offset += 1;
        mark_frame_base(w);
        mark_offset(w);
    } else if ((word & 0xffffbf) == 0x05d63c) { // ssh from (r6)-
        w.offset -= 1;
        mark_offset(w);
    } else if ((word & 0x407f00) == 0x405600) { // a move through (r6)-
        w.offset -= 1;
        mark_offset(w);
    } else if ((word & 0xc0ff00) == 0x406600) { // a register stored at (r6)
    } else if ((word & 0xc0ff00) == 0x405e00) { // a register pushed to (r6)+
        w.offset += 1;
        mark_frame_base(w);
        mark_offset(w);
    } else if ((word & 0xff00ff) == 0x3e0000) { // #xx to n6
        w.n6 = int32_t((word >> 8) & 0xff);
    } else {
        return false;
    }
    return true;
}

struct run_time_routines {
    uint32_t prolog = no_address;
    uint32_t epilog = no_address;
};

// Walks one function's code from start up to limit.
void walk_function(walk_state &w, uint32_t start, uint32_t limit, int32_t space,
                   const run_time_routines &rt) {
    w.i = start;
    bool pending = false;
    uint32_t next_word = 0;
    for (uint32_t j = 0; j <= max_steps && w.i < limit; j++) {
        uint32_t word = 0;
        if (pending) {
            word = next_word;
            pending = false;
        } else if (!read_program_word(space, w.i, &word)) {
            gui_report_error("Error reading memory");
            return;
        } else {
            w.i++;
        }
        bool ends = false;
        if (apply_one_word_rule(w, word, &ends)) {
            if (ends) return;
            continue;
        }
        j++;
        uint32_t x = 0;
        if (!read_program_word(space, w.i, &x)) {
            gui_report_error("Error reading memory");
            return;
        }
        w.i++;
        if (word == 0x76f400) { // #>x to n6
            w.n6 = int32_t(x);
        } else if (word == 0x0af080 && x == rt.epilog) { // jmp epilog
            return;
        } else if (word == 0x0bf080 && x == rt.prolog) { // jsr prolog
            w.offset += w.n6;
            w.epilogue->push_back(
                {.address = w.i, .kind = cdb_epi_return_saved, .value = w.offset});
            w.offset += prolog_pushes;
            mark_offset(w);
            mark_frame_base(w);
        } else {
            const uint32_t pair[2] = {word, x};
            char text[128] = "";
            int len = cur_core_support && cur_core_support->disassemble
                          ? cur_core_support->disassemble(pair, text, 0, 0, nullptr)
                          : 2;
            if (strncmp(text, "do", 2) == 0)
                w.epilogue->push_back({.address = w.i, .kind = cdb_epi_loop_start, .value = w.offset});
            if (len < 2) {
                // x is the next instruction: look at it without reading
                // again (i already stands after it).
                next_word = x;
                pending = true;
            }
        }
    }
}

// Where the walk of the function at entry k stops: the start of the
// function that its auxiliary word 4 names; else, as for the last function
// of a file (whose word 4 names the next file entry) or of the table, its
// start plus its size (auxiliary word 1), else its own end-of-function
// entry; else nothing is walked.
uint64_t function_limit(const cdb_table &t, int32_t k) {
    const uint32_t start = t.e[k].value;
    const uint32_t after = t.aux(k, 4);
    if (t.has_aux(k) && t.has(int32_t(after)) && cdb_entry_is_function(t.e[after]))
        return t.e[after].value;
    if (const uint32_t size = t.aux(k, 1)) return uint64_t(start) + size;
    for (int32_t j = t.next(k); j < t.n && !cdb_entry_is_function(t.e[j]); j = t.next(j))
        if (t.sclass(j) == cdb_class_end_function)
            return t.e[j].value > start ? t.e[j].value : start;
    return start;
}

uint32_t routine_address(const char *name) {
    dexp_value v{};
    return coff_lookup_symbol(name, &v) ? v.addr : no_address;
}

template <class T> T *store_table(const std::vector<T> &rows, int32_t *count) {
    *count = 0;
    if (rows.empty()) return nullptr;
    T *t = static_cast<T *>(dsp_alloc(rows.size() * sizeof(T), 0));
    if (!t) return nullptr;
    std::copy(rows.begin(), rows.end(), t);
    *count = int32_t(rows.size());
    return t;
}

} // namespace

void cdb_frm_free_tables() {
    if (!cur_dev_debug) return;
    dsp_free(cur_dev_debug->prologue_table);
    dsp_free(cur_dev_debug->epilogue_table);
    cur_dev_debug->prologue_table = nullptr;
    cur_dev_debug->epilogue_table = nullptr;
    cur_dev_debug->prologue_count = 0;
    cur_dev_debug->epilogue_count = 0;
}

int cdb_frm_init() {
    if (!cur_dev_debug || !cur_dev_state) return 1;
    run_time_routines rt;
    rt.prolog = routine_address("prolog");
    rt.epilog = routine_address("epilog");
    cdb_frm_free_tables();

    std::vector<cdb_prologue_entry> prologue;
    std::vector<cdb_epilogue_entry> epilogue;
    const cdb_table t = cdb_current_table();
    const dbg_info *d = cur_dev_debug->debug_info;
    for (int32_t k = 0; k < t.n; k = t.next(k)) {
        const coff_syment &e = t.e[k];
        if (((e.type >> 4) & 3) != 2 || e.sclass == sc_typedef) continue;
        const uint32_t start = e.value;
        uint64_t section_end = UINT64_MAX;
        if (d && d->sections && e.section > 0 && e.section < d->section_count) {
            const coff_section_entry &s = d->sections[e.section];
            section_end = uint64_t(s.start) + s.size;
        }
        const int32_t two_on = t.next(k);
        const uint32_t body =
            t.has(two_on) && t.sclass(two_on) == sc_function_marker ? t.e[two_on].value : start;
        const uint64_t limit = std::min<uint64_t>(function_limit(t, k), section_end);

        prologue.push_back({.address = start, .offset = 0});
        epilogue.push_back({.address = start, .kind = cdb_epi_function_start, .value = 0});
        epilogue.push_back({.address = start, .kind = cdb_epi_frame_base, .value = 0});
        walk_state w{.prologue = &prologue, .epilogue = &epilogue,
                     .frame_base = epilogue.size() - 1, .body = body};
        walk_function(w, start, uint32_t(std::min<uint64_t>(limit, 0xffffffffu)),
                      int32_t(e.space), rt);
    }
    std::stable_sort(prologue.begin(), prologue.end(),
                     [](const cdb_prologue_entry &a, const cdb_prologue_entry &b) {
                         return a.address < b.address;
                     });
    std::stable_sort(epilogue.begin(), epilogue.end(),
                     [](const cdb_epilogue_entry &a, const cdb_epilogue_entry &b) {
                         return a.address != b.address ? a.address < b.address : a.kind < b.kind;
                     });
    cur_dev_debug->prologue_table = store_table(prologue, &cur_dev_debug->prologue_count);
    cur_dev_debug->epilogue_table = store_table(epilogue, &cur_dev_debug->epilogue_count);
    return 1;
}
