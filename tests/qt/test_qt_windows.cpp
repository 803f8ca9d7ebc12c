// The windowed front end on the Qt back end, without a display (Qt's
// offscreen platform): real widget input (triggered actions, key presses,
// mouse clicks on buttons and check boxes, the file dialog's accept)
// reaches the model as the driver's operations and runs what the headless
// tests expect; canvases show what they drew; kit events run under Qt's
// waiting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_dialogs.h"
#include "gui/gui_exec.h"
#include "gui/gui_incell.h"
#include "gui/gui_main.h"
#include "gui/gui_prefs.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "gui/gui_session.h"
#include "gui/gui_start.h"
#include "kernel/brk_point.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_macro.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/iof.h"
#include "kernel/mem_methods.h"
#include "platform/kit/kit_box.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_font.h"
#include "platform/kit/kit_menu.h"
#include "platform/kit/kit_model.h"
#include "platform/kit/kit_prefs.h"
#include "platform/qt/kit_qt.h"
#include "qt/qt_fixture.h"

namespace fs = std::filesystem;

// No display: Qt's offscreen platform, whatever the environment says,
// unless DSP_QT_PLATFORM names another (xcb, for the runs on Xvfb).
static const int offscreen =
    setenv("QT_QPA_PLATFORM", getenv("DSP_QT_PLATFORM") ? getenv("DSP_QT_PLATFORM") : "offscreen", 1);

// Leaks inside Qt and fontconfig (caches held for the life of the
// process) are suppressed; nothing of ours is.
extern "C" const char *__lsan_default_options()
{
    // LeakSanitizer calls this hook by itself when it starts, so the suppression file applies
    // without any LSAN_OPTIONS in the environment.
    return "suppressions=" DSP_SOURCE_DIR "/tests/qt/lsan.supp";
}

