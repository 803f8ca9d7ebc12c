// The hazard generator (see diff_hazards.h).
#include "tests/pipeline/diff_hazards.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "core/core_reg.h"
#include "kernel/cmd_neighbours.h"
#include "tests/fuzz_mutate.h"
#include "tests/pipeline/diff_external.h"

namespace {

// A line of the program, or a label marker: the label names the address
// of the next instruction.  "@name" in a line stands for a label's address.
struct gen_line {
    std::string text;
    std::string label;
};
using gen_lines = std::vector<gen_line>;

std::string hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "$%x", v);
    return b;
}

// Registers the items write and use.  r6 is the store pointer, r7 and n7
// belong to the interrupt handlers, r0 and n0 to the fillers.
constexpr int first_free = 1, free_count = 5;
// The long interrupt's routine at handler_at, the routine a bit-test call
// names at call_at past it (never run); both move past a program that
// reaches handler_at (finish).
constexpr uint32_t vec_trap = 0x08, handler_at = 0xa0, call_at = 8, handlers_span = 0x10;
// The turns of the closing jump a run with requests goes on for (finish).
constexpr int request_slack = 24;

struct generator {
    fuzz_rng rng;
    const diff_hazard_options &opt;
    uint32_t data = 0;   // the data base (external data moves it)
    int labels = 0;
    int depth = 0;       // loops open around the item being made
    gen_lines subs;      // subroutines after the program's end

    generator(uint64_t seed, const diff_hazard_options &o) : rng(seed), opt(o) {}

    bool chance(int percent) { return int(rng.below(100)) < percent; }
    int pick(int n) { return int(rng.below(size_t(n))); }
    template <size_t N> const char *one_of(const char *const (&v)[N]) { return v[rng.below(N)]; }
    std::string label() { return "L" + std::to_string(labels++); }
    int free_reg() { return first_free + pick(free_count); }
    std::string r(int k) { return "r" + std::to_string(k); }
    std::string n(int k) { return "n" + std::to_string(k); }
    std::string m(int k) { return "m" + std::to_string(k); }

    // An address into the data: short immediate or long.
    std::string address_value(gen_lines &out, const std::string &reg) {
        const uint32_t v = 0x10 + uint32_t(pick(0x60));
        if (data == 0 && chance(60)) {
            out.push_back({"move #" + hex(v) + "," + reg, ""});
        } else {
            out.push_back({"move #>" + hex(data + v) + "," + reg, ""});
        }
        return reg;
    }

    void filler(gen_lines &out) {
        static const char *const f[] = {"nop", "inc a", "dec b", "asl a", "move x:(r0)+,y1",
                                        "move x1,y:(r6)+", "add x1,b", "tfr a,b"};
        out.push_back({one_of(f), ""});
    }
    void fillers(gen_lines &out, int most = 2) {
        for (int k = pick(most + 1); k > 0; k--)
            filler(out);
    }

    // A store of the register to memory: through the store pointer, at a
    // short absolute address, or as a two-word store at a long one.
    void store(gen_lines &out, const std::string &reg, bool control) {
        const char *mv = control ? "movec " : "move ";
        switch (pick(3)) {
        case 0: out.push_back({mv + reg + ",x:(r6)+", ""}); break;
        case 1: out.push_back({mv + reg + ",y:(r6)+", ""}); break;
        default: out.push_back({mv + reg + ",y:>" + hex(data + 0xe0 + uint32_t(pick(16))), ""}); break;
        }
    }

    // A use of address register k (and its n and m).
    void use_address(gen_lines &out, int k) {
        const std::string rk = r(k), nk = n(k);
        switch (pick(8)) {
        case 0: out.push_back({"move x:(" + rk + ")+,x1", ""}); break;
        case 1: out.push_back({"move y:(" + rk + ")-,y1", ""}); break;
        case 2: out.push_back({"move x:(" + rk + "+" + nk + "),b", ""}); break;
        case 3: out.push_back({"move a,x:(" + rk + ")+" + nk, ""}); break;
        case 4: out.push_back({"move x:-(" + rk + "),a", ""}); break;
        case 5: out.push_back({"lua (" + rk + ")+" + nk + "," + r(k == 5 ? 1 : k + 1), ""}); break;
        case 6: out.push_back({"move y:(" + rk + ")+" + nk + ",y0", ""}); break;
        default:
            if (k < 4)
                out.push_back({"mac x0,y0,a x:(" + rk + ")+,x1 y:(r4)+,y1", ""});
            else
                out.push_back({"mac x0,y0,a x:(r0)+,x1 y:(" + rk + ")+,y1", ""});
            break;
        }
    }

