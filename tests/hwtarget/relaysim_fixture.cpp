/*
 * Runs relaysim as a child and reaches it two ways: protocol requests on the connected slot and
 * text commands on the child's control channel. start() fills in sim and slot, which the rest
 * builds on. The dump, poke and trace helpers all go through ctl(), which records a test failure
 * for a refused command but still returns to its caller.
 */
#include "relaysim_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/tcp_link.h"

void RelaysimTest::start(const std::vector<std::string> &args)
{
    std::string error;
    // The plug-ins of this build, whatever another test put in our
    // environment.
    ASSERT_TRUE(relaysim_child_start(sim, DSP_BINARY_DIR "/relaysim", args, &error,
                                     DSP_BINARY_DIR))
        << error;
    ASSERT_EQ(relay_connect("127.0.0.1", sim.port, 5, &slot), relay_ok);
    hw_adapter_attach(slot);
    ctl("trace on");
}

void RelaysimTest::TearDown()
{
    // Goes through every slot rather than just the fixture's own, so it also works when start()
    // gave up before setting slot, and client connections end before the child is stopped.
    for (uint32_t i = 0; i < relay_slot_count; i++)
        relay_disconnect(i);
    EXPECT_EQ(relaysim_child_stop(sim), 0) << "relaysim did not end cleanly";
}

std::string RelaysimTest::ctl(const std::string &line)
{
    std::string answer = relaysim_child_command(sim, line);
    EXPECT_EQ(answer.substr(0, 2), "ok") << line << ": " << answer;
    // The text starts after "ok" and a separator: "ok 12" gives "12", a bare "ok" gives an empty
    // string.
    return answer.size() > 3 ? answer.substr(3) : "";
}

std::vector<std::string> RelaysimTest::served()
{
    std::string text = ctl("trace");
    std::vector<std::string> lines;
    size_t at = 0;
    // The text itself never changes, so this condition only skips an empty trace; the break ends
    // the loop. For "a; b" the first turn takes "a" and moves to index 3, the second finds no
    // separator and takes the rest.
    while (!text.empty()) {
        size_t end = text.find("; ", at);
        lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    return lines;
}

uint32_t RelaysimTest::chip_reg(const std::string &name)
{
    std::istringstream in(ctl("dump regs"));
    std::string item;
    // The "=" belongs to the prefix so that r1 does not match an item such as r10=5.
    while (in >> item)
        if (item.rfind(name + "=", 0) == 0)
            return uint32_t(strtoul(item.c_str() + name.size() + 1, nullptr, 16));
    ADD_FAILURE() << "no register " << name << " in the dump";
    return 0xDEADBEEF;
}

std::vector<uint32_t> RelaysimTest::chip_mem(char space, uint32_t address, uint32_t count)
{
    char cmd[64];
    snprintf(cmd, sizeof cmd, "dump %c %X %X", space, address, count);
    std::istringstream in(ctl(cmd));
    std::vector<uint32_t> words;
    std::string item;
    while (in >> item)
        words.push_back(uint32_t(strtoul(item.c_str(), nullptr, 16)));
    return words;
}

void RelaysimTest::poke(char space, uint32_t address, std::initializer_list<uint32_t> words)
{
    char cmd[32];
    snprintf(cmd, sizeof cmd, "poke %c %X", space, address);
    // Copied before the loop reuses cmd for each word; poke('x', 0x100, {0x4000, 0}) sends "poke x
    // 100 4000 0".
    std::string line = cmd;
    for (uint32_t w : words) {
        snprintf(cmd, sizeof cmd, " %X", w);
        line += cmd;
    }
    ctl(line);
}

bool RelaysimTest::wait_stop()
{
    // A false result means either a failed poll, reported at once, or ten seconds without a stop;
    // callers cannot tell the two apart.
    int64_t deadline = tcp_now_ms() + 10000;
    while (tcp_now_ms() < deadline) {
        int stopped = 0;
        if (hw_relay_poll_stop(0, &stopped) != hw_result_ok)
            return false;
        if (stopped)
            return true;
        usleep(2000);
    }
    return false;
}
