// Headless start-up of dspsim (see sim_start.h).
#include "gui/sim_start.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gui/fe_output.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

// Runs every line of a command file; 0 when it cannot be opened.
static int run_command_file(const char *path)
{
    FILE *f = fopen(path, "r");
    if (!f)
        return 0;
    std::string line;
    int c;
    while (true) {
        line.clear();
        while ((c = fgetc(f)) != EOF && c != '\n')
            line += static_cast<char>(c);
        if (c == EOF && line.empty())
            break;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        cmd_run_line(cur_dev_num, line.c_str());
        if (c == EOF)
            break;
    }
    fclose(f);
    return 1;
}

int sim_headless_main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    headless_install(true);
    gui_active = 0;
    if (!dev_create(0, sim_default_type)) {
        fprintf(stderr, "dspsim: cannot create device 0\n");
        return 1;
    }
    dev_select(0);
    gui_print_line(sim_banner, 1);
    if (argc > 1) {
        if (!run_command_file(argv[1])) {
            char msg[300];
            snprintf(msg, sizeof msg, "Cannot open command file %.255s", argv[1]);
            gui_report_error(msg);
            return 1;
        }
        return exit_code;
    }
    run_command_file("startup.cmd");
    std::string line;
    int c;
    while (true) {
        line.clear();
        while ((c = getchar()) != EOF && c != '\n')
            line += static_cast<char>(c);
        if (c == EOF && line.empty())
            break;
        cmd_run_line(cur_dev_num, line.c_str());
        if (c == EOF)
            break;
    }
    return exit_code;
}
