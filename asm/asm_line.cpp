// The front of the one-line assembler: the result record, splitting the
// line into fields, the mnemonic lookup, the dispatch over encoder classes,
// the ordering of the two parallel-move fields, the operand-less classes,
// andi/ori, and the small routines all encoders share.
//
// A line is cut at blanks into words:
//   [label (always empty)] opcode operand move1 move2 rest...
// so an operand never contains a blank.
#include <cctype>
#include <cstring>
#include <utility>

#include "asm/asm.h"
#include "asm/asm_table.h"
#include "kernel/dexp.h"

// Assembles one source line into one or two program words. asm_assemble_line resets the result and
// cuts the line into fields, lookup_mnemonic finds the table row, and encode runs the encoder of
// the row's class followed by the parallel moves. The stages pass their data through file-level
// variables and the scan pointer sv_optr, so one line must be finished before the next begins. An
// error leaves status -1, which keeps encode from storing words; otherwise status ends as the word
// count.
asm_result_t asm_result;
// The pointers lead into field_area or to empty_text and hold until the next line is split.
// Encoders may shift them from one field to another.
asm_line_fields asm_fields;
// Cleared by encode for each line and set for class 23 alone.
int asm_move_flag;
// parse_absolute subtracts it from the target for the program-relative types 10-12.
uint32_t asm_location;
// Bounds of the I/O short range, both inclusive. set_limits restores them for every line that is
// looked up, so a changed value does not carry over.
uint32_t asm_io_short_base = 0xff80, asm_max_address = 0xffff;
// Accumulator parts already written by this line. It is cleared once per instruction, not per
// operand, so operation and parallel moves are checked against each other.
uint32_t asm_dest_mask;

