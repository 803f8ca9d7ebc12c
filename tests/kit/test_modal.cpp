// Modal runs, message boxes, notices and choosers.
#include "kit_demo.h"

namespace {

using KitModal = KitTest;

// The event's data points back to the whole record, which is how the callback reaches its count.
struct ticker {
    kit_event ev;
    int ticks = 0;
    kit_window *box = nullptr;
};

// Ticks every second; at the third tick the user answers the box.
int tick(kit_event *ev)
{
    auto *t = static_cast<ticker *>(ev->data);
    t->ticks++;
    if (t->ticks == 3) {
        EXPECT_TRUE(kit_drive_answer("Cancel"));
    }
    // This posts again even after the answer, so the event is still pending when the modal run
    // ends and the test has to cancel it.
    kit_post(ev, 1, 0);
    return 1;
}

TEST_F(KitModal, NestedModalLoopKeepsTimersRunning)
{
    ticker t;
    t.ev.callback = tick;
    t.ev.data = &t;
    // Posted before the modal run because that call blocks; the ticks then fall at 1, 2 and 3 s
    // inside the box's own loop.
    kit_post(&t.ev, 1, 0);
    kit_window *box = kit_box_new(kit_box_ok_cancel, "More: Press OK to continue");
    // The run returns the button that ended it and leaves the box alive, so the name can still be
    // read and the caller destroys the box.
    kit_item *ended = kit_run_modal(box);
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->name, "Cancel");
    EXPECT_EQ(kit_answer_role(ended), kit_role_cancel);
    EXPECT_EQ(t.ticks, 3);
    kit_window_destroy(box);
    // The record of shown boxes outlives the window, and an answer given by the driver is not
    // marked as defaulted.
    ASSERT_EQ(kit_boxes_shown().size(), 1u);
    EXPECT_EQ(kit_boxes_shown()[0].answer, "Cancel");
    EXPECT_FALSE(kit_boxes_shown()[0].defaulted);
    kit_cancel(&t.ev);
}

// A modal run inside a modal run: the inner one ends first, the outer
// keeps running.
int open_inner(kit_event *ev)
{
    auto *order = static_cast<std::vector<std::string> *>(ev->data);
    kit_window *inner = kit_box_new(kit_box_ok, "inner");
    // Static because the loop holds a pointer to the event while it is pending.
    static kit_event answer;
    answer.callback = [](kit_event *) {
        kit_drive_answer("OK");
        return 1;
    };
    // The answer must be queued before the inner run starts, since nothing after that call
    // executes until the run ends.
    kit_post(&answer, 1, 0);
    kit_item *b = kit_run_modal(inner);
    order->push_back("inner " + (b ? b->name : std::string("none")));
    kit_window_destroy(inner);
    // With the inner box gone, this answer reaches the outer one. The outer run can return only
    // after this callback does, so "inner OK" is logged first.
    kit_drive_answer("Overwrite");
    return 1;
}

TEST_F(KitModal, ModalRunsNest)
{
    std::vector<std::string> order;
    kit_event ev;
    ev.callback = open_inner;
    ev.data = &order;
    kit_post(&ev, 0, 1);
    kit_window *outer = kit_box_new(kit_box_append_overwrite_cancel, "A file with that name currently exists");
    kit_item *b = kit_run_modal(outer);
    order.push_back("outer " + (b ? b->name : std::string("none")));
    EXPECT_EQ(order, (std::vector<std::string>{"inner OK", "outer Overwrite"}));
    // The role depends on the button's place in the question, not on its label: "Overwrite" counts
    // as the no answer.
    EXPECT_EQ(kit_answer_role(b), kit_role_no);
    kit_window_destroy(outer);
}

