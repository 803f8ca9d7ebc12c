// The Help item: starts the help viewer on the help page that the build
// puts beside the program, then opens the Session window and lists the
// commands there.
//
// The viewer is the program named by DSPSIM_HELP_VIEWER (xdg-open when it
// is not set), started with the page as its one argument and no shell in
// between, so that neither the setting nor the page's path is ever read
// as a command line.  It is not waited for; a kit event reaps it when it
// ends.  A missing page or a viewer that cannot start shows nothing.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/gui_exec.h"
#include "gui/gui_main.h"
#include "platform/install_path.h"
#include "platform/kit/kit_loop.h"

extern char **environ;

namespace {

std::vector<pid_t> viewers;   // started and not reaped yet
kit_event reap_event;

int reap_viewers(kit_event *ev)
{
    for (size_t i = 0; i < viewers.size();) {
        int status;
        pid_t r = waitpid(viewers[i], &status, WNOHANG);
        if (r == 0) {
            i++;
            continue;
        }
        viewers.erase(viewers.begin() + long(i));
    }
    if (!viewers.empty())
        kit_post(ev, 0, 50000000);
    return 1;
}

// The help page beside the program or in the installed share folder; ""
// when neither holds it.
std::string help_page_path()
{
    const char *page = gui_current_flavour()->help_page;
    return plat_installed_file(page ? page : "vevorev.html", PLAT_DATA);
}

void start_viewer()
{
    std::string page = help_page_path();
    if (page.empty() || access(page.c_str(), R_OK) != 0)
        return;
    const char *setting = getenv("DSPSIM_HELP_VIEWER");
    std::string viewer = setting && *setting ? setting : "xdg-open";
    std::vector<char *> argv = {viewer.data(), page.data(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, viewer.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return;
    viewers.push_back(pid);
    reap_event.callback = reap_viewers;
    if (!reap_event.pending)
        kit_post(&reap_event, 0, 50000000);
}

} // namespace

void gui_help_help()
{
    start_viewer();
    gui_execute_command("wsession");
    gui_execute_command("help");
}
