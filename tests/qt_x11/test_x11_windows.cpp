// The windowed front end on a real X server (xsession.sh runs this program
// on Xvfb, once with the openbox window manager and once without): input
// comes from the X server as a person's would (xdotool moves the pointer,
// clicks and types with the delays of a typist), so focus, key routing,
// stacking and maximize are what a desktop gives.  Each test counts what
// the input did, not only the state it left.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include "gui/gui_dialogs.h"
#include "gui/gui_incell.h"
#include "gui/gui_registry.h"
#include "gui/gui_session.h"
#include "kernel/brk_point.h"
#include "kernel/cmd_line.h"
#include "kernel/dev_access.h"
#include "kernel/mem_methods.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_layout.h"
#include "platform/kit/kit_menu.h"
#include "qt/qt_fixture.h"

extern char **environ;

// Leaks inside Qt, fontconfig and the X libraries (caches held for the
// life of the process) are suppressed; nothing of ours is.
extern "C" const char *__lsan_default_options()
{
    return "suppressions=" DSP_SOURCE_DIR "/tests/qt/lsan.supp";
}

// The X server that xsession.sh started, whatever the environment says.
static const int on_x = setenv("QT_QPA_PLATFORM", "xcb", 1);

namespace {

bool with_wm() { return getenv("DSP_TEST_WM") && strcmp(getenv("DSP_TEST_WM"), "1") == 0; }

// Lets everything pending happen: Qt's input and paints, and the kit's
// due events (the loop's turns without its waiting).
void settle(int ms = 0)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        for (int i = 0; i < 4; i++) {
            kit_flush_paints();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            while (kit_run_due_event()) {
            }
        }
        if (ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

// Runs a program to its end while this process keeps handling its events
// (xdotool's input reaches our windows as it types); its standard output.
std::string run_alongside(const std::vector<std::string> &words)
{
    int out[2];
    if (pipe(out) != 0)
        return "";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char *> argv;
    for (const std::string &w : words)
        argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        ADD_FAILURE() << "cannot run " << words[0];
        return "";
    }
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
        settle();
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(out[0]);
    settle(150);
    return text;
}

std::string xdotool(std::vector<std::string> words)
{
    words.insert(words.begin(), DSP_XDOTOOL);
    return run_alongside(words);
}

// Types as a person does: a key every `delay` milliseconds.
void type(const std::string &text, int delay = 80)
{
    xdotool({"type", "--delay", std::to_string(delay), text});
}

void key(const char *name) { xdotool({"key", name}); }

// One click (press and release) at a point of a widget.
void click_at(QWidget *w, QPoint at, bool twice = false)
{
    QPoint g = w->mapToGlobal(at);
    xdotool({"mousemove", "--sync", std::to_string(g.x()), std::to_string(g.y())});
    if (twice)
        xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
    else
        xdotool({"click", "1"});
}

void click_centre(QWidget *w) { click_at(w, w->rect().center()); }

// A cell of a list, clicked near its left end (a wide cell's middle may
// lie beyond the list's edge).
void click_cell(kit_item *list, int row, int col)
{
    kit_rect r = kit_cells_cell_rect(list, row, col);
    click_at(kit_qt_item_widget(list), QPoint(r.x + std::min(r.w / 2, 24), r.y + r.h / 2));
}

uint32_t x_word(uint32_t addr)
{
    uint32_t w[2] = {};
    core_mem_read(space_x, addr, w);
    return w[0];
}

int breakpoint_count()
{
    int n = 0;
    for (const brk_point *b = cur_dev_debug->brk_list; b; b = b->next)
        n++;
    return n;
}

// How many of the newest history lines equal `line` in a row.
int newest_runs_of(const char *line)
{
    int n = 0;
    while (n < cmd_history_count && strcmp(cmd_history[n], line) == 0)
        n++;
    return n;
}

void clear_history() { memset(cmd_history, 0, sizeof cmd_history); }

// A picture of a window for a person to look at, in the build tree.
void keep_picture(QWidget *w, const std::string &name)
{
    std::string dir = DSP_BINARY_DIR "/screens";
    std::filesystem::create_directories(dir);
    std::string path = dir + "/" + name + (with_wm() ? "-wm" : "") + ".png";
    EXPECT_TRUE(w->grab().save(QString::fromStdString(path))) << path;
}

class XWindows : public qt_fixture {
  protected:
    void SetUp() override
    {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run through xsession.sh";
        qt_fixture::SetUp();
        settle(200);
    }
    // The Command window's entry line, focused by a click as a user does.
    QLineEdit *command_line()
    {
        kit_window *cmd = opened("wcommand", "Command");
        EXPECT_NE(cmd, nullptr);
        if (!cmd)
            return nullptr;
        settle(200);
        auto *edit = qobject_cast<QLineEdit *>(widget(cmd, "Command_Line"));
        if (edit)
            click_centre(edit);
        return edit;
    }
};

class XTopLevelWindows : public XWindows {
  protected:
    XTopLevelWindows() { mdi = false; }
};

TEST_F(XWindows, ATypedLineRunsOnceAndTheNextKeepsItsBlanks)
{
    QLineEdit *edit = command_line();
    ASSERT_NE(edit, nullptr);
    clear_history();
    type("break p:$44");
    key("Return");
    EXPECT_EQ(breakpoint_count(), 1);
    EXPECT_EQ(newest_runs_of("break p:$44"), 1);
    EXPECT_EQ(edit->text(), "");
    // Not idempotent: a second run would add 2.
    type("change x:$10 x:$10+1");
    key("Return");
    EXPECT_EQ(x_word(0x10), 1u);
    EXPECT_EQ(newest_runs_of("change x:$10 x:$10+1"), 1);
    // The line after them keeps its blanks.
    type("break p:$46");
    key("Return");
    EXPECT_EQ(breakpoint_count(), 2);
    EXPECT_STREQ(cmd_history[0], "break p:$46");
}

// Lines typed at typing speed, each started right after the Enter of the
// one before (while the windows refresh from it): no key goes astray.
TEST_F(XWindows, NoKeyIsLostAtTypingSpeed)
{
    QLineEdit *edit = command_line();
    ASSERT_NE(edit, nullptr);
    clear_history();
    struct typed_line {
        const char *text;
        int delay;
    };
    const typed_line lines[] = {
        {"change x:$11 $1234", 70},
        {"change x:$12 x:$11+1", 100},
        {"evaluate x:$12-x:$11", 70},
        {"change x:$13 x:$12+x:$11", 85},
    };
    for (const typed_line &l : lines) {
        type(l.text, l.delay);
        key("Return");
        EXPECT_STREQ(cmd_history[0], l.text);
        EXPECT_EQ(edit->text(), "") << l.text;
    }
    EXPECT_EQ(x_word(0x11), 0x1234u);
    EXPECT_EQ(x_word(0x12), 0x1235u);
    EXPECT_EQ(x_word(0x13), 0x2469u);
    for (int i = 0; i < 4; i++)
        EXPECT_STREQ(cmd_history[i], lines[3 - i].text);
}

// What the X server shows of a widget (not what it would paint now).
QImage on_screen(QWidget *w)
{
    QWidget *top = w->window();
    QPoint at = w->mapTo(top, QPoint(0, 0));
    QScreen *screen = top->screen();
    return screen->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage painted_now(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Lines typed at typing speed into the Command window: after each, the
// Session on the screen shows the line's output (its pixels are those the
// canvas paints from the grid now).  Rounds of the lines:
// DSP_TYPING_ROUNDS (default 1).
TEST_F(XWindows, TheSessionShowsEveryTypedLine)
{
    ASSERT_EQ(gui_execute_command("wsession"), 1);
    kit_window *session = gui_session_window();
    ASSERT_NE(session, nullptr);
    QWidget *canvas = kit_qt_item_widget(kit_find(session, "Session_Text"));
    ASSERT_NE(canvas, nullptr);
    QLineEdit *edit = command_line();
    ASSERT_NE(edit, nullptr);
    // Side by side, so that neither hides the other.
    kit_window_set_rect(session, {0, 0, session->rect.w, session->rect.h});
    kit_window *cmd = kit_find_window("Command");
    kit_window_set_rect(cmd, {session->rect.w + 40, 0, cmd->rect.w, cmd->rect.h});
    settle(1300);   // the Session's deferred relayout
    click_centre(edit);
    const char *env = getenv("DSP_TYPING_ROUNDS");
    int rounds = env ? std::max(1, atoi(env)) : 1;
    const int delays[] = {70, 100, 85, 70};
    int n = 0;
    for (int round = 0; round < rounds; round++)
        for (int delay : delays) {
            std::string value = std::to_string(1000 + n++);
            type("evaluate " + value, delay);
            key("Return");
            settle(250);
            // The newest rows of the grid carry the line's result.
            bool shown = false;
            for (int r = 0; r < screen_grid.rows; r++)
                shown |= strstr(gui_session_display_row(r), value.c_str()) != nullptr;
            ASSERT_TRUE(shown) << "evaluate " << value << " printed nothing";
            QImage screen = on_screen(canvas), now = painted_now(canvas);
            if (screen != now) {
                keep_picture(canvas, "session-painted");
                screen.save(QString::fromStdString(DSP_BINARY_DIR "/screens/session-on-screen.png"));
                FAIL() << "the Session on the screen is not repainted after \"evaluate " << value << "\"";
            }
        }
}

// One click on a cell starts its edit with the keyboard in the field: the
// typing that follows is the cell's, and Enter runs one change line.
TEST_F(XWindows, OneClickOnACellTakesTheTyping)
{
    kit_window *mem = opened("wmemory x $100", "Dv00 Memory Win1 x");
    ASSERT_NE(mem, nullptr);
    settle(200);
    kit_item *list = kit_find(mem, "Memory_List");
    clear_history();
    click_cell(list, 0, 2);   // x:$101
    ASSERT_TRUE(incell_editing(list));
    type("$12");
    key("Return");
    EXPECT_EQ(x_word(0x101), 0x12u);
    EXPECT_EQ(newest_runs_of("change x:$0101 $12"), 1);
    EXPECT_EQ(cmd_history[1][0], 0) << "one line ran: " << cmd_history[1];

    kit_window *regs = opened("wregister", "Dv00 Register Win1 core");
    ASSERT_NE(regs, nullptr);
    settle(200);
    kit_item *grid = kit_find(regs, "Register_List");
    int row = -1, col = -1;
    for (int r = 0; r < kit_cells_rows(grid) && row < 0; r++)
        for (int c = 0; c + 1 < kit_cells_cols(grid); c += 2)
            if (kit_cells_text(grid, r, c) == "r1") {
                row = r;
                col = c + 1;
            }
    ASSERT_GE(row, 0);
    clear_history();
    click_cell(grid, row, col);
    ASSERT_TRUE(incell_editing(grid));
    type("$5");
    key("Return");
    EXPECT_EQ(newest_runs_of("change r1 $5"), 1);
    EXPECT_EQ(cmd_history[1][0], 0);
    // A register value crosses the access layer as three words.
    uint32_t r1[3] = {};
    int g = 0, reg = 0;
    ASSERT_TRUE(dev_reg_find_in(cur_dev_type, "r1", &g, &reg));
    ASSERT_EQ(dev_reg_read(0, g, reg, r1), 1);
    EXPECT_EQ(r1[0], 5u);
}

TEST_F(XWindows, OneClickOnAWatchValueTakesTheTyping)
{
    kit_window *watch = opened("wwatch x:$100", "Dv00 Watch Win1");
    ASSERT_NE(watch, nullptr);
    settle(200);
    kit_item *list = kit_find(watch, "Watch_List");
    clear_history();
    click_cell(list, 0, 3);
    ASSERT_TRUE(incell_editing(list));
    type("$34");
    key("Return");
    EXPECT_EQ(x_word(0x100), 0x34u);
    EXPECT_STREQ(cmd_history[0], "change x:$100 $34");
    EXPECT_EQ(cmd_history[1][0], 0) << "one line ran: " << cmd_history[1];
}

TEST_F(XWindows, OneClickOnAHistoryRowTakesTheTyping)
{
    QLineEdit *edit = command_line();
    ASSERT_NE(edit, nullptr);
    clear_history();
    type("change x:$20 $1");
    key("Return");
    kit_window *cmd = kit_find_window("Command");
    kit_item *history = kit_find(cmd, "Command_History");
    click_cell(history, cmd_history_count - 1, 0);
    ASSERT_TRUE(incell_editing(history));
    // The row's text is selected: typing replaces it.
    type("change x:$20 $2");
    key("Return");
    EXPECT_EQ(x_word(0x20), 2u);
    EXPECT_EQ(newest_runs_of("change x:$20 $2"), 1);
    EXPECT_STREQ(cmd_history[1], "change x:$20 $1");
}

// Maximize from the frame's button: the window fills the view area, and
// the model (and the Session's grid) take the new size.
TEST_F(XWindows, AMaximizedSubWindowFillsTheViewArea)
{
    ASSERT_EQ(gui_execute_command("wsession"), 1);
    settle(200);
    kit_window *session = gui_session_window();
    auto *sub = qobject_cast<QMdiSubWindow *>(kit_qt_window_widget(session));
    ASSERT_NE(sub, nullptr);
    QMdiArea *area = sub->mdiArea();
    ASSERT_NE(area, nullptr);
    int cols_before = screen_grid.cols;
    // A double click on the title bar maximizes a sub-window.
    click_at(sub, QPoint(sub->width() / 2, sub->contentsMargins().top() / 2), true);
    settle(1300);   // and the Session's deferred relayout
    ASSERT_TRUE(sub->isMaximized());
    QMargins m = sub->contentsMargins();
    EXPECT_EQ(sub->geometry(), area->viewport()->rect());
    EXPECT_EQ(session->rect.w, area->viewport()->width() - m.left() - m.right());
    EXPECT_EQ(session->rect.h, area->viewport()->height() - m.top() - m.bottom());
    EXPECT_GT(screen_grid.cols, cols_before);
}

TEST_F(XTopLevelWindows, AMaximizedWindowKeepsTheSizeItWasGiven)
{
    ASSERT_EQ(gui_execute_command("wsession"), 1);
    settle(300);
    kit_window *session = gui_session_window();
    QWidget *frame = kit_qt_window_widget(session);
    ASSERT_NE(frame, nullptr);
    QSize before = frame->size();
    frame->showMaximized();
    settle(1500);
    // The window system decides the size (with a window manager, the
    // screen's); the model follows it instead of pushing the old one back.
    EXPECT_EQ(session->rect.w, frame->width());
    EXPECT_EQ(session->rect.h, frame->height());
    if (with_wm()) {
        EXPECT_GT(frame->width(), before.width());
    }
}

// Counts window activations while it lives.
struct activation_counter : QObject {
    int count = 0;
    activation_counter() { qApp->installEventFilter(this); }
    ~activation_counter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += e->type() == QEvent::WindowActivate;
        return false;
    }
};

// With several windows of their own open, the windows settle: the model
// raising the window the window manager activated does not ask for that
// activation back (which set windows activating each other without end,
// starving typing and repaints, and kept a window opened meanwhile from
// ever being mapped).
TEST_F(XTopLevelWindows, WindowsSettleAndANewOneIsShown)
{
    ASSERT_EQ(gui_execute_command("wsession"), 1);
    ASSERT_EQ(gui_execute_command("wcommand"), 1);
    settle(500);
    ASSERT_EQ(gui_execute_command("wmemory x $100"), 1);
    settle(800);
    QWidget *mem = kit_qt_window_widget(kit_find_window("Dv00 Memory Win1 x"));
    ASSERT_NE(mem, nullptr);
    ASSERT_NE(mem->windowHandle(), nullptr);
    EXPECT_TRUE(mem->windowHandle()->isExposed());
    activation_counter activations;
    settle(1000);
    EXPECT_LE(activations.count, 1);
}

std::string xprop(unsigned long id, const char *property)
{
    return run_alongside({DSP_XPROP, "-id", std::to_string(id), property});
}

std::string root_property(const char *property) { return run_alongside({DSP_XPROP, "-root", property}); }

// A window id as xprop prints it ("0x1a00007").
std::string hex_id(unsigned long id)
{
    std::ostringstream s;
    s << "0x" << std::hex << id;
    return s.str();
}

TEST_F(XWindows, ADialogStaysWithTheMainWindowAndItsMenuItemBringsItBack)
{
    QWidget *main = kit_qt_window_widget(gui_main_window());
    QAction *item = kit_qt_item_action(kit_find_command(gui_main_window(), "M_Exec_Break_Set"));
    ASSERT_TRUE(main && item);
    item->trigger();
    settle(300);
    kit_window *dialog = kit_find_window("Set_Break");
    ASSERT_NE(dialog, nullptr);
    QWidget *frame = kit_qt_window_widget(dialog);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(xprop(frame->winId(), "WM_TRANSIENT_FOR").find(hex_id(main->winId())), std::string::npos);
    // The user works in the main window; the dialog stays visible above it.
    click_at(main, QPoint(main->width() / 2, main->height() - 40));
    settle(200);
    if (with_wm()) {
        std::string stacking = root_property("_NET_CLIENT_LIST_STACKING");
        size_t at_main = stacking.find(hex_id(main->winId())), at_dialog = stacking.find(hex_id(frame->winId()));
        ASSERT_NE(at_main, std::string::npos);
        ASSERT_NE(at_dialog, std::string::npos);
        EXPECT_GT(at_dialog, at_main) << stacking;
    }
    // Its menu item again: the same dialog, at the front and active.
    item->trigger();
    settle(300);
    EXPECT_EQ(kit_find_window("Set_Break"), dialog);
    EXPECT_TRUE(frame->isActiveWindow());
}

// The start-up layout (no saved one) with the example program loaded:
// the Session keeps 80 columns for the kernel's lines, and a core
// Register window opens showing every register without scrolling.
TEST_F(XWindows, TheStartUpLayoutShowsWholeLinesAndTheWholeRegisterWindow)
{
    ASSERT_EQ(gui_restore_session(nullptr), 1);
    gui_cancel_start_events();
    settle(1300);
    ASSERT_EQ(gui_execute_command("load " DSP_SOURCE_DIR "/examples/fir"), 1);
    ASSERT_EQ(gui_execute_command("display"), 1);
    settle(300);
    EXPECT_GE(screen_grid.cols, 80);
    kit_window *session = gui_session_window();
    QWidget *session_frame = kit_qt_window_widget(session);
    auto *area = qobject_cast<QMdiSubWindow *>(session_frame)->mdiArea();
    EXPECT_TRUE(area->viewport()->rect().contains(session_frame->geometry())) << "the Session is not cut off";

    kit_window *regs = opened("wregister", "Dv00 Register Win1 core");
    ASSERT_NE(regs, nullptr);
    settle(300);
    kit_item *grid = kit_find(regs, "Register_List");
    const kit_cells_data *c = kit_cells_of(grid);
    int inner_w = 0, inner_h = 0;
    kit_item_inner_size(grid, &inner_w, &inner_h);
    EXPECT_LE(kit_cells_content_width(grid), inner_w);
    EXPECT_LE(kit_cells_rows(grid) * c->row_height, inner_h);
    EXPECT_EQ(kit_cells_hbar(grid), 0);
    // Every name and value fits its column as Qt draws it ("bpmrg" was
    // cut to "bpmr").
    QFontMetrics metrics(kit_qt_item_widget(grid)->font());
    for (int r = 0; r < kit_cells_rows(grid); r++)
        for (int k = 0; k < kit_cells_cols(grid); k++) {
            QString text = QString::fromStdString(kit_cells_text(grid, r, k));
            EXPECT_LE(metrics.horizontalAdvance(text) + 2 * c->margin, kit_cells_cell_rect(grid, r, k).w)
                << text.toStdString();
        }
    EXPECT_TRUE(area->viewport()->rect().contains(kit_qt_window_widget(regs)->geometry()));
    keep_picture(kit_qt_window_widget(gui_main_window()), "x11-startup");
}

// The first layout grows the main window to the screen and tiles its
// windows while a window manager may still be answering the main window's
// mapping with its old size: that answer must not be taken for the
// user's (the Session, placed again for it, stuck out below the view
// area).
TEST_F(XWindows, TheFirstLayoutOutlastsTheWindowManagersAnswers)
{
    for (int wait : {0, 0, 100}) {
        gui_close_windows(-2);
        settle(100);
        gui_open_main_window();
        settle(wait);
        ASSERT_EQ(gui_restore_session(nullptr), 1);
        gui_cancel_start_events();
        kit_window *session = gui_session_window();
        ASSERT_NE(session, nullptr);
        kit_rect tiled = session->rect;
        settle(1300);
        QWidget *frame = kit_qt_window_widget(session);
        auto *area = qobject_cast<QMdiSubWindow *>(frame)->mdiArea();
        EXPECT_EQ(session->rect, tiled) << "after " << wait << " ms";
        EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry())) << "after " << wait << " ms";
    }
}

} // namespace

