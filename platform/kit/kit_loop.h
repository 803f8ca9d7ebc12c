// The kit application: start and shut-down, settings, kit events (timed
// callbacks on the one thread), the event loop, modal runs and the
// dispatch depth that decides when destroyed windows are freed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kit/kit_types.h"

struct kit_backend;
struct kit_item;
struct kit_window;

struct kit_settings {
    bool mdi = true;          // windows live inside the main window's MDI area
    int look = 0;             // look-and-feel number
    int screen_w = 1280, screen_h = 1024;
    int scroll_bar = 16;      // thickness of a scroll bar
};

// Starts the kit with a back end (kit_headless.h, or a real one).  The
// application name names the preference folder.
void kit_start(const char *app_name, const kit_backend *backend, const kit_settings &settings = {});
// Destroys every window, cancels every event, frees everything.
void kit_shutdown();
bool kit_started();
const kit_settings &kit_get_settings();
const char *kit_app_name();
const kit_backend *kit_current_backend();

// A kit event: a callback with its data and target window.  The record
// belongs to the poster; posting it while it is pending moves it to its
// new time instead of queueing a copy.  Events run by due time, then in
// posting order.  Destroying the target window cancels the event.
struct kit_event {
    int (*callback)(kit_event *ev) = nullptr;
    void *data = nullptr;
    kit_window *target = nullptr;
    int64_t due_ns = 0;
    uint64_t seq = 0;
    bool pending = false;
    ~kit_event();
};

// Posts after `sec` seconds and `nsec` nanoseconds; 0 s 1 ns means
// immediately (after what is due now).
void kit_post(kit_event *ev, long sec, long nsec);
void kit_cancel(kit_event *ev);
// Current time of the back end's clock, in nanoseconds.
int64_t kit_now_ns();
// Kit events run so far.
uint64_t kit_events_run();
// Time of the earliest pending event, -1 when none.
int64_t kit_next_due_ns();

enum kit_run_result { kit_run_stopped, kit_run_idle };

// Runs the loop until kit_loop_stop, or until nothing can happen any
// more (a scripted headless run whose script is spent and nothing is
// pending): kit_run_idle.
kit_run_result kit_run();
void kit_loop_stop();
bool kit_loop_stopping();
// One turn of the loop: paints, then input, then one due event, else a
// wait.  0 when nothing can happen any more.
int kit_turn();
// Runs the earliest pending event if it is due; 1 when one ran.
int kit_run_due_event();

// Runs a window modally: shows it and turns the loop (kit events keep
// running) until a role button or the close box ends it, a handler ends
// it (kit_modal_end) or destroys it, or the loop stops.  Returns the
// button that ended it (nullptr: close box, destroy or stop).  The
// window is left to the caller to destroy.
kit_item *kit_run_modal(kit_window *w);
void kit_modal_end(kit_window *w, kit_item *ended_by);
// The innermost modal window, or nullptr.
kit_window *kit_modal_top();
// The button a back end takes for an unanswered modal window: OK, but
// Cancel for the Append/Overwrite box; nullptr for choosers.
kit_item *kit_modal_default(kit_window *w);

// Dispatch depth: everything that runs user code from the loop (events,
// driver actions, back-end input) is bracketed by these; destroyed
// windows are freed when the outermost bracket closes.
void kit_dispatch_enter();
void kit_dispatch_leave();
int kit_dispatch_depth();
// Frees destroyed windows now (only at depth 0).
void kit_collect();

// User break (Stop): the front end's hook, called by the driver.
void kit_set_break_hook(void (*hook)());
void kit_user_break();

// Lines the kit writes about what happened (boxes answered, script
// actions, dumps): to standard output unless redirected.
void kit_set_transcript(void (*sink)(const std::string &line));
void kit_transcript(const std::string &line);

// Loud failures of the kit's callers (unknown names, refused tables):
// one line on standard error each; counted for tests.
void kit_fault(const std::string &message);
int kit_fault_count();
const std::string &kit_last_fault();
