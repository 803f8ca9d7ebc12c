// A C breakpoint condition as the halt check evaluates it at every line
// start of a running device: {count > 100 && flag == 0} parsed once, then
// evaluated against the device's memory again and again (two reads, two
// comparisons, the truth test), with count changing between rounds so
// that both outcomes of && occur.  Prints evaluations per second and the
// heap allocations per evaluation, which must be none.  The rate is
// taken from the thread's processor time (one core), so that other work
// on the machine does not change it; the wall-clock rate is shown too.
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cdb/cdb_eval.h"
#include "cdb/cdb_parse.h"
#include "cdb/cdb_util.h"
#include "cdb/ops_program.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

// Every heap allocation of the process is counted (glibc's own allocator
// underneath).
extern "C" void *__libc_malloc(size_t size);
static unsigned long allocations;
extern "C" void *malloc(size_t size) {
    allocations++;
    return __libc_malloc(size);
}

namespace {

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool load_program(std::string &dir) {
    char name[] = "/tmp/bench_cdb_XXXXXX";
    if (!mkdtemp(name)) return false;
    dir = name;
    auto p = cops::make();
    fx::bytes b = cops::build(p);
    std::ofstream(dir + "/ops.cld", std::ios::binary)
        .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    cmd_run_line(0, ("load " + dir + "/ops.cld").c_str());
    dev_make_current(0);
    return true;
}

void set_count(uint32_t value) {
    char line[64];
    snprintf(line, sizeof line, "change x:$%x $%x", cops::at_count, value);
    cmd_run_line(0, line);
    dev_make_current(0);
}

} // namespace

int main(int argc, char **argv) {
    const long rounds = argc > 1 ? atol(argv[1]) : 2000;
    const long per_round = 1000;
    headless_install(false);
    if (dev_create(0, "dogwood-a") != 1 || dev_select(0) < 0) {
        fprintf(stderr, "cannot create the device\n");
        return 1;
    }
    std::string dir;
    if (!load_program(dir)) return 1;
    cdb_node *tree = cdb_parse_expr("{count > 100 && flag == 0}");
    if (!tree) {
        fprintf(stderr, "the condition does not parse\n");
        return 1;
    }
    long hits = 0, evaluations = 0;
    unsigned long allocs = 0;
    double seconds = 0, cpu = 0;
    for (long r = 0; r < rounds; r++) {
        set_count(r % 2 ? 50 : 150);
        const unsigned long before = allocations;
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_seconds();
        for (long k = 0; k < per_round; k++) {
            cdb_set_quiet(1);
            if (cdb_eval_tree(tree) == cdb_eval_done) hits += cdb_node_is_true(cdb_pop_node());
            cdb_set_quiet(0);
        }
        cpu += cpu_seconds() - cpu_start;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocs += allocations - before;
        evaluations += per_round;
    }
    cdb_free_tree(tree);
    std::string rm = "rm -rf " + dir;
    if (system(rm.c_str()) != 0) return 1;
    if (hits != evaluations / 2) {
        fprintf(stderr, "wrong outcomes: %ld true of %ld\n", hits, evaluations);
        return 1;
    }
    printf("C condition {count > 100 && flag == 0}: %ld evaluations in %.3f s of processor time "
           "(%.3f s wall clock)\n",
           evaluations, cpu, seconds);
    printf("  %.2f million evaluations per second on one core (goal: 1; %.2f by the wall clock), "
           "%.3f heap allocations per evaluation (goal: 0)\n",
           double(evaluations) / cpu / 1e6, double(evaluations) / seconds / 1e6,
           double(allocs) / double(evaluations));
    return allocs == 0 ? 0 : 1;
}
