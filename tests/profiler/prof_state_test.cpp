// Profiles saved with the session and read back: a profile saved in the
// middle of a run and continued after `load s` gives the report of a run
// that never stopped; two devices of different types keep their own
// profiles; the side file lies beside the state file and only when a
// device profiles; damaged side files and side-file names that lead
// elsewhere are refused with a message and leave the device without a
// profile, whatever the damage (a seeded mutation run).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../fuzz_mutate.h"
#include "commands/sim_state.h"
#include "prof_graph_oracle.h"
#include "prof_ps_check.h"
#include "profiler/prof_save.h"

using namespace graph_oracle;

namespace {

// Calls in a loop, recursion, data reads and writes and a repeat.
const std::vector<std::string> busy_lines = {
    "main:",       "move #$100,r0", "move #3,r1",   "do #4,@loop_end", "jsr @work",
    "move x:(r0)+,x0", "loop_end:",   "jsr @rec",      "rep #3",         "asl a",
    "move a,y:$200", "end:",          "jmp @end",      "work:",          "add x0,a",
    "jsr @leaf",   "rts",           "leaf:",         "nop",            "rts",
    "rec:",        "move (r1)-",    "move r1,b",     "tst b",          "jsne @rec",
    "rts",
};

class ProfileState : public ::testing::Test {
  protected:
    prof_test_device t, other;
    void SetUp() override
    {
        t.make(0, "dogwood", 1);
        headless_clear();
        prof_fix_clock();
    }
    void TearDown() override
    {
        other.drop();
        t.drop();
        prof_refresh_enabled();
    }
    std::string state_path() const { return (t.dir / "s.sim").string(); }

