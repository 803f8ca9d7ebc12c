// The fuzz corpora replayed through the real loader: every seed of the
// libFuzzer targets (fuzz/), a deterministic set of their mutations, the
// hostile fixtures, and the files of any corpus directory found (the
// corpora that fuzz/run_fuzz.sh leaves in build/fuzz/corpus_*, and those
// named in DSP_FUZZ_CORPUS, colon-separated) are each loaded with the
// `load` command into a device of the simulator -- the path a user's file
// takes, debug information included -- in a child process that must finish
// every file within a time bound.  The fuzz targets load into a bounded
// fake machine; this is what catches a file that keeps the real one busy.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/load_cmd.h"
#include "fuzz_mutate.h"
#include "fuzz_targets.h"
#include "hostile_files.h"
#include "kernel/device.h"
#include "platform/headless.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned seconds_per_file = 10;  // generous: the sanitizer build is slow

struct corpus_file {
    std::string name;  // the extension picks the load's debug step
    fx::bytes bytes;
};

void add_mutations(std::vector<corpus_file> *out, const std::vector<fx::bytes> &seeds,
                   const char *ext, uint64_t seed, int n, bool text)
{
    fuzz_rng rng(fuzz_seed(0) * 16 + seed);
    for (size_t i = 0; i < seeds.size(); i++)
        out->push_back({"seed" + std::to_string(seed) + "_" + std::to_string(i) + ext, seeds[i]});
    for (int i = 0; i < n; i++)
        out->push_back({"mut" + std::to_string(seed) + "_" + std::to_string(i) + ext,
                        fuzz_mutate(seeds[rng.below(seeds.size())], rng, text)});
}

void add_directory(std::vector<corpus_file> *out, const fs::path &dir)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return;
    // A corpus file carries no extension: it is loaded under each.
    for (auto &e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file() || e.file_size() > (1u << 20))
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        fx::bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char *ext : {".cld", ".eld", ".lod"})
            out->push_back({dir.filename().string() + "_" + e.path().filename().string() + ext, b});
    }
}

std::vector<corpus_file> corpus()
{
    std::vector<corpus_file> c;
    const int n = fuzz_iterations(300);
    add_mutations(&c, fuzz::coff_seeds(), ".cld", 1, n, false);
    add_mutations(&c, fuzz::elf_seeds(), ".eld", 2, n, false);
    add_mutations(&c, fuzz::omf_seeds(), ".lod", 3, n, true);
    c.push_back({"hostile_omf.lod", hostile::omf_runaway()});
    c.push_back({"hostile_fill.cld", hostile::coff_fill(0xffffffff)});
    c.push_back({"hostile_memsz.eld", hostile::elf_memsz(0xffffffff)});
    const char *em = "_BLOCKDATA em 0 ffffffff 1\n_BLOCKDATA e1 0 55555555 70707\n_END\n";
    c.push_back({"hostile_em.lod", fx::bytes(em, em + strlen(em))});
    std::error_code ec;
    for (auto &e : fs::directory_iterator(fs::path(DSP_SOURCE_DIR) / "build" / "fuzz", ec))
        if (e.path().filename().string().rfind("corpus_", 0) == 0)
            add_directory(&c, e.path());
    if (const char *dirs = getenv("DSP_FUZZ_CORPUS")) {
        std::string s = dirs;
        for (size_t at = 0; at <= s.size();) {
            size_t colon = s.find(':', at);
            if (colon == std::string::npos)
                colon = s.size();
            if (colon > at)
                add_directory(&c, s.substr(at, colon - at));
            at = colon + 1;
        }
    }
    return c;
}

// In the child: loads every file in turn, telling the parent through the
// pipe which one it starts.  An alarm ends it when a file takes too long.
[[noreturn]] void replay(const fs::path &dir, const std::vector<corpus_file> &files, int out)
{
    headless_install(false);
    if (dev_create(0, "dogwood-a") != 1)
        _exit(3);
    dev_select(0);
    snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s/", dir.c_str());
    for (uint32_t i = 0; i < files.size(); i++) {
        if (write(out, &i, sizeof i) != sizeof i)
            _exit(4);
        alarm(seconds_per_file);
        cmd_load_program(files[i].name.c_str());
        alarm(0);
        headless_clear();
    }
    dev_delete_all();
    _exit(0);
}

} // namespace

TEST(CorpusReplay, EveryFileLoadsOrIsRefusedInTime)
{
    std::vector<corpus_file> files = corpus();
    std::string t = testing::TempDir() + "replayXXXXXX";
    fs::path dir = mkdtemp(t.data());
    for (auto &f : files)
        std::ofstream(dir / f.name, std::ios::binary)
            .write(reinterpret_cast<const char *>(f.bytes.data()),
                   static_cast<std::streamsize>(f.bytes.size()));
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipefd[0]);
        replay(dir, files, pipefd[1]);
    }
    close(pipefd[1]);
    uint32_t last = UINT32_MAX, i;
    size_t started = 0;
    while (read(pipefd[0], &i, sizeof i) == sizeof i) {
        last = i;
        started++;
    }
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string what = last < files.size() ? files[last].name : std::string("(none)");
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        ADD_FAILURE() << what << " took more than " << seconds_per_file << " s to load";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "the loader ended abnormally on " << what << " (status " << status << ")";
    else
        EXPECT_EQ(started, files.size());
    if (HasFailure() && last < files.size()) {
        // Kept for reproduction: load it by hand with dspsim.
        fs::path keep = fs::path(DSP_BINARY_DIR) / ("replay_failing_" + files[last].name);
        fs::copy_file(dir / files[last].name, keep, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << "kept as " << keep;
    }
    fs::remove_all(dir);
}