TEST_F(KitModal, UnansweredBoxesTakeTheirDefaults)
{
    struct row {
        kit_box_kind kind;
        const char *answer;
    };
    // The default is not the first button in every kind: the append or overwrite question falls
    // back to "Cancel".
    static constexpr row rows[] = {
        {kit_box_ok, "OK"},
        {kit_box_ok_cancel, "OK"},
        {kit_box_append_overwrite_cancel, "Cancel"},
        {kit_box_ok_other, "OK"},
    };
    for (const row &r : rows) {
        kit_window *box = kit_box_new(r.kind, "question", "", "Zuzelder");
        kit_item *b = kit_run_modal(box);   // nothing pending, nobody there
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->name, r.answer);
        kit_window_destroy(box);
    }
    kit_window *quit = kit_box_new(kit_box_ok_other, "Are you sure you want to quit?", "", "Zuzelder");
    // The last argument changes only the label; the item is still found by its fixed name "Other".
    EXPECT_EQ(kit_find(quit, "Other")->label, "Zuzelder");
    kit_window_destroy(quit);
}

TEST_F(KitModal, CloseBoxEndsAModalRunWithoutAButton)
{
    kit_event ev;
    ev.callback = [](kit_event *) {
        // A lambda without captures cannot see the local box, so it asks for the topmost modal
        // window.
        kit_drive_close(kit_modal_top());
        return 1;
    };
    kit_post(&ev, 0, 1);
    kit_window *box = kit_box_new(kit_box_ok_cancel, "q");
    EXPECT_EQ(kit_run_modal(box), nullptr);
    // A null button maps to the cancel role, so a caller can pass on the result of a closed box
    // without testing it first.
    EXPECT_EQ(kit_answer_role(nullptr), kit_role_cancel);
    kit_window_destroy(box);
}

TEST_F(KitModal, ModalWindowDestroyedByAnEventEndsTheRun)
{
    kit_event ev;
    ev.callback = [](kit_event *) {
        kit_window_destroy(kit_modal_top());
        return 1;
    };
    kit_post(&ev, 1, 0);
    kit_window *box = kit_box_new(kit_box_ok, "gone soon");
    // The run notices that its window is gone and returns null. No destroy follows here, because
    // the event has already done it.
    EXPECT_EQ(kit_run_modal(box), nullptr);
    EXPECT_TRUE(kit_windows().empty());
}

TEST_F(KitModal, NoticeDoesNotBlockAndItsButtonRunsItsHandler)
{
    kit_window *notice = kit_box_new(kit_box_button, "Wait command: Press Cancel to continue");
    // Static so that the handler can use it without a capture, and set apart from its declaration
    // so that a repeated test starts from 0.
    static int presses;
    presses = 0;
    kit_item_set_handler(kit_find(notice, "Cancel"), [](kit_item *it, const kit_note *) {
        presses++;
        kit_window_destroy(it->window);
        return 0;
    });
    // Showing the box instead of running it returns at once, and the driver still finds it as the
    // current box.
    kit_window_show(notice);
    EXPECT_EQ(kit_drive_box(), notice);
    EXPECT_TRUE(kit_drive_answer("Cancel"));
    EXPECT_EQ(presses, 1);
    // The handler destroyed the notice, so there is no box left to answer.
    EXPECT_FALSE(kit_drive_answer("Cancel"));
}

// The chooser's apply callback takes directories only, like the path
// actions of the menus.
int take_dirs(kit_window *chooser, const char *path)
{
    auto *taken = static_cast<std::vector<std::string> *>(kit_chooser_data_of(chooser));
    // Answering 0 refuses the path and keeps the chooser open; 1 accepts it and ends the modal
    // run.
    if (std::string(path).back() != '/')
        return 0;
    taken->push_back(path);
    return 1;
}

