// relaysim's command line: what it takes and what it refuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/relay/relaysim.h"

namespace {

// The outcome of one parse. The tests read o after a success and error after a refusal.
struct parsed {
    bool ok;
    relaysim_options o;
    std::string error;
};

// Runs the parser in this process, without starting relaysim. The help and version flags are
// received but not handed on, so those two options are tested by running the program instead.
parsed parse(std::vector<const char *> args)
{
    // Stands in for the program name that main() gets as its first argument, so the tests list
    // options only. No null pointer ends this array, which leaves the count as its only bound.
    args.insert(args.begin(), "relaysim");
    parsed p;
    bool help = false, version = false;
    p.ok = relaysim_parse(int(args.size()), args.data(), "/plugins", &p.o, &help, &version,
                          &p.error);
    return p;
}

TEST(RelaysimOptions, DefaultsAndValues)
{
    parsed p = parse({});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.o.port, 41475);
    EXPECT_EQ(p.o.chain, std::vector<uint32_t>{2});
    EXPECT_EQ(p.o.type, "dogwood-a");
    EXPECT_EQ(p.o.jtag, relay_jtag_direct);
    // The default is the directory that parse() passes in, not a constant of the parser.
    EXPECT_EQ(p.o.lib_path, "/plugins");
    // Zero can only come from the default, since "--lockstep 0" is refused on the command line.
    EXPECT_EQ(p.o.lockstep, 0u);