namespace {

// The tests drive Qt widgets on one side and read the kit's model, the command history and the
// device on the other. Input that opens a modal box must be prepared with when_modal beforehand,
// because the call that opens the box does not return until the box is answered.
class QtWindows : public qt_fixture {
  protected:
    // Finds a button of the message box now showing by its exact label. It gives nullptr when no
    // box is up or no button has that label, so callers test the result before clicking. It is of
    // use only while the box is open, which is why the tests call it inside when_modal.
    static QAbstractButton *box_button(const QString &text)
    {
        auto *box = qobject_cast<QMessageBox *>(kit_qt_window_widget(kit_drive_box()));
        if (!box)
            return nullptr;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

// The same tests with the windows at top level instead of inside the main window.
class TopLevelWindows : public QtWindows {
  protected:
    // This has to happen in the constructor: gtest builds the fixture before it calls SetUp, and
    // SetUp copies mdi into the kit's settings as it starts Qt. A change made in a test body would
    // come too late.
    TopLevelWindows() { mdi = false; }
};

// Each action must put its own command line at the head of cmd_history, which holds the latest
// line at index 0.
TEST_F(QtWindows, TriggeredActionsRunTheirMenuLines)
{
    struct action_case {
        const char *command, *line;
    };
    const action_case cases[] = {
        {"M_Disp_Version", "display v"},
        {"M_Disp_Radix", "radix"},
        {"Palette_Reset", "reset d"},
    };
    for (const action_case &c : cases) {
        QAction *action = kit_qt_item_action(kit_find_command(gui_main_window(), c.command));
        ASSERT_NE(action, nullptr) << c.command;
        action->trigger();
        EXPECT_STREQ(cmd_history[0], c.line) << c.command;
    }
    // Busy greys whole menus; an action fired in a greyed menu reaches the
    // driver, which refuses it as it would refuse the user.
    gui_set_windows_busy(1, -2);
    QAction *display = kit_qt_item_action(kit_find(gui_main_window(), "Main_Menu_Bar/DisplayMenu"));
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(display->isEnabled());
    // Stop has to stay usable while the rest is greyed, since it is needed just when a device is
    // busy.
    EXPECT_TRUE(kit_qt_item_action(kit_find_command(gui_main_window(), "M_Exec_Stop"))->isEnabled());
    kit_qt_item_action(kit_find_command(gui_main_window(), "M_Disp_Radix"))->trigger();
    // The head of the history is still the last line of the loop above. Had the refused action
    // run, "radix" would stand here.
    EXPECT_STREQ(cmd_history[0], "reset d");
    gui_set_windows_busy(0, -2);
    EXPECT_TRUE(display->isEnabled());
}

// The key count is tested on both sides of its limit: three presses must leave the version label
// as it was, and the fourth must replace it.
TEST_F(QtWindows, EveryFourthKeyInAboutShowsTheTeam)
{
    gui_about();
    pump();
    kit_window *about = kit_find_window("About Zuzdogwood");
    ASSERT_NE(about, nullptr);
    QWidget *frame = kit_qt_window_widget(about);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "About Zuzdogwood");
    auto *version = qobject_cast<QLabel *>(widget(about, "About_Version"));
    ASSERT_NE(version, nullptr);
    // Kept so that the check after three keys compares with the real banner and needs no copy of
    // its wording.
    QString banner = version->text();
    for (int k = 1; k <= 3; k++)
        QTest::keyClick(frame, Qt::Key_K);
    EXPECT_EQ(version->text(), banner);
    QTest::keyClick(frame, Qt::Key_K);
    EXPECT_EQ(version->text(), "\nQuillon Testbed Development Team");
    EXPECT_FALSE(qobject_cast<QLabel *>(widget(about, "About_Credits"))->text().isEmpty());
}

// Closing the main window is only a request. The first close is answered with the other button and
// must leave everything running; the second is answered with OK and must set gui_quitting.
TEST_F(QtWindows, TheCloseBoxAsksAndOnlyOkQuits)
{
    QWidget *main = kit_qt_window_widget(gui_main_window());
    ASSERT_NE(main, nullptr);
    bool found = false;
    // Queued before close(), which blocks in the box's modal loop; the zero timer fires from
    // inside that loop. Capturing locals by reference works because the lambda runs before close()
    // returns, while they are still alive.
    when_modal([&] {
        QAbstractButton *other = box_button("Zuzelder");
        found = other != nullptr;
        if (other)
            QTest::mouseClick(other, Qt::LeftButton);
    });
    main->close();
    EXPECT_TRUE(found);
    EXPECT_EQ(gui_quitting, 0);
    ASSERT_NE(gui_main_window(), nullptr);
    EXPECT_TRUE(main->isVisible());
    ASSERT_FALSE(kit_boxes_shown().empty());
    EXPECT_EQ(kit_boxes_shown().back().text, "Are you sure you want to quit?");
    // The record names the answer by its role, "Other", and not by the label on the button that
    // was clicked.
    EXPECT_EQ(kit_boxes_shown().back().answer, "Other");

    when_modal([&] {
        if (QAbstractButton *ok = box_button("OK"))
            QTest::mouseClick(ok, Qt::LeftButton);
    });
    main->close();
    EXPECT_EQ(kit_boxes_shown().back().answer, "OK");
    EXPECT_EQ(gui_quitting, 1);
}

TEST_F(QtWindows, PreferencesToggleAndOkStoreSavePos)
{
    // A store in the test's own folder starts empty, so the first check box state does not depend
    // on the user's preferences. TearDown closes the store before it removes the folder.
    kit_prefs_open((dir / "prefs.json").string());
    gui_prefs_dialog();
    pump();
    kit_window *prefs = kit_find_window("AppPrefs");
    ASSERT_NE(prefs, nullptr);
    auto *save = qobject_cast<QCheckBox *>(widget(prefs, "Save_Pos"));
    auto *ok = qobject_cast<QPushButton *>(widget(prefs, "OK"));
    ASSERT_NE(save, nullptr);
    ASSERT_NE(ok, nullptr);
    ASSERT_FALSE(save->isChecked());   // off while the store says nothing
    // The first pass turns the box on and expects 1, the second turns it off and expects 0. Both
    // passes use the same widgets, so the dialog has to survive its OK button.
    for (int expected : {1, 0}) {
        // The click goes near the left edge, at half height, to land on the check mark. The
        // default point is the widget's centre, which can miss the clickable part when the widget
        // is wider than its label.
        QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(6, save->height() / 2));
        // The model must follow the click at once; the stored preference is checked only after OK.
        EXPECT_EQ(kit_toggle_on(kit_find(prefs, "Save_Pos")), expected == 1);
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_TRUE(kit_prefs().contains("SavePos"));
        EXPECT_EQ(kit_prefs()["SavePos"], expected);
    }
}

// Counts pixels that are clearly red: (220, 40, 40) counts, while white fails on green and blue,
// and black fails on red. The wide limits let in part of the blended edges of the letters.
int red_pixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); y++)
        for (int x = 0; x < img.width(); x++) {
            QColor c = img.pixelColor(x, y);
            n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

TEST_F(QtWindows, TheSessionPaintsHighlightedTextRed)
{
    ASSERT_EQ(gui_execute_command("wsession"), 1);
    pump();
    kit_window *session = gui_session_window();
    ASSERT_NE(session, nullptr);
    QWidget *canvas = widget(session, "Session_Text");
    ASSERT_NE(canvas, nullptr);
    gui_print_line("plain words only");
    pump();
    // The plain line gives the baseline: with no red anywhere on the canvas, the red found later
    // can come only from the braced run.
    EXPECT_EQ(red_pixels(canvas->grab().toImage()), 0);
    gui_print_line("then {a highlighted run} among plain words");
    pump();
    EXPECT_GT(red_pixels(canvas->grab().toImage()), 20);
}

// The ink of a row of pixels: the columns that are not background.
std::vector<int> ink_columns(const QImage &img, int y0, int y1)
{
    std::vector<int> cols;
    for (int x = 0; x < img.width(); x++)
        for (int y = y0; y < y1; y++) {
            QColor c = img.pixelColor(x, y);
            // One dark channel is enough, so pure red (255, 0, 0) is ink just as black is. This
            // lets a highlighted row be compared with a plain one.
            if (c.red() < 200 || c.green() < 200 || c.blue() < 200) {
                cols.push_back(x);
                // One inked pixel settles the column. Each column is thus listed once, in rising
                // order, and two rows can be compared as whole vectors.
                break;
            }
        }
    return cols;
}

// A highlighted run is drawn on the same character grid as plain text:
// "WB" in red starts the word where the plain "WB" does, with no gap
// before "REAKPOINT".
TEST_F(QtWindows, AHighlightedRunKeepsTheColumnsOfPlainText)
{
    ASSERT_EQ(gui_execute_command("wsession"), 1);
    pump();
    QWidget *canvas = widget(gui_session_window(), "Session_Text");
    ASSERT_NE(canvas, nullptr);
    // Both lines read the same once the braces, which mark highlighting and are not shown, are
    // taken away.
    gui_print_line("WBREAKPOINT P:$10 X:$2000..$2100");
    gui_print_line("{WB}REAKPOINT {P}:$10 X:$2000..{$2100}");
    pump();
    // Finds the two rows by their first 14 characters, the length of "WBREAKPOINT P:". The found <
    // 2 test also keeps the index inside rows.
    int rows[2], found = 0;
    for (int r = 0; r < screen_grid.rows && found < 2; r++)
        if (strncmp(gui_session_display_row(r), "WBREAKPOINT P:", 14) == 0)
            rows[found++] = r;
    ASSERT_EQ(found, 2);
    QImage img = canvas->grab().toImage();
    kit_font f;
    kit_font_from_spec(session_font_spec, &f);
    int line_h = kit_font_line_height(f);
    // Text starts 2 pixels below the top of the canvas. With a line height of 12, row 3 begins at
    // 2 + 3 * 12 = 38. The font must be the session's own, or the strips would cut through the
    // wrong rows.
    int y_plain = 2 + rows[0] * line_h, y_marked = 2 + rows[1] * line_h;
    std::vector<int> plain = ink_columns(img, y_plain, y_plain + line_h);
    std::vector<int> marked = ink_columns(img, y_marked, y_marked + line_h);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(marked, plain);
    // Equal columns would also result if the highlight were not drawn at all, so the marked strip
    // must contain red as well.
    EXPECT_GT(red_pixels(img.copy(0, y_marked, img.width(), line_h)), 20);
}

// The chooser offers the filter of its kind, chosen, and the catch-all.
TEST_F(QtWindows, AFileChooserOffersTheFiltersOfItsKind)
{
    QStringList filters;
    QString chosen;
    // The dialog exists only while trigger() is running, so its filters are copied out here and
    // checked afterwards.
    when_modal([&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        filters = d->nameFilters();
        chosen = d->selectedNameFilter();
        // Dismissing the dialog ends the modal run and lets trigger() return.
        d->reject();
    });
    kit_qt_item_action(kit_find_command(gui_main_window(), "M_File_Macro"))->trigger();
    pump();
    EXPECT_EQ(filters, QStringList({"Macro (*.cmd)", "Default (*)"}));
    EXPECT_EQ(chosen, "Macro (*.cmd)");
}

// How many paths take_b has accepted; the test sets it to 0 before the dialog runs.
int offers_taken;

// Takes only a path ending in "b.lod".
int take_b(kit_window *, const char *path)
{
    std::string p = path;
    // The size test comes first because p.size() - 5 would wrap round for a shorter path.
    // "/tmp/b.lod" ends in "b.lod" and gives 1; "/tmp/a.lod" gives 0, which refuses the choice.
    bool take = p.size() >= 5 && p.compare(p.size() - 5, 5, "b.lod") == 0;
    offers_taken += take;
    return take;
}

// The apply callback decides whether a choice ends the dialog. The test offers a refused file and
// then an accepted one within a single modal run.
TEST_F(QtWindows, AFileDialogWhoseChoiceIsRefusedStaysOpen)
{
    // Both files really exist, so the refusal of a.lod comes from take_b and not from a missing
    // file.
    for (const char *name : {"a.lod", "b.lod"})
        std::ofstream(dir / name) << "x\n";
    kit_window *chooser = kit_chooser_new(kit_chooser_open, "Load");
    kit_chooser_set_dir(chooser, dir.string());
    kit_chooser_add_filter(chooser, "Load files", "*.lod");
    kit_chooser_set_apply(chooser, take_b, nullptr);
    offers_taken = 0;
    bool open_after_refusal = false;
    when_modal([&] {
        auto *d = qobject_cast<QFileDialog *>(kit_qt_window_widget(chooser));
        if (!d)
            return;
        d->selectFile((dir / "a.lod").c_str());
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs, as it does for the user's click.
        static_cast<QDialog *>(d)->accept();
        // Read between the two accepts: the widget and the model must both still be open, and the
        // modal run must not have ended.
        open_after_refusal = d->isVisible() && chooser->visible && !chooser->modal_ended;
        d->selectFile((dir / "b.lod").c_str());
        static_cast<QDialog *>(d)->accept();
    });
    kit_item *ended = kit_run_modal(chooser);
    EXPECT_TRUE(open_after_refusal);
    EXPECT_EQ(offers_taken, 1);
    // Only the refused path is kept in tried; the accepted one ends the run instead.
    ASSERT_EQ(chooser->chooser->tried.size(), 1u);
    EXPECT_EQ(chooser->chooser->tried[0], (dir / "a.lod").string());
    EXPECT_EQ(kit_answer_role(ended), kit_role_ok);
    // The test created the chooser and destroys it itself, after the last use of the item that
    // ended the run.
    kit_window_destroy(chooser);
}

int event_runs;
int count_run(kit_event *)
{
    event_runs++;
    return 1;
}
// Makes the kit_run() call in the test return kit_run_stopped.
int stop_loop(kit_event *)
{
    kit_loop_stop();
    return 1;
}

// The delays are in nanoseconds: the event is posted for 50 ms, moved to 100 ms, and the loop
// stops at 200 ms. If both postings had stayed in the queue, the count would be 2.
TEST_F(QtWindows, ARepostedPendingEventRunsOnceUnderQtsWait)
{
    kit_event once, stop;
    once.callback = count_run;
    stop.callback = stop_loop;
    event_runs = 0;
    kit_post(&once, 0, 50000000);
    kit_post(&once, 0, 100000000);   // moved, not queued twice
    kit_post(&stop, 0, 200000000);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kit_run(), kit_run_stopped);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(event_runs, 1);
    // The clock is read after the posts, so slightly less than 200 ms may be measured; the 10 ms
    // of slack covers that.
    EXPECT_GE(took, std::chrono::milliseconds(190));
}

} // namespace

