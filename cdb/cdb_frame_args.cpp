// The saved-register scan: which registers the prologue of an activation
// pushed onto the software stack, and where.  The prologue is walked from
// the function's start with a count n of the words pushed so far; a push
// found in the core's push table records the register with slot n.  When
// the walk ends, n words lie between the first slot and the stack pointer:
//
//   slot address = slot + stack pointer - n
//
// The same walk without the push table is the push count that the
// caller's stack pointer is found from.
#include "cdb/cdb_core_frames.h"
#include "cdb/cdb_util.h"

namespace {

void free_records(cdb_saved_register *r) {
    while (r) {
        cdb_saved_register *next = r->next;
        cdb_free(r);
        r = next;
    }
}

// Puts a record of the row at the front of the list (the slot is kept in
// the address until the walk ends); false when memory runs out.
bool add_record(cdb_saved_register **list, const cdb_push_row &row, int32_t slot) {
    auto *r = static_cast<cdb_saved_register *>(cdb_alloc(sizeof(cdb_saved_register)));
    if (!r) return false;
    *r = cdb_saved_register{};
    for (size_t k = 0; k + 1 < sizeof r->name && row.name[k]; k++)
        r->name[k] = row.name[k];
    r->address = uint32_t(slot);
    r->space = row.space;
    r->next = *list;
    *list = r;
    return true;
}

// Records the pushes of the row's table that the word at a makes; false
// when the word is none of them.
bool record_push(const cdb_core_frame_row &row, uint32_t w, int32_t n, cdb_saved_register **list, bool *ok) {
    const int32_t k = cdb_push_find(row.push_rows, row.push_count, w);
    if (k < 0) return false;
    *ok = add_record(list, row.push_rows[k], n);
    // Two registers saved by one word share the slot.
    if (*ok && row.second_push_row && k + 1 < row.push_count && row.push_rows[k + 1].opcode == w)
        *ok = add_record(list, row.push_rows[k + 1], n);
    return true;
}

// Walks [code.start, end) counting pushed words; with a row, its pushes
// are recorded too.  False when a read failed or memory ran out.
bool walk_prologue(cdb_code &code, const cdb_prologue_family &f, uint32_t end, const cdb_core_frame_row *row,
                   cdb_saved_register **list, int32_t *n) {
    for (uint32_t a = code.start; a < end;) {
        uint32_t w = 0;
        if (!code.word(a, &w)) break;
        bool ok = true;
        if (row && record_push(*row, w, *n, list, &ok)) {
            if (!ok) return false;
            ++*n;
            a++;
            continue;
        }
        const cdb_imm_match m = cdb_match_imm(code, f.frame, a, w);
        if (m.result == cdb_imm_match::matched) *n += m.immediate;
        if (m.result == cdb_imm_match::second_wrong && f.second_ends_walk) break;
        if (m.result != cdb_imm_match::none) {
            a = m.next;
            continue;
        }
        if (cdb_match_any(f.pushes, f.push_count, w)) ++*n;
        a++;
    }
    return !code.failed;
}

} // namespace

int32_t cdb_prologue_count(cdb_code &code, const cdb_prologue_family &f, uint32_t end) {
    int32_t n = 0;
    walk_prologue(code, f, end, nullptr, nullptr, &n);
    return n;
}

cdb_saved_register *cdb_frame_args(uint32_t pc, uint32_t sp) {
    const cdb_core_frame_row *row = cdb_core_frames_of(cdb_params.core_id);
    if (!row || !row->scan || !row->push_rows) return nullptr;
    cdb_code code;
    if (!cdb_code_at(pc, true, &code)) return nullptr;
    cdb_saved_register *list = nullptr;
    int32_t n = 0;
    if (!walk_prologue(code, *row->scan, code.prologue_end(pc), row, &list, &n)) {
        free_records(list);
        return nullptr;
    }
    for (cdb_saved_register *r = list; r; r = r->next)
        r->address = (r->address + sp - uint32_t(n)) & cdb_params.addr_mask;
    return list;
}
