// The backtrace of the current device: the frame list in its dev_debug,
// built from the pc outward one caller at a time, and the selection that
// decides which pc, frame pointer and stack pointer the rest of the C
// debugger sees.
//
// A frame line:  "#1  p:0x1a4 in main (argc=1, argv=0x200)"
//                 number, pc, function (cut at 50, "???" unknown), arguments
#include <cstdio>
#include <cstring>
#include <string>

#include "cdb/cdb_frame.h"
#include "cdb/cdb_frame_live.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "cdb/dbg_info.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

char *copy_text(const std::string &s) {
    char *t = static_cast<char *>(cdb_alloc(s.size() + 1));
    if (t) memcpy(t, s.c_str(), s.size() + 1);
    return t;
}

void free_frame(cdb_frame *f) {
    for (cdb_saved_register *r = f->saved_regs; r;) {
        cdb_saved_register *next = r->next;
        cdb_free(r);
        r = next;
    }
    cdb_free(f->text);
    cdb_free(f);
}

// The function whose activation the pc is in, or -1 when none is known.
int32_t known_function(uint32_t pc) {
    int32_t fn = cdb_function_at(pc);
    const dbg_info *d = cur_dev_debug ? cur_dev_debug->debug_info : nullptr;
    return d && fn > 0 && fn < d->nsyms ? fn : -1;
}

// True when an earlier frame of the list stands at the same pc and stack
// pointer: the walk would go round in a circle from there.
bool seen_before(uint32_t pc, uint32_t sp) {
    for (const cdb_frame *f = cur_dev_debug->frame_head; f; f = f->outer)
        if (f->pc == pc && f->stack_ptr == sp) return true;
    return false;
}

// Appends a new frame at the outer end of the list and selects it; null
// when memory runs out.
cdb_frame *append_frame(const std::string &head, uint32_t pc, uint32_t fp, uint32_t sp) {
    cdb_frame *f = static_cast<cdb_frame *>(cdb_alloc(sizeof(cdb_frame)));
    if (!f) return nullptr;
    *f = cdb_frame{};
    f->text = copy_text(head);
    if (!f->text) {
        cdb_free(f);
        return nullptr;
    }
    f->pc = pc;
    f->frame_ptr = fp;
    f->stack_ptr = sp;
    f->saved_regs = cdb_frame_args(pc, sp);
    f->inner = cur_dev_debug->frame_tail;
    if (f->inner)
        f->inner->outer = f;
    else
        cur_dev_debug->frame_head = f;
    cur_dev_debug->frame_tail = f;
    cur_dev_debug->frame_sel = f;
    return f;
}

void set_text(cdb_frame *f, const std::string &s) {
    if (char *t = copy_text(s)) {
        cdb_free(f->text);
        f->text = t;
    }
}

} // namespace

void cdb_free_frames() {
    if (!cur_dev_debug) return;
    for (cdb_frame *f = cur_dev_debug->frame_head; f;) {
        cdb_frame *next = f->outer;
        free_frame(f);
        f = next;
    }
    cur_dev_debug->frame_head = nullptr;
    cur_dev_debug->frame_tail = nullptr;
    cur_dev_debug->frame_sel = nullptr;
}

cdb_frame *cdb_innermost_frame() {
    return cur_dev_debug ? cur_dev_debug->frame_head : nullptr;
}

cdb_frame *cdb_outermost_frame() {
    return cur_dev_debug ? cur_dev_debug->frame_tail : nullptr;
}

cdb_frame *cdb_selected_frame() {
    return cur_dev_debug ? cur_dev_debug->frame_sel : nullptr;
}

void cdb_select_frame(cdb_frame *frame) {
    if (cur_dev_debug) cur_dev_debug->frame_sel = frame;
}

uint32_t cdb_view_pc() {
    if (const cdb_frame *f = cdb_selected_frame()) return f->pc;
    return cur_dev_state ? cur_dev_state->pc : 0;
}

void cdb_build_backtrace() {
    // Without the program's C information there is no call stack to show.
    if (!cur_dev_state || !cur_dev_debug || !cur_dev_debug->debug_info ||
        cur_dev_debug->debug_info->nsyms <= 0)
        return;
    uint32_t pc = cur_dev_state->pc;
    uint32_t fp = 0, sp = 0;
    if (!cdb_live_pointers(pc, &fp, &sp)) return;
    int32_t hw_level = 0;
    int group = 0, reg = 0;
    if (cur_dev_type && dev_reg_find_in(cur_dev_type, "sp", &group, &reg)) {
        uint32_t words[3] = {0, 0, 0};
        if (!dev_reg_read(cur_dev_state->dev_num, group, reg, words)) {
            cdb_error("unable to read hardware sp");
            return;
        }
        hw_level = int32_t(words[0]);
    }
    cdb_free_frames();
    for (int n = 0;; n++) {
        int32_t fn = known_function(pc);
        // The last frame a walk may give, or a circle in the stack: the
        // list ends here with an unknown frame.
        if (n == cdb_frame_limit - 1 || (n > 0 && seen_before(pc, sp))) fn = -1;
        const bool last = fn < 0 || cdb_is_c_name("main", fn);
        char head[96];
        snprintf(head, sizeof head, "#%-2d p:0x%lx in %.50s (", n, static_cast<unsigned long>(pc),
                 fn < 0 ? "???" : cdb_symbol_name(fn));
        cdb_frame *f = append_frame(head, pc, fp, sp);
        if (!f) break;
        std::string line = head;
        if (fn >= 0) line += cdb_format_frame_args(fn, fp);
        line += ")";
        set_text(f, line);
        if (last) break;
        uint32_t caller = cdb_caller_pc(pc, fp, sp, &hw_level);
        uint32_t caller_fp = cdb_caller_fp(pc, fp, sp, caller);
        sp = cdb_caller_sp(pc, sp, caller);
        fp = caller_fp;
        pc = caller;
    }
    cdb_select_frame(cur_dev_debug->frame_head);
}

void cdb_refresh_frame_args(cdb_frame *frame) {
    if (!frame || !frame->text) return;
    int32_t fn = known_function(frame->pc);
    if (fn < 0) return;
    std::string line = frame->text;
    size_t open = line.find('(');
    if (open != std::string::npos) line.erase(open);
    line += "(";
    line += cdb_format_frame_args(fn, frame->frame_ptr);
    line += ")";
    set_text(frame, line);
}
