// relaysim's command line.
#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

#include "platform/relay/relaysim.h"
#include "platform/tcp_link.h"

// Turns relaysim's command line into a relaysim_options value, and holds the help and version
// texts. relaysim_parse starts from default options and walks the arguments once; an option that
// takes a value consumes the argument after it. parse_number and parse_chain read the numeric
// values, and the first bad argument ends the parse with false and a message in *error. Rules that
// join the chain with the JTAG path are checked after the walk, so the order of those two options
// does not matter.
const char relaysim_usage[] =
    "usage: relaysim [options]\n"
    "  --port N          TCP port on 127.0.0.1 (default 41475; 0: any free port)\n"
    "  --port-file F     write the port taken to F\n"
    "  --listen A        address to listen on: loopback only (127.0.0.1, localhost)\n"
    "  --control S       control socket (a Unix socket path) for tests\n"
    "  --chain T[,T...]  core types of converter 0: 2 one dogwood core (default),\n"
    "                    2,2[,2...] up to 8 dogwood chips on one scan chain,\n"
    "                    11,12 the dual-core chip's DSP and MCU cores\n"
    "  --type T          simulated chip type (default dogwood-a)\n"
    "  --jtag P          direct, or portprobe (libportprobe.so on a simulated port)\n"
    "  --converter on|off  converter 0's own memories and Emport sequence (default on)\n"
    "  --lockstep N      a running core runs N instructions at each scan the client's\n"
    "                    requests make, and only then: runs repeat exactly\n"
    "  --max-clients N   client connections served at once (default 64)\n"
    "  --client-timeout S  a client that leaves a request half sent or its replies\n"
    "                    unread for S seconds is dropped (default 10)\n"
    "  --help            this text;  --version  the version\n"
    "plug-ins are loaded from RELAY_LIB_PATH (default the build's plug-in folder)\n";

const char relaysim_version_text[] = "relaysim, a Relay stand-in: protocol version 4.3\n";

namespace {

// Reads a decimal number from 0 to max. *value is written only on success, so with a max of 65535
// the text "65536" returns false and leaves it as it was.
bool parse_number(const char *text, uint32_t max, uint32_t *value)
{
    // strtoul takes an empty text as 0 and stops at its end, which the test on *end would let
    // through.
    if (!*text)
        return false;
    char *end = nullptr;
    unsigned long v = strtoul(text, &end, 10);
    // Trailing characters leave *end nonzero, so "80x" is refused. strtoul accepts a minus sign
    // and negates the result as unsigned, so "-0" would pass without the sign test. A number too
    // big for unsigned long comes back as ULONG_MAX and fails the range test.
    if (*end || text[0] == '-' || v > max)
        return false;
    *value = uint32_t(v);
    return true;
}

// Splits at commas: "2,2" gives {2, 2}. An empty item fails in parse_number, so "", "2," and
// "2,,2" are refused, and success means at least one entry. On failure the items read so far stay
// in *chain.
bool parse_chain(const char *text, std::vector<uint32_t> *chain)
{
    chain->clear();
    std::string list = text;
    size_t at = 0;
    for (;;) {
        size_t comma = list.find(',', at);
        // With no further comma the count is npos, which makes substr take the rest of the text.
        std::string item = list.substr(at, comma == std::string::npos ? comma : comma - at);
        uint32_t type = 0;
        if (!parse_number(item.c_str(), 0xFFFF, &type))
            return false;
        chain->push_back(type);
        if (comma == std::string::npos)
            return true;
        at = comma + 1;
    }
}

}  // namespace