    // The register written, then used: the pairs.
    void pair_address(gen_lines &out) {
        const int k = free_reg();
        const std::string rk = r(k);
        switch (pick(5)) {
        case 0:
        case 1: address_value(out, rk); break;
        case 2: {
            const int j = free_reg();
            out.push_back({"lua (" + r(j) + ")+" + n(j) + "," + rk, ""});
            break;
        }
        case 3: {
            // tcc's register pair: the condition true or false.
            const int j = free_reg();
            static const char *const cc[] = {"tcc", "tcs", "tne", "teq", "tgt"};
            out.push_back({std::string(one_of(cc)) + " x0,a " + r(j) + "," + rk, ""});
            if (chance(50)) {
                fillers(out, 1);
                store(out, rk, false);
                return;
            }
            break;
        }
        default:
            // The register post-updated by the instruction before.
            if (chance(50))
                out.push_back({"move x:(" + rk + ")+,x1", ""});
            else
                out.push_back({"move y:(" + rk + ")+" + n(k) + ",y0", ""});
            break;
        }
        fillers(out);
        if (chance(25))
            store(out, rk, false);
        else
            use_address(out, k);
    }

    void pair_offset(gen_lines &out) {
        const int k = free_reg();
        const std::string nk = n(k);
        if (chance(70))
            out.push_back({"move #" + hex(uint32_t(pick(8))) + "," + nk, ""});
        else
            out.push_back({"move #>" + hex(uint32_t(pick(8))) + "," + nk, ""});
        fillers(out);
        if (chance(25))
            store(out, nk, false);
        else
            use_address(out, k);
    }

    void pair_modifier(gen_lines &out) {
        const int k = free_reg();
        const std::string mk = m(k);
        static const uint32_t mods[] = {3, 7, 15, 0xffff};
        const uint32_t v = mods[pick(4)];
        out.push_back({(v < 0x100 ? "movec #" : "movec #>") + hex(v) + "," + mk, ""});
        fillers(out);
        if (chance(25))
            store(out, mk, true);
        else
            use_address(out, k);
        // Linear again for the items after.
        out.push_back({"movec #>$ffff," + mk, ""});
    }

    // A count written right before rep or do (its value in *value).
    std::string count_reg(gen_lines &out, uint32_t most, uint32_t *value = nullptr) {
        const int k = free_reg();
        const uint32_t v = uint32_t(pick(int(most) + 1));
        if (value) *value = v;
        std::string reg;
        switch (pick(3)) {
        case 0: reg = r(k); break;
        case 1: reg = n(k); break;
        default: reg = m(k); break;
        }
        if (reg[0] == 'm')
            out.push_back({"movec #" + hex(v) + "," + reg, ""});
        else
            out.push_back({(chance(70) ? "move #" : "move #>") + hex(v) + "," + reg, ""});
        fillers(out);
        return reg;
    }
    // After a count in m: the register's addressing linear again.
    void count_done(gen_lines &out, const std::string &reg) {
        if (reg[0] == 'm') out.push_back({"movec #>$ffff," + reg, ""});
    }

    void repeat(gen_lines &out) {
        static const char *const repeated[] = {"inc b", "asl a", "move x:(r0)+,y1", "move x1,y:(r6)+",
                                               "add x1,b x:(r0)+,x1", "lsl b"};
        std::string reg;
        if (chance(30)) {
            out.push_back({"rep #" + hex(uint32_t(1 + pick(3))), ""});
        } else {
            reg = count_reg(out, 3);
            out.push_back({"rep " + reg, ""});
        }
        out.push_back({one_of(repeated), ""});
        if (!reg.empty()) count_done(out, reg);
    }