namespace {

// The List window's text, in either setting, read back from the widget.
void list_shows_its_file(const fs::path &dir)
{
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before wlist reads it.
    std::ofstream(dir / "listed.asm") << "; first line\n    rts\n";
    ASSERT_EQ(gui_execute_command(("wlist " + (dir / "listed.asm").string()).c_str()), 1);
    // The fixture's pump() is protected and out of reach of a free function, so the events are
    // processed directly.
    QCoreApplication::processEvents();
    kit_window *list = nullptr;
    // The window is looked up by its resource name, so its title does not matter.
    for (kit_window *w : kit_windows())
        if (w->resource == "List")
            list = w;
    ASSERT_NE(list, nullptr);
    auto *view = qobject_cast<QTextEdit *>(kit_qt_item_widget(kit_find(list, "List_Text")));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->toPlainText(), "; first line\n    rts\n");
    EXPECT_TRUE(view->isVisible());
}

} // namespace

// The same check runs under both fixtures, once with the list inside the main window and once as a
// top-level window.
TEST_F(QtWindows, AListWindowShowsItsFile) { list_shows_its_file(dir); }
TEST_F(TopLevelWindows, AListWindowShowsItsFile) { list_shows_its_file(dir); }

namespace {

// Reads X memory straight from the core, past the windows, so that a test sees what was really
// stored. Only the first word of the buffer is returned.
uint32_t x_word(uint32_t addr)
{
    uint32_t w[2] = {};
    core_mem_read(space_x, addr, w);
    return w[0];
}

// A press and release on a cell of a list, in the table view's viewport.
void click_cell(kit_item *list, int row, int col)
{
    auto *view = qobject_cast<QAbstractScrollArea *>(kit_qt_item_widget(list));
    ASSERT_NE(view, nullptr);
    kit_rect r = kit_cells_cell_rect(list, row, col);
    // The cell's rectangle is relative to the whole view, but QTest wants a point relative to the
    // viewport, which starts below and beside the headers. A cell centre at (60, 30) with the
    // viewport at (1, 20) becomes (59, 10).
    QPoint at = QPoint(r.x + r.w / 2, r.y + r.h / 2) - view->viewport()->geometry().topLeft();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Follows one edit from click to device: the cell opens a field, Enter turns it into a change
// command, and the field moves on. A bad value and Escape must both leave memory alone.
TEST_F(QtWindows, AMemoryCellClickedTypedAndEnteredChangesTheDevice)
{
    kit_window *mem = opened("wmemory x $100", "Dv00 Memory Win1 x");
    ASSERT_NE(mem, nullptr);
    kit_item *list = kit_find(mem, "Memory_List");
    // Column 0 holds the address and the words follow it, so column 1 is x:$100, column 2 is
    // x:$101 and column 3 is x:$102.
    ASSERT_EQ(kit_cells_text(list, 0, 0), "x:$0100");

    // The address column is not edited.
    click_cell(list, 0, 0);
    EXPECT_FALSE(incell_editing(list));

    click_cell(list, 0, 2);   // x:$101
    ASSERT_TRUE(incell_editing(list));
    pump();
    auto *edit = qobject_cast<QLineEdit *>(kit_qt_item_widget(kit_cells_edit_field(list)));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), "$0000");
    QTest::keyClicks(edit, "$12");   // over the selected value
    EXPECT_EQ(edit->text(), "$12");
    QTest::keyClick(edit, Qt::Key_Return);
    pump();
    EXPECT_EQ(x_word(0x101), 0x12u);
    // The neighbouring word shows that the column was mapped to the right address.
    EXPECT_EQ(x_word(0x100), 0u);
    EXPECT_EQ(kit_cells_text(list, 0, 2), "$0012");
    EXPECT_STREQ(cmd_history[0], "change x:$0101 $12");
    // The edit moves on to the next cell.
    ASSERT_TRUE(incell_editing(list));
    EXPECT_EQ(incell_of(list)->edit_column, 3);

