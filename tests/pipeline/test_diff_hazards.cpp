// The cycle model against fast mode on programs that write each register
// right before they use it: the hazard generator's programs, and the
// directed cases it found.
//
// The generator's default run (part of ctest) is three programs on each
// of the harness's four default types.  The long run is by hand, with
// DSP_FUZZ_ITERATIONS the programs per type, DSP_FUZZ_SEED the first seed
// and DSP_FUZZ_TYPES the types ("all" for every one of the fifteen):
//
//   export DSP_FUZZ_TYPES=all DSP_FUZZ_ITERATIONS=7000 DSP_FUZZ_SEED=1
//   nice build/dev/tests/test_pipeline --gtest_filter=Hazards.GeneratedProgramsAgree
//
// (about 20 ms a program on an idle core; split it into seed ranges, one
// process each, to use more cores).  The failure message lists the
// failing seeds; DSP_HAZARD_SHRINK=type:seed with Hazards.ShrinkByHand
// prints one made small, and its listing goes into FoundCasesAgree below
// once the fault is mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asm/dis.h"
#include "core/core_reg.h"
#include "tests/fuzz_mutate.h"
#include "tests/pipeline/diff_external.h"
#include "tests/pipeline/diff_family.h"
#include "tests/pipeline/diff_hazards.h"

namespace {

std::string failures(const std::vector<std::string> &v) { return diff_family_failures(v); }

// The cases compared at every boundary in lockstep, then run in full
// (the pipeline's own registers after the drain too).
void expect_agreement_in_lockstep_and_full(const std::vector<diff_family_case> &cases) {
    const std::vector<std::string> steps = diff_family_run(cases, diff_lockstep);
    EXPECT_TRUE(steps.empty()) << failures(steps);
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Each case run on each type, built and compared as the generator's
// programs are; the failures' texts (type, case, difference, listing).
std::vector<std::string> hazard_case_failures(const std::vector<diff_hazard_case> &cases,
                                              const std::vector<const char *> &types) {
    std::vector<std::string> bad;
    for (const diff_hazard_case &c : cases)
        for (const char *type : types) {
            const diff_hazard_program h = diff_hazard_case_program(type, c);
            const diff_result r = h.ok ? diff_hazard_check(type, h) : diff_result{};
            if (!h.ok || !r.ok())
                bad.push_back(std::string(type) + ", " + c.name + ":\n" + (h.ok ? r.text() : "") + h.text);
        }
    return bad;
}

} // namespace

// Programs the generator found, made small.
//
// enddo's step runs in the cycle the next instruction enters decode.  A
// do right behind it lost its extension word and never started its loop
// in the cycle model (la, lc, sp and the loop flag stayed as enddo left
// them, and a loop of one word ran once); an enddo right behind it ended
// nothing.  enddo outside any loop (the stack underflows: the stack
// error's vector runs in both models), in a loop with a do behind it,
// and two enddo in a row leaving two loops.
TEST(Hazards, InstructionsRightBehindEnddoInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "no loop, then a loop of one word",
         .lines = {"enddo", "do #2,$44", "movec lc,y:(r6)+", "movec sp,r3", "movec la,r4"},
         .path = 1 + 1 + 2 + 2 + diff_drain_nops},
        {.what = "no loop, then a loop of one word with a parallel move",
         .lines = {"enddo", "do #3,$44", "mac x0,y0,a x:(r0)+,x1 y:(r4)+,y1", "movec sr,r3", "movec lc,r4"},
         .path = 1 + 1 + 3 + 2 + diff_drain_nops},
        {.what = "no loop, then a loop of two words",
         .lines = {"enddo", "do #3,$45", "inc a", "dec b", "movec sp,r3", "movec lc,r4"},
         .path = 1 + 1 + 3 * 2 + 2 + diff_drain_nops},
        {.what = "in a loop, then a loop of one word",
         .lines = {"do #2,$48", "inc a", "enddo", "do #3,$47", "asl a", "dec b", "movec lc,r3", "movec sp,r4",
                   "movec sr,r5"},
         .path = 1 + 1 + 1 + 1 + 3 + 1 + 3 + diff_drain_nops},
        {.what = "two in a row in two loops",
         .lines = {"do #2,$49", "do #3,$48", "inc a", "enddo", "enddo", "dec b", "asl a", "movec lc,r3",
                   "movec sp,r4", "movec sr,r5"},
         .path = 1 + 1 + 1 + 1 + 1 + 1 + 1 + 3 + diff_drain_nops},
    };
    expect_agreement_in_lockstep_and_full(cases);
}