    // The loop's registers read, or written and read, at its end.  `start`:
    // where the loop's lines begin in `out`; `skipped`: its count is 0, so
    // its body (the last word too) is never run.
    void loop_last(gen_lines &out, const std::string &last, const std::string &end, size_t start, bool skipped) {
        switch (pick(11)) {
        case 0:
            out.push_back({"", last});
            out.push_back({chance(50) ? "movec la,x:(r6)+" : "move la,y:(r6)+", ""});
            break;
        case 9:
            // sr moved out by the word before the last one (a loop of one
            // pass ends as the last word passes).
            out.push_back({"movec sr,x:(r6)+", ""});
            out.push_back({"", last});
            filler(out);
            break;
        case 10:
            if (depth < 2) {
                // A loop of one word nested on this one's last word: the
                // word (or a trap) ends the inner loop only.
                out.push_back({"do #" + hex(uint32_t(1 + pick(3))) + ",@" + end, ""});
                out.push_back({"", last});
                if (opt.traps && chance(30))
                    out.push_back({"trap", ""});
                else
                    filler(out);
                out.push_back({"", end});
                // The outer loop's entries stay: taken off the stack.
                out.push_back({"enddo", ""});
                return;
            }
            [[fallthrough]];
        case 1:
            out.push_back({"", last});
            out.push_back({"movec lc,y:(r6)+", ""});
            break;
        case 2:
            if (opt.traps) {
                out.push_back({"", last});
                out.push_back({"trap", ""});
                break;
            }
            [[fallthrough]];
        case 3:
            // la written with its own value right before the end.
            out.push_back({"movec #>@" + last + ",la", ""});
            out.push_back({"", last});
            filler(out);
            break;
        case 4: {
            // A jump to the last word, an enddo behind it (never run when
            // the jump is taken).
            static const char *const jumps[] = {"jmp >@", "jcs >@", "jcc >@", "jclr #0,x:(r0),@",
                                                "jset #1,y:(r4),@"};
            out.push_back({std::string(one_of(jumps)) + last, ""});
            if (chance(50)) filler(out);
            out.push_back({"enddo", ""});
            out.push_back({"", last});
            filler(out);
            break;
        }
        case 5:
            if (depth < 2) {
                // A loop nested in this one, ending on the same word.
                loop(out, &last, &end);
                out.push_back({"", end});
                return;
            }
            [[fallthrough]];
        case 6: {
            // A count for the next loop's do written as its last word.  A
            // loop skipped whole never writes it: the count is written
            // before the loop too, or the do would run on whatever the
            // register held (an address: thousands of turns, the stores'
            // pointer run off the data).
            out.push_back({"", last});
            const int k = free_reg();
            const std::string count = "move #" + hex(uint32_t(1 + pick(2))) + "," + r(k);
            if (skipped) out.insert(out.begin() + long(start), {count, ""});
            out.push_back({count, ""});
            out.push_back({"", end});
            out.push_back({"do " + r(k) + ",@" + end + "x", ""});
            filler(out);
            out.push_back({"", end + "x"});
            return;
        }
        default: {
            // A register written in the body, used by its last word.
            const int k = free_reg();
            address_value(out, r(k));
            out.push_back({"", last});
            use_address(out, k);
            break;
        }
        }
        out.push_back({"", end});
    }

    // A do loop over items of its own; `shared_last`: the label of the
    // last word, shared with the loop around it.
    void loop(gen_lines &out, const std::string *shared_last = nullptr, const std::string *shared_end = nullptr) {
        const std::string end = shared_end ? *shared_end : label();
        const std::string last = shared_last ? *shared_last : label();
        const size_t start = out.size();
        std::string reg;
        uint32_t count = 1;
        if (chance(40)) {
            out.push_back({"do #" + hex(uint32_t(1 + pick(3))) + ",@" + end, ""});
        } else {
            reg = count_reg(out, 3, &count);
            out.push_back({"do " + reg + ",@" + end, ""});
        }
        depth++;
        for (int k = 1 + pick(2); k > 0; k--)
            item(out);
        if (shared_last) {
            // The inner loop: its last word is the outer's.
            out.push_back({"", last});
            filler(out);
            depth--;
            if (!reg.empty()) count_done(out, reg);
            return;
        }
        loop_last(out, last, end, start, count == 0);
        depth--;
        if (!reg.empty()) count_done(out, reg);
    }