namespace {

// The text a widget shows, without its mnemonic marks.
QString shown_text(QString text)
{
    text.replace("&&", "\x01");
    text.remove('&');
    text.replace("\x01", "&");
    return text;
}

// What of `w`'s own texts the window cuts: labels, check boxes and radio
// buttons narrower than their text needs, buttons and group titles
// narrower than their text.
std::vector<std::string> cut_texts(QWidget *frame)
{
    std::vector<std::string> cut;
    auto note = [&](QWidget *w, const QString &text) {
        cut.push_back(text.toStdString() + " (" + std::to_string(w->width()) + " pixels)");
    };
    for (QLabel *l : frame->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap() && l->width() < l->sizeHint().width())
            note(l, l->text());
    for (QAbstractButton *b : frame->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        int need = qobject_cast<QPushButton *>(b) ? b->fontMetrics().horizontalAdvance(shown_text(b->text())) + 4
                                                  : b->sizeHint().width();
        if (b->width() < need)
            note(b, b->text());
    }
    for (QGroupBox *g : frame->findChildren<QGroupBox *>())
        if (g->isVisible() && !g->title().isEmpty() &&
            g->width() < g->fontMetrics().horizontalAdvance(shown_text(g->title())) + 16)
            note(g, g->title());
    return cut;
}

// Every dialog and notice of the program, opened as its table lays it
// out, shows the whole of every label, button and title.
TEST_F(XWindows, EveryDialogShowsItsWholeLabels)
{
    int checked = 0;
    for (const kit_resource *res : kit_all_resources()) {
        if (res->kind == kit_res_window)
            continue;
        kit_window *w = kit_load(res->name);
        ASSERT_NE(w, nullptr) << res->name;
        kit_window_show(w);
        settle(30);
        QWidget *frame = kit_qt_window_widget(w);
        ASSERT_NE(frame, nullptr) << res->name;
        for (const std::string &text : cut_texts(frame))
            ADD_FAILURE() << res->name << ": \"" << text << "\" is cut";
        kit_window_destroy(w);
        settle();
        checked++;
    }
    EXPECT_GT(checked, 40);
}

// Output rows show their whole text at the start-up layout: the window
// opens as wide as its rows (the screen allowing).
TEST_F(XWindows, OutputRowsShowTheirWholeText)
{
    ASSERT_EQ(gui_restore_session(nullptr), 1);
    gui_cancel_start_events();
    settle(1300);
    std::string path = (dir / "a rather long name for the samples written by the filter.out").string();
    ASSERT_EQ(gui_execute_command(("output #1 x:$10 \"" + path + "\"").c_str()), 1);
    ASSERT_EQ(gui_execute_command(("output #2 t y:$ffee \"" + path + ".2\"").c_str()), 1);
    kit_window *out = opened("woutput", "Dv00 Output");
    ASSERT_NE(out, nullptr);
    settle(300);
    kit_item *list = kit_find(out, "Output_List");
    ASSERT_EQ(kit_cells_rows(list), 2);
    auto *view = qobject_cast<QAbstractScrollArea *>(kit_qt_item_widget(list));
    ASSERT_NE(view, nullptr);
    QFontMetrics metrics(view->font());
    int margin = kit_cells_of(list)->margin;
    for (int r = 0; r < 2; r++) {
        QString text = QString::fromStdString(kit_cells_text(list, r, 0));
        EXPECT_NE(text.indexOf(QString::fromStdString(path)), -1);
        int need = metrics.horizontalAdvance(text) + 2 * margin;
        EXPECT_LE(need, kit_cells_cell_rect(list, r, 0).w) << text.toStdString();
        EXPECT_LE(need, view->viewport()->width()) << text.toStdString();
    }
    QWidget *frame = kit_qt_window_widget(out);
    auto *area = qobject_cast<QMdiSubWindow *>(frame)->mdiArea();
    EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry())) << "the Output window is cut off";
}