TEST(Hazards, GeneratedProgramsAgree) {
    const int count = fuzz_iterations(3);
    const uint64_t seed = fuzz_seed(1);
    std::vector<std::string> bad;
    for (const char *type : diff_types) {
        const std::vector<std::string> b = diff_hazard_run(type, seed, count);
        bad.insert(bad.end(), b.begin(), b.end());
    }
    std::string seeds;
    for (const std::string &b : bad)
        seeds += " " + b.substr(0, b.find(':'));
    EXPECT_TRUE(bad.empty()) << bad.size() << " failing:" << seeds << "\n" << failures(bad);
}

// DSP_HAZARD_SHRINK=type:seed prints that program made small (a tool for
// the failures of the run above; skipped otherwise).
TEST(Hazards, ShrinkByHand) {
    const char *e = getenv("DSP_HAZARD_SHRINK");
    if (!e || !strchr(e, ':')) GTEST_SKIP() << "DSP_HAZARD_SHRINK not set";
    const std::string s(e);
    const std::string type = s.substr(0, s.find(':'));
    const uint64_t seed = strtoull(s.c_str() + s.find(':') + 1, nullptr, 0);
    printf("%s", diff_hazard_shrink(type.c_str(), seed).c_str());
}

// DSP_HAZARD_CASE=file runs a listing by hand: first line "type
// request cycle place bcr vector_call call_bit second_cycle" (request 0 none, 1 fast, 2 long;
// bcr in hex).  DSP_DIFF_ALL set shows every difference, not the first twelve.
TEST(Hazards, CaseByHand) {
    const char *e = getenv("DSP_HAZARD_CASE");
    if (!e) GTEST_SKIP() << "DSP_HAZARD_CASE not set";
    FILE *f = fopen(e, "r");
    ASSERT_TRUE(f);
    char type[64];
    int req = 0, cyc = 0, place = 0, vc = 0, cb = 0, sc = 0;
    unsigned bcr = 0;
    char first[256];
    ASSERT_TRUE(fgets(first, sizeof first, f));
    ASSERT_GE(sscanf(first, "%63s %d %d %d %x %d %d %d", type, &req, &cyc, &place, &bcr, &vc, &cb, &sc), 5);
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, f))
        text += buf;
    fclose(f);
    diff_hazard_case c{.name = "by hand", .text = text.c_str(), .request = diff_hazard_case::request_kind(req),
                       .request_cycle = cyc, .second_cycle = sc, .place = place, .bcr = bcr,
                       .vector_call = vc, .call_bit = cb};
    const diff_hazard_program h = diff_hazard_case_program(type, c);
    printf("%s", h.text.c_str());
    const diff_result r = h.ok ? diff_hazard_check(type, h) : diff_result{};
    printf("%s\n", r.text().c_str());
}