    // A bad value changes nothing and the edit stays.
    edit->selectAll();
    // "$zz" has the hex prefix but no hex digits, so it cannot be read as a value.
    QTest::keyClicks(edit, "$zz");
    QTest::keyClick(edit, Qt::Key_Return);
    pump();
    EXPECT_EQ(x_word(0x102), 0u);
    EXPECT_TRUE(incell_editing(list));
    EXPECT_EQ(incell_of(list)->edit_column, 3);

    // Escape ends the edit unstored.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(incell_editing(list));
    EXPECT_EQ(x_word(0x102), 0u);
}

// Covers the three ends of a typed line: emptied by Escape, run and cleared by Enter, or kept for
// correction when it fails.
TEST_F(QtWindows, TheCommandLineCompletesOnABlankAndRunsOnEnter)
{
    kit_window *cmd = opened("wcommand", "Command");
    ASSERT_NE(cmd, nullptr);
    kit_item *line = kit_find(cmd, "Command_Line");
    auto *edit = qobject_cast<QLineEdit *>(kit_qt_item_widget(line));
    ASSERT_NE(edit, nullptr);

    QTest::keyClicks(edit, "b");
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(edit->text(), "break ");
    EXPECT_EQ(kit_text(line), "break ");
    // The cursor stands after the completed word and its blank, 5 + 1 characters, ready for the
    // arguments.
    EXPECT_EQ(edit->cursorPosition(), 6);
    EXPECT_NE(kit_text(kit_find(cmd, "Help_Line")).find("REAK"), std::string::npos);

    // Escape empties the line; Enter runs what was typed and clears it.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "");
    // Enter runs the line once: Qt offers the key to the window after the
    // field, and the window must not run the field's line again.
    memset(cmd_history, 0, sizeof cmd_history);
    // The command adds to the word it changes, so a repeat would show: one run takes x:$100 from 0
    // to $5a, and a second would make it $b4. The cleared history gives a second proof, as entry 1
    // must stay empty.
    QTest::keyClicks(edit, "change x:$100 x:$100+$5a");
    QTest::keyClick(edit, Qt::Key_Return);
    pump();
    EXPECT_EQ(x_word(0x100), 0x5au);
    EXPECT_STREQ(cmd_history[0], "change x:$100 x:$100+$5a");
    EXPECT_STREQ(cmd_history[1], "");
    EXPECT_EQ(edit->text(), "");

    // A bad line stays, with its message on the error line.
    QTest::keyClicks(edit, "evaluate 2+(3");
    // The open parenthesis is never closed, so the expression fails. The text must remain in the
    // field so that it can be corrected.
    QTest::keyClick(edit, Qt::Key_Return);
    pump();
    EXPECT_EQ(edit->text(), "evaluate 2+(3");
    EXPECT_FALSE(kit_text(kit_find(cmd, "Error_Line")).empty());
}

