// The Qt back end's application side: opening the display, the clock, the
// loop's input and waiting, fonts and their metrics, keys, and the
// deferred deletion of widgets whose windows were destroyed.
#include "platform/qt/kit_qt.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include "platform/kit/kit_backend.h"
#include "platform/qt/kit_qt_internal.h"

namespace {

// Supplies the kit's back end table from Qt and checks that a display answers before the
// application object is created. Starting copies the caller's settings, fills in Qt's screen and
// scroll bar sizes, and hands them to the kit with the table. From then on the kit calls the
// polling and waiting functions, which run Qt's events. Widgets of destroyed windows are buried in
// a shared list and deleted when neither an input scope nor a kit dispatch is active.
int input_depth;
char app_name_buf[64] = "kit";
std::vector<QPointer<QWidget>> graveyard;

// ---- the display ----

bool connect_unix(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    bool ok = false;
    // The path must be shorter than the field, so that the zeroed structure leaves a terminator
    // after it. A longer path fails without a connection attempt.
    if (path.size() < sizeof a.sun_path) {
        memcpy(a.sun_path, path.c_str(), path.size());
        ok = connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        if (!ok) {
            // X servers also listen on the abstract name of the same path.
            memset(a.sun_path, 0, sizeof a.sun_path);
            memcpy(a.sun_path + 1, path.c_str(), std::min(path.size(), sizeof a.sun_path - 2));
            // An abstract name starts with a zero byte and is delimited by the address length, not
            // by a terminator. Passing the whole structure's size would make the trailing zeros
            // part of the name.
            ok = connect(fd, reinterpret_cast<sockaddr *>(&a), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
        }
    }
    close(fd);
    return ok;
}

bool connect_tcp(const std::string &host, int port)
{
    addrinfo hints = {}, *res = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0)
        return false;
    bool ok = false;
    // A host may resolve to several addresses, so each is tried until one accepts. The connection
    // is closed at once, as only the answer matters.
    for (addrinfo *p = res; p && !ok; p = p->ai_next) {
        int fd = socket(p->ai_family, p->ai_socktype, p->ai_protocol);
        if (fd < 0)
            continue;
        ok = connect(fd, p->ai_addr, p->ai_addrlen) == 0;
        close(fd);
    }
    freeaddrinfo(res);
    return ok;
}

// An X display "[host]:N[.S]" answers on its socket.
bool x_display_answers(const std::string &display)
{
    // Splits at the last colon; atoi then stops at the dot of a screen number. ":0.1" leads to the
    // local socket X0, and "host:10.0" to TCP port 6010.
    size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string host = display.substr(0, colon);
    int n = atoi(display.c_str() + colon + 1);
    if (host.empty() || host == "unix")
        return connect_unix("/tmp/.X11-unix/X" + std::to_string(n));
    return connect_tcp(host, 6000 + n);
}

// An absolute name is used as the socket path itself. Any other name is looked up in
// XDG_RUNTIME_DIR, and without that variable the answer is false.
bool wayland_answers(const std::string &name)
{
    if (!name.empty() && name[0] == '/')
        return connect_unix(name);
    const char *dir = getenv("XDG_RUNTIME_DIR");
    return dir && connect_unix(std::string(dir) + "/" + name);
}

// Qt ends the process when its platform cannot start; the probe below
// catches the usual causes first, so that the user gets a message and the
// caller a status.
bool display_usable(std::string *error)
{
    const char *platform = getenv("QT_QPA_PLATFORM");
    std::string p = platform ? platform : "";
    if (!p.empty() && p.compare(0, 3, "xcb") != 0 && p.compare(0, 7, "wayland") != 0)
        return true;   // offscreen, vnc and the like need no display
    const char *x = getenv("DISPLAY"), *wl = getenv("WAYLAND_DISPLAY");
    // With no platform named, both kinds are candidates. X is probed first, and Wayland is tried
    // only when X is unset or does not answer.
    bool want_x = p.empty() || p.compare(0, 3, "xcb") == 0;
    bool want_wl = p.empty() || p.compare(0, 7, "wayland") == 0;
    if (want_x && x && *x) {
        if (x_display_answers(x))
            return true;
        if (!(want_wl && wl && *wl && wayland_answers(wl))) {
            *error = std::string("cannot open the display \"") + x + "\" (no X server answers there)";
            return false;
        }
        return true;
    }
    if (want_wl && wl && *wl) {
        if (wayland_answers(wl))
            return true;
        *error = std::string("cannot open the Wayland display \"") + wl + "\"";
        return false;
    }
    *error = "no display to open windows on (DISPLAY and WAYLAND_DISPLAY are unset); use --headless";
    return false;
}

QtMessageHandler previous_handler;

void start_message(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s: cannot start the window system: %s\n", app_name_buf,
                message.toLocal8Bit().constData());
        fflush(stderr);
        // Leaves without running exit handlers or static destructors, which could touch a
        // half-built application. The message is flushed just before because _exit does not flush
        // stdio.
        _exit(2);
    }
    if (previous_handler)
        previous_handler(type, context, message);
}