// tcc's move into an address register under a false condition, while a
// move out of sr right behind holds the second half for the data ALU: the
// move reached the address unit a cycle late, after its suppress term, and
// went in (the pipeline's r2 became r1 while the registers kept r2; a
// store or an address through r2 after it took the wrong word).  With the
// carry clear the moves are dropped, with it set they go in; a second tcc
// behind the first, with the other condition.
TEST(Hazards, TccMovesBehindAStatusReadInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"tcs x0,a r1,r2", "movec lc,y:(r6)+", "movec sr,x:(r6)+", "move r2,x:(r6)+"},
        {"tcs x0,a r1,r2", "nop", "movec sr,x:(r6)+", "move x:(r2)+,x1"},
        {"tcs r1,r2", "nop", "movec sr,x:(r6)+", "move r2,y:(r6)+"},
        {"tcs x0,a r1,r2", "tcc x1,b r3,r4", "movec sr,x:(r6)+", "move r4,x:(r6)+"},
        {"tcs x0,a r1,r2", "nop", "movec sr,x:(r6)+", "tcc x1,b r3,r4", "movec sr,x:(r6)+", "move r4,x:(r6)+"},
        {"tcs x0,a r1,r2", "nop", "movec sr,x:(r6)+", "tcs x1,b r3,r4", "nop", "movec sr,x:(r6)+",
         "move r4,x:(r6)+"},
    };
    std::vector<diff_family_case> cases;
    for (const uint32_t sr : {0x300u, 0x301u})
        for (size_t k = 0; k < programs.size(); k++)
            cases.push_back({.what = std::to_string(k) + (sr & 1 ? ", carry set" : ", carry clear"),
                             .lines = programs[k],
                             .regs = {diff_reg{reg_r1, {0x20, 0, 0}}, diff_reg{reg_r2, {0x28, 0, 0}},
                                      diff_reg{reg_r3, {0x30, 0, 0}}, diff_reg{reg_r4, {0x38, 0, 0}},
                                      diff_reg{reg_r6, {0x80, 0, 0}}, diff_reg{reg_sr, {sr, 0, 0}}}});
    expect_agreement_in_lockstep_and_full(cases);
}

// Programs the generator found, made small.  Each runs on the types named
// in the issue of its fault and on the harness's own.
// The pc shown after each instruction (where a breakpoint stops) is the
// next to complete in both modes, also where the pipeline has fetched
// words it then drops.  rep and do with a count of 0 written right before
// skip the repeated word or the loop's body: the pipeline reports the
// first skipped word, fast mode the word after them.  A request whose
// vector comes behind a jump to itself: the word before the jump goes on
// to the same address the interrupt returns to, and showed the vector's
// address a boundary early.  On the four types of the harness, both modes.
TEST(Hazards, ShownPcAgrees) {
    using hc = diff_hazard_case;
    const hc cases[] = {
        {.name = "rep with a count of 0 from a register", .text = R"(
            move #$0,r2
            rep r2
            move x1,y:(r6)+
            inc a)"},
        {.name = "rep with a count of 0 over a two-word move", .text = R"(
            move #$0,r2
            rep r2
            move x:$1234,a
            inc a)"},
        {.name = "rep #0", .text = R"(
            rep #0
            inc b
            move b,y:(r6)+)"},
        {.name = "do with a count of 0 from a register", .text = R"(
            move #>$0,r1
            do r1,@L0
            move x:(r2+n2),b
            inc a
        L0:
            move a,x:(r6)+)"},
        {.name = "do with a count of 0 over a loop of two-word moves", .text = R"(
            move #0,n3
            do n3,@L0
            move x:$1234,a
            move a,y:$35
        L0:
            move a,x:(r6)+)"},
        {.name = "a fast request behind a jump to itself", .text = R"(
            nop
            nop)",
         .request = hc::fast_request,
         .request_cycle = 3},
        {.name = "a long request behind a jump to itself", .text = R"(
            nop
            nop)",
         .request = hc::long_request,
         .request_cycle = 3},
        // ori, andi and lua complete a cycle before their last step, which
        // the vector's fetch comes behind: the pc after them is the
        // vector's, not the word after them.
        {.name = "a long request behind ori", .text = R"(
            ori #$04,mr)",
         .request = hc::long_request,
         .request_cycle = 2},
        {.name = "a fast request behind ori", .text = R"(
            ori #$04,mr
            inc a)",
         .request = hc::fast_request,
         .request_cycle = 2},
        {.name = "a fast request behind andi", .text = R"(
            andi #$fe,ccr
            inc a)",
         .request = hc::fast_request,
         .request_cycle = 2},
        {.name = "a long request behind lua", .text = R"(
            lua (r2)+n2,r3
            move r3,x:(r6)+)",
         .request = hc::long_request,
         .request_cycle = 2},
        // A one-word loop left between turns: the turns in flight complete
        // before the vector, the pc after all but the last is the word.
        {.name = "a fast request inside a one-word loop", .text = R"(
            do r2,@L0
            move #$1,r5
        L0:)",
         .request = hc::fast_request,
         .request_cycle = 13},
        {.name = "a fast request behind a two-word lra", .text = R"(
            lra >$50,r3
            move r3,x:(r6)+)",
         .request = hc::fast_request,
         .request_cycle = 1},
    };
    std::vector<hc> shown(std::begin(cases), std::end(cases));
    for (hc &c : shown)
        c.shown_pc = true;
    const std::vector<std::string> bad =
        hazard_case_failures(shown, {"dogwood", "dogwood-a", "dogwood-c", "dogwood-q"});
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A program long enough to reach the place of the long interrupt's
// handler: the handler goes after it (it overwrote the program's words,
// here its call, and the fast-mode run never reached the end).
TEST(Hazards, LongProgramKeepsItsRoutine) {
    std::string text;
    for (int k = 0; k < 0x60; k++)
        text += k % 2 ? "inc b\n" : "nop\n";
    text += R"(
        jsr >@S0
        jmp >@E
    S0:
        movec ssh,x:(r6)+
        lua (r6)-,r6
        movec x:(r6)+,ssh
        rts
    E:)";
    const diff_hazard_case c{.name = "long",
                             .text = text.c_str(),
                             .request = diff_hazard_case::long_request,
                             .request_cycle = 10};
    for (const char *type : {"dogwood", "dogwood-b"}) {
        const diff_hazard_program h = diff_hazard_case_program(type, c);
        ASSERT_TRUE(h.ok) << type << "\n" << h.text;
        const diff_result r = diff_hazard_check(type, h);
        EXPECT_TRUE(r.ok()) << type << "\n" << r.text();
    }
}