TEST_F(KitModal, ChooserAnswering0StaysOpen)
{
    std::vector<std::string> taken;
    kit_window *ch = kit_chooser_new(kit_chooser_dir, "Select Directory");
    // Relative choices are resolved against this directory, so "lib/" reaches the callback as
    // "/work/lib/".
    kit_chooser_set_dir(ch, "/work");
    kit_chooser_set_apply(ch, take_dirs, &taken);
    kit_event ev;
    ev.callback = [](kit_event *) {
        // Starts as true so that the false expected below must have been written by the call. The
        // return value says that the choice was delivered, this flag whether the callback accepted
        // it.
        bool taken = true;
        EXPECT_TRUE(kit_drive_choose("file.cmd", &taken));
        EXPECT_FALSE(taken);
        EXPECT_EQ(kit_modal_top()->title, "Select Directory");
        EXPECT_TRUE(kit_drive_choose("lib/"));
        return 1;
    };
    kit_post(&ev, 0, 1);
    kit_item *b = kit_run_modal(ch);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "OK");
    EXPECT_EQ(taken, (std::vector<std::string>{"/work/lib/"}));
    // Only the refused path is listed here, in its resolved form.
    EXPECT_EQ(ch->chooser->tried, (std::vector<std::string>{"/work/file.cmd"}));
    kit_window_destroy(ch);
    // Unanswered, a chooser is cancelled.
    kit_window *ch2 = kit_chooser_new(kit_chooser_open, "Execute Macro File");
    kit_chooser_add_filter(ch2, "Macro", kit_dict_lookup("Filter Types", "Macro"));
    EXPECT_EQ(ch2->chooser->filters[0].second, "*.cmd");
    EXPECT_EQ(kit_run_modal(ch2), nullptr);
    kit_window_destroy(ch2);
}

TEST_F(KitModal, FontChooserAppliesEachFontAndStaysOpen)
{
    static std::vector<std::string> applied;
    applied.clear();
    kit_font start;
    kit_font_from_spec("family:fixedsys-size:6", &start);
    kit_window *fc = kit_font_chooser_new("Font", start, [](kit_window *, const kit_font &f) {
        applied.push_back(kit_font_spec(f));
    });
    kit_window_show(fc);
    EXPECT_EQ(kit_text(kit_find(fc, "Font")), "family:fixedsys-size:6");
    // Choosing a font already calls the apply callback, and the Apply button calls it again with
    // the same font, hence two equal entries. The refused "nonsense" adds none.
    EXPECT_TRUE(kit_drive_font("family:courier-size:10"));
    EXPECT_FALSE(kit_drive_font("nonsense"));
    EXPECT_TRUE(kit_drive_answer("Apply"));
    EXPECT_EQ(applied, (std::vector<std::string>{"family:courier-size:10", "family:courier-size:10"}));
    EXPECT_TRUE(kit_window_alive(fc));
    EXPECT_TRUE(kit_drive_answer("Close"));
    EXPECT_TRUE(kit_windows().empty());   // destroyed and, outside any dispatch, freed
}

TEST_F(KitModal, DialogRoleButtonsConfirmOrCloseAModelessDialog)
{
    kit_window *w = demo_open();
    // In a modeless dialog OK runs the confirm handling and leaves the window open.
    EXPECT_TRUE(kit_drive_click(kit_find(w, "OK")));
    EXPECT_EQ(kit_text(kit_find(w, "Notes")), "ok\n");
    EXPECT_TRUE(kit_window_alive(w));
    // A close handler answering 1 keeps the dialog (busy); 0 lets it go.
    kit_window_set_handler(w, [](kit_window *, const kit_note *n) { return n->kind == kit_note_close_request ? 1 : 0; });
    // The click counts as delivered although the close handler then refuses the close.
    EXPECT_TRUE(kit_drive_click(kit_find(w, "Cancel")));
    EXPECT_TRUE(kit_window_alive(w));
    // With the handler removed nothing objects, and the same dialog closes.
    kit_window_set_handler(w, nullptr);
    EXPECT_TRUE(kit_drive_close(w));
    EXPECT_TRUE(kit_windows().empty());
}

} // namespace