    // sp and the stack: a push read back, sp written and read, the wrap
    // of sp from $3f, a call whose routine reads sp and ssh at once.
    void stack(gen_lines &out) {
        switch (pick(4)) {
        case 0:
            out.push_back({"movec x1,ssh", ""});
            fillers(out, 1);
            out.push_back({chance(50) ? "movec sp,x:(r6)+" : "movec ssh,y:(r6)+", ""});
            if (out.back().text.find("sp,") != std::string::npos) out.push_back({"movec ssh,x0", ""});
            break;
        case 1:
            if (depth == 0) {
                out.push_back({"movec #" + hex(uint32_t(pick(8))) + ",sp", ""});
                fillers(out, 1);
                store(out, "sp", true);
                out.push_back({"movec #0,sp", ""});
                break;
            }
            [[fallthrough]];
        case 2:
            if (depth == 0) {
                // The stack error's vector right behind: a push that wraps
                // sp, a push past the top, a pull from the empty stack,
                // each followed by a read of what it left.
                switch (pick(3)) {
                case 0:
                    out.push_back({"movec #$3f,sp", ""});
                    out.push_back({"movec x1,ssh", ""});
                    break;
                case 1:
                    out.push_back({"movec #$f,sp", ""});
                    out.push_back({"movec x0,ssh", ""});
                    break;
                default:
                    out.push_back({"movec #0,sp", ""});
                    out.push_back({"movec ssh,y:(r6)+", ""});
                    break;
                }
                out.push_back({"movec sp,x:(r6)+", ""});
                out.push_back({"movec #0,sp", ""});
                break;
            }
            [[fallthrough]];
        default: {
            const std::string s = "S" + std::to_string(labels++);
            out.push_back({"jsr >@" + s, ""});
            subs.push_back({"", s});
            subs.push_back({chance(50) ? "movec sp,x:(r6)+" : "movec ssl,y:(r6)+", ""});
            // The return address popped and stored, then pushed back from
            // memory through the pointer stepped back right before.
            subs.push_back({"movec ssh,x:(r6)+", ""});
            subs.push_back({"lua (r6)-,r6", ""});
            subs.push_back({"movec x:(r6)+,ssh", ""});
            subs.push_back({"rts", ""});
            break;
        }
        }
    }

    // sr's flags written right before a conditional instruction (which
    // goes on at the next line either way).
    void status(gen_lines &out) {
        static const char *const set[] = {"andi #$fe,ccr", "ori #$01,ccr", "andi #$fb,ccr", "ori #$04,ccr",
                                          "ori #$04,mr", "andi #$f3,mr"};
        out.push_back({one_of(set), ""});
        fillers(out, 1);
        const std::string next = label();
        switch (pick(4)) {
        case 0: out.push_back({"jcs >@" + next, ""}); break;
        case 1: out.push_back({"jeq >@" + next, ""}); break;
        case 2: out.push_back({"tcs x0,a r1,r2", ""}); break;
        default: out.push_back({"movec sr,x:(r6)+", ""}); break;
        }
        out.push_back({"", next});
    }

    void loop_regs(gen_lines &out) {
        if (chance(50)) {
            out.push_back({"movec #" + hex(uint32_t(pick(0x40))) + ",lc", ""});
            fillers(out, 1);
            store(out, "lc", true);
        } else {
            out.push_back({"movec #>" + hex(uint32_t(0x100 + pick(0x100))) + ",la", ""});
            fillers(out, 1);
            store(out, "la", true);
        }
    }

    void item(gen_lines &out) {
        const int kinds = 10;
        for (;;) {
            switch (pick(kinds)) {
            case 0: pair_address(out); return;
            case 1: pair_address(out); return;
            case 2: pair_offset(out); return;
            case 3: pair_modifier(out); return;
            case 4:
                if (!opt.repeats) continue;
                repeat(out);
                return;
            case 5:
                if (!opt.loops || depth >= 2) continue;
                loop(out);
                // A push that wraps sp right after the loop (a trap at
                // its end may have left the interrupt sequence running).
                if (depth == 0 && chance(15)) {
                    out.push_back({"movec #$3f,sp", ""});
                    out.push_back({"movec x1,ssh", ""});
                    out.push_back({"movec sp,x:(r6)+", ""});
                    out.push_back({"movec #0,sp", ""});
                }
                return;
            case 6: stack(out); return;
            case 7: status(out); return;
            case 8:
                if (depth) continue; // (lc and la of a running loop: its last words)
                loop_regs(out);
                return;
            default:
                if (!opt.traps) continue;
                out.push_back({"trap", ""});
                return;
            }
        }
    }
};

// Lays the lines out at the origin: the words, and false when a line does
// not assemble or its size depends on the addresses.
bool assemble(const gen_lines &lines, uint32_t origin, std::vector<uint32_t> &words, std::string &why) {
    auto subst = [](const std::string &t, const std::map<std::string, uint32_t> &at, uint32_t dflt) {
        std::string s;
        for (size_t k = 0; k < t.size(); k++) {
            if (t[k] != '@') {
                s += t[k];
                continue;
            }
            size_t e = k + 1;
            while (e < t.size() && (isalnum(uint8_t(t[e])) || t[e] == '_'))
                e++;
            auto f = at.find(t.substr(k + 1, e - k - 1));
            s += hex(f == at.end() ? dflt : f->second);
            k = e - 1;
        }
        return s;
    };
    std::map<std::string, uint32_t> at;
    std::vector<int> sizes;
    uint32_t pc = origin;
    for (const gen_line &l : lines) {
        if (!l.label.empty()) {
            at[l.label] = pc;
            continue;
        }
        asm_assemble_line(subst(l.text, {}, origin).c_str(), pc);
        if (asm_result.status <= 0) {
            why = "cannot assemble \"" + l.text + "\": " + (asm_result.message ? asm_result.message : "");
            return false;
        }
        sizes.push_back(asm_result.status);
        pc += uint32_t(asm_result.status);
    }
    pc = origin;
    size_t k = 0;
    for (const gen_line &l : lines) {
        if (!l.label.empty()) continue;
        const std::string t = subst(l.text, at, origin);
        asm_assemble_line(t.c_str(), pc);
        if (asm_result.status != sizes[k]) {
            why = "\"" + t + "\" changes its size";
            return false;
        }
        words.push_back(asm_result.word0);
        if (asm_result.status > 1) words.push_back(asm_result.word1);
        pc += uint32_t(asm_result.status);
        k++;
    }
    return true;
}

