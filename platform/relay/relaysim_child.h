// relaysim started as a child process on an ephemeral loopback port, with
// its control channel connected: how tests and benchmarks get a Relay.
// The child is ended by its pid.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct relaysim_child {
    pid_t pid = -1;
    uint16_t port = 0;
    int control = -1;
    std::string dir;   // holds the port file and the control socket
};

// Starts `program` with --port 0, a port file and a control socket, and the
// extra arguments; waits (at most 30 s) for its port.  A `lib_path` sets
// the child's RELAY_LIB_PATH (none: the child inherits ours); `max_fds`
// above 0 limits the descriptors the child may hold.  False with a
// message; whatever was started is then ended.
bool relaysim_child_start(relaysim_child &c, const std::string &program,
                          const std::vector<std::string> &args, std::string *error,
                          const std::string &lib_path = "", int max_fds = 0);
// Connects to the control socket of a relaysim started elsewhere (its
// path), so that relaysim_child_command reaches it; false when it cannot.
bool relaysim_child_attach(relaysim_child &c, const std::string &control_path);
// One control command and its answer line (without the newline); an
// "error ..." line when the child does not answer within 10 s.
std::string relaysim_child_command(relaysim_child &c, const std::string &line);
// Ends the child (SIGTERM, then SIGKILL after 5 s) and removes its files.
// Its exit status, or -1 when it did not end by itself.
int relaysim_child_stop(relaysim_child &c);
