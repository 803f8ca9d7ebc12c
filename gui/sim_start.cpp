// Headless start-up of dspsim (see sim_start.h).
#include "gui/sim_start.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/run_cmd.h"
#include "fe/fe_output.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_macro.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

// Macro polling with run polling: every macro line that starts a run is
// followed by the run polling until the run ends.
static void sim_macro_run_all() {
    cmd_macro_run_all(run_poll_until_stopped);
}

// Starts a command file as a macro file and runs it to its end; 0 when
// it cannot be opened (the error has been reported).
static int run_command_file(const char *name) {
    char path[cmd_macro_path_max + 8];
    devlink->path_find(name, ".cmd", path, sizeof path);
    if (!cmd_macro_push(path)) return 0;
    sim_macro_run_all();
    return 1;
}

// Runs a line typed on standard input: checked first, run when it passes.
static void run_typed_line(const char *line) {
    if (!cmd_dispatch(line)) {
        gui_echo_line(line, 0);
        if (cmd_error_msg) gui_report_error(cmd_error_msg);
        return;
    }
    cmd_history_add(line);
    user_break_flag = 0;
    user_break_asked = 0;
    if (cur_dev_state) cur_dev_state->user_break = 0;
    cmd_run_line(cur_dev_num, line);
    run_poll_until_stopped();
    sim_macro_run_all();
}

static const sim_line_editor *line_editor;

void sim_use_line_editor(const sim_line_editor *editor) {
    line_editor = editor;
}

// Typed lines at a terminal: the editor shows the prompt and the line as it
// is typed, so the session keeps its echo without printing it; answers to
// questions are read through the editor too.
static void run_terminal() {
    static headless_terminal terminal;
    terminal.read_line = line_editor->read_line;
    headless_use_terminal(&terminal);
    std::string line;
    for (;;) {
        cmd_prompt();
        std::string prompt = std::string(gui_prompt_text) + " ";
        if (!line_editor->read_line(prompt.c_str(), &line)) break;
        if (line.find_first_not_of(" \t") == std::string::npos) {
            // Enter alone runs the last command again, shown as it runs.
            if (cmd_history[0][0]) run_typed_line(cmd_history[0]);
            continue;
        }
        line_editor->remember(line.c_str());
        if (line.size() > 255) {
            gui_report_error("Command line too long (255 characters at most)");
            continue;
        }
        headless_skip_echo(line);
        run_typed_line(line.c_str());
        headless_skip_echo(std::string());
    }
}

int sim_headless_main(int argc, char **argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    headless_install(true);
    headless_answers_from(stdin);
    headless_catch_interrupt("dspsim");
    gui_active = 0;
    if (!dev_create(0, sim_default_type)) {
        fprintf(stderr, "dspsim: cannot create device 0\n");
        return 1;
    }
    dev_select(0);
    gui_print_line(sim_banner, 1);
    if (argc > 1) {
        if (!run_command_file(argv[1])) return 1;
        return quit_on_error ? exit_code : 0;
    }
    char startup[cmd_macro_path_max + 8];
    if (devlink->path_find("startup", ".cmd", startup, sizeof startup)) run_command_file(startup);
    if (line_editor) {
        run_terminal();
        return quit_on_error ? exit_code : 0;
    }
    std::string line;
    int c;
    while (true) {
        line.clear();
        while ((c = getchar()) != EOF && c != '\n')
            line += static_cast<char>(c);
        if (c == EOF && line.empty()) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 255) {
            gui_report_error("Command line too long (255 characters at most)");
        } else {
            run_typed_line(line.c_str());
        }
        if (c == EOF) break;
    }
    return quit_on_error ? exit_code : 0;
}