TEST_F(QtWindows, AnAssemblyAddressDoubleClickedSetsABreakpoint)
{
    kit_window *asm_window = opened("wasm", "Dv00 Assembly");
    ASSERT_NE(asm_window, nullptr);
    kit_item *list = kit_find(asm_window, "Asm_List");
    // Row 2 is read and clicked below, so at least three rows must be there.
    ASSERT_GE(kit_cells_rows(list), 3);
    ASSERT_EQ(kit_cells_text(list, 2, 0), "8002");   // from the reset pc
    auto *view = qobject_cast<QAbstractScrollArea *>(kit_qt_item_widget(list));
    ASSERT_NE(view, nullptr);
    kit_rect r = kit_cells_cell_rect(list, 2, 0);
    // As in click_cell, the point is moved from the view's coordinates to the viewport's.
    QPoint at = QPoint(r.x + r.w / 2, r.y + r.h / 2) - view->viewport()->geometry().topLeft();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    pump();
    ASSERT_NE(cur_dev_debug->brk_list, nullptr);
    EXPECT_EQ(cur_dev_debug->brk_list->value.first, 0x8002u);
    EXPECT_TRUE(cur_dev_debug->brk_list->enabled);
    EXPECT_STREQ(cmd_history[0], "break p:$8002");
    // No edit started on the address.
    EXPECT_FALSE(incell_editing(list));
}

