// The kit application, its kit events and its loop (see kit_loop.h).
#include "platform/kit/kit_loop.h"

#include <algorithm>
#include <cstdio>

#include "platform/kit/kit_internal.h"

// The state is created on first use and never deleted, because a static kit_event destroyed at
// exit may still call kit_cancel, which reads the queue held here.
kit_state &kit_st()
{
    static kit_state *s = new kit_state;   // outlives static event records
    return *s;
}

static int fault_count;
static std::string last_fault;

// The count and the last message live outside kit_state, so neither kit_start nor kit_shutdown
// resets them.
void kit_fault(const std::string &message)
{
    fault_count++;
    last_fault = message;
    fprintf(stderr, "kit: %s\n", message.c_str());
}

int kit_fault_count() { return fault_count; }
const std::string &kit_last_fault() { return last_fault; }

void kit_start(const char *app_name, const kit_backend *backend, const kit_settings &settings)
{
    kit_state &s = kit_st();
    if (s.started)
        kit_shutdown();
    s.app_name = app_name ? app_name : "kit";
    s.backend = backend;
    s.settings = settings;
    s.stopping = false;
    s.events_run = 0;
    s.next_window_id = 1;
    s.last_place_x = s.last_place_y = 0;
    s.started = true;
}

void kit_shutdown()
{
    kit_state &s = kit_st();
    // The posters still own these records. With pending left true, a later kit_post or ~kit_event
    // would go looking for them in the emptied queue.
    for (kit_event *ev : s.queue)
        ev->pending = false;
    s.queue.clear();
    while (!s.windows.empty())
        kit_window_destroy(s.windows.back().get());
    s.modal_stack.clear();
    // kit_collect does nothing unless the depth is 0, so the depth is zeroed to free the windows
    // even inside a dispatch, then restored to match the brackets still open.
    int depth = s.depth;
    s.depth = 0;
    kit_collect();
    s.depth = depth;
    s.stacking.clear();
    s.command_names = nullptr;
    s.command_count = 0;
    s.command_handler = nullptr;
    s.break_hook = nullptr;
    s.started = false;
}

bool kit_started() { return kit_st().started; }
const kit_settings &kit_get_settings() { return kit_st().settings; }
const char *kit_app_name() { return kit_st().app_name.c_str(); }
const kit_backend *kit_current_backend() { return kit_st().backend; }

kit_event::~kit_event()
{
    if (pending)
        kit_cancel(this);
}

// Equal due times fall back to the posting number: two events due at 500 with seq 3 and 4 run in
// that order.
static bool due_before(const kit_event *a, const kit_event *b)
{
    return a->due_ns != b->due_ns ? a->due_ns < b->due_ns : a->seq < b->seq;
}

int64_t kit_now_ns()
{
    const kit_backend *b = kit_st().backend;
    return b && b->now_ns ? b->now_ns() : 0;
}

void kit_post(kit_event *ev, long sec, long nsec)
{
    kit_state &s = kit_st();
    // A record may sit in the queue only once, so its old entry goes before the new one is
    // inserted.
    if (ev->pending)
        kit_cancel(ev);
    // Widening sec first keeps the product from overflowing a 32-bit long: at time 1000, 3 s 5 ns
    // gives 3000001005.
    ev->due_ns = kit_now_ns() + int64_t(sec) * 1000000000 + nsec;
    ev->seq = s.next_seq++;
    ev->pending = true;
    // The queue stays sorted by due_before; kit_next_due_ns and kit_run_due_event rely on its
    // front being the earliest event.
    s.queue.insert(std::upper_bound(s.queue.begin(), s.queue.end(), ev, due_before), ev);
}

void kit_cancel(kit_event *ev)
{
    if (!ev->pending)
        return;
    auto &q = kit_st().queue;
    q.erase(std::remove(q.begin(), q.end(), ev), q.end());
    ev->pending = false;
}

void kit_cancel_for(kit_window *w)
{
    auto &q = kit_st().queue;
    for (kit_event *ev : q)
        if (ev->target == w)
            ev->pending = false;
    q.erase(std::remove_if(q.begin(), q.end(), [](kit_event *ev) { return !ev->pending; }), q.end());
}

uint64_t kit_events_run() { return kit_st().events_run; }

int64_t kit_next_due_ns()
{
    auto &q = kit_st().queue;
    return q.empty() ? -1 : q.front()->due_ns;
}