namespace {

// Includes the blank put in front and the terminator, so the longest line is 262 characters after
// its leading blanks.
constexpr size_t line_max = 264;
char line_copy[line_max];
// Room for every field of the longest line with its terminators, so the
// split can never overrun.
char field_area[2 * line_max];
// Stands in for a field without text, so that a field can be dereferenced without a null test.
char empty_text[1];
// Whether the first asm_order_move_fields call swapped the move fields.
bool moves_swapped;

// Installed as dexp_error_hook. A later message replaces an earlier one, while the status stays -1
// for the rest of the line.
void note_error(const char *msg) {
    asm_result.status = -1;
    asm_result.message = msg;
}

bool is_blank(char c) {
    return isspace(static_cast<unsigned char>(c)) != 0;
}

void split_fields() {
    char **slots[] = {&asm_fields.label, &asm_fields.opcode, &asm_fields.operand, &asm_fields.move1,
                      &asm_fields.move2};
    char *out = field_area;
    const char *p = line_copy;
    bool comment = false;
    asm_fields.rest = empty_text;
    // "add x0,a x:(r0)+,x1" becomes opcode "add", operand "x0,a" and move1 "x:(r0)+,x1"; move2 and
    // label are empty strings.
    for (int i = 0; i < 5; i++) {
        *slots[i] = out;
        // The label slot does not skip blanks. As the copied line starts with one, the label comes
        // out empty and the first word lands in opcode.
        if (i > 0) {
            while (is_blank(*p))
                p++;
        }
        // Once set, the flag stops all copying, so this slot and those after it become empty
        // strings.
        if (*p == ';') comment = true;
        if (!comment) {
            while (*p && !is_blank(*p))
                *out++ = *p++;
        }
        *out++ = 0;
    }
    if (!comment) {
        while (is_blank(*p))
            p++;
        // Whatever follows move2 is kept whole, blanks included, for encode to complain about.
        if (*p && *p != ';') {
            asm_fields.rest = out;
            strcpy(out, p);
        }
    }
}

void set_limits() {
    asm_io_short_base = 0xff80;
    asm_max_address = 0xffff;
}

struct class_row {
    int cls;
    asm_encoder enc;
};

// Encoder of every class; classes on no row report "Error in mnemonic table".
constexpr class_row class_rows[] = {
    {.cls = 1, .enc = asm_enc_acc},
    {.cls = 2, .enc = asm_enc_acc},
    {.cls = 3, .enc = asm_enc_acc},
    {.cls = 39, .enc = asm_enc_acc},
    {.cls = 40, .enc = asm_enc_acc},
    {.cls = 64, .enc = asm_enc_acc},
    {.cls = 4, .enc = asm_enc_alu2},
    {.cls = 7, .enc = asm_enc_alu2},
    {.cls = 32, .enc = asm_enc_alu2},
    {.cls = 34, .enc = asm_enc_alu2},
    {.cls = 35, .enc = asm_enc_alu2},
    {.cls = 36, .enc = asm_enc_alu2},
    {.cls = 5, .enc = asm_enc_bit},
    {.cls = 6, .enc = asm_enc_bit},
    {.cls = 8, .enc = asm_enc_field_op},
    {.cls = 54, .enc = asm_enc_field_op},
    {.cls = 56, .enc = asm_enc_field_op},
    {.cls = 60, .enc = asm_enc_field_op},
    {.cls = 61, .enc = asm_enc_field_op},
    {.cls = 62, .enc = asm_enc_field_op},
    {.cls = 63, .enc = asm_enc_field_op},
    {.cls = 80, .enc = asm_enc_field_op},
    {.cls = 55, .enc = asm_enc_shift},
    {.cls = 9, .enc = asm_enc_do},
    {.cls = 29, .enc = asm_enc_rep},
    {.cls = 10, .enc = asm_encode_no_operand},
    {.cls = 11, .enc = asm_encode_no_operand},
    {.cls = 12, .enc = asm_encode_no_operand},
    {.cls = 13, .enc = asm_encode_no_operand},
    {.cls = 27, .enc = asm_encode_no_operand},
    {.cls = 41, .enc = asm_encode_no_operand},
    {.cls = 59, .enc = asm_encode_no_operand},
    {.cls = 74, .enc = asm_encode_no_operand},
    {.cls = 30, .enc = asm_encode_return},
    {.cls = 31, .enc = asm_encode_return},
    {.cls = 14, .enc = asm_enc_jump},
    {.cls = 16, .enc = asm_enc_jump},
    {.cls = 18, .enc = asm_enc_jump},
    {.cls = 19, .enc = asm_enc_jump},
    {.cls = 15, .enc = asm_enc_bit_jump},
    {.cls = 17, .enc = asm_enc_bit_jump},
    {.cls = 20, .enc = asm_enc_lua},
    {.cls = 53, .enc = asm_enc_lra},
    {.cls = 21, .enc = asm_enc_mul},
    {.cls = 26, .enc = asm_enc_mul},
    {.cls = 42, .enc = asm_enc_mul},
    {.cls = 43, .enc = asm_enc_mul},
    {.cls = 57, .enc = asm_enc_mul},
    {.cls = 58, .enc = asm_enc_mul},
    {.cls = 75, .enc = asm_enc_mul_imm},
    {.cls = 76, .enc = asm_enc_mul_imm},
    {.cls = 77, .enc = asm_enc_mul_imm},
    {.cls = 78, .enc = asm_enc_mul_imm},
    {.cls = 22, .enc = asm_enc_move},
    {.cls = 23, .enc = asm_enc_move},
    {.cls = 24, .enc = asm_enc_move},
    {.cls = 25, .enc = asm_enc_movep},
    {.cls = 37, .enc = asm_encode_logic_imm},
    {.cls = 38, .enc = asm_enc_tcc},
    {.cls = 44, .enc = asm_enc_branch},
    {.cls = 45, .enc = asm_enc_branch},
    {.cls = 46, .enc = asm_enc_branch},
    {.cls = 47, .enc = asm_enc_branch},
    {.cls = 49, .enc = asm_enc_plock},
    {.cls = 50, .enc = asm_enc_plockr},
};

// The first matching row wins; nullptr makes encode report the mnemonic table error.
asm_encoder find_encoder(int cls) {
    for (const class_row &r : class_rows)
        if (r.cls == cls) return r.enc;
    return nullptr;
}

void encode(const asm_mnemonic *row) {
    asm_dest_mask = 0;
    // A provisional success: any dexp_error from here on turns it to -1, and the words are stored
    // at the end if it is still positive.
    asm_result.status = 1;
    asm_move_flag = 0;
    asm_words w{.count = 1, .word0 = row->opcode, .word1 = 0};
    // The operand parsers read from here, so it must be set before the encoder is called.
    sv_optr = asm_fields.operand;

    asm_encoder enc = find_encoder(row->enc_class);
    int result = 0;
    if (!enc) {
        dexp_error("Error in mnemonic table");
    } else {
        // Class 23 is the one whose operands may be written with a displacement, (Rn+xx).
        if (row->enc_class == 23) asm_move_flag = 1;
        result = enc(row->enc_class, &w);
    }
    uint32_t move_mode = row->pmove_mode;
    // For these rows the form actually assembled decides about parallel moves. A result of 0 means
    // none, and text left in move1 is then reported below.
    if (move_mode == 3) move_mode = static_cast<uint32_t>(result);

    if (move_mode != 0) {
        if (*asm_fields.move1) {
            if (*asm_fields.rest && *asm_fields.rest != ';') asm_report_fields();
            asm_operand ops[4]{};
            // Encoding wants the X move first. The second call after it puts the fields back as
            // they were written.
            asm_order_move_fields();
            asm_encode_moves(&w, static_cast<int>(move_mode), ops);
            asm_order_move_fields();
        } else {
            // Without a parallel move, bits 8-23 still need their own pattern, which is merged
            // into the template here.
            w.word0 |= 0x200000;
        }
    } else if (*asm_fields.move1 && row->enc_class != 25 && row->enc_class != 38) {
        // The row takes no parallel move, yet move1 holds text. Classes 25 and 38 are exempt from
        // this test.
        asm_report_fields();
    }
    if (asm_result.status > 0) {
        asm_result.status = static_cast<int32_t>(w.count);
        // Encoders may leave bits above 23 set, for example from a sign-extended value; program
        // words have 24.
        asm_result.word0 = w.word0 & 0xffffff;
        asm_result.word1 = w.count > 1 ? (w.word1 & 0xffffff) : 0;
    }
}

void lookup_mnemonic() {
    // Drops the pointer of the previous line, which would otherwise survive an early return.
    sv_optr = nullptr;
    const char *op = asm_fields.opcode;
    if (!*op) return;
    size_t n = strlen(op);
    // The key buffer holds 15 characters and the terminator; a longer word goes straight to the
    // error.
    if (n < 16) {
        char key[16];
        // Runs up to and including n, so the terminator is copied too.
        for (size_t i = 0; i <= n; i++)
            key[i] = static_cast<char>(tolower(static_cast<unsigned char>(op[i])));
        if (const asm_mnemonic *row = asm_find_mnemonic(key)) {
            encode(row);
            return;
        }
    }
    dexp_error("Unrecognized mnemonic");
}

bool has_y_colon(const char *s) {
    for (; *s; s++)
        if ((*s == 'y' || *s == 'Y') && s[1] == ':') return true;
    return false;
}

bool has_x_colon(const char *s) {
    for (; *s; s++)
        if ((*s == 'x' || *s == 'X') && s[1] == ':') return true;
    return false;
}

// Looks at the destination of a move with a one-letter source: in "a,x1" the third character is
// "x".
bool third_is(const char *s, char lower) {
    return strlen(s) >= 3 && tolower(static_cast<unsigned char>(s[2])) == lower;
}

} // namespace

