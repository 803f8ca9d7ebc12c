// The disassembler's driver: classifies the word, refuses words the core
// does not accept, runs the class's generator, joins the tokens into the
// line and fills the caller's effective-address record.
#include "asm/dis.h"

#include <cstdio>
#include <cstring>

#include "asm/dis_gen.h"
#include "core/insn_check.h"
#include "core/insn_class.h"

int dis_hex(uint32_t value, char *out) { return snprintf(out, 9, "%x", value); }

int dis_short_text(uint32_t value, char *out) { return snprintf(out, 10, "$%x", value); }

namespace {

struct line_buf {
    char text[dis_text_max + 1];
    int len;
};

void append(line_buf *l, const char *s)
{
    int room = dis_text_max - l->len;
    int n = snprintf(l->text + l->len, static_cast<size_t>(room) + 1, "%s", s);
    l->len += n < room ? n : room;
}

// A 24-bit displacement of the following word: ">*-$d", ">*+$d" or ">*".
void append_rel_word(line_buf *l, uint32_t word)
{
    int32_t d = static_cast<int32_t>((word & 0xffffff) << 8) >> 8;
    char tmp[16];
    if (d < 0)
        snprintf(tmp, sizeof tmp, ">*-$%x", static_cast<unsigned>(-d));
    else if (d > 0)
        snprintf(tmp, sizeof tmp, ">*+$%x", static_cast<unsigned>(d));
    else
        snprintf(tmp, sizeof tmp, ">*");
    append(l, tmp);
}

// Joins the tokens; returns the number of words they consume (1 or 2).
int join_tokens(const dis_build &b, uint32_t next, line_buf *l)
{
    int words = 1;
    char tmp[16];
    for (int i = 0; i < b.count; i++) {
        uint32_t t = b.tok[i];
        switch (t) {
        case tk_word:
        case tk_word_plus1:
            dis_short_text(t == tk_word ? next : (next + 1) & 0xffffff, tmp);
            append(l, tmp);
            words = 2;
            break;
        case tk_short1:
        case tk_short2:
            append(l, b.short_text[t - tk_short1]);
            break;
        case tk_rel_word:
        case tk_rel_word_plus1:
            append_rel_word(l, t == tk_rel_word ? next : next + 1);
            words = 2;
            break;
        default:
            append(l, dis_token_text[t]);
            break;
        }
    }
    return words;
}

// The classes that carry a data-ALU byte, where $15 stands for maxm a,b.
bool has_alu_byte(insn_class c)
{
    return (c >= 0 && c <= 21) || c == 62 || c == 63 || c == 64 || c == 68;
}

void fill_addresses(const dis_build &b, uint32_t next, dis_ea_info *ea)
{
    auto addr = [&](int slot) {
        return dis_ea_address(b.slot_mode[slot], b.slot_addr[slot], next, ea);
    };
    ea->ea_flags = b.slot_flags;
    if (b.slot_flags & dis_ea_x)
        ea->x_addr = addr(slot_x);
    if (b.slot_flags & dis_ea_y)
        ea->y_addr = addr(slot_y);
    if (b.slot_flags & dis_ea_p)
        ea->p_addr = addr(slot_p);
    if (b.slot_flags & dis_ea_l)
        ea->x_addr = addr(slot_x);
    if (b.slot_flags & dis_ea_y2_x)
        ea->y_addr = addr(slot_y2);
    if (b.slot_flags & dis_ea_x2_y)
        ea->x_addr = addr(slot_x2);
}

} // namespace

int dis_disassemble(const uint32_t words[2], char *text, uint32_t sr, uint32_t omr,
                    dis_ea_info *ea)
{
    (void)sr;
    (void)omr;
    uint32_t w = words[0] & 0xffffff;
    uint32_t next = words[1];
    dis_build b{};
    line_buf line{};
    int result = 0;

    insn_class c = core_insn_class(w);
    // Words the core refuses are data: only legal instructions are shown
    // as instructions, so that the text reassembles to an equivalent word.
    insn_check chk = core_insn_check(w, 0, 0, 0);
    uint32_t gw = w;
    // The words of asl/asr's immediate class with bit 9 set run as their
    // twins with bit 8 clear (the data ALU takes bit 9 before bit 8: lsl,
    // lsr, the register shifts, clb, normf), and are shown as those, or
    // as data where the twin is refused.
    if (c == 158 && (w & 0x200)) {
        gw = w & ~0x100u;
        c = core_insn_class(gw);
        if (chk != insn_check_illegal && chk != insn_check_undefined) chk = core_insn_check(gw, 0, 0, 0);
    }
    if (c >= 0 && c < dis_class_count && chk != insn_check_illegal && chk != insn_check_undefined) {
        if (has_alu_byte(c) && (w & 0xff) == 0x15) {
            gw = w | 0x08;  // the code of max a,b, printed as maxm
            b.maxm = true;
        }
        dis_class_rows[c].gen(gw, dis_class_rows[c], &b);
        result = join_tokens(b, next, &line);
        if (strchr(line.text, 'U'))
            result = 0;
    }
    if (result == 0) {
        snprintf(line.text, sizeof line.text, "dc $%x", words[0]);
        b.slot_flags = 0;
    }
    memcpy(text, line.text, strlen(line.text) + 1);
    if (ea) {
        ea->words = static_cast<uint32_t>(result);
        ea->ea_flags = 0;
        fill_addresses(b, next, ea);
    }
    return result;
}