int kit_run_due_event()
{
    kit_state &s = kit_st();
    if (s.queue.empty() || s.queue.front()->due_ns > kit_now_ns())
        return 0;
    kit_event *ev = s.queue.front();
    // The record leaves the queue before its callback runs, so the callback may post it again or
    // destroy it; nothing reads ev after that call.
    s.queue.erase(s.queue.begin());
    ev->pending = false;
    s.events_run++;
    kit_dispatch_enter();
    if (ev->callback)
        ev->callback(ev);
    kit_dispatch_leave();
    if (s.backend && s.backend->event_ran)
        s.backend->event_ran();
    return 1;
}

int kit_turn()
{
    kit_state &s = kit_st();
    kit_flush_paints();
    if (s.backend && s.backend->poll_input && s.backend->poll_input())
        return 1;
    // Returning 1 keeps a stop from looking like idleness to kit_run, which then sees the flag in
    // its loop condition.
    if (s.stopping)
        return 1;
    if (kit_run_due_event())
        return 1;
    if (!s.backend || !s.backend->wait)
        return 0;
    return s.backend->wait(kit_next_due_ns());
}

kit_run_result kit_run()
{
    kit_state &s = kit_st();
    while (!s.stopping)
        if (!kit_turn())
            return kit_run_idle;
    // Cleared so that a later kit_run does not end at once. kit_run_modal leaves the flag set, so
    // a stop during a modal run also ends the kit_run around it.
    s.stopping = false;
    kit_flush_paints();
    return kit_run_stopped;
}

void kit_loop_stop() { kit_st().stopping = true; }
bool kit_loop_stopping() { return kit_st().stopping; }

kit_item *kit_run_modal(kit_window *w)
{
    kit_state &s = kit_st();
    if (!kit_window_alive(w))
        return nullptr;
    // The run is a dispatch of its own: what its events destroy (the
    // modal window included) is freed only after it returns.
    kit_dispatch_enter();
    w->modal = true;
    // kit_modal_end ignores a window that has already ended, so this must be reset before the
    // window can run modally again.
    w->modal_ended = false;
    w->ended_by = nullptr;
    s.modal_stack.push_back(w);
    kit_window_show(w);
    kit_window_raise(w);
    // When a turn reports that nothing more can happen, the default button ends the run, since no
    // answer would ever come.
    while (!w->modal_ended && !w->destroyed && !s.stopping)
        if (!kit_turn())
            kit_modal_end(w, kit_modal_default(w));
    s.modal_stack.erase(std::remove(s.modal_stack.begin(), s.modal_stack.end(), w), s.modal_stack.end());
    w->modal = false;
    // Read before kit_dispatch_leave, which may free a destroyed window together with its items.
    kit_item *ended = w->destroyed ? nullptr : w->ended_by;
    kit_dispatch_leave();
    return ended;
}

// Only the first call of a run counts. It just sets flags, which kit_run_modal checks once the
// current turn has finished.
void kit_modal_end(kit_window *w, kit_item *ended_by)
{
    if (!w || w->modal_ended)
        return;
    w->modal_ended = true;
    w->ended_by = ended_by;
}

kit_window *kit_modal_top()
{
    auto &m = kit_st().modal_stack;
    return m.empty() ? nullptr : m.back();
}

void kit_dispatch_enter() { kit_st().depth++; }

// From depth 2, the inner leave gives 1 and frees nothing; the next one reaches 0 and collects.
// The check keeps an unmatched leave from going below 0.
void kit_dispatch_leave()
{
    kit_state &s = kit_st();
    if (s.depth > 0)
        s.depth--;
    if (s.depth == 0)
        kit_collect();
}

int kit_dispatch_depth() { return kit_st().depth; }

void kit_collect()
{
    kit_state &s = kit_st();
    if (s.depth != 0)
        return;
    // Freeing a window runs no user code, so the list cannot grow meanwhile.
    s.graveyard.clear();
}

void kit_set_break_hook(void (*hook)()) { kit_st().break_hook = hook; }

void kit_user_break()
{
    if (kit_st().break_hook)
        kit_st().break_hook();
}

void kit_set_transcript(void (*sink)(const std::string &line)) { kit_st().transcript = sink; }

void kit_transcript(const std::string &line)
{
    if (kit_st().transcript) {
        kit_st().transcript(line);
        return;
    }
    fputs(line.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

void kit_notify_item(kit_item *item, unsigned what)
{
    // Set even without a back end, because kit_flush_paints skips its pass while this is false.
    kit_st().paint_wanted = true;
    const kit_backend *b = kit_st().backend;
    if (b && b->item_changed && item)
        b->item_changed(item, what);
}

void kit_notify_window(kit_window *w, unsigned what)
{
    kit_st().paint_wanted = true;
    const kit_backend *b = kit_st().backend;
    if (b && b->window_changed && w)
        b->window_changed(w, what);
}