// Works as a toggle. The first call may swap and records that in moves_swapped; the next call sees
// the flag, swaps back and clears it. With "y:(r4)+,y0 x:(r0)+,x0" the first call exchanges the
// two fields.
void asm_order_move_fields() {
    if (moves_swapped) {
        std::swap(asm_fields.move1, asm_fields.move2);
        moves_swapped = false;
        return;
    }
    const char *m1 = asm_fields.move1, *m2 = asm_fields.move2;
    // A single move needs no ordering.
    if (!*m1 || !*m2) return;
    bool swap;
    // An immediate has no space prefix to go by, so the other field decides: "#5,y0 a,x1" is
    // swapped because its second move loads an x register.
    if (m1[0] == '#')
        swap = third_is(m2, 'x');
    else if (m2[0] == '#')
        swap = third_is(m1, 'y');
    else if (has_y_colon(m1))
        swap = true;
    else
        swap = has_x_colon(m2);
    if (swap) {
        std::swap(asm_fields.move1, asm_fields.move2);
        moves_swapped = true;
    }
}

void asm_assemble_line(const char *line, uint32_t location) {
    // Must come before the length test, the first place that can report an error.
    dexp_error_hook = note_error;
    asm_result = asm_result_t{};
    // A leftover flag would make the first ordering call of this line undo a swap that never took
    // place.
    moves_swapped = false;
    while (is_blank(*line))
        line++;
    // Blank and comment lines are no error; the result stays as reset above.
    if (!*line || *line == ';') return;
    size_t n = strlen(line);
    if (n + 2 > line_max) {
        dexp_error("Line too long");
        return;
    }
    // split_fields takes text in the first column as a label, so this blank makes the mnemonic the
    // opcode.
    line_copy[0] = ' ';
    memcpy(line_copy + 1, line, n + 1);
    split_fields();
    asm_location = location;
    // The expression evaluator has its own copy of the location; both must agree.
    dexp_location = location;
    set_limits();
    lookup_mnemonic();
}