// ---- the loop ----

QTimer *wake_timer()
{
    static QTimer *t = [] {
        auto *timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        // The handler is empty because the timer's expiry is itself the event that ends the wait
        // in qt_wait.
        QObject::connect(timer, &QTimer::timeout, [] {});
        return timer;
    }();
    return t;
}

int64_t qt_now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int qt_poll_input()
{
    // Widgets may be deleted only when no input handler and no kit dispatch is on the stack, since
    // either could still be using one. Nested loops therefore skip this step.
    if (input_depth == 0 && kit_dispatch_depth() == 0)
        kit_qt_collect();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Input ran inside Qt's handlers; the turn goes on with a due event.
    return 0;
}

int qt_wait(int64_t deadline)
{
    QTimer *t = wake_timer();
    if (deadline >= 0) {
        // Rounds up to whole milliseconds: 0.4 ms left becomes 1, where rounding down would give 0
        // and spin until the deadline. A deadline already reached gives 0 and returns without
        // waiting.
        int64_t ms = (deadline - qt_now() + 999999) / 1000000;
        if (ms <= 0)
            return 1;
        // The cap keeps the value within the int that QTimer takes. A wait cut short by it simply
        // ends early.
        t->start(int(std::min<int64_t>(ms, 1 << 30)));
    }
    // With a negative deadline no timer is armed, so only other events end this wait.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    t->stop();
    return 1;
}

kit_font_metrics qt_measure(const kit_font &font)
{
    QFontMetricsF m(qt_font(font));
    return {m.averageCharWidth(), m.ascent(), m.descent(), m.lineSpacing()};
}

double qt_text_width(const kit_font &font, const std::string &text)
{
    return QFontMetricsF(qt_font(font)).horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void qt_item_changed(kit_item *item, unsigned what)
{
    // Changes to items that have no record yet are dropped.
    if (item && qt_item(item))
        qt_item_sync(item, what);
}

const kit_backend qt_backend = {
    .name = "qt",
    .now_ns = qt_now,
    .poll_input = qt_poll_input,
    .wait = qt_wait,
    .event_ran = nullptr,
    .advance_to = nullptr,
    .measure = qt_measure,
    .text_width = qt_text_width,
    .window_created = qt_window_created,
    .window_destroyed = qt_window_destroyed,
    .window_changed = qt_window_changed,
    .item_changed = qt_item_changed,
    .mdi_frame = qt_mdi_frame,
    .frame_margins = qt_frame_margins,
};

} // namespace

// A counter instead of a flag, so that leaving a nested handler does not open the way for deletion
// while an outer one still runs.
qt_input_scope::qt_input_scope() { input_depth++; }
qt_input_scope::~qt_input_scope() { input_depth--; }

void qt_bury(QWidget *widget)
{
    if (!widget)
        return;
    // Signals are blocked on the widget and all its descendants before hiding, so that hiding it
    // cannot send signals to the model.
    widget->blockSignals(true);
    for (QObject *o : widget->findChildren<QObject *>())
        o->blockSignals(true);
    widget->hide();
    graveyard.emplace_back(widget);
}

void kit_qt_collect()
{
    std::vector<QPointer<QWidget>> dead;
    // Swapping first lets widgets buried during these deletions go into a fresh list instead of
    // the one being walked. A widget already deleted along with its parent reads as null through
    // its QPointer, and deleting null does nothing.
    dead.swap(graveyard);
    for (QPointer<QWidget> &w : dead)
        delete w.data();
}

const kit_backend *kit_qt_backend() { return &qt_backend; }

