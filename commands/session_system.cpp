// The system command: runs a command of the operating system through the
// shell ("/bin/sh -c", waiting for it) or, without a command, an
// interactive shell.  The form without "-c" waits for a key afterwards.
// A command longer than the command buffer (254 characters) is refused
// rather than cut.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/cmd_exec.h"
#include "commands/session_cmd.h"
#include "fe/fe_output.h"
#include "kernel/device.h"

namespace {

constexpr size_t system_command_max = 254;

const char *skip_blanks(const char *p) {
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

const char *skip_word(const char *p) {
    while (*p && *p != ' ' && *p != '\t')
        p++;
    return p;
}

// The note goes out once the screen is given back, so that a full-screen
// front end shows it above the shell.
int run_shell(const char *command, bool wait_key, const char *note = nullptr) {
    gui_screen_stop();
    if (note) gui_print_line(note);
    fflush(stdout);
    int rc = system(command);
    int err = errno;
    fflush(stdout);
    if (wait_key) {
        gui_print_line("Type return to continue:");
        gui_wait_any_key();
    }
    gui_screen_start();
    gui_show_device_session(cur_dev_num);
    if (rc == -1) {
        gui_print_line(strerror(err));
        return -1;
    }
    return 0;
}

int run_text(const char *text, bool wait_key) {
    size_t n = strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\n' ||
                     text[n - 1] == '\r'))
        n--;
    if (n > system_command_max) {
        gui_report_error("System command too long (254 characters at most)");
        return -1;
    }
    char command[system_command_max + 1];
    memcpy(command, text, n);
    command[n] = 0;
    return run_shell(command, wait_key);
}

} // namespace

const char *session_rest_of_line(const char *line, int words) {
    const char *p = skip_blanks(line);
    for (int i = 0; i < words; i++)
        p = skip_blanks(skip_word(p));
    return p;
}

int cmd_system_run(const char *) {
    const char *shell = getenv("SHELL");
    if (!shell || !*shell || strlen(shell) > system_command_max) shell = "/bin/sh";
    return run_shell(shell, false,
                     fe_hardware_build ? "To return to the Testbed program, type EXIT"
                                       : "To return to the simulator program, type EXIT");
}

int cmd_system_run_command(const char *line) {
    return run_text(session_rest_of_line(line, 1), true);
}

int cmd_system_run_c(const char *line) {
    return run_text(session_rest_of_line(line, 2), false);
}