// Fills the dialog through its widgets alone and compares the command line it builds. Groups that
// do not apply to the chosen kind or action must stay disabled until their radio button is
// clicked.
TEST_F(QtWindows, SetBreakFilledThroughItsWidgetsRunsItsLine)
{
    // With breakpoint 1 taken, the dialog has to offer 2 as the next free number.
    ASSERT_EQ(gui_execute_command("break #1 p:$1"), 1);
    gui_open_set_break_dialog();
    pump();
    kit_window *dialog = kit_find_window("Set_Break");
    ASSERT_NE(dialog, nullptr);
    auto *number = qobject_cast<QSpinBox *>(widget(dialog, "Number"));
    auto *reg_kind = qobject_cast<QRadioButton *>(widget(dialog, "Type/Register"));
    auto *reg_combo = qobject_cast<QComboBox *>(widget(dialog, "Reg/Reg_Combo"));
    auto *read_write = qobject_cast<QRadioButton *>(widget(dialog, "Access/Read_Write"));
    auto *command = qobject_cast<QRadioButton *>(widget(dialog, "Action/Command"));
    auto *command_text = qobject_cast<QLineEdit *>(widget(dialog, "Cmd/Command_Text"));
    auto *ok = qobject_cast<QPushButton *>(widget(dialog, "OK"));
    ASSERT_TRUE(number && reg_kind && reg_combo && read_write && command && command_text && ok);
    EXPECT_EQ(number->value(), 2);
    // The register group opens with its kind, the command text with its action.
    EXPECT_FALSE(reg_combo->isEnabled());
    QTest::mouseClick(reg_kind, Qt::LeftButton, {}, QPoint(6, reg_kind->height() / 2));
    pump();
    EXPECT_TRUE(reg_combo->isEnabled());
    ASSERT_GE(reg_combo->findText("r1"), 0);
    // Only an editable combo box has a line edit; on any other this is null and could not be typed
    // into.
    ASSERT_NE(reg_combo->lineEdit(), nullptr);
    // Selecting the old text first makes the typed name replace it.
    reg_combo->lineEdit()->selectAll();
    QTest::keyClicks(reg_combo->lineEdit(), "r1");
    QTest::mouseClick(read_write, Qt::LeftButton, {}, QPoint(6, read_write->height() / 2));
    EXPECT_FALSE(command_text->isEnabled());
    QTest::mouseClick(command, Qt::LeftButton, {}, QPoint(6, command->height() / 2));
    pump();
    EXPECT_TRUE(command_text->isEnabled());
    QTest::keyClicks(command_text, "display r1");
    QTest::mouseClick(ok, Qt::LeftButton);
    pump();
    // Each part comes from one widget: the number 2, rw from the access button, r1 from the combo
    // box, and x with the command text from the action.
    EXPECT_STREQ(cmd_history[0], "break #`2 rw r1 x display r1");
    ASSERT_NE(dev_debugs[0]->brk_list->next, nullptr);
    EXPECT_EQ(dev_debugs[0]->brk_list->next->number, 2);
    // The dialog stays open after OK and moves on to the next number.
    EXPECT_EQ(number->value(), 3);
}