TEST(Hazards, FoundCasesAgree) {
    using hc = diff_hazard_case;
    static const hc cases[] = {
        // The loop of one pass ends as its last word (a move of la) enters:
        // the move of sr right before it still reads the loop flag set.
        {.name = "sr moved out right before a last word that moves la", .text = R"(
            do #$1,@L1
            tfr a,b
            movec sr,x:(r6)+
            movec la,x:(r6)+
        L1:)"},
        {.name = "sr moved out before a last word that moves la, three passes", .text = R"(
            do #$3,@L1
            add x1,b
            movec sr,x:(r6)+
            movec la,x:(r6)+
        L1:)"},
        // The end waits for the pop behind the push: the move of lc at la
        // reads the count the end brings back, once.
        {.name = "ssh pushed and popped right before a last word that moves lc", .text = R"(
            do #$3,@L1
            movec x1,ssh
            movec ssh,y:(r6)+
            movec lc,y:(r6)+
        L1:)"},
        {.name = "the same with the count written right before do", .text = R"(
            movec #$2,m3
            do m3,@L1
            movec x1,ssh
            movec ssh,y:(r6)+
            movec lc,y:(r6)+
        L1:
            movec #>$ffff,m3)"},
        // A fast request while the loop runs: its last word's store of
        // lc made once.
        {.name = "a fast request in a loop whose last word moves lc",
         .text = R"(
            do r4,@L1
            dec b
            movec lc,y:(r6)+
        L1:
            movec sp,y:>$11e1
            movec #0,sp
            move #$2,n2
            rep n2
            asl a
            movec #$3,m4
            dec b
            move x:(r4)+,x1
            movec #>$ffff,m4)",
         .request = hc::fast_request,
         .request_cycle = 42},
        // Nested loops ending on one word: the inner loop's end leaves the
        // outer one's entries while the program goes on past the word.  A
        // request waited there for ever (its vector was kept from cutting
        // a turn short that no fetch would make).
        {.name = "a request behind the word after nested loops on one word", .text = R"(
            do m5,@L0
            do #$3,@L0
            nop
        L0:)",
         .request = hc::fast_request,
         .request_cycle = 12},
        {.name = "the same with a second request while the first one waits", .text = R"(
            do m5,@L0
            do #$3,@L0
            nop
        L0:)",
         .request = hc::fast_request,
         .request_cycle = 3,
         .second_cycle = 6},
        // rep with a count of 0 behind a conditional jump that fell
        // through (a bit-test call at the vector returning to the rep, or
        // a jset before it): the word after rep, kept on pdb behind the
        // jump, ran once, and the word after it was skipped instead.
        {.name = "rep of 0 returned to by a bit-test call at the vector", .text = R"(
            move #$0,r1
            asl a
            rep r1
            move x1,y:(r6)+
            dec b
            movec la,x:(r6)+)",
         .request = hc::fast_request,
         .request_cycle = 2,
         .place = ext_program,
         .bcr = 8,
         .vector_call = 1,
         .call_bit = 6},
        {.name = "rep of 0 behind a jset that falls through", .text = R"(
            move #$0,r1
            jset #$e,n7,@L0
            rep r1
            move x1,y:(r6)+
            dec b
        L0:
            movec la,x:(r6)+)"},
        {.name = "the same from external memory", .text = R"(
            move #$0,r1
            jset #$e,n7,@L0
            rep r1
            move x1,y:(r6)+
            dec b
        L0:
            movec la,x:(r6)+)",
         .place = ext_program,
         .bcr = 8},
        // A request behind a loop's last word with a turn left, in a cycle
        // whose second half was held: the held half dropped the vector's
        // fetch, the first half done again no longer found the request
        // due, and the entry it had recorded had the turn go uncounted (the
        // repeat in the next turn lost a run as lc was counted late).
        {.name = "a request behind la while the second half is held", .text = R"(
            move #$2,n5
            nop
            do n5,@L0
            rep #$2
            inc b
            ori #$04,ccr
            dec b
            movec sr,x:(r6)+
            movec la,x:(r6)+
        L0:)",
         .request = hc::long_request,
         .request_cycle = 21},
        // Nested loops ending on one word.  A request behind the word with
        // the inner loop's last turn still to come took the fetch out of
        // the inner loop: it turned back for the outer one instead.
        {.name = "nested loops on one word, a request with one inner turn left", .text = R"(
            do #$2,@L0
            do #$3,@L0
            inc a
            nop
        L0:
            movec lc,y:(r6)+
            movec la,y:(r6)+)",
         .request = hc::fast_request,
         .request_cycle = 13},
        // The generator's program: two requests a few cycles apart, the
        // second with one inner turn left, a repeat in the inner loop.
        {.name = "nested loops on one word with a repeat, two requests", .text = R"(
            movec x1,ssh
            do r2,@L0
            do #$3,@L0
            rep #$3
            asl a
            nop
        L0:
            movec lc,y:(r6)+
            do #$3,@L5
            inc a
            lua (r3)+n3,r4
            move la,y:(r6)+
        L5:)",
         .request = hc::fast_request,
         .request_cycle = 11,
         .second_cycle = 14},
        // The second request's vector behind the first one's routine, at
        // the end of the run: its move lands in the drain.
        {.name = "a second request behind a long one after trap", .text = R"(
            trap)",
         .request = hc::long_request,
         .request_cycle = 3,
         .second_cycle = 4},
        // A long interrupt whose handler changes the flags a conditional
        // jump tests: the program takes a shorter way than without it, and
        // its end still drains the pipeline (sp's last write compared).
        {.name = "a request that shortens the program's way", .text = R"(
            trap
            do #$3,@L0
            move #$3,n4
            nop
            add x1,b
            rep n4
            lsl b
            nop
            jcc >@L1
            enddo
        L1:
            nop
        L0:
            movec #$6,sp
            nop
            nop
            nop
            nop
            nop
            nop)",
         .request = hc::long_request,
         .request_cycle = 5},
        // The long interrupt's handler turns the carry that jcs tests: the
        // program goes round its outer loop once more than on the path
        // found without it, and stopped in the inner loop of one word, the
        // pipeline's lc a turn ahead of the registers.  It runs on until
        // the closing jump has drained the pipeline (diff_hazard_check).
        {.name = "a request that lengthens the program's way", .text = R"(
            trap
            move x:-(r4),a
            move #$3,n4
            nop
            dec b
            do n4,@L2
            move #>$0,r3
            do r3,@L4
        L5:
            move #$1,r2
        L4:
            do r2,@L4x
            asl a
        L4x:
            jcs >@L3
            enddo
        L3:
            move x1,y:(r6)+
        L2:)",
         .request = hc::long_request,
         .request_cycle = 14},
        // A read of the last word of external Y, which no row of the map
        // holds on dogwood-c, while the program runs from external memory:
        // the cycle model read the word its last fetch left on the data bus.
        {.name = "a read of an external Y word no memory holds", .text = R"(
            move #>$ffff,r5
            nop
            move y:(r5)-,y1
            move y:(r5)-,y0)",
         .place = ext_program,
         .bcr = 31},
        // enddo on the empty stack wraps the stack pointer: the loops
        // after it keep their entries around entry 0.  A move into la in
        // the inner loop refetches the words behind it; the fetch, which
        // had turned at the outer la already, found the outer loop's turns
        // on the stack only from entry 3 up and went on past it.
        {.name = "la moved in a loop whose entries wrapped around the stack", .text = R"(
            enddo
            do n1,@L2
            do #$1,@L4
            movec #>@L5,la
        L5:
            move x:(r0)+,y1
        L4:
            move la,y:(r6)+
        L2:
            movec la,x:(r6)+)"},
        // A one-word loop from external memory that runs long enough for a
        // steady stretch, a long request in its first turn: the stretch's
        // catch-up at the loop's end runs its steps again, and the model's
        // reads were seen a second time at the last turn.
        {.name = "a long one-word loop caught up at its end", .text = R"(
            movec #$0,m5
            do m5,@L0
            move #$2,r4
        L0:
            do r4,@L0x
            move x:(r0)+,y1
        L0x:
            movec x1,ssh)",
         .request = hc::long_request,
         .request_cycle = 8,
         .place = ext_program,
         .bcr = 31},
        // A stack error and a request due at one boundary: the stack
        // error's vector first (it outranks every request, as trap does),
        // the request once its words have run.  The cycle model had taken
        // the request's vector already and lost it with the restart at the
        // stack error's vector; fast mode entered the request first.
        {.name = "a push past the top as a fast request comes", .text = R"(
            nop
            nop
            movec #$3f,sp
            movec x1,ssh
            movec #0,sp)",
         .request = hc::fast_request,
         .request_cycle = 2},
        {.name = "a pull from the empty stack as a fast request comes", .text = R"(
            nop
            nop
            movec ssh,x0
            movec #0,sp)",
         .request = hc::fast_request,
         .request_cycle = 2},
        {.name = "do past the top as a fast request comes", .text = R"(
            nop
            movec #$3f,sp
            do #$2,@L1
            inc b
        L1:
            movec #0,sp)",
         .request = hc::fast_request,
         .request_cycle = 1},
        {.name = "jsr past the top as a long request comes", .text = R"(
            nop
            nop
            movec #$3f,sp
            jsr @L1
        L1:
            movec #0,sp)",
         .request = hc::long_request,
         .request_cycle = 2},
        {.name = "pushes past the top from external memory as a long request comes", .text = R"(
            mac x0,y0,a x:(r0)+,x1 y:(r4)+,y1
            movec #$3f,sp
            movec x1,ssh
            movec x0,ssh
            move x1,y:(r6)+
            movec x1,ssh)",
         .request = hc::long_request,
         .request_cycle = 4,
         .place = ext_program,
         .bcr = 31},
        // do with a count of 0 skips its body, the last word that writes
        // the next do's count with it: the next do runs on the count
        // written before the loop.  The skip lands on the do, which takes
        // its count from a register written three words back.
        {.name = "a do behind a loop of 0 whose last word writes its count", .text = R"(
            move #$2,r2
            move #$0,n3
            do n3,@L0
            move #$3,r5
            inc a
        L1:
            move #$1,r2
        L0:
            do r2,@L0x
            move x1,y:(r6)+
        L0x:
            movec lc,y:(r6)+
            movec sp,x:(r6)+)",
         .place = ext_both,
         .bcr = 31},
        // The call at a long interrupt's vector pushes past the top: the
        // stack error's vector comes right behind the call (its return the
        // call's target) in both models; fast mode took it one instruction
        // later.
        {.name = "a long interrupt's call past the top", .text = R"(
            movec #$f,sp
            nop
            nop
            nop
            nop
            nop)",
         .request = hc::long_request,
         .request_cycle = 3},
    };
    std::vector<const char *> types = {"dogwood", "dogwood-a", "dogwood-c", "dogwood-q"};
    for (const char *t : diff_types)
        if (std::find_if(types.begin(), types.end(), [&](const char *u) { return strcmp(t, u) == 0; }) == types.end())
            types.push_back(t);
    const std::vector<std::string> bad =
        hazard_case_failures(std::vector<hc>(std::begin(cases), std::end(cases)), types);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Seeds whose programs ran off: each now makes a program whose fast-mode
