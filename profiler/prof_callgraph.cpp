// Following the program's subroutine calls while a profile runs.  Calls
// and returns are the instructions the core calls so (unless a ";##
// ignore" comment says otherwise), steered by the ";##" directives of the
// source; a call stack of 22 frames charges each subroutine with the
// cycles it ran itself and those of the subroutines it called.  Frame 0
// belongs to "__MOTHER__", which stands for whatever started the program
// and is folded into the entry routine when the report is written.
#include <cctype>
#include <cstring>
#include <strings.h>

#include "kernel/core_support.h"
#include "kernel/device.h"
#include "profiler/prof_count.h"
#include "profiler/prof_sub.h"
#include "profiler/prof_trap.h"

namespace {

constexpr const char *mother_name = "__MOTHER__";
constexpr size_t name_max = 23;
// Either flag stops the graph: push, pop and the step then return at once and the stack stays as
// it was.
constexpr uint64_t graph_stopped = pf_stack_overflow | pf_stack_underflow;

const insn_stats_ops &stats_ops()
{
    return *cur_core_support->prof_classes;
}

bool stopped(prof_data *d)
{
    return (prof_counter(d, pc_flags) & graph_stopped) != 0;
}

void stop_with_error(prof_data *d, uint64_t flag, const prof_insn_rec *r)
{
    prof_counter(d, pc_flags) |= flag;
    d->error_file = r ? r->file : nullptr;
    d->error_line = r ? r->line : 0;
}

// A directive error stops the call graph; the report then says so.
void directive_error(const prof_insn_rec *r, const char *what)
{
    prof_data *d = prof_profile;
    if (what)
        prof_report_message(prof_msg_warn, "File %s, line %d: Directive %s not allowed here",
                            r->file ? r->file : "", r->line, what);
    else
        prof_report_message(prof_msg_warn, "File %s, line %d: Invalid directive",
                            r->file ? r->file : "", r->line);
    // Both flags are set and no record is passed, which leaves error_file null and error_line 0;
    // the place was already given in the message.
    stop_with_error(d, graph_stopped, nullptr);
}

bool active_further_out(const prof_data *d, const prof_sub *s, int below)
{
    // Looks at frames 0 to below - 1, so a caller passes the index of a frame to leave that frame
    // itself out.
    for (int i = 0; i < below; i++)
        if (d->frames[i].sub == s)
            return true;
    return false;
}

void charge_own(prof_data *d, prof_frame &f, uint64_t s)
{
    // f.cycle is the time up to which the frame has been charged. The caller must move it on or
    // remove the frame afterwards, or the same cycles are charged twice.
    int64_t t = int64_t(s - f.cycle);
    f.sub->own_cycles += t;
    if (active_further_out(d, f.sub, d->depth))
        f.sub->recursive_cycles += t;
}

void push(prof_sub *sub, const prof_insn_rec *r, uint64_t s, int joint, prof_insn_rec *label)
{
    prof_data *d = prof_profile;
    if (stopped(d))
        return;
    // depth is the index of the top frame, so with 22 frames a push at depth 21 has no slot left.
    if (d->depth >= prof_frame_count - 1) {
        stop_with_error(d, pf_stack_overflow, r);
        return;
    }
    prof_frame &f = d->frames[d->depth];
    charge_own(d, f, s);
    // The caller's clock now marks the start of the call; pop subtracts it to get the callee's
    // whole time, nested calls included.
    f.cycle = s;
    sub->calls++;
    prof_edge *caller = prof_edge_get(sub->callers, f.sub);
    caller->calls++;
    f.callee_edge = prof_edge_get(f.sub->callees, sub);
    f.callee_edge->calls++;
    // The current label_rec is saved in the new frame and put back by pop, so an inline region of
    // the caller resumes after the call.
    d->frames[++d->depth] = prof_frame{.sub = sub, .pc = r->insn.address, .cycle = s,
                                       .callee_edge = nullptr, .caller_edge = caller,
                                       .label_rec = d->label_rec, .joint = joint};
    d->label_rec = label;
}

void pop(const prof_insn_rec *r, uint64_t s)
{
    prof_data *d = prof_profile;
    if (stopped(d))
        return;
    if (d->depth <= 0) {
        stop_with_error(d, pf_stack_underflow, r);
        return;
    }
    charge_own(d, d->frames[d->depth], s);
    bool joint;
    // A joint frame was entered from a routine that does not get control back, so one return
    // removes both. A calls B at 100, B goes on to C jointly at 130, and C returns at 180: B is
    // charged 50 for C, then A is charged 80 for B.
    do {
        prof_frame removed = d->frames[d->depth--];
        prof_frame &caller = d->frames[d->depth];
        // While the subroutine is still active further out, its time is left to the pop of the
        // outermost activation; adding it here as well would count recursive cycles twice.
        if (!active_further_out(d, removed.sub, d->depth + 1)) {
            int64_t t = int64_t(s - caller.cycle);
            caller.sub->callee_cycles += t;
            if (caller.callee_edge)
                caller.callee_edge->cycles += t;
            if (removed.caller_edge)
                removed.caller_edge->cycles += t;
        }
        d->label_rec = removed.label_rec;
        joint = removed.joint && d->depth > 0;
    } while (joint);
    // The frame now on top starts its own time again at s, which keeps the callee's cycles out of
    // its own_cycles.
    d->frames[d->depth].cycle = s;
}

// At the first instruction: the named subroutines meet the code labels of
// their names, and frame 0 gets the mother of all calls.
void begin()
{
    prof_data *d = prof_profile;
    for (prof_sub *s : prof_tree_elements<prof_sub>(d->subroutines)) {
        s = prof_sub_current(s);
        if (!s->name || (s->flags & psf_inline))
            continue;
        // The section stays 0 in the key, which the symbol order by name takes as a match for any
        // section.
        prof_sym key{};
        key.name = s->name;
        key.kind = psk_label;
        auto *label = static_cast<prof_sym *>(prof_tree_find(d->symbols, &key, find_exact));
        auto *rec = label ? static_cast<prof_insn_rec *>(label->target) : nullptr;
        if (!rec)
            continue;
        // An "enter" directive may already have given this instruction a subroutine; the two are
        // then one routine and are merged instead of replaced.
        if (rec->enter_sub) {
            prof_sub_merge(rec->enter_sub, s);
        } else {
            rec->enter_sub = s;
            prof_sub_add_entry(s, rec);
        }
    }
    d->depth = 0;
    // The cleared frame has cycle 0, so the first push charges the mother with everything up to
    // that time.
    d->frames[0] = prof_frame{};
    d->frames[0].sub = prof_sub_create(nullptr, mother_name, psk_sub);
}

bool same_line(const prof_insn_rec *a, const prof_insn_rec *b)
{
    // File names are compared as pointers, not as text; two copies of one name would count as
    // different lines.
    return a->line == b->line && a->file == b->file;
}

// Reads a name (a letter, then letters, digits and "_"); empty when the
// text there is no name.  Names longer than 23 characters are cut.
const char *read_name(const char *p, char (&name)[name_max + 1])
{
    name[0] = '\0';
    p += strspn(p, " \t");
    if (!isalpha(static_cast<unsigned char>(*p)))
        return p;
    size_t n = 0;
    for (; isalnum(static_cast<unsigned char>(*p)) || *p == '_'; p++)
        if (n < name_max)
            name[n++] = *p;
    name[n] = '\0';
    return p;
}

// After a name: "," and the word that must follow it.  True when the
// word is there; an error for any other word.
bool read_option(const char *&p, const char *word)
{
    p += strspn(p, " \t");
    if (*p != ',')
        return false;
    p++;
    p += strspn(p, " \t");
    size_t n = strspn(p, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_");
    // The lengths must agree too, otherwise "an" would pass for "any".
    bool ok = n == strlen(word) && strncasecmp(p, word, n) == 0;
    p += n;
    return ok;
}

prof_sub *named_sub(const char *name)
{
    prof_sub *s = prof_sub_by_name(name, psk_sub);
    return s ? s : prof_sub_create(nullptr, name, psk_sub);
}

void remove_edge(prof_tree *tree, prof_sub *partner)
{
    // Edges are ordered by partner alone, so the zero counts in the key do not affect the search.
    prof_edge key{.partner = partner, .calls = 0, .cycles = 0};
    prof_tree_remove(tree, &key, remove_keep);
}

} // namespace

void prof_apply_directives(prof_insn_rec *rec, const char *text)
{
    uint32_t flags = 0;
    char enter[name_max + 1] = "", call[name_max + 1] = "";
    bool invalid = false;
    // One comment may hold several directives. Flags add up, while a later "enter" or "call"
    // replaces the name of an earlier one. For example, ";## call foo, joint_ret" gives pd_call,
    // pd_joint_return and the name foo.
    for (const char *at = text ? strstr(text, ";##") : nullptr; at; at = strstr(at + 3, ";##")) {
        const char *p = at + 3;
        p += strspn(p, " \t");
        size_t n = strspn(p, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_");
        auto is = [&](const char *w) { return n == strlen(w) && strncasecmp(p, w, n) == 0; };
        if (is("ignore")) {
            flags |= pd_ignore;
        } else if (is("return")) {
            flags |= pd_return;
        } else if (is("enter") || is("call")) {
            bool is_enter = is("enter");
            char(&name)[name_max + 1] = is_enter ? enter : call;
            const char *q = read_name(p + n, name);
            flags |= is_enter ? pd_enter : pd_call;
            const char *opt = q;
            opt += strspn(opt, " \t");
            if (*opt == ',') {
                if (read_option(q, is_enter ? "any" : "joint_ret"))
                    flags |= is_enter ? pd_enter_any : pd_joint_return;
                else
                    invalid = true;
            }
        }
    }
    // Errors return before the record is changed, so its directives and subroutines stay as they
    // were.
    if (invalid) {
        directive_error(rec, nullptr);
        return;
    }
    const insn_stats_ops &ops = stats_ops();
    if ((flags & pd_call) && !ops.not_loop_or_wait(&rec->insn)) {
        directive_error(rec, "'call'");
        return;
    }
    // "ignore" only drops what the instruction is by its own class; an explicit "call" or "return"
    // beside it still holds.
    if (!(flags & pd_ignore)) {
        if (ops.is_call(&rec->insn))
            flags |= pd_call;
        if (ops.is_return(&rec->insn))
            flags |= pd_return;
    }
    rec->directives = flags;
    if (call[0] && (flags & pd_call)) {
        rec->call_sub = named_sub(call);
        prof_tree_insert(rec->call_sub->call_points, rec, 0);
    }
    if (enter[0] && (flags & pd_enter)) {
        prof_sub *s = named_sub(enter);
        if (rec->enter_sub)
            s = prof_sub_merge(rec->enter_sub, s);
        rec->enter_sub = s;
        prof_sub_add_entry(s, rec);
    }
}

// Closes what the previous instruction ended, then opens what r begins, all at time s. The pops
// must come before the pushes, or the new frame would be removed in place of the old one.
void prof_callgraph_step(prof_insn_rec *r, int conditional, int taken, uint64_t s)
{
    prof_data *d = prof_profile;
    if (stopped(d))
        return;
    bool first = d->state == ps_first;
    bool entering = first || d->prev_call || (r->directives & pd_enter_any);
    // An inline region ends when control leaves its source line. After a call it stays open
    // beneath the callee, and push keeps its label_rec. It is closed before the return below,
    // because its frame lies above that of the returning subroutine.
    if (!entering && d->label_rec && !same_line(d->label_rec, r))
        pop(r, s);
    if (d->prev_rec && (d->prev_rec->directives & pd_return))
        pop(r, s);
    if (entering) {
        int joint = d->prev_rec && (d->prev_rec->directives & pd_joint_return) ? 1 : 0;
        prof_sub *noted = nullptr;
        if (first) {
            d->entry = r->insn.address;
            begin();
        } else if (d->prev_call) {
            // The callee noted at the call, by directive or on an earlier pass, is merged with the
            // subroutine found at the entry, so both end up as one.
            noted = d->prev_rec->call_sub;
        }
        if (!r->enter_sub)
            prof_sub_create(r, nullptr, psk_sub);
        prof_sub *sub = prof_sub_merge(r->enter_sub, noted);
        if (first) {
            d->root = sub;
        } else if (d->prev_rec) {
            // The previous instruction is noted as a call point even if it merely ran on into an
            // "enter" with "any". The search before the insert keeps a repeated call from being
            // listed again.
            prof_insn_rec *p = d->prev_rec;
            if (!prof_tree_find(sub->call_points, p, find_exact))
                prof_tree_insert(sub->call_points, p, 0);
            p->call_sub = sub;
        }
        push(sub, r, s, joint, nullptr);
    }
    // The instructions of one source line share a single inline call. A push just above has
    // cleared label_rec, so a label at a subroutine's entry opens its region inside that
    // subroutine.
    if (r->label && (!d->label_rec || !same_line(d->label_rec, r))) {
        prof_sub *in = prof_sub_by_name(r->label, psk_inline_sub);
        if (!in)
            in = prof_sub_create(nullptr, r->label, psk_inline_sub);
        if (!prof_tree_find(in->call_points, r, find_exact))
            prof_tree_insert(in->call_points, r, 0);
        push(in, r, s, 0, r);
    }
    // A conditional call that was not taken (conditional 1, taken 0) falls through, so the next
    // instruction does not enter a subroutine.
    d->prev_call = (r->directives & pd_call) && (conditional != 1 || taken);
    d->prev_rec = r;
}

uint64_t prof_callgraph_finish()
{
    prof_data *d = prof_profile;
    if (!d || d->state != ps_dynamic || prof_is_out_of_memory() ||
        (prof_counter(d, pc_flags) & pf_stack_overflow))
        return 0;
    // The last instruction has no successor to close its frames, so the pops of the step are made
    // here in the same order, at the total cycle count.
    uint64_t t = prof_counter(d, pc_total_cycles);
    if (d->label_rec)
        pop(d->prev_rec, t);
    if (d->prev_rec && (d->prev_rec->directives & pd_return))
        pop(d->prev_rec, t);
    // A program that ends inside its entry routine is not left within a call; removing that frame
    // makes the depth 0.
    if (d->depth == 1 && d->frames[1].sub == d->root)
        pop(d->prev_rec, t);
    // The frames still open are popped only to charge their cycles; the depth is then restored, so
    // it still tells how many calls had not returned.
    int32_t depth = d->depth;
    while (d->depth > 0 && !stopped(d))
        pop(d->prev_rec, t);
    d->depth = depth;

    prof_sub *root = d->root;
    // The push at the first instruction counted a call that no instruction made.
    if (root)
        root->calls--;
    if (prof_sub *mother = prof_sub_by_name(mother_name, psk_sub); mother && root && mother != root) {
        // The edges between the two go first, in both directions; after the merge they would link
        // the root to itself and mark it recursive below.
        remove_edge(mother->callees, root);
        remove_edge(mother->callers, root);
        remove_edge(root->callees, mother);
        remove_edge(root->callers, mother);
        // These cycles are the time of the root and its callees, which the merge would otherwise
        // add to the root a second time. The mother's own cycles are kept.
        mother->callee_cycles = 0;
        mother->name = nullptr;
        prof_sub_merge(root, mother);
    }
    uint64_t calls = 0;
    for (prof_sub *s : prof_tree_elements<prof_sub>(d->subroutines)) {
        calls += s->calls;
        prof_sub_name(s);
        // Only a subroutine that calls itself directly has such an edge; A calling B calling A
        // does not set the flag here.
        if (prof_edge_find(s->callees, s))
            s->flags |= psf_recursive;
    }
    return calls;
}