// Returns true with *help or *version set when the caller should print a text instead of serving.
// *error is written only on failure; *o may then hold the options read before the bad one. When an
// option is repeated, the later value replaces the earlier.
bool relaysim_parse(int argc, const char *const *argv, const std::string &default_lib_path,
                    relaysim_options *o, bool *help, bool *version, std::string *error)
{
    *o = relaysim_options{};
    o->lib_path = default_lib_path;
    *help = false;
    *version = false;
    // A new option that takes a value needs both an entry here and a branch below: without the
    // entry it is refused before its branch is reached.
    static const char *const with_value[] = {
        "--port", "--port-file", "--listen", "--control", "--chain", "--type",
        "--lockstep", "--converter", "--jtag", "--max-clients", "--client-timeout",
    };
    for (int i = 1; i < argc; i++) {
        const char *opt = argv[i];
        if (!strcmp(opt, "--help") || !strcmp(opt, "-h")) {
            *help = true;
            // Returns at once, so later arguments and the chain rules are not looked at.
            return true;
        }
        if (!strcmp(opt, "--version")) {
            *version = true;
            return true;
        }
        bool known = false;
        for (const char *name : with_value)
            known = known || !strcmp(opt, name);
        if (!known) {
            *error = std::string("unknown option ") + opt;
            return false;
        }
        if (i + 1 >= argc) {
            *error = std::string("missing value of ") + opt;
            return false;
        }
        // The next argument is taken whatever it looks like: "--port --help" is a bad port, not a
        // request for help.
        const char *value = argv[++i];
        uint32_t n = 0;
        if (!strcmp(opt, "--port")) {
            if (!parse_number(value, 65535, &n)) {
                *error = std::string("bad port ") + value;
                return false;
            }
            o->port = uint16_t(n);
        } else if (!strcmp(opt, "--port-file")) {
            o->port_file = value;
        } else if (!strcmp(opt, "--listen")) {
            // The protocol is unauthenticated: only this machine may reach it.
            uint32_t address = 0;
            if (!tcp_resolve_ipv4(value, &address) || address != htonl(0x7F000001)) {
                *error = std::string("listens on loopback (127.0.0.1) only, not ") + value;
                return false;
            }
        } else if (!strcmp(opt, "--control")) {
            o->control = value;
        } else if (!strcmp(opt, "--chain")) {
            if (!parse_chain(value, &o->chain)) {
                *error = std::string("bad chain ") + value;
                return false;
            }
        } else if (!strcmp(opt, "--type")) {
            if (!dogwood_chip_idcode_of(value)) {
                *error = std::string("unknown chip type ") + value;
                return false;
            }
            o->type = value;
        } else if (!strcmp(opt, "--lockstep")) {
            // Zero is refused because a lockstep field of 0 means the mode is off, as
            // serve_get_status tests it.
            if (!parse_number(value, 1000000, &n) || n == 0) {
                *error = std::string("bad lock-step count ") + value;
                return false;
            }
            o->lockstep = n;
        } else if (!strcmp(opt, "--max-clients")) {
            if (!parse_number(value, 4096, &n) || n == 0) {
                *error = std::string("bad client count ") + value + " (1 to 4096)";
                return false;
            }
            o->max_clients = n;
        } else if (!strcmp(opt, "--client-timeout")) {
            if (!parse_number(value, 86400, &n) || n == 0) {
                *error = std::string("bad client time-out ") + value + " (1 to 86400 seconds)";
                return false;
            }
            o->client_timeout_s = n;
        } else if (!strcmp(opt, "--converter")) {
            if (strcmp(value, "on") && strcmp(value, "off")) {
                *error = std::string("bad converter setting ") + value + " (on or off)";
                return false;
            }
            o->converter = !strcmp(value, "on");
        } else if (!strcmp(opt, "--jtag")) {
            if (!strcmp(value, "direct"))
                o->jtag = relay_jtag_direct;
            else if (!strcmp(value, "portprobe"))
                o->jtag = relay_jtag_portprobe;
            else {
                *error = std::string("bad JTAG path ") + value + " (direct or portprobe)";
                return false;
            }
        } else {
            *error = std::string("unknown option ") + opt;
            return false;
        }
    }
    // Dogwood chips share one scan chain, the first nearest TDO; the
    // dual-core chip is its two cores, on the direct path.
    const std::vector<uint32_t> dual = {cdrv_type_dual_dsp, cdrv_type_dual_mcu};
    bool dogwood = o->chain.size() <= relaysim_dogwood_max;
    for (uint32_t type : o->chain)
        dogwood = dogwood && type == cdrv_type_dogwood;
    // The vectors are compared in order, so the two dual-core types are accepted only with the DSP
    // core first.
    if (!dogwood && o->chain != dual) {
        *error = "serves 1 to 8 dogwood cores (--chain 2 or 2,2...) or the dual-core chip "
                 "(--chain 11,12)";
        return false;
    }
    if (o->chain == dual && o->jtag != relay_jtag_direct) {
        *error = "serves the dual-core chip on the direct path only";
        return false;
    }
    return true;
}