// A grid narrower than its cells shows a sideways scroll bar, and moving
// it to its end brings the last column's end into view.
TEST_F(XWindows, EveryGridScrollsSideways)
{
    std::string path = (dir / "samples.out").string();
    ASSERT_EQ(gui_execute_command(("output #1 x:$10 \"" + path + "\"").c_str()), 1);
    ASSERT_EQ(gui_execute_command("break p:$40"), 1);
    const char *lines[] = {"wmemory x $100", "wregister", "wwatch x:$100", "woutput", "wbreakpoint",
                           "wasm",           "wstack",    "wcalls",        "wcommand"};
    for (const char *line : lines)
        ASSERT_EQ(gui_execute_command(line), 1) << line;
    settle(300);
    int grids = 0;
    for (const gui_window_entry &e : gui_list_windows()) {
        kit_window *w = e.window;
        for (auto &it : w->items) {
            kit_item *list = it.get();
            if (!list->cells || list->removed || !list->visible)
                continue;
            kit_window_set_rect(w, {w->rect.x, w->rect.y, 140, std::max(w->rect.h, 140)});
            settle(100);
            auto *view = qobject_cast<QAbstractScrollArea *>(kit_qt_item_widget(list));
            ASSERT_NE(view, nullptr) << w->title;
            int content = kit_cells_content_width(list);
            if (content <= view->viewport()->width())
                continue;   // (the window kept a width its cells fit)
            grids++;
            QScrollBar *bar = view->horizontalScrollBar();
            ASSERT_TRUE(bar->isVisible()) << w->title << " " << list->name;
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            settle(50);
            EXPECT_EQ(kit_cells_first_x(list), content - (list->rect.w - 2 * kit_cells_of(list)->frame))
                << w->title << " " << list->name;
            EXPECT_GE(bar->value() + view->viewport()->width(), content) << w->title << " " << list->name;
        }
    }
    EXPECT_GE(grids, 8);
}

} // namespace