TEST_F(QtWindows, OutputOpenTakesAFilePickedInTheFileDialog)
{
    // The check that picking a file runs nothing needs an empty entry 0, so lines left from
    // earlier are wiped.
    memset(cmd_history, 0, sizeof cmd_history);
    gui_open_output_open_dialog();
    pump();
    kit_window *dialog = kit_find_window("Output_Open");
    ASSERT_NE(dialog, nullptr);
    auto *select = qobject_cast<QPushButton *>(widget(dialog, "File_Name/Select_File"));
    auto *name = qobject_cast<QLineEdit *>(widget(dialog, "File_Name/File_Name"));
    auto *address = qobject_cast<QLineEdit *>(widget(dialog, "Mem/Address"));
    auto *ok = qobject_cast<QPushButton *>(widget(dialog, "OK"));
    ASSERT_TRUE(select && name && address && ok);
    std::string picked = (dir / "picked.io").string();
    QString title;
    // Select_File opens a second, modal dialog on top of this one, so its answer is queued before
    // the click.
    when_modal([&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        title = d->windowTitle();
        d->selectFile(QString::fromStdString(picked));
        static_cast<QDialog *>(d)->accept();
    });
    QTest::mouseClick(select, Qt::LeftButton);
    pump();
    EXPECT_EQ(title, "Open IO File");
    EXPECT_EQ(name->text().toStdString(), picked);
    EXPECT_STREQ(cmd_history[0], "") << "picking runs nothing";
    QTest::keyClicks(address, "$10");
    QTest::mouseClick(ok, Qt::LeftButton);
    pump();
    // The first memory region of the type, the picked file, no radix option.
    std::string line = "output #`1  " + std::string(cur_dev_type->regions[0].name) + ":$10 \"" + picked + "\" ";
    // The match is exact, including the two blanks after the number and the one after the closing
    // quote, where the unset options leave their places empty.
    EXPECT_EQ(std::string(cmd_history[0]), line);
    ASSERT_NE(dev_debugs[0]->iof_out_untimed, nullptr);
    EXPECT_STREQ(dev_debugs[0]->iof_out_untimed->path, picked.c_str());
    // The file was never written by the test, so its presence shows that the command opened it for
    // output.
    EXPECT_TRUE(fs::exists(picked));
}