// run reaches its end.  dogwood-c 17000010: a loop of 0 skipped the last
// word that wrote the count of the do behind it, which then ran $1128
// turns on the register's address, its stores' pointer off the mapped
// data (the routine's return address read back as 0).
TEST(Hazards, GeneratorSeedsReachTheirEnd) {
    const struct {
        const char *type;
        uint64_t seed;
    } seeds[] = {{"dogwood-c", 17000010}};
    for (const auto &s : seeds) {
        const diff_hazard_program h = diff_hazard_make(s.type, s.seed);
        EXPECT_TRUE(h.ok) << s.type << ", seed " << s.seed << "\n" << h.text;
    }
}

// DSP_HAZARD_LIST set: the run of GeneratedProgramsAgree (the same
// environment) printed one line a failure, its first difference and the
// instruction at that difference's address, so that a long run's failures
// sort into their kinds (sed out the numbers, sort | uniq -c).  A tool for
// by-hand runs; skipped otherwise.
TEST(Hazards, ListByHand) {
    if (!getenv("DSP_HAZARD_LIST")) GTEST_SKIP() << "DSP_HAZARD_LIST not set";
    const int count = fuzz_iterations(3);
    const uint64_t seed = fuzz_seed(1);
    for (const char *type : diff_types)
        for (uint64_t s = seed; s < seed + uint64_t(count); s++) {
            const diff_hazard_program h = diff_hazard_make(type, s);
            if (!h.ok) {
                printf("%s, seed %llu: makes no program\n", type, (unsigned long long)s);
                continue;
            }
            const diff_result r = diff_run(type, h.program);
            if (r.ok()) continue;
            const std::vector<std::string> &v = r.differences.empty() ? r.drained : r.differences;
            const std::string first = v.empty() ? "" : v[0].substr(0, v[0].find('\n'));
            // "instruction N at $A: ...": the instruction at A, when the
            // program holds it.
            std::string what;
            const size_t at = first.find(" at $");
            const diff_program &p = h.program;
            if (first.rfind("instruction ", 0) == 0 && at != std::string::npos) {
                const uint32_t a = uint32_t(strtoul(first.c_str() + at + 5, nullptr, 16));
                if (a >= p.origin && a - p.origin < p.words.size()) {
                    const size_t k = a - p.origin;
                    const uint32_t w[2] = {p.words[k], k + 1 < p.words.size() ? p.words[k + 1] : 0};
                    char t[dis_text_max];
                    if (dis_disassemble(w, t, 0, 0, nullptr)) what = std::string("  [") + t + "]";
                }
            }
            printf("%s, seed %llu: %s%s\n", type, (unsigned long long)s, first.c_str(), what.c_str());
        }
}