namespace {

// The Session shows the current device, and its frame's title says which.
TEST_F(XWindows, TheSessionTitleFollowsTheDevice)
{
    ASSERT_EQ(gui_execute_command("wsession"), 1);
    QWidget *frame = kit_qt_window_widget(gui_session_window());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(gui_execute_command("device dv1 dogwood-a"), 1);
    ASSERT_EQ(gui_execute_command("device dv1"), 1);
    settle(100);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Dv01 Session");
    ASSERT_EQ(gui_execute_command("device dv0"), 1);
    settle(100);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Dv00 Session");
}

// Without the multiple-document setting the first windows open over the
// main window's view area, below its menus and palette, and on the screen
// whole (title bars included).
TEST_F(XTopLevelWindows, TheFirstWindowsOpenBelowTheMainWindowsMenus)
{
    ASSERT_EQ(gui_restore_session(nullptr), 1);
    gui_cancel_start_events();
    settle(800);
    QWidget *view = kit_qt_item_widget(gui_main_view());
    ASSERT_NE(view, nullptr);
    int view_top = view->mapToGlobal(QPoint(0, 0)).y();
    QRect screen = view->screen()->geometry();
    for (kit_window *w : {gui_session_window(), kit_find_window("Command")}) {
        ASSERT_NE(w, nullptr);
        QWidget *frame = kit_qt_window_widget(w);
        EXPECT_GE(frame->frameGeometry().top(), view_top) << w->title;
        EXPECT_TRUE(screen.contains(frame->frameGeometry())) << w->title;
    }
}

} // namespace
