// relaysim's control channel: a Unix stream socket on which tests act as
// the world around the chip and look inside it.  One command a line, one
// answer a line, "ok ..." or "error ...".  Numbers are hexadecimal.
//
//   reset user|debug     an outside reset of every core, running or stopped
//   start                goes on the cores a notify 5 armed
//   silent on|off        requests are read and dropped unanswered
//   close                closes every client connection
//   event                sends every client an event message
//   dump regs            the core registers of core 0 as name=value
//   dump p|x|y A N       N memory words from address A
//   poke p|x|y A W...    writes words from address A
//   ccdump p|x|y A N     N words of converter 0's memory from address A
//   set NAME V           sets a core register
//   state                what the server knows of core 0
//   trace on|off         starts or stops recording requests
//   trace                the requests recorded since, separated by "; "
//   quit                 ends the server
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "kernel/dev_access.h"
#include "kernel/mem_space.h"
#include "platform/relay/relaysim.h"
#include "platform/tcp_link.h"

namespace {

constexpr size_t line_limit = 4096;

// The core registers in the Relay's numbering (0-45).
constexpr const char *core_reg_names[] = {
    "a0", "a1", "a2", "b0", "b1", "b2", "la", "lc", "m0", "m1", "m2", "m3",
    "m4", "m5", "m6", "m7", "n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7",
    "omr", "r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "sp", "sr", "ssh",
    "ssl", "x0", "x1", "y0", "y1", "ep", "sz", "sc", "vba", "pc",
};
// Catches a name left out or added, but not two names swapped.
static_assert(std::size(core_reg_names) == 46);

// At least six digits, padded with zeros: 0x1F gives 00001F. A value above 24 bits prints in full,
// with up to eight digits.
std::string hex(uint32_t v)
{
    char text[16];
    snprintf(text, sizeof text, "%06X", v);
    return text;
}

// Eight characters at most keep the digits within 32 bits. strtoul also takes a 0x prefix, which
// counts towards the eight. Anything left after the number fails, as in 12G, and *value is then
// untouched.
bool parse_hex(const std::string &text, uint32_t *value)
{
    if (text.empty() || text.size() > 8)
        return false;
    char *end = nullptr;
    unsigned long v = strtoul(text.c_str(), &end, 16);
    if (*end)
        return false;
    *value = uint32_t(v);
    return true;
}

bool parse_space(const std::string &text, int32_t *space)
{
    if (text == "p")
        *space = space_p;
    else if (text == "x")
        *space = space_x;
    else if (text == "y")
        *space = space_y;
    else
        return false;
    return true;
}

// An empty list gives an empty string, so a dump of zero words answers "ok " with nothing after
// the blank.
std::string join(const std::vector<std::string> &items, const char *between)
{
    std::string out;
    for (const std::string &i : items)
        out += (out.empty() ? "" : between) + i;
    return out;
}

// Reads the chip member of core 0. Anything but the exact two-word "dump regs" is taken as the
// memory form and has to pass its checks.
std::string dump(relaysim_server &s, const std::vector<std::string> &w)
{
    dogwood_chip &chip = s.cores[0]->chip;
    std::vector<std::string> items;
    if (w.size() == 2 && w[1] == "regs") {
        for (const char *name : core_reg_names) {
            uint32_t v = 0;
            if (!dogwood_chip_reg(chip, name, &v))
                return std::string("error no register ") + name;
            items.push_back(std::string(name) + "=" + hex(v));
        }
        return "ok " + join(items, " ");
    }
    int32_t space = 0;
    uint32_t address = 0, count = 0;
    if (w.size() != 4 || !parse_space(w[1], &space) || !parse_hex(w[2], &address) ||
        !parse_hex(w[3], &count) || count > 0x10000)
        return "error usage: dump regs | dump p|x|y address count";
    // Addresses wrap at 16 bits: "dump x FFFF 2" reads FFFF and then 0000. The count limit of
    // 0x10000 allows one full round of the space at most.
    for (uint32_t i = 0; i < count; i++) {
        // The read is given room for two words; the answer shows only the first.
        uint32_t word[2] = {0, 0};
        dev_mem_read(chip.dev, space, (address + i) & 0xFFFF, word);
        items.push_back(hex(word[0]));
    }
    return "ok " + join(items, " ");
}

std::string cc_dump(relaysim_server &s, const std::vector<std::string> &w)
{
    // The position of a letter here is the index of its memory in s.cc.mem, not one of the space_
    // constants used for the chip.
    static const char *const names[] = {"p", "x", "y"};
    uint32_t address = 0, count = 0;
    int space = -1;
    // With a word count other than 4 the loop does not run and space stays -1, so the check below
    // stops before it touches w[2] or w[3].
    for (int i = 0; i < 3 && w.size() == 4; i++)
        if (w[1] == names[i])
            space = i;
    // Unlike dump, the range does not wrap: from the last address a count of 1 is accepted and 2
    // refused. Comparing count with the words left, once address is known to be in range, avoids a
    // sum that could overflow.
    if (space < 0 || !parse_hex(w[2], &address) || !parse_hex(w[3], &count) ||
        address >= relay_cc_words || count > relay_cc_words - address)
        return "error usage: ccdump p|x|y address count";
    std::vector<std::string> items;
    for (uint32_t i = 0; i < count; i++)
        items.push_back(hex(s.cc.mem[space][address + i]));
    return "ok " + join(items, " ");
}

std::string poke(relaysim_server &s, const std::vector<std::string> &w)
{
    int32_t space = 0;
    uint32_t address = 0;
    if (w.size() < 4 || !parse_space(w[1], &space) || !parse_hex(w[2], &address))
        return "error usage: poke p|x|y address word...";
    // All words are parsed before the first is written, so a bad one leaves the memory unchanged.
    std::vector<uint32_t> words;
    for (size_t i = 3; i < w.size(); i++) {
        uint32_t v = 0;
        if (!parse_hex(w[i], &v))
            return "error bad word " + w[i];
        words.push_back(v);
    }
    for (size_t i = 0; i < words.size(); i++) {
        // The second word is always written as zero, and the address wraps at 16 bits as in dump.
        const uint32_t word[2] = {words[i], 0};
        dev_mem_write(s.cores[0]->chip.dev, space, (address + uint32_t(i)) & 0xFFFF, word);
    }
    return "ok";
}

// Reports core 0 as the server has it recorded, without asking the driver and without clearing any
// flag. The notes are written in decimal, unlike the hexadecimal of the dumps.
std::string state(const relaysim_server &s)
{
    const relaysim_core &c = *s.cores[0];
    std::vector<std::string> notes;
    for (uint32_t n : c.notes)
        notes.push_back(std::to_string(n));
    std::ostringstream o;
    // clients counts list entries, and a dropped client keeps its entry until the loop's turn
    // ends, so a state sent right behind a close can still count it.
    o << "ok mode=" << c.mode << " running=" << c.running << " armed=" << c.armed
      << " clock=" << c.clock << " stopped=" << int(c.stopped_self) << " changed="
      << int(c.changed) << " reset=" << int(c.outside_reset) << " notes=" << join(notes, ",")
      << " requests=" << s.requests << " clients=" << s.clients.size();
    return o.str();
}

// Splits at white space, so repeated blanks and a carriage return before the newline disappear; a
// blank line gives no words.
std::vector<std::string> words_of(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string item;
    while (in >> item)
        w.push_back(item);
    return w;
}

}  // namespace