    void load_program(prof_test_device &d)
    {
        prof_load_file f = prof_program_file(d, 0x40, busy_lines);
        for (uint32_t i = 0; i < 4; i++)
            d.put(space_x, 0x100 + i, 0x1000 * (i + 1));
        prof_write_program(d, f);
        d.start(0x40);
    }
    // The report's text and PostScript copy.
    std::pair<std::string, std::string> report(prof_test_device &d)
    {
        d.profile_off();
        return {prof_read_all((d.dir / "prof.log").string()), prof_read_all((d.dir / "prof.ps").string())};
    }
    std::string side_name()
    {
        std::ifstream in(state_path());
        std::string line;
        while (std::getline(in, line) && line != "[profiler]") {
        }
        std::getline(in, line);
        return line;
    }
    std::vector<std::string> pf_files() const
    {
        std::vector<std::string> v;
        for (auto &e : std::filesystem::directory_iterator(t.dir))
            if (e.path().filename().string().rfind("pf", 0) == 0)
                v.push_back(e.path().filename().string());
        return v;
    }
    bool said(const std::string &text) const
    {
        const auto &s = headless_transcript();
        return std::find(s.begin(), s.end(), text) != s.end();
    }
};

TEST_F(ProfileState, AContinuedProfileGivesTheUninterruptedReport)
{
    for (int split : {1, 9, 23}) {
        SCOPED_TRACE(split);
        load_program(t);
        t.profile_on();
        t.run_continuous(split);
        t.run_continuous(60 - split);
        auto whole = report(t);

        load_program(t);
        t.profile_on();
        t.run_continuous(split);
        ASSERT_EQ(sim_state_save(state_path().c_str()), 0);
        std::string name = side_name();
        EXPECT_EQ(name.size(), 8u);
        EXPECT_EQ(name.rfind("pf", 0), 0u);
        EXPECT_TRUE(std::filesystem::exists(t.dir / name));
        // The profile goes on from the file, not from what is in memory.
        t.run_continuous(5);
        ASSERT_EQ(sim_state_read(state_path().c_str()), 0);
        ASSERT_NE(t.data(), nullptr);
        EXPECT_EQ(t.prof().enabled, 1);
        EXPECT_EQ(prof_enabled, 1);
        t.run_continuous(60 - split);
        auto continued = report(t);
        EXPECT_EQ(continued.first, whole.first);
        EXPECT_EQ(continued.second, whole.second);
        EXPECT_NE(whole.first.find("Basic Subroutine Profile"), std::string::npos);
        std::filesystem::remove(t.dir / name);
    }
}

TEST_F(ProfileState, DevicesOfTwoTypesKeepTheirOwnProfiles)
{
    other.make(1, "dogwood-a", 1);
    // A third device that does not profile adds nothing to the side file.
    ASSERT_EQ(dev_create(2, "dogwood"), 1);
    load_program(t);
    load_program(other);
    t.profile_on();
    other.profile_on();
    t.run_continuous(30);
    other.run_continuous(17);
    uint64_t insns[2] = {prof_counter(t.data(), pc_dynamic_insns), prof_counter(other.data(), pc_dynamic_insns)};
    ASSERT_EQ(sim_state_save(state_path().c_str()), 0);
    ASSERT_EQ(pf_files().size(), 1u);
    ASSERT_EQ(sim_state_read(state_path().c_str()), 0);
    ASSERT_NE(t.data(), nullptr);
    ASSERT_NE(other.data(), nullptr);
    EXPECT_EQ(dev_debugs[2]->prof.data, nullptr);
    EXPECT_EQ(dev_debugs[2]->prof.enabled, 0);
    EXPECT_EQ(prof_counter(t.data(), pc_dynamic_insns), insns[0]);
    EXPECT_EQ(prof_counter(other.data(), pc_dynamic_insns), insns[1]);
    EXPECT_NE(t.data(), other.data());
    other.run_continuous(13);
    EXPECT_EQ(prof_counter(t.data(), pc_dynamic_insns), insns[0]);
    EXPECT_EQ(prof_counter(other.data(), pc_dynamic_insns), insns[1] + 13);
    auto a = report(t), b = report(other);
    EXPECT_NE(a.first.find("Basic Subroutine Profile"), std::string::npos);
    EXPECT_NE(b.first.find("Basic Subroutine Profile"), std::string::npos);
    dev_delete(2);
}

TEST_F(ProfileState, WithoutAProfileNoSideFileIsMade)
{
    load_program(t);
    ASSERT_EQ(sim_state_save(state_path().c_str()), 0);
    EXPECT_EQ(side_name(), "(null)");
    EXPECT_TRUE(pf_files().empty());
    ASSERT_EQ(sim_state_read(state_path().c_str()), 0);
    EXPECT_EQ(t.data(), nullptr);
}

// Saves a profile of the program; the side file's bytes.
std::string saved_side_file(ProfileState &, prof_test_device &t, const std::string &state,
                            std::string *name)
{
    t.profile_on();
    t.run_continuous(25);
    EXPECT_EQ(sim_state_save(state.c_str()), 0);
    std::ifstream in(state);
    std::string line;
    while (std::getline(in, line) && line != "[profiler]") {
    }
    std::getline(in, *name);
    return prof_read_all((t.dir / *name).string());
}

TEST_F(ProfileState, DamagedSideFilesAreRefused)
{
    load_program(t);
    std::string name;
    std::string good = saved_side_file(*this, t, state_path(), &name);
    ASSERT_GT(good.size(), 100u);
    struct damage {
        const char *what;
        std::string bytes;
    };
    std::string bad_magic = good, bad_version = good, bad_device = good, huge_count = good;
    bad_magic[0] = 'X';
    bad_version[11] = 9;
    // The first entry names device 31, which the state file does not make.
    bad_device[23] = 31;
    // The first entry's length.
    huge_count[16] = 0x7f;
    const damage cases[] = {
        {"magic", bad_magic},
        {"version", bad_version},
        {"missing device", bad_device},
        {"entry longer than the file", huge_count},
        {"truncated", good.substr(0, good.size() / 2)},
        {"one byte more", good + "x"},
        {"empty", ""},
    };
    for (const damage &c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(t.dir / name, std::ios::binary) << c.bytes;
        headless_clear();
        ASSERT_EQ(sim_state_read(state_path().c_str()), 0);
        EXPECT_TRUE(said("Warning: Failed to read from file " + name));
        EXPECT_EQ(t.data(), nullptr);
        EXPECT_EQ(t.prof().enabled, 0);
        EXPECT_EQ(prof_enabled, 0);
    }
    // The good file still reads.
    std::ofstream(t.dir / name, std::ios::binary) << good;
    ASSERT_EQ(sim_state_read(state_path().c_str()), 0);
    EXPECT_NE(t.data(), nullptr);
}

TEST_F(ProfileState, SideFileNamesLeadingElsewhereAreRefused)
{
    load_program(t);
    std::string name;
    std::string good = saved_side_file(*this, t, state_path(), &name);
    std::filesystem::create_directories(t.dir / "sub");
    std::ofstream(t.dir / "sub" / name, std::ios::binary) << good;
    std::string state = prof_read_all(state_path());
    for (std::string other_name : {"sub/" + name, "../" + name, std::string("..")}) {
        SCOPED_TRACE(other_name);
        std::string edited = state;
        edited.replace(edited.find(name), name.size(), other_name);
        std::ofstream(state_path(), std::ios::binary) << edited;
        headless_clear();
        ASSERT_EQ(sim_state_read(state_path().c_str()), 0);
        EXPECT_TRUE(said("Warning: Failed to read from file " + other_name));
        EXPECT_EQ(t.data(), nullptr);
    }
}

// No damage may crash the reader, read out of bounds or leave a profile
// that cannot go on counting and be reported.
TEST_F(ProfileState, MutatedSideFilesNeverBreakTheDevice)
{
    load_program(t);
    std::string name;
    std::string good = saved_side_file(*this, t, state_path(), &name);
    fx::bytes seed(good.begin(), good.end());
    fuzz_rng rng(fuzz_seed(0) * 16 + 87);
    int rounds = fuzz_iterations(300);
    int accepted = 0;
    for (int i = 0; i <= rounds; i++) {
        fx::bytes b = i == 0 ? seed : fuzz_mutate(seed, rng);
        dev_select(0);
        prof_discard();
        int refused = prof_restore_image(b.data(), b.size());
        if (i == 0) {
            EXPECT_EQ(refused, 0);
        }
        if (!t.data())
            continue;
        accepted++;
        t.run_continuous(6);
        t.profile_off();
        EXPECT_EQ(t.data(), nullptr) << "round " << i;
    }
    EXPECT_GT(accepted, 0);
}

} // namespace