std::string lines_text(const gen_lines &lines) {
    std::string s;
    for (const gen_line &l : lines)
        s += l.label.empty() ? "    " + l.text + "\n" : l.label + ":\n";
    return s;
}

} // namespace

namespace {

// A program before it is laid out: its lines, its routines, where it runs
// and its request.
struct draft {
    gen_lines lines;
    gen_lines subs;
    int place = 0;
    uint32_t bcr = 0;
    uint32_t data = 0;
    bool request = false, long_request = false;
    uint64_t request_draw = 0; // picks the request's cycle
    int request_cycle = 0;     // or names it (a directed case)
    // A bit-test call as the first word at a vector (0 none, 1 the fast
    // request's, 2 the trap's), the bit it tests (8-23); a second request (irqb,
    // a fast one) a few cycles after the first, while its words may run.
    int vector_call = 0, call_bit = 0;
    bool second_request = false;
    uint64_t second_draw = 0;
    int second_cycle = 0; // names the second request's cycle (a directed case)
    bool shown_pc = false; // compare the pc shown after every boundary too
};

draft make_draft(const char *type, uint64_t seed, const diff_hazard_options &o) {
    draft d;
    generator g(seed, o);
    // Where it runs: internal, or program, data or both external.
    if (o.external && g.chance(40)) {
        const int places[] = {ext_program, ext_data, ext_both};
        const int want = places[g.pick(3)];
        if (diff_ext_fits(type, want))
            d.place = want;
        else if (diff_ext_fits(type, ext_program))
            d.place = ext_program;
        d.bcr = diff_ext_bcrs[g.pick(5)];
    }
    if (d.place) d.data = diff_ext_apply(type, diff_program{}, {.place = d.place, .bcr = d.bcr}).data_base;
    g.data = d.data;
    for (int k = 0; k < o.items; k++)
        g.item(d.lines);
    d.subs = g.subs;
    d.request = o.requests && g.chance(50);
    d.long_request = g.chance(50);
    d.request_draw = g.rng.next();
    // (Drawn last, so that the items of a seed stay as they were.)
    d.vector_call = g.pick(4) % 3;
    d.call_bit = g.pick(24);
    d.second_request = g.chance(40);
    d.second_draw = g.rng.next();
    d.shown_pc = true;
    return d;
}

// The program of a draft, laid out and its path found.
diff_hazard_program finish(const char *type, const draft &d) {
    diff_hazard_program out;
    diff_program &p = out.program;
    if (d.place) p.origin = diff_ext_apply(type, diff_program{}, {.place = d.place, .bcr = d.bcr}).origin;
    gen_lines all = d.lines;
    all.push_back({"", "end"});
    all.push_back({"jmp >@end", ""});
    all.insert(all.end(), d.subs.begin(), d.subs.end());
    out.text = lines_text(all);
    std::vector<uint32_t> words;
    std::string why;
    if (!assemble(all, p.origin, words, why)) {
        out.text = why + "\n" + out.text;
        return out;
    }
    p.words = words;
    // The jump to itself at the end: its address.
    std::vector<uint32_t> head;
    gen_lines upto = d.lines;
    upto.push_back({"nop", ""});
    if (!assemble(upto, p.origin, head, why)) return out;
    const uint32_t end = p.origin + uint32_t(head.size()) - 1;
    out.end = end;
    // The handlers: at handler_at, or after a program whose words (its
    // routines included) reach there, which they would overwrite.
    const uint32_t words_end = p.origin + uint32_t(words.size());
    const uint32_t handlers = p.origin < handler_at + handlers_span && words_end > handler_at
                                  ? (words_end + handlers_span - 1) & ~(handlers_span - 1)
                                  : handler_at;
    const uint32_t call_target = handlers + call_at;

    // Registers: addresses into the data, small offsets, linear modifiers,
    // the stores' pointer and the handlers' registers (diff_ext_apply moves
    // the address registers up by the data base).
    p.regs = {
        {reg_r0, {0x08, 0, 0}},     {reg_r1, {0x20, 0, 0}},     {reg_r2, {0x28, 0, 0}},
        {reg_r3, {0x30, 0, 0}},     {reg_r4, {0x38, 0, 0}},     {reg_r5, {0x40, 0, 0}},
        {reg_r6, {0x80, 0, 0}},     {reg_r7, {0x60, 0, 0}},     {reg_n0, {1, 0, 0}},
        {reg_n1, {2, 0, 0}},        {reg_n2, {1, 0, 0}},        {reg_n3, {3, 0, 0}},
        {reg_n4, {1, 0, 0}},        {reg_n5, {2, 0, 0}},        {reg_n7, {1, 0, 0}},
        {reg_x0, {0x400000, 0, 0}}, {reg_y0, {0xc00000, 0, 0}}, {reg_x1, {0x123456, 0, 0}},
        {reg_y1, {0x0fedcb, 0, 0}}, {reg_a, {0x12, 0x345678, 0x9abcde}},
        {reg_b, {0xff, 0xc00000, 0x000001}},
    };
    // The trap's vector: two words that write and use r7.  (The stack
    // error's vector holds the two nops reset leaves.)
    // Or a bit-test call, which leaves the interrupt a fast one: the two
    // words end with it, and the routine it names (which would count in b)
    // is not run.  Not taken: a taken one pushes the word after itself and
    // leaves that entry on the stack, where the program's next return or
    // loop end takes it (the directed tests take such calls).  n7 is 1 or
    // 5, so no bit of 8-23 is set.
    const std::string call = "jsset #" + hex(8 + uint32_t(d.call_bit) % 16) + ",n7," + hex(call_target);
    if (d.vector_call == 2)
        p.code.push_back({vec_trap, {call}});
    else
        p.code.push_back({vec_trap, {"move #$64,r7", "move x:(r7)+,y0"}});
    if (d.vector_call) p.code.push_back({call_target, {"inc b", "rts"}});

    // A request: a fast interrupt (two words at its vector) or a long one
    // (a call of a routine that ends in rti).
    const bool bare = strcmp(type, "dogwood") == 0;
    const uint32_t vector = bare ? 0x20 : 0x10;
    const bool second = d.request && d.second_request && !bare;
    int request_words = 0;
    if (d.request) {
        if (d.long_request) {
            p.code.push_back({vector, {"jsr >" + hex(handlers), "nop"}});
            p.code.push_back({handlers, {"move #$5,n7", "move x:(r7)+n7,x1", "inc a", "rti"}});
            request_words = 1 + 4;
        } else if (d.vector_call == 1) {
            p.code.push_back({vector, {call}});
            request_words = 1;
        } else {
            p.code.push_back({vector, {"move #>$70,r7", "move y:(r7)+,y1"}});
            request_words = 2;
        }
        if (second) {
            p.code.push_back({vector + 2, {"move #>$74,r7", "move y:(r7)+,y1"}});
            request_words += 2;
        }
        if (bare)
            p.regs.push_back({reg_iprp, {0x1, 0, 0}});
        else
            p.regs.push_back({reg_iprc, {second ? 0x2du : 0x5u, 0, 0}}); // irqa (and irqb) level 1, edge
        p.regs.push_back({reg_sr, {0, 0, 0}});
    }
    if (d.place) p = diff_ext_apply(type, p, {.place = d.place, .bcr = d.bcr});
    const int path = diff_fast_path(type, p, end, 100000);
    if (path < 0) {
        out.text = "the fast-mode run does not reach the end\n" + out.text;
        return out;
    }
    p.path = path + request_words + diff_drain_nops - 1;
    // The pc each device shows after every boundary is compared too: in
    // the generated programs and the cases that ask for it, in every
    // program with DSP_HAZARD_PC set, in none with DSP_HAZARD_PC=0.
    const char *pc_env = getenv("DSP_HAZARD_PC");
    p.shown_pc = pc_env ? strcmp(pc_env, "0") != 0 : d.shown_pc;
    // A request's vector may come behind the end's first turns (the second
    // request's behind the first one's routine), and the path was run
    // without the requests, whose handlers change a, x1 and the flags: the
    // program's conditional jumps may then take a shorter way.  The run goes
    // on for more turns of the closing jump (they drain the pipeline as nops
    // do), so that the last writes have landed when the pipeline's own
    // registers are compared.
    if (d.request) p.path += request_slack;
    if (d.request) {
        diff_irq q{};
        q.vector = vector;
        if (bare)
            q.bare_lines = 1;
        else
            q.pend_a = 0x100;
        q.cycle = d.request_cycle ? d.request_cycle : 2 + int(d.request_draw % uint64_t(path > 4 ? path / 2 : 2));
        p.irqs.push_back(q);
        out.text += "(a " + std::string(d.long_request ? "long" : "fast") + " interrupt at cycle " +
                    std::to_string(q.cycle) + ")\n";
        if (second) {
            diff_irq q2{};
            q2.vector = vector + 2;
            q2.pend_a = 0x200;
            q2.cycle = d.second_cycle ? d.second_cycle : q.cycle + 1 + int(d.second_draw % 3);
            p.irqs.push_back(q2);
            out.text += "(a fast interrupt of irqb at cycle " + std::to_string(q2.cycle) + ")\n";
        }
    }
    if (d.vector_call == 2 || (d.vector_call == 1 && d.request && !d.long_request))
        out.text += "(a bit-test call of bit " + std::to_string(8 + d.call_bit % 16) + " at the " +
                    (d.vector_call == 1 ? "request's" : "trap's") + " vector)\n";
    if (d.place)
        out.text += "(" + diff_ext_variant{.place = d.place, .bcr = d.bcr}.text() + ")\n";
    out.ok = true;
    return out;
}

} // namespace