bool kit_qt_start(const char *app_name, const kit_settings &settings, std::string *error)
{
    if (!QApplication::instance()) {
        if (!display_usable(error))
            return false;
        // Qt keeps references to argc and argv for the application's life, so both are static. The
        // name is copied in before the message handler that prints it is installed, and is cut to
        // 63 bytes.
        static char *argv[] = {app_name_buf, nullptr};
        static int argc = 1;
        snprintf(app_name_buf, sizeof app_name_buf, "%s", app_name ? app_name : "kit");
        previous_handler = qInstallMessageHandler(start_message);
        new QApplication(argc, argv);   // lives as long as the process
        // The special handler covers only the application's construction; later fatal messages go
        // to the earlier handler again.
        qInstallMessageHandler(previous_handler);
        QApplication::setQuitOnLastWindowClosed(false);
        // Items without a font of their own are measured in the kit's
        // default font: they are drawn in it too, or their texts would
        // not fit the sizes the front end gives them.
        QApplication::setFont(qt_font(kit_default_font()));
    }
    kit_settings s = settings;
    s.scroll_bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Without a primary screen the caller's own screen size stays in force. These sizes are what
    // kit_window_place uses for top-level windows.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect g = screen->availableGeometry();
        s.screen_w = g.width();
        s.screen_h = g.height();
    }
    kit_start(app_name, &qt_backend, s);
    return true;
}

// ---- fonts, colours, keys ----

QFont qt_font(const kit_font &font)
{
    QFont f;
    std::string family = font.family;
    // The lower-case copy serves only to recognise the special family names. Other families are
    // passed to Qt as they were spelled.
    for (char &c : family)
        c = char(tolower((unsigned char)c));
    if (family == "fixedsys") {
        // A bitmap font of one size: the system's fixed font at its own size.
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (font.face.find("bold") != std::string::npos)
            f.setBold(true);
        return f;
    }
    if (family == "fixed" || family == "monospace")
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    else if (family.empty() || family == "sans")
        f = QApplication::font();
    else
        f.setFamily(QString::fromStdString(font.family));
    if (font.face.find("bold") != std::string::npos || font.face.find("Bold") != std::string::npos)
        f.setBold(true);
    // Leaving out the first letter matches both "Italic" and "italic".
    if (font.face.find("talic") != std::string::npos)
        f.setItalic(true);
    f.setPointSizeF(font.size > 0 ? font.size : 8);
    return f;
}

kit_font qt_kit_font(const QFont &font)
{
    kit_font k;
    k.family = font.family().toStdString();
    k.face = font.bold() && font.italic() ? "bold italic" : font.bold() ? "bold" : font.italic() ? "italic" : "";
    // Qt reports -1 for a font sized in pixels, so 8 points stands in, the same default as in
    // qt_font.
    k.size = font.pointSizeF() > 0 ? font.pointSizeF() : 8;
    return k;
}

// The components are 16 bits each, and leaving out alpha makes the colour opaque.
QColor qt_colour(kit_colour c) { return QColor::fromRgba64(c.r, c.g, c.b); }

int qt_key(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return kit_key_backspace;
    case Qt::Key_Tab: return kit_key_tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kit_key_enter;
    case Qt::Key_Escape: return kit_key_escape;
    case Qt::Key_Delete: return kit_key_delete;
    case Qt::Key_Left: return kit_key_left;
    case Qt::Key_Right: return kit_key_right;
    case Qt::Key_Home: return kit_key_home;
    case Qt::Key_End: return kit_key_end;
    case Qt::Key_Up: return kit_key_up;
    case Qt::Key_Down: return kit_key_down;
    default: break;
    }
    if (e->matches(QKeySequence::SelectAll))
        return kit_key_select_all;
    QString t = e->text();
    // Accepts one printable character up to 255, whose code is returned as it is: "é" gives 233,
    // while "€" lies above the range and gives 0. Control characters from Ctrl combinations are
    // refused too.
    if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() < 256 && t[0].unicode() != 127)
        return t[0].unicode();
    return 0;
}

QString qt_label(const kit_item *item)
{
    QString s = QString::fromStdString(item->label);
    // Doubling must come before the marker is inserted, or the marker would be doubled as well.
    // "Save & Exit" with mnemonic 'x' becomes "Save && E&xit". A mnemonic missing from the label
    // adds no marker.
    s.replace("&", "&&");
    if (item->mnemonic) {
        int at = s.indexOf(QChar(item->mnemonic), 0, Qt::CaseInsensitive);
        if (at >= 0)
            s.insert(at, '&');
    }
    return s;
}