    p = parse({"--port", "0", "--port-file", "pf", "--listen", "127.0.0.1", "--jtag", "portprobe",
               "--type", "dogwood-b", "--chain", "2", "--control", "c.sock"});
    ASSERT_TRUE(p.ok) << p.error;
    // Port 0 is a valid value, while -1 and 65536 are among the refusals below.
    EXPECT_EQ(p.o.port, 0);
    EXPECT_EQ(p.o.port_file, "pf");
    EXPECT_EQ(p.o.jtag, relay_jtag_portprobe);
    EXPECT_EQ(p.o.type, "dogwood-b");
    EXPECT_EQ(p.o.control, "c.sock");
    EXPECT_TRUE(parse({"--listen", "localhost"}).ok);
    p = parse({"--chain", "11,12"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.o.chain, (std::vector<uint32_t>{11, 12}));
    // Dogwood chips daisy-chained, on either JTAG path.
    p = parse({"--chain", "2,2", "--jtag", "portprobe"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.o.chain, (std::vector<uint32_t>{2, 2}));
    // Eight cores is the longest chain accepted; the same list with a ninth is refused below.
    EXPECT_TRUE(parse({"--chain", "2,2,2,2,2,2,2,2"}).ok);
    p = parse({"--lockstep", "3"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.o.lockstep, 3u);
    // These options were not on the command line just parsed, so they must still equal the named
    // constants. Comparing with the constants lets the defaults change without touching this test.
    EXPECT_EQ(p.o.max_clients, relaysim_max_clients);
    EXPECT_EQ(p.o.client_timeout_s, relaysim_client_timeout_s);
    p = parse({"--max-clients", "3", "--client-timeout", "2"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.o.max_clients, 3u);
    EXPECT_EQ(p.o.client_timeout_s, 2u);
}

TEST(RelaysimOptions, Refusals)
{
    // Shared by the rows whose list is well formed but names a chain relaysim does not serve. "2,"
    // gets a different message because the list itself is malformed. "12,11" shows that the order
    // counts, and "2,11,12" that the two kinds of chip do not mix.
    const char *const chains =
        "serves 1 to 8 dogwood cores (--chain 2 or 2,2...) or the dual-core chip "
        "(--chain 11,12)";
    // Each row is compared with the whole message, so rewording an error in the parser means
    // changing its row here.
    const struct {
        std::vector<const char *> args;
        const char *error;
    } rows[] = {
        {{"--listen", "0.0.0.0"}, "listens on loopback (127.0.0.1) only, not 0.0.0.0"},
        {{"--listen", "10.1.2.3"}, "listens on loopback (127.0.0.1) only, not 10.1.2.3"},
        {{"--port", "65536"}, "bad port 65536"},
        {{"--port", "-1"}, "bad port -1"},
        {{"--port"}, "missing value of --port"},
        {{"--jtag", "usb"}, "bad JTAG path usb (direct or portprobe)"},
        {{"--lockstep", "0"}, "bad lock-step count 0"},
        {{"--lockstep", "x"}, "bad lock-step count x"},
        {{"--type", "cedar-x"}, "unknown chip type cedar-x"},
        {{"--chain", "2,"}, "bad chain 2,"},
        {{"--chain", "1"}, chains},
        {{"--chain", "2,2,2,2,2,2,2,2,2"}, chains},
        {{"--chain", "2,11"}, chains},
        {{"--chain", "2,11,12"}, chains},
        {{"--chain", "12,11"}, chains},
        {{"--chain", "10,11,12"}, chains},
        {{"--chain", "11,12", "--jtag", "portprobe"},
         "serves the dual-core chip on the direct path only"},
        {{"--verbose", "1"}, "unknown option --verbose"},
        // An unknown option is named as such, with or without a word after it.
        {{"--bogus"}, "unknown option --bogus"},
        {{"--port", "0", "-x"}, "unknown option -x"},
        {{"--max-clients", "0"}, "bad client count 0 (1 to 4096)"},
        {{"--client-timeout", "0"}, "bad client time-out 0 (1 to 86400 seconds)"},
    };
    // The checks in this loop do not end the test, so one run reports every row that differs.
    for (const auto &r : rows) {
        parsed p = parse(r.args);
        EXPECT_FALSE(p.ok) << r.error;
        EXPECT_EQ(p.error, r.error);
    }
}

// The program's own answers: the texts on the stream and the status that
// go with them.
TEST(RelaysimOptions, HelpVersionAndUnknownOptions)
{
    // Here out and err are only the beginnings of what the program prints, so the option list
    // after the usage line can change freely.
    const struct {
        const char *args;
        int status;
        const char *out, *err;
    } rows[] = {
        {"--help", 0, "usage: relaysim [options]", ""},
        {"--version", 0, "relaysim, a Relay stand-in: protocol version 4.3", ""},
        {"--bogus", 2, "", "relaysim: unknown option --bogus\nusage: relaysim"},
        {"--port 0 --bogus 1", 2, "", "relaysim: unknown option --bogus\nusage: relaysim"},
        {"--port", 2, "", "relaysim: missing value of --port\nusage: relaysim"},
    };
    for (const auto &r : rows) {
        // popen() hands back only standard output, so standard error goes to a file. The process
        // id in its name keeps test processes running side by side from sharing it, and the shell
        // empties it again for each row.
        std::string cmd = std::string(DSP_BINARY_DIR "/relaysim ") + r.args + " 2>/tmp/relaysim_err_" +
                          std::to_string(getpid());
        FILE *p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        size_t n;
        // Reads to the end of the stream before closing it, so the program cannot block on a full
        // pipe or lose output.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        // Waits for the command to end, so the error file is complete when it is opened below.
        int status = pclose(p);
        std::string errfile = "/tmp/relaysim_err_" + std::to_string(getpid());
        FILE *e = fopen(errfile.c_str(), "r");
        std::string err;
        // A file that could not be opened leaves err empty instead of passing a null stream to
        // fread().
        while (e && (n = fread(buf, 1, sizeof buf, e)) > 0)
            err.append(buf, n);
        if (e)
            fclose(e);
        // Removed ahead of the checks, because a failing ASSERT_TRUE returns at once and would
        // leave the file behind.
        unlink(errfile.c_str());
        // The exit status has a meaning only for a normal exit, not for a death by signal, so this
        // is settled before WEXITSTATUS is used.
        ASSERT_TRUE(WIFEXITED(status)) << r.args;
        EXPECT_EQ(WEXITSTATUS(status), r.status) << r.args;
        // With position 0, rfind() can match only at the very start, which makes it a prefix test:
        // 0 for a match, npos otherwise.
        EXPECT_EQ(out.rfind(r.out, 0), 0u) << r.args << ": " << out;
        EXPECT_EQ(err.rfind(r.err, 0), 0u) << r.args << ": " << err;
    }
}

}  // namespace
