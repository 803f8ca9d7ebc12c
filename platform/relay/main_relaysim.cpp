// relaysim: the Relay stand-in, serving simulated dogwood chips on the
// loopback interface (see platform/relay/relaysim.h).
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "platform/headless.h"
#include "platform/relay/relaysim.h"

#ifndef DSP_PLUGIN_DIR
#define DSP_PLUGIN_DIR "."
#endif

namespace {

volatile int stop_requested = 0;

void on_signal(int)
{
    stop_requested = 1;
}

}  // namespace

int main(int argc, char **argv)
{
    const char *env = getenv("RELAY_LIB_PATH");
    relaysim_options o;
    bool help = false, version = false;
    std::string error;
    if (!relaysim_parse(argc, argv, env && *env ? env : DSP_PLUGIN_DIR, &o, &help, &version,
                        &error)) {
        fprintf(stderr, "relaysim: %s\n%s", error.c_str(), relaysim_usage);
        return 2;
    }
    if (help || version) {
        fputs(help ? relaysim_usage : relaysim_version_text, stdout);
        return 0;
    }
    // Without a terminal to talk to, the simulator's session lines go to
    // standard output.
    headless_install(true);
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    dogwood_chip_types_install();
    relaysim_server s;
    if (!relaysim_open(s, o, &error)) {
        fprintf(stderr, "relaysim: %s\n", error.c_str());
        relaysim_close(s);
        return 1;
    }
    printf("relaysim: listening on 127.0.0.1 port %u\n", unsigned(s.port));
    fflush(stdout);
    relaysim_run(s, &stop_requested);
    relaysim_close(s);
    return 0;
}