// Runs one command and returns its answer without the newline, which relaysim_control_read adds.
// dump, ccdump, poke and set answer a wrong form with their own usage line; the other commands
// test their word count in the condition, so a wrong form falls through to "unknown command".
std::string relaysim_control(relaysim_server &s, const std::string &line)
{
    std::vector<std::string> w = words_of(line);
    if (w.empty())
        return "error empty command";
    const std::string &cmd = w[0];
    if (cmd == "reset" && w.size() == 2 && (w[1] == "user" || w[1] == "debug")) {
        relay_status r = relaysim_reset(s, w[1] == "debug", true);
        return r == relay_ok ? "ok" : std::string("error ") + relay_error_text(r);
    }
    if (cmd == "start" && w.size() == 1)
        return "ok " + std::to_string(relaysim_start_armed(s));
    if (cmd == "silent" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
        s.silent = w[1] == "on";
        return "ok";
    }
    if (cmd == "close" && w.size() == 1) {
        // This closes the connections but leaves the entries in s.clients, so the indexes
        // relaysim_run holds during its turn stay valid.
        relaysim_drop_clients(s);
        return "ok";
    }
    if (cmd == "event" && w.size() == 1) {
        // Sends the mode already recorded for core 0 and changes nothing on the core; only clients
        // that have greeted receive it.
        relaysim_send_event(s, 0, s.cores[0]->mode);
        return "ok";
    }
    if (cmd == "dump")
        return dump(s, w);
    if (cmd == "ccdump")
        return cc_dump(s, w);
    if (cmd == "poke")
        return poke(s, w);
    if (cmd == "set") {
        uint32_t v = 0;
        if (w.size() != 3 || !parse_hex(w[2], &v))
            return "error usage: set register value";
        return dogwood_chip_set_reg(s.cores[0]->chip, w[1].c_str(), v)
                   ? "ok"
                   : "error no register " + w[1];
    }
    if (cmd == "state" && w.size() == 1)
        return state(s);
    if (cmd == "trace" && w.size() == 1) {
        // Reading empties the list but leaves recording on, so two reads in a row do not repeat a
        // request.
        std::string out = "ok " + join(s.trace, "; ");
        s.trace.clear();
        return out;
    }
    if (cmd == "trace" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
        // Both on and off empty the list, so the trace has to be read before recording is switched
        // off.
        s.tracing = w[1] == "on";
        s.trace.clear();
        return "ok";
    }
    if (cmd == "quit" && w.size() == 1) {
        // Only sets the flag the loop tests at the start of a turn, so this answer is still sent.
        s.quit = true;
        return "ok";
    }
    return "error unknown command: " + line;
}

