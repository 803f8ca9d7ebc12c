// The headless back end (see kit_headless.h).
#include "platform/kit/kit_headless.h"

#include <memory>

#include "platform/kit/kit_backend.h"
#include "platform/kit/kit_box.h"
#include "platform/kit/kit_model.h"
#include "platform/kit/kit_script.h"

namespace {

// Runs the kit without a display: a driver script plays the user and a counter stands in for the
// clock. The state sits in one static headless_state that the back end's functions reach through
// hs(). hl_poll_input either steps the script or gives the top modal window its default answer,
// while hl_wait and hl_event_ran move the time on. kit_headless_start has to come before a script
// is loaded, since it drops the current one.
struct headless_state {
    int64_t now = 0;
    int64_t event_cost = 1000000;
    std::unique_ptr<kit_script> script;
};

headless_state &hs()
{
    static headless_state s;
    return s;
}

int64_t hl_now() { return hs().now; }

// Gives the innermost modal window its default answer.
void answer_default(kit_window *modal)
{
    // May be null when the window has no default button; the transcript then says "closed" and the
    // null is passed on as the answer.
    kit_item *button = kit_modal_default(modal);
    std::string what;
    if (modal->special == kit_special_chooser || modal->special == kit_special_font_chooser)
        what = "chooser \"" + modal->title + "\" cancelled";
    else if (modal->box)
        what = "box \"" + modal->box->text + "\" -> " + (button ? button->name : "closed");
    else
        what = "\"" + modal->title + "\" -> " + (button ? button->name : "closed");
    kit_transcript("ui: " + what + " (default)");
    if (modal->box)
        kit_box_answered(modal, button, true);
    kit_modal_end(modal, button);
}

// Returns 1 when it did something and 0 when there was nothing to do.
int hl_poll_input()
{
    headless_state &s = hs();
    kit_window *modal = kit_modal_top();
    if (!s.script)
        return 0;
    if (kit_script_spent(s.script.get())) {
        // An ended modal can still be on top of the stack; the modal_ended test keeps it from
        // being answered twice.
        if (modal && !modal->modal_ended) {
            answer_default(modal);
            return 1;
        }
        return 0;
    }
    // Tested before the foreign-action check, so a waiting script also holds back the default
    // answer.
    if (kit_script_waiting(s.script.get()))
        return 0;
    if (modal && !modal->modal_ended && kit_script_next_is_foreign(s.script.get(), modal)) {
        answer_default(modal);
        return 1;
    }
    return kit_script_step(s.script.get()) ? 1 : 0;
}

int hl_wait(int64_t deadline)
{
    headless_state &s = hs();
    if (deadline >= 0) {
        // The clock only moves forward: at 5000000 a deadline of 20000000 sets it to 20000000,
        // while one of 3000000 leaves it alone.
        if (deadline > s.now)
            s.now = deadline;
        return 1;
    }
    // A negative deadline means no timed event is left, so a script with actions still to run is
    // stuck; it fails instead of hanging.
    if (s.script && !kit_script_spent(s.script.get())) {
        kit_script_fail(s.script.get(), "waiting, but nothing is pending");
        return 1;
    }
    return 0;
}

void hl_event_ran() { hs().now += hs().event_cost; }

void hl_advance_to(int64_t ns)
{
    if (ns > hs().now)
        hs().now = ns;
}

kit_font_metrics hl_measure(const kit_font &font)
{
    double n = font.size;
    return {n, n * 1.5, n * 0.5, n * 2};
}

// Counts bytes, not characters: a two-byte UTF-8 letter at size 10 measures 20.
double hl_text_width(const kit_font &font, const std::string &text) { return font.size * double(text.size()); }

const kit_backend headless_backend = {
    .name = "headless",
    .now_ns = hl_now,
    .poll_input = hl_poll_input,
    .wait = hl_wait,
    .event_ran = hl_event_ran,
    .advance_to = hl_advance_to,
    .measure = hl_measure,
    .text_width = hl_text_width,
    .window_created = nullptr,
    .window_destroyed = nullptr,
    .window_changed = nullptr,
    .item_changed = nullptr,
};

} // namespace

const kit_backend *kit_headless_backend() { return &headless_backend; }

void kit_headless_start(const char *app_name, const kit_settings &settings)
{
    hs().now = 0;
    hs().event_cost = 1000000;
    hs().script.reset();
    kit_start(app_name, &headless_backend, settings);
}

bool kit_headless_load_script(const std::string &path, std::string *error)
{
    // Parsed into a fresh object, so a failed load leaves the current script in place.
    auto script = std::make_unique<kit_script>();
    if (!kit_script_load(path, script.get(), error))
        return false;
    hs().script = std::move(script);
    return true;
}

bool kit_headless_set_script_text(const std::string &text, std::string *error)
{
    auto script = std::make_unique<kit_script>();
    if (!kit_script_parse(text, script.get(), error))
        return false;
    hs().script = std::move(script);
    return true;
}

bool kit_headless_script_spent() { return kit_script_spent(hs().script.get()); }
bool kit_headless_script_failed() { return hs().script && hs().script->failed; }
int64_t kit_headless_now() { return hs().now; }
void kit_headless_set_event_cost(int64_t ns) { hs().event_cost = ns; }