diff_result diff_hazard_check(const char *type, const diff_hazard_program &h) {
    diff_result r = diff_run(type, h.program);
    // The closing jump's last turns, which drain the pipeline, were run.
    const auto at_end = [&](const diff_result &x) {
        const std::vector<uint32_t> &v = x.timing.retired;
        if (v.size() < size_t(diff_drain_nops)) return false;
        for (size_t k = v.size() - diff_drain_nops; k < v.size(); k++)
            if ((v[k] & 0xffff) != (h.end & 0xffff)) return false;
        return true;
    };
    diff_program longer = h.program;
    for (int k = 0; k < 3 && !longer.irqs.empty() && !at_end(r); k++) {
        longer.path *= 2;
        r = diff_run(type, longer);
    }
    return r;
}

diff_hazard_program diff_hazard_make(const char *type, uint64_t seed, const diff_hazard_options &o) {
    return finish(type, make_draft(type, seed, o));
}

// What a run's first difference is about, without its numbers: "memory
// writes of yw.io", "instruction: r6", "drained pipeline stack entry".
std::string difference_kind(const diff_result &r) {
    const std::vector<std::string> &v = r.differences.empty() ? r.drained : r.differences;
    if (v.empty()) return "";
    std::string s = v[0].substr(0, v[0].find('\n'));
    if (s.rfind("instruction ", 0) == 0 && s.find(": ") != std::string::npos)
        s = "instruction:" + s.substr(s.find(": ") + 1);
    size_t cut = s.size();
    for (size_t k = 0; k < s.size(); k++)
        if (s[k] == '$' || isdigit(uint8_t(s[k]))) {
            cut = k;
            break;
        }
    return s.substr(0, cut);
}

