// A bounded, deterministic mutation run over the whole profile setup: a
// load file of a small program (text with line records, data, bss, file
// symbol, module scope, marked section, labels) mutated by the seeded
// mutator and profiled on a device, started, run a few instructions and
// ended.  No input may crash it, read out of bounds (the sanitizers watch)
// or leave the profile unusable.
#include <gtest/gtest.h>

#include "../fuzz_mutate.h"
#include "prof_load_fixture.h"
#include "profiler/prof_coff.h"

namespace {

TEST(ProfileSetupMutation, DamagedLoadFilesNeverBreakTheProfile)
{
    prof_test_device t;
    t.make(0, "dogwood", 1);
    prof_load_file f = prof_program_file(
        t, 0x40,
        {"main:", "jsr @sub ;## call sub, joint_ret", "do #2,@loop_end", "nop ;## nested 3",
         "loop_end:", "end:", "jmp @end", "sub:", "nop ;##enter sub, any", "rts"});
    fx::coff_section dat, bss;
    dat.name = ".dat";
    dat.space = 1;
    dat.flags = 0x40;
    dat.address = 0x100;
    dat.words = {1, 2, 3};
    bss.name = ".bss";
    bss.space = 2;
    bss.flags = 0x80;
    bss.address = 0x10;
    bss.size_override = 4;
    f.coff.sections.push_back(dat);
    f.coff.sections.push_back(bss);
    f.coff.symbols.push_back(fx::coff_sym(".bs", 4, 0, 2, 0, 201, 0));
    f.coff.symbols.push_back(fx::coff_sym(".text", 0x40, 0, 2, 0, 202, 0));
    f.coff.symbols.push_back(fx::coff_sym(".bm", 0, 0, 2, 0, 0, 0));
    f.coff.symbols.push_back(fx::coff_sym(".tx", 0, 0, 2, 0, 0, 0));
    f.coff.symbols.push_back(fx::coff_sym(".em", 0, 0, 2, 0, 0, 0));
    f.coff.symbols.push_back(fx::coff_sym("tab", 0x101, 1, 3, 4, 213, 0));
    f.coff.symbols.push_back(fx::coff_sym(".eb", 0, 0, 2, 0, 201, 0));
    prof_write_program(t, f);
    const fx::bytes seed = f.coff.build();

    uint32_t kept = prof_coff_max_section_words;
    prof_coff_max_section_words = 1u << 12;
    fuzz_rng rng(fuzz_seed(0) * 16 + 6);
    int rounds = fuzz_iterations(300);
    for (int i = 0; i <= rounds; i++) {
        fx::bytes b = i == 0 ? seed : fuzz_mutate(seed, rng);
        prof_write_bytes(f.coff_path, b);
        prof_set_mtime(f.coff_path, prof_fixture_object_time);
        t.start(0x40);
        t.profile_on();
        prof_data *d = t.data();
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->insns, nullptr);
        if (i == 0) {
            EXPECT_EQ(prof_records(d).size(), 6u);
            EXPECT_EQ(d->nested, 3);
        }
        t.run_continuous(8);
        EXPECT_EQ(prof_counter(d, pc_dynamic_insns), 8u) << "round " << i;
        t.profile_off();
        EXPECT_EQ(t.data(), nullptr);
    }
    prof_coff_max_section_words = kept;
    t.drop();
    prof_refresh_enabled();
}

} // namespace
