// Encoders of move, movec and movem: the operand field and the first move
// field move on one place, and the dispatcher encodes them as parallel
// moves in move mode 1.
#include "asm/asm.h"
#include "kernel/dexp.h"

int asm_enc_move(int, asm_words *) {
    if (!asm_check_no_move2()) return 0;
    asm_fields.move2 = asm_fields.move1;
    asm_fields.move1 = asm_fields.operand;
    asm_fields.operand = asm_fields.label; // the label field is always empty
    if (!*asm_fields.move1) {
        dexp_error("Not enough fields specified for instruction");
        return 0;
    }
    return 1;
}