// The generator's moves of ssh: "movec x1,ssh" pushes, "movec ssh,..."
// pops.
bool stack_word(const std::string &t) {
    return t.find("ssh") != std::string::npos && t.rfind("movec", 0) == 0;
}
bool pushes(const std::string &t) {
    return stack_word(t) && t.find(",ssh") != std::string::npos;
}

std::string diff_hazard_shrink(const char *type, uint64_t seed, const diff_hazard_options &o) {
    draft best = make_draft(type, seed, o);
    // A smaller program must fail in the same way: taking out a push or
    // the word a request came behind may make another fault of a program
    // that no longer resembles the seed's.
    std::string kind;
    auto fails = [&](const draft &d) {
        const diff_hazard_program h = finish(type, d);
        if (!h.ok) return false;
        const diff_result r = diff_hazard_check(type, h);
        return !r.ok() && difference_kind(r) == kind;
    };
    {
        const diff_hazard_program h = finish(type, best);
        if (!h.ok) return "seed " + std::to_string(seed) + " makes no program\n" + h.text;
        const diff_result r = diff_hazard_check(type, h);
        if (r.ok()) return "seed " + std::to_string(seed) + " passes\n";
        kind = difference_kind(r);
    }
    for (bool smaller = true; smaller;) {
        smaller = false;
        if (best.request) {
            draft t = best;
            t.request = false;
            if (fails(t)) best = t, smaller = true;
        }
        if (best.request && best.second_request) {
            draft t = best;
            t.second_request = false;
            if (fails(t)) best = t, smaller = true;
        }
        if (best.vector_call) {
            draft t = best;
            t.vector_call = 0;
            if (fails(t)) best = t, smaller = true;
        }
        if (best.place) {
            draft t = best;
            t.place = 0;
            t.data = 0;
            if (fails(t)) best = t, smaller = true;
        }
        // The last word of a loop stays: a loop without one ends inside
        // the instruction before it, a program of its own.
        std::set<std::string> ends;
        for (const gen_line &l : best.lines)
            if (l.text.rfind("do ", 0) == 0 && l.text.find('@') != std::string::npos)
                ends.insert(l.text.substr(l.text.find('@') + 1));
        // So does the instruction a rep repeats.
        auto keeps_loop = [&](const gen_lines &v, size_t k) {
            for (size_t j = k + 1; j < v.size() && !v[j].label.empty(); j++)
                if (ends.count(v[j].label)) return true;
            for (size_t j = k; j-- > 0;) {
                if (!v[j].label.empty()) continue;
                return v[j].text.rfind("rep ", 0) == 0;
            }
            return false;
        };
        for (gen_lines *v : {&best.lines, &best.subs})
            for (size_t k = 0; k < v->size(); k++) {
                if (!(*v)[k].label.empty() || keeps_loop(*v, k)) continue;
                draft t = best;
                gen_lines &tv = v == &best.lines ? t.lines : t.subs;
                // A push of ssh goes with the pop after it, and a pop with
                // the push before it: alone, either leaves the stack one
                // entry off and the loops and returns after it run wild.
                if (stack_word(tv[k].text)) {
                    size_t j = k;
                    if (pushes(tv[k].text)) {
                        while (++j < tv.size() && !(tv[j].label.empty() && stack_word(tv[j].text)))
                            ;
                    } else {
                        while (j-- > 0 && !(tv[j].label.empty() && pushes(tv[j].text)))
                            ;
                        if (j > tv.size()) j = k;
                    }
                    if (j == k || j >= tv.size() || pushes(tv[j].text) == pushes(tv[k].text)) continue;
                    tv.erase(tv.begin() + long(std::max(j, k)));
                    tv.erase(tv.begin() + long(std::min(j, k)));
                    if (fails(t)) {
                        best = t;
                        smaller = true;
                        k = std::min(j, k) - 1;
                    }
                    continue;
                }
                tv.erase(tv.begin() + long(k));
                if (fails(t)) {
                    best = t;
                    smaller = true;
                    k--;
                }
            }
    }
    const diff_hazard_program h = finish(type, best);
    return h.text + diff_hazard_check(type, h).text();
}