TEST_F(QtWindows, ASourceLineDoubleClickedSetsABreakpoint)
{
    // The source folder is set before the program is loaded and its window opened, so that the
    // source text can be found.
    ASSERT_EQ(gui_execute_command("path " DSP_SOURCE_DIR "/tests/e2e"), 1);
    ASSERT_EQ(gui_execute_command("load " DSP_SOURCE_DIR "/tests/e2e/win_source"), 1);
    kit_window *source = opened("wsource", "Dv00 Source");
    ASSERT_NE(source, nullptr);
    QWidget *canvas = widget(source, "Source_Text");
    ASSERT_NE(canvas, nullptr);
    // The pc's line 10 is the fourth text row: line 11 is the fifth, rows
    // of the window's fixed font below the 2-pixel inset.
    kit_font rows;
    ASSERT_TRUE(kit_font_from_spec("family:fixedsys-size:6", &rows));
    int row_h = kit_font_line_height(rows);
    // Rows count from 0 here. With a row height of 12 the point is at 2 + 5 * 12 + 6 = 68, the
    // middle of row 5, so small rounding in the font's height does no harm.
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(40, 2 + 5 * row_h + row_h / 2));
    pump();
    EXPECT_STREQ(cmd_history[0], "break @11");
    ASSERT_NE(cur_dev_debug->brk_list, nullptr);
    // The command names a source line, and the program's line information must turn it into
    // address $102.
    EXPECT_EQ(cur_dev_debug->brk_list->value.first, 0x102u);
    EXPECT_TRUE(cur_dev_debug->brk_list->enabled);
}
