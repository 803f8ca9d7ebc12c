// tbdebugcon's start-up and read-execute loop.  Lines come from the
// running command file or from standard input; each is checked for every
// device its device list names (the check pass) and then run for each of
// them through the hardware line runner.  On a terminal the full screen
// (con_screen.h) shows the session and the line editor reads the lines;
// otherwise (a pipe, a file) the session goes to standard output and the
// lines come from standard input.
#include "console/con_main.h"
#include "console/con_screen.h"

#include <poll.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fe/fe_output.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_stop.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_macro.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"
#include "profiler/prof.h"

const char con_usage[] =
    "usage: tbdebugcon [-d ADDRESS] [command-file]\n"
    "  -d ADDRESS   the Relay: LOCAL: (this machine, the default) or\n"
    "               SERVER:host[:port] (port 41475 when none is given)\n"
    "  command-file run first (default: startup.cmd where the path finds it)\n"
    "  --help       this text;  --version  the version\n";

con_args con_parse_args(int argc, char **argv) {
    con_args a = {.relay = con_default_relay, .file = nullptr, .ask = con_ask_run, .bad = nullptr};
    int n = argc - 1;
    if (n >= 1 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        a.ask = con_ask_help;
    } else if (n >= 1 && !strcmp(argv[1], "--version")) {
        a.ask = con_ask_version;
    } else if (n >= 1 && argv[1][0] == '-' && argv[1][1] && strcmp(argv[1], "-d") != 0) {
        a.ask = con_ask_unknown;
        a.bad = argv[1];
    } else if (n == 1 && !strcmp(argv[1], "-d")) {
        a.ask = con_ask_unknown;
        a.bad = "-d";
    } else if (n == 1) {
        a.file = argv[1];
    } else if (n >= 2 && strcmp(argv[1], "-d") == 0) {
        a.relay = argv[2];
        if (n == 3) a.file = argv[3];
    }
    return a;
}

