// Word layouts of the parallel moves (bits 8-23; the data-ALU operation
// keeps bits 0-7) and of the whole-word forms reached by move, movec and
// movem.  W is 1 when memory (or an immediate) is the source, S the y bit.
//
//   U   address update      0010 0000 010M MRRR
//   I   #xx,D               001d dddd iiii iiii
//   R   S,D                 0010 00ee eeed dddd
//   X   X:ea / X:aa         01dd 0ddd W1MM MRRR / W0aa aaaa    (Y: bit 19 set)
//   L   L:ea / L:aa         0100 L0LL W1MM MRRR / W0aa aaaa
//   XR  X:ea and S2,D2      0001 ffdF W0MM MRRR
//   RY  S1,D1 and Y:ea      0001 deff W1MM MRRR
//   AP  accumulator pair    0000 100d S0MM MRRR
//   XY  X:ea and Y:ea       1wmm eeff WrrM MRRR
#pragma once

#include "asm/asm.h"

// Field codes of the move forms; 0 after reporting the field's message.
uint32_t pmove_field_xx(int reg);  // x0 0, x1 1, a 2, b 3
uint32_t pmove_field_x(int reg);   // x0 0, x1 1
uint32_t pmove_field_y(int reg);   // y0 0, y1 1
uint32_t pmove_field_yy(int reg);  // y0 0, y1 1, a 2, b 3
uint32_t pmove_field_lll(int reg); // a10 0, b10 1, x 2, y 3, a 8, b 9, ab 10, ba 11

// Memory or register moves of one field.
void pmove_set_mem(asm_words *w, int reg, const asm_operand &mem, uint32_t load);
void pmove_set_long(asm_words *w, int reg, const asm_operand &mem, uint32_t load);
void pmove_set_reg(asm_words *w, int src, int dst);
void pmove_set_imm_short(asm_words *w, int dst, const asm_operand &imm);
// X move with a register move (XR): x_reg is the X-side register.
void pmove_set_xr(asm_words *w, int x_reg, const asm_operand &mem, int s2, int d2, uint32_t load);
// Register move with a Y move (RY).
void pmove_set_ry(asm_words *w, int s1, int d1, int y_reg, const asm_operand &mem, uint32_t load);
void pmove_set_pair(asm_words *w, int acc, const asm_operand &mem, uint32_t ybit);
void pmove_set_xy(asm_words *w, int x_reg, const asm_operand &xm, uint32_t x_load, int y_reg,
                  const asm_operand &ym, uint32_t y_load);
// Whole-word forms.
void pmove_set_ctl_imm(asm_words *w, int ctl, const asm_operand &imm);
void pmove_set_ctl_mem(asm_words *w, int ctl, const asm_operand &mem, uint32_t load);
void pmove_set_ctl_reg(asm_words *w, int ctl, int other, uint32_t ctl_is_dest);
void pmove_set_pmem(asm_words *w, int reg, const asm_operand &mem, uint32_t load);
// Register and x:/y:(Rn+displacement); 0 after an error.
int pmove_set_disp(asm_words *w, int reg, const asm_operand &mem, uint32_t load);
// 1 after reporting "Invalid XY address register specification".
int asm_check_xy_regs(int x_reg, int y_reg);
