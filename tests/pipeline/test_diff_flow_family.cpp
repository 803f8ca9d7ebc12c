// The cycle model against fast mode on jumps, branches, subroutine calls
// and returns: the atlas over every word of the family, directed programs
// of the targets that matter (the next word, itself, backwards, a jump's
// target that is another jump, an extension word run as an instruction)
// and the counts of the timing rows.  The programs end in a jump to
// itself, whose turns drain the pipeline.
#include <gtest/gtest.h>

#include <set>

#include "core/core_reg.h"
#include "pipeline/pipe_atlas_family.h"
#include "tests/pipeline/diff_family.h"

namespace {

const atlas_family &flow_family() {
    const atlas_family *f = pipe_atlas_family_named("flow");
    EXPECT_NE(f, nullptr);
    return *f;
}

std::string failures(const std::vector<std::string> &v) {
    std::string s;
    for (size_t k = 0; k < v.size() && k < 8; k++)
        s += v[k] + "\n";
    if (v.size() > 8) s += "... " + std::to_string(v.size() - 8) + " more\n";
    return s;
}

// The turns of the closing jump to itself that drain the pipeline.
constexpr int drain = diff_drain_nops;

} // namespace

// -- the atlas --

// Every word of the family agrees with the instruction-level decoder and
// ends its sequence.
TEST(FlowFamilyAtlas, EveryWordAgreesWithTheInstructionDecoder) {
    const diff_family_atlas_result r = diff_family_atlas(flow_family());
    EXPECT_EQ(r.check.differing, 0u) << diff_family_atlas_text(r.check);
    EXPECT_EQ(r.check.unended, 0u);
    EXPECT_GE(r.check.checked, 4096u);
}

// -- directed programs --

// Unconditional jumps to the targets that matter, in full: the skipped
// words never run, the target's instruction completes three cycles after
// the jump.
TEST(FlowFamily, JumpsToTheTargetsThatMatterInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "forward over two words",
         .lines = {"jmp $43", "inc a", "inc a", "inc b", "jmp $44"},
         .path = 2 + drain},
        {.what = "to the next word", .lines = {"jmp $41", "inc a", "jmp $42"}, .path = 2 + drain},
        {.what = "to itself at once", .lines = {"jmp $40"}, .path = drain},
        {.what = "backwards",
         .lines = {"jmp $43", "inc b", "jmp $42", "inc a", "jmp $41"},
         .path = 4 + drain},
        {.what = "a jump's target is a jump",
         .lines = {"jmp $41", "jmp $42", "jmp $44", "inc a", "dec b", "jmp $45"},
         .path = 4 + drain},
        // The extension word of a two-word instruction ($000008) runs as
        // inc a.
        {.what = "to an extension word",
         .lines = {"jmp $42", "add #>$000008,b", "jmp $43"},
         .path = 2 + drain},
        {.what = "data-ALU work on both sides",
         .lines = {"inc a", "dec b", "jmp $45", "inc b", "inc b", "dec a", "inc b", "jmp $47"},
         .path = 6 + drain},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}
