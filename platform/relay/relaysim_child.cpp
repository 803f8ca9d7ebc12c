// Starting and ending relaysim as a child process.
#include "platform/relay/relaysim_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/tcp_link.h"

namespace {

// False while the file is missing, empty or holds a number outside 1 to 65535. *port is written
// once the file opens, even on failure (65536 stores 0), so only the result tells whether it
// counts. The server renames a finished file into place, so half a number is not seen.
bool read_port(const std::string &path, uint16_t *port)
{
    FILE *f = fopen(path.c_str(), "r");
    if (!f)
        return false;
    unsigned v = 0;
    bool ok = fscanf(f, "%u", &v) == 1 && v > 0 && v < 65536;
    fclose(f);
    *port = uint16_t(v);
    return ok;
}

int connect_control(const std::string &path)
{
    sockaddr_un at = {};
    at.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below includes.
    if (path.size() >= sizeof at.sun_path)
        return -1;
    memcpy(at.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// The folder can be removed only when empty, so both files go first. Clearing dir makes a second
// call do nothing, as it does for a child that was only attached to.
void remove_files(relaysim_child &c)
{
    if (c.dir.empty())
        return;
    unlink((c.dir + "/port").c_str());
    unlink((c.dir + "/control").c_str());
    rmdir(c.dir.c_str());
    c.dir.clear();
}

}  // namespace

bool relaysim_child_start(relaysim_child &c, const std::string &program,
                          const std::vector<std::string> &args, std::string *error,
                          const std::string &lib_path, int max_fds)
{
    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char dir[] = "/tmp/relaysimXXXXXX";
    if (!mkdtemp(dir)) {
        *error = "cannot make a folder for relaysim's files";
        return false;
    }
    c.dir = dir;
    std::vector<std::string> argv_text = {program, "--port", "0", "--port-file", c.dir + "/port",
                                          "--control", c.dir + "/control"};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers lead into the strings of argv_text, which must not change or go away before
    // execv. The list is made before the fork, so both processes hold it.
    std::vector<char *> argv;
    for (std::string &a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    c.pid = fork();
    if (c.pid < 0) {
        *error = "cannot fork";
        remove_files(c);
        return false;
    }
    if (c.pid == 0) {
        // The simulator's session lines are of no interest here.
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, 1);
        if (!lib_path.empty())
            setenv("RELAY_LIB_PATH", lib_path.c_str(), 1);
        // The limit survives execv, so it binds the program from its first instruction.
        if (max_fds > 0) {
            rlimit limit = {.rlim_cur = rlim_t(max_fds), .rlim_max = rlim_t(max_fds)};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent; the parent then finds the child ended before any port file appeared.
        _exit(127);
    }
    int64_t deadline = tcp_now_ms() + 30000;
    while (!read_port(c.dir + "/port", &c.port)) {
        int status = 0;
        if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
            // waitpid has already reaped the child, so its pid may be given to another process and
            // must not be signalled later.
            c.pid = -1;
            *error = program + " ended before it listened";
            remove_files(c);
            return false;
        }
        if (tcp_now_ms() > deadline) {
            *error = program + " did not listen within 30 s";
            relaysim_child_stop(c);
            return false;
        }
        usleep(10000);
    }
    // The server opens its control socket before it writes the port file, so a port that can be
    // read means the socket is there to connect to.
    c.control = connect_control(c.dir + "/control");
    if (c.control < 0) {
        *error = "cannot reach relaysim's control socket";
        relaysim_child_stop(c);
        return false;
    }
    return true;
}

// Sets neither pid nor dir. On a fresh relaysim_child, relaysim_child_stop then just closes the
// connection and returns -1, leaving the server running.
bool relaysim_child_attach(relaysim_child &c, const std::string &control_path)
{
    c.control = connect_control(control_path);
    return c.control >= 0;
}

std::string relaysim_child_command(relaysim_child &c, const std::string &line)
{
    std::string text = line + "\n";
    size_t sent = 0;
    // One deadline covers both sending the command and waiting for its answer.
    int64_t deadline = tcp_now_ms() + 10000;
    if (c.control < 0 ||
        tcp_send_all(c.control, reinterpret_cast<const uint8_t *>(text.data()), text.size(),
                     deadline, &sent) != tcp_ok)
        return "error control channel closed";
    std::string answer;
    char ch = 0;
    while (tcp_wait(c.control, false, deadline) == tcp_ok) {
        // Read byte by byte, so nothing after the newline is taken from the socket.
        ssize_t n = read(c.control, &ch, 1);
        if (n <= 0)
            return "error control channel closed";
        if (ch == '\n')
            return answer;
        answer += ch;
    }
    return "error no answer to " + line;
}

int relaysim_child_stop(relaysim_child &c)
{
    if (c.control >= 0)
        close(c.control);
    c.control = -1;
    int result = -1;
    if (c.pid > 0) {
        kill(c.pid, SIGTERM);
        int status = 0;
        int64_t deadline = tcp_now_ms() + 5000;
        pid_t got = 0;
        while ((got = waitpid(c.pid, &status, WNOHANG)) == 0 && tcp_now_ms() < deadline)
            usleep(5000);
        // Zero means the child was still running at the deadline. After SIGKILL the blocking wait
        // reaps it, and the result stays -1, as it does for a child that a signal ended.
        if (got == 0) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, &status, 0);
        } else if (got == c.pid && WIFEXITED(status)) {
            result = WEXITSTATUS(status);
        }
    }
    c.pid = -1;
    remove_files(c);
    return result;
}