namespace {

bool full_screen; // the terminal's full screen, not the line mode

void refuse_running() {
    gui_report_error("Device is not in debug mode");
}

void run_for(int dev, const cmd_row *row, const char *line) {
    if (!row->while_running && dev_debugs[dev] && dev_debugs[dev]->running)
        refuse_running();
    else
        hw_dispatch_command(dev, line);
}

// Device 0 at start-up: prepared and asked whether its core is stopped.
// A core that does not say is left in an unknown state, asked again at the
// next command.
void check_default_device() {
    if (!hw_reset_device(0) || !hw_learn_state(0))
        gui_report_error("Unable to communicate with default target device");
}

void say_line(const char *line) {
    fputs(line, stdout);
    fputc('\n', stdout);
}

// A line typed at the prompt: checked, then run when it passes.
void run_typed(const char *line) {
    if (!cmd_dispatch(line, 1)) {
        gui_echo_line(line, 0);
        if (cmd_error_msg && *cmd_error_msg) gui_report_error(cmd_error_msg);
        cmd_tok->dev_count = 0;
        return;
    }
    user_break_flag = 0;
    user_break_asked = 0;
    if (cur_dev_state) cur_dev_state->user_break = 0;
    con_run_checked(line);
}

void run_macro_lines() {
    char line[cmd_text_max];
    while (cmd_macro_depth) {
        if (!cmd_macro_next(cur_dev_num, line, sizeof line)) continue;
        if (!cmd_macro_depth) break;
        con_run_checked(line);
    }
}

// While devices run, serves them between short looks at standard input
// (unbuffered, so that poll() sees every byte not yet read).
void serve_until_input() {
    while (hw_service_pass() > 0) {
        pollfd p = {.fd = 0, .events = POLLIN, .revents = 0};
        if (poll(&p, 1, 10) != 0) return;
    }
}

bool read_line(std::string *line) {
    line->clear();
    serve_until_input();
    int c;
    while ((c = getchar()) != EOF && c != '\n')
        *line += static_cast<char>(c);
    if (c == EOF && line->empty()) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

} // namespace

void con_run_checked(const char *line) {
    cmd_tokens *t = cmd_tok;
    if (!t->run_line || t->kinds[1] != 'c') {
        t->dev_count = 0;
        hw_dispatch_command(cur_dev_num, line);
        return;
    }
    const cmd_row *row = cmd_table[t->values[1].first];
    char run[cmd_text_max];
    snprintf(run, sizeof run, "%s", t->run_line);
    int count = t->dev_count;
    int devs[cmd_dev_list_max];
    memcpy(devs, t->devs, sizeof devs);
    if (row->dev_list_mode == 0) {
        run_for(cur_dev_num, row, run);
    } else {
        int before = cur_dev_num;
        for (int i = 0; i < count; i++) {
            if (!hw_select_device(devs[i])) continue;
            // The line runner reads the list for its echo.
            t->dev_count = count;
            memcpy(t->devs, devs, sizeof devs);
            run_for(devs[i], row, run);
        }
        hw_select_device(before);
        if (full_screen && dev_debugs[before] &&
            (!dev_debugs[before]->running || dev_debugs[before]->view_mode == 0))
            con_show_device_session(before);
    }
    t->dev_count = 0;
}

int con_main(int argc, char **argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    con_args args = con_parse_args(argc, argv);
    switch (args.ask) {
    case con_ask_help: fputs(con_usage, stdout); return 0;
    case con_ask_version: printf("%s\n", con_banner); return 0;
    case con_ask_unknown:
        if (!strcmp(args.bad, "-d"))
            fprintf(stderr, "tbdebugcon: missing value of -d\n%s", con_usage);
        else
            fprintf(stderr, "tbdebugcon: unknown option %s\n%s", args.bad, con_usage);
        return 2;
    case con_ask_run: break;
    }
    prof_available = 0;
    hw_types_install();
    hw_cmd_table_install();
    cmd_run_line_install(hw_dispatch_command);
    if (!hw_connect_relay(args.relay)) {
        hw_say_open_failure(say_line);
        fflush(stdout);
        return 1;
    }
    full_screen = con_screen_wanted() && con_screen_install();
    if (full_screen) {
        // The key wait serves running devices between its looks at the
        // keyboard.
        con_poll_hook = hw_service_pass;
    } else {
        headless_install(true);
        headless_answers_from(stdin);
        headless_catch_interrupt("tbdebugcon");
    }
    gui_active = 0;
    fe_hardware_build = 1;
    dev_type_build_maps();
    if (!hw_create_device(0, con_default_type)) {
        fprintf(stderr, "tbdebugcon: cannot create device 0\n");
        return 1;
    }
    cur_dev_num = 0;
    dev_make_current(0);
    cur_dev_debug->running = 0;
    check_default_device();
    gui_print_line(con_banner, 1);
    char startup[cmd_macro_path_max + 8];
    if (args.file)
        hw_dispatch_command(0, args.file);
    else if (devlink->path_find("startup", ".cmd", startup, sizeof startup))
        hw_dispatch_command(0, startup);
    if (full_screen) {
        char typed[cmd_text_max];
        while (true) {
            run_macro_lines();
            // The line runner opens an output block for each device it
            // runs a line for; the screen shows the result now.
            gui_screen_repaint();
            // The editor returns only accepted lines, or 0 when the
            // terminal's input has ended.
            if (!cmd_line_editor(cur_dev_num, typed, sizeof typed)) break;
            con_run_checked(typed);
        }
        return hw_quit_run("quit");
    }
    std::string line;
    while (true) {
        run_macro_lines();
        printf("%d>", cur_dev_num);
        fflush(stdout);
        if (!read_line(&line)) break;
        if (line.size() > 255)
            gui_report_error("Command line too long (255 characters at most)");
        else
            run_typed(line.c_str());
    }
    putchar('\n');
    return hw_quit_run("quit");
}
