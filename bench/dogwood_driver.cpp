// Memory throughput of the dogwood core driver: x and p words written and
// read through libdogwoodcore.so on the simulated dogwood chip, with the
// host's callbacks straight to the TAP model and through libportprobe.so
// on its simulated parallel port.  Prints words per second for each; the
// direct path's goal is 50,000 x and 15,000 p words per second.
//
// Usage: bench_dogwood_driver [words]   (x words, 16 to 3072, default 3072;
// a sixth as many p words), each transfer timed in five rounds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/device.h"
#include "platform/headless.h"
#include "platform/jtag/dogwood_chip.h"
#include "platform/relay/relay_host.h"
#include "platform/relay/relay_plugin.h"
#include "plugins/cdrv.h"

namespace {

constexpr uint32_t block_bytes = 768;   // 256 p words, 384 x words per call

struct rates {
    double x_write, x_read, p_write, p_read;
};

// Words per second of `words` words moved through the slot in blocks,
// the best of five rounds (the machine may be shared, and other work only
// ever slows a round down).
template <typename F> double measure(uint32_t words, uint32_t bytes_per_word, F &&move)
{
    double best = 0;
    for (int round = 0; round < 5; round++) {
        auto t0 = std::chrono::steady_clock::now();
        uint32_t bytes = words * bytes_per_word;
        for (uint32_t at = 0; at < bytes; at += block_bytes) {
            uint32_t n = bytes - at < block_bytes ? bytes - at : block_bytes;
            if (move(at / bytes_per_word, n) != relay_ok) {
                printf("transfer failed\n");
                exit(1);
            }
        }
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (t > 0 && words / t > best)
            best = words / t;
    }
    return best;
}

bool run(const cdrv_ops &ops, relay_jtag_path path, uint32_t x_words, rates *r)
{
    dogwood_chip chip;
    jtag_chain chain;
    relay_host host;
    std::string error;
    if (!dogwood_chip_open(chip, &error)) {
        printf("%s\n", error.c_str());
        return false;
    }
    dogwood_chip_attach(chain, chip);
    relay_host_place(host, 1, &chain);
    if (path == relay_jtag_portprobe &&
        !relay_host_use_portprobe(host, DSP_PLUGIN_DIR "/libportprobe.so", &error)) {
        printf("%s\n", error.c_str());
        return false;
    }
    relay_host_activate(&host);
    ops.cdrv_bind_host(relay_host_record());
    relay_core_mode mode;
    ops.cdrv_enter_debug(0, 0);
    if (ops.cdrv_get_state(0, &mode) != relay_ok || mode != relay_mode_debug) {
        printf("the chip is not in debug mode\n");
        return false;
    }
    uint32_t p_words = x_words / 6;   // p:$0-$1FF at most
    std::vector<uint8_t> data(x_words * 2), back(x_words * 2);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = uint8_t(i * 7 + 3);
    // x from $100, p from $0: the chip's internal RAM.
    r->x_write = measure(x_words, 2, [&](uint32_t word, uint32_t n) {
        return ops.cdrv_write_memory(0, cdrv_space_x, 2, 0x100 + word, n, &data[word * 2]);
    });
    r->x_read = measure(x_words, 2, [&](uint32_t word, uint32_t n) {
        return ops.cdrv_read_memory(0, cdrv_space_x, 2, 0x100 + word, n, &back[word * 2]);
    });
    bool same = data == back;
    if (!same)
        printf("x words read back differ from those written\n");
    r->p_write = measure(p_words, 3, [&](uint32_t word, uint32_t n) {
        return ops.cdrv_write_memory(0, cdrv_space_p, 3, word, n, &data[word * 3]);
    });
    r->p_read = measure(p_words, 3, [&](uint32_t word, uint32_t n) {
        return ops.cdrv_read_memory(0, cdrv_space_p, 3, word, n, &back[word * 3]);
    });
    if (memcmp(data.data(), back.data(), p_words * 3) != 0) {
        printf("p words read back differ from those written\n");
        same = false;
    }
    relay_host_activate(nullptr);
    relay_host_close(host);
    dogwood_chip_close(chip);
    return same;
}

}  // namespace

int main(int argc, char **argv)
{
    headless_install(false);
    uint32_t words = argc > 1 ? uint32_t(strtoul(argv[1], nullptr, 0)) : 3072;
    if (words < 16 || words > 3072)
        words = 3072;
    relay_plugin plugin;
    std::string error;
    const cdrv_record *record = nullptr;
    if (relay_plugin_open(plugin, DSP_PLUGIN_DIR "/libdogwoodcore.so", &error))
        record = relay_plugin_record(plugin, "dogwoodcore", cdrv_type_dogwood, &error);
    if (!record) {
        printf("%s\n", error.c_str());
        return 1;
    }
    bool ok = true;
    for (relay_jtag_path path : {relay_jtag_direct, relay_jtag_portprobe}) {
        rates r = {};
        ok = run(record->ops, path, words, &r) && ok;
        printf("%-9s x write %8.0f  x read %8.0f  p write %8.0f  p read %8.0f  words/s\n",
               path == relay_jtag_direct ? "direct" : "portprobe", r.x_write, r.x_read,
               r.p_write, r.p_read);
        if (path == relay_jtag_direct)
            printf("          goal: 50000 x and 15000 p words/s: %s\n",
                   r.x_write >= 50000 && r.x_read >= 50000 && r.p_write >= 15000 &&
                           r.p_read >= 15000
                       ? "met"
                       : "NOT MET");
    }
    relay_plugin_close(plugin);
    dev_delete_all();
    return ok ? 0 : 1;
}