// ---- shared routines ----

void asm_report_fields() {
    dexp_error("Too many fields specified for instruction");
    dexp_error("Possible invalid white space between operands or arguments");
}

int asm_check_no_move2() {
    if (!*asm_fields.move2) return 1;
    dexp_error("Too many fields specified for instruction");
    return 0;
}

// Replaces the field and cuts off value bits beyond its width: $b8 with value $12, shift 8 and
// width 8 gives $12b8. The width must stay below 32.
uint32_t asm_insert_field(uint32_t word, uint32_t value, int shift, int width) {
    uint32_t mask = ((1u << width) - 1) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

int asm_acc_bit(int reg) {
    if (reg == ar_a) return 0;
    if (reg == ar_b) return 1;
    dexp_error("D encoding failure");
    return 0;
}

void asm_take_ext_word(asm_words *w, const asm_operand *op, int minus_one) {
    // Other modes fit in the first word, so word1 and the count stay as they are.
    if (op->mode != am_imm_long && op->mode != am_abs_long && op->mode != am_rel_long &&
        op->mode != am_disp_long)
        return;
    w->word1 = static_cast<uint32_t>(op->value) & 0xffffff;
    w->count = 2;
    // Stores the address before the given one, $100 as $ff; 0 is left alone so it does not wrap.
    if (minus_one && w->word1 != 0) w->word1--;
}

// Operand-less classes: the operand and the first move field move on one
// place, so any text after the mnemonic reaches the field check.
int asm_encode_no_operand(int, asm_words *) {
    // The order matters: move1 has to be saved before the operand overwrites it. "nop foo" thus
    // ends with "foo" in move1, where encode looks for it.
    asm_fields.move2 = asm_fields.move1;
    asm_fields.move1 = asm_fields.operand;
    asm_fields.operand = empty_text;
    return 1;
}

int asm_encode_return(int cls, asm_words *w) {
    return asm_encode_no_operand(cls, w);
}

uint32_t asm_ee_code(int reg) {
    switch (reg) {
    case ar_mr:
        return 0;
    case ar_ccr:
        return 1;
    case ar_com:
        return 2;
    case ar_eom:
        return 3;
    default:
        dexp_error("EE encoding failure");
        return 0;
    }
}

void asm_encode_ctl_imm(asm_words *w, const asm_operand *imm, int reg) {
    // Register code in bits 0-1, immediate in bits 8-15: value 3 for ccr adds up to $03b9 on an
    // empty template.
    w->word0 |= 0xb8;
    w->word0 = asm_insert_field(w->word0, asm_ee_code(reg), 0, 2);
    w->word0 = asm_insert_field(w->word0, static_cast<uint32_t>(imm->value), 8, 8);
}

// andi, ori (and the immediate forms of and, or).
int asm_encode_logic_imm(int, asm_words *w) {
    if (!sv_optr || *sv_optr != '#') {
        dexp_error("Immediate operand required");
        return 0;
    }
    // How wide the immediate may be depends on the destination, which is parsed after it, so the
    // letter behind the comma is inspected first. An accumulator takes six bits or a long word
    // (type 9), a control register goes by type 7.
    const char *comma = strchr(sv_optr, ',');
    char after = comma ? static_cast<char>(tolower(static_cast<unsigned char>(comma[1]))) : 0;
    int imm_type = (after == 'a' || after == 'b') ? 9 : 7;
    asm_operand imm{.space = sp_none}, dst{.space = sp_none};
    if (!asm_parse_operand(apf_comma, &imm, 0, 0, 0, imm_type)) return 0;
    if (!asm_parse_operand(apf_dest, &dst, 29, 0, 0, 0)) return 0;
    if (dst.reg == ar_a || dst.reg == ar_b) {
        // Four mnemonics share this class; the first letter separates and/andi from or/ori.
        bool is_and = asm_fields.opcode[0] == 'a' || asm_fields.opcode[0] == 'A';
        // Replaces the row's template, which belongs to the control-register form. For and with b
        // the accumulator bit below turns 6 into 14.
        w->word0 = is_and ? 6 : 2;
        w->word0 = asm_insert_field(w->word0, static_cast<uint32_t>(asm_acc_bit(dst.reg)), 3, 1);
        asm_put_alu_immediate(w, &imm);
        return 0;
    }
    asm_encode_ctl_imm(w, &imm, dst.reg);
    return 0;
}
