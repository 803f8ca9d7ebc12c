// Memory throughput through the whole Relay path: the target adapter and
// the Relay client on one side of a loopback connection, relaysim with the
// dogwood core driver and the simulated chip on the other.  64K x words and
// 16K p words are written and then read in 256-word transfers (as the
// debugger's callers move them), cycling over the chip's internal RAM
// (x:$100-$8FF, p:$0-$1FF), through both JTAG paths of the server.  The
// direct path's goal is 20,000 x and 8,000 p words per second.
//
// Usage: bench_relay_throughput [x-words]   (default 65536; a quarter as
// many p words)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hwtarget/hw_adapter.h"
#include "platform/relay/relaysim_child.h"

namespace {

constexpr int chunk = 256;

struct region {
    uint32_t space, base, size;
};
constexpr region x_ram = {.space = 1, .base = 0x100, .size = 0x800};
constexpr region p_ram = {.space = 0, .base = 0x000, .size = 0x200};

struct rates {
    double write, read;
    bool same;
};

uint32_t value_of(uint32_t i, uint32_t space)
{
    uint32_t v = i * 2654435761u >> 8;
    return space == 0 ? v & 0xFFFFFF : v & 0xFFFF;
}

// Words per second writing then reading `words` words over the region.
rates measure(const region &r, uint32_t words)
{
    rates out = {0, 0, true};
    std::vector<uint32_t> data(r.size), back(chunk);
    for (uint32_t i = 0; i < r.size; i++)
        data[i] = value_of(i, r.space);
    for (int pass = 0; pass < 2; pass++) {
        auto t0 = std::chrono::steady_clock::now();
        for (uint32_t done = 0; done < words; done += chunk) {
            uint32_t at = done % r.size;
            int result = pass == 0
                             ? hw_write_target_words(0, r.space, r.base + at, chunk, &data[at],
                                                     nullptr)
                             : hw_read_target_words(0, r.space, r.base + at, chunk, back.data(),
                                                    nullptr);
            if (result != hw_result_ok) {
                printf("transfer failed at word %u\n", done);
                out.same = false;
                return out;
            }
            for (int k = 0; pass == 1 && k < chunk; k++)
                out.same &= back[k] == data[at + k];
        }
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        (pass == 0 ? out.write : out.read) = t > 0 ? words / t : 0;
    }
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    uint32_t x_words = argc > 1 ? uint32_t(strtoul(argv[1], nullptr, 0)) : 65536;
    if (x_words < 1024 || x_words > 1u << 20)
        x_words = 65536;
    x_words -= x_words % chunk;
    uint32_t p_words = x_words / 4;
    bool ok = true;
    for (const char *path : {"direct", "portprobe"}) {
        relaysim_child sim;
        std::string error;
        if (!relaysim_child_start(sim, RELAYSIM_PATH, {"--jtag", path}, &error)) {
            printf("%s\n", error.c_str());
            return 1;
        }
        uint32_t slot = 0;
        if (relay_connect("127.0.0.1", sim.port, 30, &slot) != relay_ok) {
            printf("cannot connect to relaysim\n");
            relaysim_child_stop(sim);
            return 1;
        }
        hw_adapter_attach(slot);
        rates x = measure(x_ram, x_words);
        rates p = measure(p_ram, p_words);
        relay_disconnect(slot);
        relaysim_child_stop(sim);
        if (!x.same || !p.same) {
            printf("%s: words read back differ from those written\n", path);
            ok = false;
        }
        printf("%-9s %u x words: write %8.0f read %8.0f   %u p words: write %8.0f read %8.0f"
               "  words/s\n",
               path, x_words, x.write, x.read, p_words, p.write, p.read);
        if (std::string(path) == "direct")
            printf("          goal: 20000 x and 8000 p words/s: %s\n",
                   x.write >= 20000 && x.read >= 20000 && p.write >= 8000 && p.read >= 8000
                       ? "met"
                       : "NOT MET");
    }
    return ok ? 0 : 1;
}