// Opens the listener without blocking, because relaysim_control_accept calls accept until it
// fails. s.control_listener is set only on success, which tells relaysim_control_close whether
// there is a socket to remove.
bool relaysim_control_open(relaysim_server &s, std::string *error)
{
    sockaddr_un at = {};
    at.sun_family = AF_UNIX;
    const std::string &path = s.options.control;
    if (path.size() >= sizeof at.sun_path) {
        *error = "control socket path too long: " + path;
        return false;
    }
    memcpy(at.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A socket file left at this path would make bind fail, even with no server behind it.
    unlink(path.c_str());
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0 ||
        listen(fd, 4) != 0) {
        if (fd >= 0)
            close(fd);
        *error = "cannot open the control socket " + path;
        return false;
    }
    s.control_listener = fd;
    return true;
}

void relaysim_control_close(relaysim_server &s)
{
    for (relaysim_control_conn &c : s.controls)
        if (c.fd >= 0)
            close(c.fd);
    s.controls.clear();
    // The path is unlinked only if this server opened it, so a failed open does not remove it
    // here.
    if (s.control_listener >= 0) {
        close(s.control_listener);
        unlink(s.options.control.c_str());
    }
    s.control_listener = -1;
}

// Takes every waiting connection; the loop ends when accept4 fails, normally because none is left.
void relaysim_control_accept(relaysim_server &s)
{
    for (;;) {
        int fd = accept4(s.control_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // Out of descriptors: both listeners rest rather than spin.
        if (fd < 0 && (errno == EMFILE || errno == ENFILE))
            s.accept_paused_until = tcp_now_ms() + 200;
        if (fd < 0)
            return;
        // Growing the list can move its entries, so relaysim_run accepts only after it has read
        // from the existing connections.
        s.controls.push_back({.fd = fd, .line = {}});
    }
}

// Reads until the socket has no more and answers each complete line in order. A closed connection
// is marked with fd -1 rather than erased, since the caller is walking s.controls by index;
// forget_dropped removes it later.
void relaysim_control_read(relaysim_server &s, size_t index)
{
    char buffer[1024];
    for (;;) {
        relaysim_control_conn &c = s.controls[index];
        if (c.fd < 0)
            return;
        size_t got = 0;
        tcp_result r = tcp_read_some(c.fd, reinterpret_cast<uint8_t *>(buffer), sizeof buffer, &got);
        if (r == tcp_would_block)
            return;
        // The peer closing its side ends up here too; a line without its newline is then discarded
        // unanswered.
        if (r != tcp_ok) {
            close(c.fd);
            c.fd = -1;
            return;
        }
        c.line.append(buffer, got);
        size_t end;
        // A read may hold part of a line or several: after "state", a newline and "qu", state is
        // answered and "qu" waits for the rest.
        while ((end = s.controls[index].line.find('\n')) != std::string::npos) {
            std::string line = s.controls[index].line.substr(0, end);
            s.controls[index].line.erase(0, end + 1);
            std::string answer = relaysim_control(s, line) + "\n";
            size_t sent = 0;
            int fd = s.controls[index].fd;
            // The wait for a slow reader, up to 5 s, holds up the whole loop, clients and running
            // cores included.
            if (tcp_send_all(fd, reinterpret_cast<const uint8_t *>(answer.data()), answer.size(),
                             tcp_now_ms() + 5000, &sent) != tcp_ok) {
                close(fd);
                s.controls[index].fd = -1;
                return;
            }
        }
        // Only the unfinished rest is measured, after the complete lines are gone; it bounds what
        // a peer that sends no newline can make the server keep.
        if (s.controls[index].line.size() > line_limit) {
            close(s.controls[index].fd);
            s.controls[index].fd = -1;
            return;
        }
    }
}
