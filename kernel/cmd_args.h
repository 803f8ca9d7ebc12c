// Argument checkers: each tests the token at one position of `cmd_tok` for
// one kind of argument.  On success it writes the token's kind letter
// (`tok_kind`) and values and returns 1; on failure it returns 0 and, for
// most kinds, leaves a message in `cmd_error_msg` and a column in
// `cmd_tok->error_col`.  Position 1 is the command name.
#pragma once

#include <cstdint>

// Kind letters of the token slots.
enum tok_kind : char {
    tk_unknown = 'u',
    tk_comment = ';',
    tk_end = 'e',
    tk_present = 'K',
    tk_word = 'N',
    tk_command = 'c',
    tk_device = 'n',
    tk_periph = 't',
    tk_periph_all = 'v',
    tk_addr = 'p',
    tk_range = 'P',
    tk_block = 'X',
    tk_region = '|',
    tk_reg = 'g',
    tk_reg_range = 'G',
    tk_pin = 's',
    tk_pin_range = 'S',
    tk_port = 'U',
    tk_int = 'I',
    tk_float = 'F',
    tk_c_expr = 'C',
    tk_trigger_c = 'D',
    tk_trigger_cmp = 'a',
    tk_compare = 'Y',
    tk_insn_addr = 'E',
    tk_brk_action = 'A',
    tk_access = 'M',
    tk_relop = 'H',
    tk_conj = 'O',
    tk_radix = 'r',
    tk_radix_name = 'R',
    tk_mode = 'm',
    tk_file_mode = 'o',
    tk_stream = 'h',
    tk_keyword = 'j',
    tk_window = 'W',
    tk_watch = 'w',
    tk_brk_number = '#',
    tk_frame = 'f',
    tk_colon_count = ':',
    tk_count = 'i',
    tk_cond_code = 'b',
    tk_bus = 'B',
    tk_display_mode = 'd',
};

// Relation codes of a comparison.
enum cmd_relation { rel_ne, rel_le, rel_lt, rel_ge, rel_gt, rel_eqeq, rel_eq };

int cmd_arg_present(int p);
int cmd_arg_word(int p);
int cmd_expect_end(int p);
int cmd_arg_choice(int p, const char *const *words, char kind, int count);
int cmd_arg_keyword(int p, const char *word);

// Word lists.
int cmd_arg_brk_action(int p);
int cmd_arg_access(int p);
int cmd_arg_dma_access(int p);
int cmd_arg_relop(int p);
int cmd_arg_conj(int p);
int cmd_arg_display_mode(int p);
int cmd_arg_radix(int p);
int cmd_arg_radix_name(int p);
int cmd_arg_in_radix(int p);
int cmd_arg_out_radix(int p);
int cmd_arg_file_mode(int p);
int cmd_arg_reset_mode(int p);
int cmd_arg_stream(int p);
int cmd_arg_pullup(int p);
int cmd_arg_cond_code(int p);
int cmd_arg_bus(int p);

// Numbers and expressions.
int cmd_arg_int(int p);
int cmd_arg_expr_flagged(int p);
int cmd_arg_int_max(int p, uint32_t mask);
int cmd_arg_int_any(int p);
int cmd_arg_address(int p);
int cmd_arg_value(int p);
int cmd_arg_count(int p);
int cmd_arg_colon_count(int p);
int cmd_arg_brk_number(int p);
int cmd_arg_frame(int p);
int cmd_arg_watch_number(int p);
int cmd_arg_brk_numbers(int p);
int cmd_arg_window(int p);

// Devices, memory, registers, pins, ports, peripherals.
int cmd_arg_device(int p);
int cmd_arg_dev_type(int p);
int cmd_arg_region(int p);
int cmd_arg_mem_addr_dev(int p, int dev);
// The kernel's own form of it, for a hardware build's checker that tries
// more forms around it.
int cmd_arg_mem_addr_kernel(int p, int dev);
int cmd_arg_mem_addr(int p);
int cmd_arg_mem_addr_any(int p);
int cmd_arg_mem_range(int p);
int cmd_arg_reg(int p);
int cmd_arg_reg_range(int p);
int cmd_arg_reg_plain(int p);
int cmd_arg_reg_attr(int p, uint32_t mask);
int cmd_arg_in_reg(int p);
int cmd_arg_out_reg(int p);
int cmd_arg_periph(int p);
int cmd_arg_periph_io(int p);
int cmd_arg_periph_all(int p);
int cmd_arg_port(int p);
int cmd_arg_pin_dev(int p, int dev);
int cmd_arg_pin(int p);
int cmd_arg_pin_range(int p);
int cmd_arg_in_target(int p);
int cmd_arg_out_target(int p);
int cmd_arg_reg_or_mem(int p);
int cmd_args_display(int p);
int cmd_args_reg_or_mem(int p);

// Comparisons, conditions, C expressions, instructions.
int cmd_arg_compare(int p);
int cmd_arg_trigger(int p);
int cmd_arg_brace(int p);
int cmd_arg_c_expr_check(int p, int no_calls);
int cmd_arg_c_expr(int p);
int cmd_arg_c_expr_brk(int p);
int cmd_arg_c_expr_type(int p);
int cmd_arg_c_expr_watch(int p);
int cmd_arg_asm(int p);

// Text helpers of the checkers and the breakpoint code.
int cmd_str_index(const char *text, char c);
int cmd_str_find_word(const char *text, const char *word);