diff_hazard_program diff_hazard_case_program(const char *type, const diff_hazard_case &c) {
    draft d;
    std::string line;
    for (const char *t = c.text;; t++) {
        if (*t && *t != '\n') {
            line += *t;
            continue;
        }
        const size_t b = line.find_first_not_of(' ');
        if (b != std::string::npos) {
            line = line.substr(b);
            if (line.back() == ':')
                d.lines.push_back({"", line.substr(0, line.size() - 1)});
            else
                d.lines.push_back({line, ""});
        }
        line.clear();
        if (!*t) break;
    }
    d.request = c.request != diff_hazard_case::no_request;
    d.long_request = c.request == diff_hazard_case::long_request;
    d.request_cycle = c.request_cycle;
    d.second_request = d.request && c.second_cycle;
    d.second_cycle = c.second_cycle;
    d.vector_call = c.vector_call;
    d.call_bit = c.call_bit;
    d.shown_pc = c.shown_pc;
    if (c.place && diff_ext_fits(type, c.place)) {
        d.place = c.place;
        d.bcr = c.bcr;
        d.data = diff_ext_apply(type, diff_program{}, {.place = d.place, .bcr = d.bcr}).data_base;
    }
    return finish(type, d);
}

std::vector<std::string> diff_hazard_run(const char *type, uint64_t first_seed, int count,
                                         const diff_hazard_options &o) {
    std::vector<std::string> bad;
    for (int k = 0; k < count; k++) {
        const uint64_t seed = first_seed + uint64_t(k);
        const diff_hazard_program h = diff_hazard_make(type, seed, o);
        const std::string where = std::string(type) + ", seed " + std::to_string(seed);
        if (!h.ok) {
            bad.push_back(where + ": " + h.text);
            continue;
        }
        const diff_result r = diff_hazard_check(type, h);
        if (!r.ok()) bad.push_back(where + ":\n" + r.text() + h.text);
    }
    return bad;
}

