// The command converter commands that look at and drive the converter's
// Emport sequence: cdisplay and cchange (the flag, the pointers and its
// memories), cstep, ctrace and cgo (its sequence), cforce (reset, stop,
// debug and user mode).  Each works on the converter of the current
// device; a device list runs it once for each listed device.
//
//   cdisplay flag xptr yptr x:0..9     cchange y:$10..$1f 0 flag 1
//   cchange [flag/xptr/yptr]           interactive over the named words
//   cchange p:$20                      interactive over memory words
//   cstep [count]  ctrace [count]  cgo [from]  cforce r/b/d/u
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/dexp.h"
#include "fe/fe_output.h"
#include "fe/fe_windows.h"
#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_cc.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"

namespace {

constexpr uint32_t word_mask = 0xFFFFFF;
constexpr int key_cr = 13, key_next = 14, key_prev = 21, key_esc = 27;
// Type flag bits that hw_cc_steps_of and hw_cc_writes_mode_word test beside the named type_flag_
// ones.
constexpr uint32_t other_family = 0x1000000u, addr24 = 0x200u;

// A tk_cc_name token carries an index into this table, and name_addr uses the same index, so the
// two must keep one order. That order is not the address order: xptr is at x:$4 and yptr at x:$2.
const char *const names[] = {"flag", "xptr", "yptr"};
const uint32_t name_addr[] = {hw_cc_flag_addr, hw_cc_xptr_addr, hw_cc_yptr_addr};
// Labels of the address tokens (their numbering: y: 0, x: 1, p: 2).
const char *const token_label[] = {"y:", "x:", "p:"};
// The same numbering without the colon, for the cchange lines whose format string adds the colon
// itself.
const char *const token_letter[] = {"y", "x", "p"};

int dev_num() {
    return cur_dev_state->dev_num;
}

// Reads one word from the current device's converter, with the address cut to 16 bits; 1 on
// success, 0 on failure. There is no device argument, so a function that is handed a device number
// must make that device current first, as hw_cc_set_step_break does.
int cc_read(uint32_t space, uint32_t addr, uint32_t *value) {
    return hw_cc_read_words(dev_num(), space, addr & 0xFFFF, 1, value) == hw_result_ok;
}

int cc_write(uint32_t space, uint32_t addr, uint32_t value) {
    return hw_cc_write_words(dev_num(), space, addr & 0xFFFF, 1, &value) == hw_result_ok;
}

// Fills `count` words from `addr`, wrapping at the top of the space.
int cc_fill(uint32_t space, uint32_t addr, uint32_t count, uint32_t value) {
    addr &= 0xFFFF;
    // The words that fit below the top of the space. For addr $FFFE and count 4 this is 2: the
    // first call fills $FFFE and $FFFF, the second fills the other 2 words from address 0. A count
    // of $10000 from address 0 still fits in one call.
    uint32_t first = count < 0x10000 - addr ? count : 0x10000 - addr;
    if (hw_cc_fill_words(dev_num(), space, addr, int(first), value) != hw_result_ok) return 0;
    if (first == count) return 1;
    return hw_cc_fill_words(dev_num(), space, 0, int(count - first), value) == hw_result_ok;
}

void report(const char *text) {
    gui_report_error(text);
}

void print_pointers(int d, uint32_t xptr, uint32_t yptr) {
    char line[96];
    snprintf(line, sizeof line, "Pod#%d Command Converter XPTR=$%lx", d, (unsigned long)xptr);
    gui_print_line(line);
    snprintf(line, sizeof line, "Pod#%d Command Converter YPTR=$%lx", d, (unsigned long)yptr);
    gui_print_line(line);
}

// ---- one step of the sequence

// Plants the stop, runs the sequence to it and takes it off.  A run that
// fails puts the planted entry back (the pointers stay where the run left
// them).  0 on any failure.
int one_step(int d, uint32_t *xptr, uint32_t *brk) {
    uint32_t yptr = 0, saved = 0;
    // From here to the end of the step the stop code may sit in the sequence, so each way out
    // below has to put the saved entry back.
    if (!hw_cc_set_step_break(d, &yptr, &saved, brk, xptr)) return 0;
    if (hw_cc_execute(d) != hw_result_ok || hw_cc_wait(d, nullptr) != hw_result_ok) {
        // When *brk equals yptr nothing was planted and saved is just 0, so writing it would wipe
        // out the entry at YPTR.
        if (*brk != yptr) cc_write(hw_cc_space_y, *brk, saved);
        return 0;
    }
    // The converter's own XPTR is written only here; until then the advanced value exists just in
    // *xptr.
    return hw_cc_clear_step_break(d, yptr, saved, *brk, *xptr);
}

// Reads the Emport block again after the sequence has run, then makes d the current device. On
// failure it reports the caller's message and returns 0, so callers only have to return.
int reread_emport(int d, const char *message) {
    if (hw_emport_block_read(d, 1) < 0) {
        report(message);
        return 0;
    }
    dev_make_current(d);
    return 1;
}

int cstep_run(const char *) {
    int d = dev_num();
    // Arguments start at slot 2 of the token arrays, so a count below 2 means that none was typed
    // and one step is taken.
    uint32_t count = cmd_tok->count >= 2 ? cmd_tok->values[2].first : 1;
    uint32_t xptr = 0, brk = 0;
    for (uint32_t i = 0; i < count; i++) {
        // Polled between steps only: a user break never leaves one_step halfway with the stop
        // still planted.
        if (fe_poll_user_break()) break;
        if (!one_step(d, &xptr, &brk)) {
            report("Error stepping Command Converter sequence");
            return -1;
        }
    }
    // One read after the whole run is enough here, as cstep shows only the final pointers; ctrace
    // reads again after each step.
    if (!reread_emport(d, "Error reading Emport registers")) return -1;
    fe_begin_update();
    print_pointers(d, xptr, brk);
    fe_end_update();
    return 0;
}

int ctrace_run(const char *) {
    int d = dev_num();
    int count = cmd_tok->count >= 2 ? int(cmd_tok->values[2].first) : 1;
    // n is the number of steps still to go after this one, so "ctrace 3" prints COUNT=2, COUNT=1
    // and COUNT=0.
    for (int n = count - 1; n >= 0; n--) {
        uint32_t xptr = 0, brk = 0;
        if (!one_step(d, &xptr, &brk)) {
            report("Error tracing Command Converter sequence");
            return -1;
        }
        if (!reread_emport(d, "Error reading Emport registers")) return -1;
        fe_begin_update();
        char line[64];
        snprintf(line, sizeof line, "{Pod#%d CTRACE COUNT=%d}", d, n);
        gui_print_line(line);
        print_pointers(d, xptr, brk);
        fe_end_update();
        // After the last step there is nothing left to interrupt, so the poll is skipped.
        if (n > 0 && fe_poll_user_break()) break;
    }
    return 0;
}

int cgo_run(const char *) {
    int d = dev_num();
    // The optional argument becomes YPTR, the place where the sequence starts; without it the run
    // goes on from where YPTR already stands.
    if (cmd_tok->count >= 2 && !cc_write(hw_cc_space_x, hw_cc_yptr_addr, cmd_tok->values[2].first)) {
        report("Error writing Command Converter memory");
        return -1;
    }
    if (hw_cc_execute(d) != hw_result_ok) {
        report("Error executing Command Converter sequence");
        return -1;
    }
    if (hw_cc_wait(d, nullptr) != hw_result_ok) {
        report("Error servicing Command Converter interrupt");
        return -1;
    }
    // Unlike a single step, a full run has no computed end, so both pointers are read back from
    // the converter's x memory.
    uint32_t xptr = 0, yptr = 0;
    if (!cc_read(hw_cc_space_x, hw_cc_xptr_addr, &xptr) ||
        !cc_read(hw_cc_space_x, hw_cc_yptr_addr, &yptr)) {
        report("Error reading Command Converter memory");
        return -1;
    }
    if (!reread_emport(d, "Error reading emport registers")) return -1;
    fe_begin_update();
    gui_echo_line("Emport sequence executed");
    print_pointers(d, xptr, yptr);
    fe_end_update();
    return 0;
}

// ---- cforce

void hint_reset(int d) {
    char text[64];
    snprintf(text, sizeof text, "Reseting Command Converter#%d...", d);
    cmd_hint_show(text);
    gui_screen_repaint();
}

// Reset, the mode word where the type has one, then the device's state.
void force_mode(int d, uint32_t mode) {
    hint_reset(d);
    // The mode word is written only after a successful reset. A type without a mode word skips the
    // write and still counts as a success.
    bool ok = hw_reset_device(d);
    if (ok && hw_cc_writes_mode_word(dev_type_flags_of(cur_dev_type)))
        ok = cc_write(hw_cc_space_x, hw_cc_mode_addr, mode);
    if (!ok) {
        report("Unable to reset Command Converter");
        return;
    }
    // The lines below work through cur_dev_state and cur_dev_debug, which have to belong to d.
    dev_make_current(d);
    cur_dev_state->hw->pc_changed = 0;
    // Debug mode leaves the device marked as stopped, so its registers are read at once. User mode
    // marks it as running and reads none.
    if (mode == 1) {
        cur_dev_debug->running = 0;
        if (!hw_check_registers(d)) report("Error reading registers");
    } else {
        cur_dev_debug->run_stop_mode = 0;
        cur_dev_debug->running = 1;
    }
}

int cforce_run(const char *) {
    int d = dev_num();
    // The value is the position of the typed word in the list of hw_cforce_parse. Failures are
    // reported on the way, but the command itself still returns 0.
    switch (cmd_tok->values[2].first) {
    case 0: // r
        hint_reset(d);
        // A plain reset touches neither the mode word nor the running state, which is what sets it
        // apart from d and u.
        if (!hw_reset_device(d)) report("Unable to reset Command Converter");
        break;
    case 1: // b
        if (hw_cc_stop(d) != hw_result_ok) report("Unable to stop Command Converter");
        break;
    case 2: // d
        force_mode(d, 1);
        break;
    default: // u
        force_mode(d, 0);
        break;
    }
    // Clears the hint that hint_reset put up, whether or not the reset worked.
    cmd_hint_show("");
    gui_screen_repaint();
    return 0;
}

// ---- cdisplay

int page_lines() {
    // Falls back to 21 lines while the session grid has no more than one row; the result is never
    // 0, which the modulo in display_block relies on.
    return screen_grid.session_rows > 1 ? screen_grid.session_rows : 21;
}

int display_block(int d, int p) {
    const tok_value &t = cmd_tok->values[p];
    uint32_t space = uint32_t(t.space), start = t.first & 0xFFFF, end = t.second & 0xFFFF;
    fe_begin_update();
    int lines = 0;
    // The counter is 32 bits wide, so a block that ends at $FFFF stops when a reaches $10000
    // instead of wrapping for ever. A start above the end shows nothing.
    for (uint32_t a = start; a <= end;) {
        // Up to four words go on a line: x:0..9 gives lines at $0000 and $0004 with four words
        // each, and one at $0008 with the last two.
        uint32_t n = end - a + 1 < 4 ? end - a + 1 : 4;
        uint32_t words[4];
        if (hw_cc_read_words(d, space, a, int(n), words) != hw_result_ok) {
            // The update opened above must be closed before each return, here as well as at the
            // end.
            fe_end_update();
            report("Error reading Command Converter memory");
            return 0;
        }
        char line[128];
        int at = snprintf(line, sizeof line, "Pod#%d Converter %s$%04lx ", d, token_label[space],
                          (unsigned long)a);
        for (uint32_t i = 0; i < n; i++)
            at += snprintf(line + at, sizeof line - size_t(at), "$%06lx ", (unsigned long)words[i]);
        gui_echo_line(line);
        a += n;
        // After each full page the update is closed and reopened around a repaint, so a long block
        // appears page by page instead of all at the end.
        if (++lines % page_lines() == 0 && cur_dev_debug->view_mode == 0) {
            gui_screen_repaint();
            fe_end_update();
            fe_begin_update();
        }
        // A user break cuts this block short but still counts as success for the caller.
        if (fe_poll_user_break()) break;
    }
    fe_end_update();
    return 1;
}

int cdisplay_run(const char *) {
    int d = dev_num();
    cur_dev_debug->view_mode = 0;
    for (int p = 2; p <= cmd_tok->count; p++) {
        if (cmd_tok->kinds[p] == tk_cc_name) {
            // For a name token, first is the index into names and name_addr, not an address.
            uint32_t i = cmd_tok->values[p].first, value = 0;
            if (!cc_read(hw_cc_space_x, name_addr[i], &value)) {
                report("Error reading Command Converter memory");
                return -1;
            }
            char line[96];
            snprintf(line, sizeof line, "Pod#%d Command Converter %s=$%06lx", d, names[i],
                     (unsigned long)value);
            gui_echo_line(line);
        } else if (!display_block(d, p)) {
            return -1;
        }
    }
    return 0;
}

// ---- cchange

// A floating value as a 24-bit fraction (rounded, saturated at -1 and at
// the largest value below 1).
uint32_t frac24(double x) {
    // Scaling is by 2^23: 0.5 gives $400000, -0.5 gives $C00000, -1.0 gives $800000, and 1.0 or
    // more gives $7FFFFF. The cap is also needed for values just below 1, which could otherwise
    // round up to 2^23 and turn into the code for -1.
    constexpr int64_t most = (int64_t{1} << 23) - 1;
    int64_t r;
    if (x <= -1.0)
        r = -(int64_t{1} << 23);
    else if (x >= 1.0)
        r = most;
    else
        r = std::min<int64_t>(int64_t(std::nearbyint(std::ldexp(x, 23))), most);
    // The mask keeps the low 24 bits of the two's complement value, which is how negative
    // fractions get their top bit.
    return uint32_t(r) & word_mask;
}

// A value of an edited field as a 24-bit word.
uint32_t word_of(const dexp_value *v) {
    // A floating result is taken as a fraction and an integer as its low 24 bits, so 0.5 and
    // $400000 store the same word.
    return (v->flags & dexp_floating) ? frac24(v->fval) : v->low & word_mask;
}

// Evaluates the edited text after '=' with 24-bit words; null (the error
// on the status line) when it does not evaluate.
dexp_value *eval_field(char *text) {
    // The evaluator takes its input from sv_optr, so this must be set before the call. The caller
    // owns the returned value and releases it with dexp_free.
    sv_optr = text;
    dexp_value *v = dexp_eval(dmode_words24);
    if (!v) {
        cmd_status_show(cmd_error_msg && *cmd_error_msg ? cmd_error_msg : dexp_last_error);
        return nullptr;
    }
    return v;
}

const char *const hint_names =
    "{CR}=change   {^U}=previous flag  {^N}=next flag  {ESC}=exit flag change";
const char *const hint_memory =
    "{CR}=change   {^U}=previous addr   {^N}=next addr   {ESC}=exit memory change";

// Called only when the editor moves to another word. A round that shows the same word again skips
// it, so an evaluation error stays on the status line.
void after_key_step() {
    if (gui_active) fe_refresh_windows(cur_dev_num, 0);
    cmd_status_show("");
}

// What one round of the key-by-key editor ended with, beside the keys it passes on.
const int edit_written = -100;  // a changed value was written; key_cr moves on
// The edit_ results are negative so that they cannot be mistaken for the key codes that edit_word
// returns through the same int.
const int edit_again = -101;    // nothing to act on: the same word is shown again
const int edit_failed = -102;   // the write failed (already reported)

// Shows `prompt` for editing after its '=' and writes a changed value back to space:addr
// (*written holds it). Returns key_esc, key_cr, key_next or key_prev to move on, or one
// of the edit_ results above.
int edit_word(const char *prompt, const char *hint, uint32_t space, uint32_t addr,
              uint32_t *written) {
    char text[cmd_text_max];
    snprintf(text, sizeof text, "%s", prompt);
    // Index of the first character after '='. The result of strchr is not checked, so each prompt
    // must contain an '='.
    int left = int(strchr(prompt, '=') - prompt) + 1;
    cmd_hint_show(hint);
    int key = cmd_edit_field(text, sizeof text, left, left, "cchange");
    if (key == key_esc) return key;
    // Enter on unchanged text writes nothing and falls through to return key_cr, which just moves
    // on to the next word.
    if (key == key_cr && strcmp(text, prompt) != 0) {
        dexp_value *v = eval_field(text + left);
        if (!v) return edit_again;
        *written = word_of(v);
        dexp_free(v);
        if (!cc_write(space, addr, *written)) {
            report("Error writing Command Converter memory");
            return edit_failed;
        }
        return edit_written;
    }
    // The next and previous keys move on without writing, even when the text was edited; any other
    // key shows the word again.
    if (key != key_cr && key != key_next && key != key_prev) return edit_again;
    return key;
}

int cchange_names_run(const char *) {
    // Starts at the named word, or at flag when no name was given.
    int i = cmd_tok->count >= 2 ? int(cmd_tok->values[2].first) : 0;
    for (;;) {
        // Read afresh in each round, so the prompt shows what the converter holds now, including a
        // value just written.
        uint32_t value = 0;
        if (!cc_read(hw_cc_space_x, name_addr[i], &value)) {
            report("Error reading Command Converter memory");
            return -1;
        }
        char prompt[cmd_text_max];
        snprintf(prompt, sizeof prompt, "cchange %s= ;Hex:$%lx  Dec:%ld", names[i],
                 (unsigned long)value, long(value));
        uint32_t w = 0;
        int key = edit_word(prompt, hint_names, hw_cc_space_x, name_addr[i], &w);
        if (key == key_esc) break;
        if (key == edit_failed) return -1;
        if (key == edit_again) continue;
        if (key == edit_written) {
            char line[96];
            snprintf(line, sizeof line, "cchange %s $%lx ;Dec:%ld", names[i], (unsigned long)w,
                     long(w));
            gui_echo_line(line);
            gui_screen_repaint();
        }
        // Going back adds 2 instead of subtracting 1 to stay clear of a negative index: from flag
        // (0) it leads to yptr (2). Enter, the next key and a finished write all go forward.
        i = key == key_prev ? (i + 2) % 3 : (i + 1) % 3;
        after_key_step();
    }
    cmd_status_show("");
    return 0;
}

int cchange_memory_run(const char *) {
    int d = dev_num();
    uint32_t space = uint32_t(cmd_tok->values[2].space);
    uint32_t addr = cmd_tok->values[2].first & 0xFFFF;
    for (;;) {
        uint32_t value = 0;
        if (!cc_read(space, addr, &value)) {
            report("Error reading Command Converter memory");
            return -1;
        }
        char prompt[cmd_text_max];
        snprintf(prompt, sizeof prompt, "cchange dv%d %s:$%04lx=  ;Hex %lx", d,
                 token_letter[space], (unsigned long)addr, (unsigned long)value);
        uint32_t w = 0;
        int key = edit_word(prompt, hint_memory, space, addr, &w);
        if (key == key_esc) break;
        if (key == edit_failed) return -1;
        if (key == edit_again) continue;
        if (key == edit_written) {
            char line[96];
            snprintf(line, sizeof line, "cchange dv%d %s:$%04lx %lx ", d, token_letter[space],
                     (unsigned long)addr, (unsigned long)w);
            gui_echo_line(line);
            gui_screen_repaint();
        }
        // The mask makes the address wrap both ways: back from $0000 leads to $FFFF, and forward
        // from $FFFF to $0000.
        addr = (key == key_prev ? addr - 1 : addr + 1) & 0xFFFF;
        after_key_step();
    }
    cmd_status_show("");
    return 0;
}

int cchange_values_run(const char *) {
    // Tokens come in pairs of target and value: in "cchange y:$10..$1f 0 flag 1" the targets are
    // in slots 2 and 4, the values in 3 and 5. Pairs are written in turn, so those before a
    // failing one stay written.
    for (int p = 2; p + 1 <= cmd_tok->count; p += 2) {
        const tok_value &tv = cmd_tok->values[p + 1];
        uint32_t value = cmd_tok->kinds[p + 1] == tk_float ? frac24(tv.fval) : tv.first & word_mask;
        const tok_value &t = cmd_tok->values[p];
        int ok;
        if (cmd_tok->kinds[p] == tk_cc_name) {
            ok = cc_write(hw_cc_space_x, name_addr[t.first], value);
        } else {
            uint32_t start = t.first & 0xFFFF, end = t.second & 0xFFFF;
            // The masked difference lets a block run over the top of the space: $10..$1F gives 16
            // words, and $FFFE..$0001 gives 4, which cc_fill splits in two. The 1 is added after
            // the mask so that $0..$FFFF gives $10000 and not 0.
            ok = cc_fill(uint32_t(t.space), start, ((end - start) & 0xFFFF) + 1, value);
        }
        if (!ok) {
            report("Error writing Command Converter memory");
            return -1;
        }
    }
    if (cur_dev_debug->view_mode == 1 || cur_dev_debug->view_mode == 2) src_show_current_line(0);
    return 0;
}

// ---- parse functions

const cmd_action cstep_action = {.run = cstep_run, .flags = 0};
const cmd_action ctrace_action = {.run = ctrace_run, .flags = 0};
const cmd_action cgo_action = {.run = cgo_run, .flags = 0};
const cmd_action cforce_action = {.run = cforce_run, .flags = 0};
const cmd_action cdisplay_action = {.run = cdisplay_run, .flags = 0};
// cchange_forms picks by position: names, memory, then the form with values on the line. Only the
// first two prompt for keys, hence their interactive flag.
const cmd_action cchange_actions[] = {
    {.run = cchange_names_run, .flags = cmd_action_interactive},
    {.run = cchange_memory_run, .flags = cmd_action_interactive},
    {.run = cchange_values_run, .flags = 0},
};

// Accepts either no argument or a single count. The run functions tell the two apart by the token
// count.
const cmd_action *count_parse(const cmd_action *a) {
    if (cmd_expect_end(2)) return a;
    return cmd_arg_count(2) && cmd_expect_end(3) ? a : nullptr;
}

// The device's flags with 24-bit words for the time of a parse: values
// parse as 24-bit words whatever the device type.
uint32_t flags_24() {
    // The same mode that eval_field passes to the evaluator, so a value means the same on the
    // command line and in the editor.
    return dmode_words24;
}

const cmd_action *cchange_forms() {
    if (cmd_expect_end(2)) return &cchange_actions[0];
    // A lone argument has no value beside it, so it selects an editor: a name opens the one over
    // the three words, an address the one over memory.
    if (cmd_tok->count == 2) {
        if (cmd_arg_cc_name(2)) return &cchange_actions[0];
        return cmd_arg_cc_addr(2) ? &cchange_actions[1] : nullptr;
    }
    // Each target, a name or a block, must be followed by a value; one bad pair rejects the whole
    // command before anything is written.
    for (int p = 2; p <= cmd_tok->count; p += 2) {
        if (!cmd_arg_cc_name(p) && !cmd_arg_cc_block(p)) return nullptr;
        if (!cmd_arg_value(p + 1)) return nullptr;
    }
    return &cchange_actions[2];
}

} // namespace

// ---- step rules

hw_cc_steps hw_cc_steps_of(uint32_t f) {
    bool data16 = f & type_flag_data16, words24 = f & type_flag_words24;
    // 16-bit data without the words24 flag, or the other_family bit, gives the short steps; with
    // both data16 and words24 set the type falls through to {2, 3}.
    if ((data16 && !words24) || (f & other_family)) return {1, 2};
    return {2, 3};
}

bool hw_cc_writes_mode_word(uint32_t f) {
    bool data16 = f & type_flag_data16, words24 = f & type_flag_words24;
    // Either of the two single bits rules the mode word out, and so do data16 and words24
    // together; data16 or words24 alone does not.
    return !((f & addr24) || (data16 && words24) || (f & other_family));
}

int hw_cc_set_step_break(int device, uint32_t *yptr, uint32_t *saved, uint32_t *brk,
                         uint32_t *xptr) {
    uint32_t entry = 0;
    // cc_read and cc_write act on the current device, so the switch to the given one has to come
    // first.
    if (!dev_make_current(device) || !cc_read(hw_cc_space_x, hw_cc_yptr_addr, yptr) ||
        !cc_read(hw_cc_space_x, hw_cc_xptr_addr, xptr) || !cc_read(hw_cc_space_y, *yptr, &entry)) {
        report("Unable to set Command Converter breakpoint");
        return 0;
    }
    *yptr &= 0xFFFF;
    *xptr &= 0xFFFF;
    *saved = 0;
    *brk = *yptr;
    hw_cc_steps steps = hw_cc_steps_of(dev_type_flags_of(cur_dev_type));
    // The low byte of the entry is its kind. With steps {2, 3}, YPTR $10 and XPTR $20, kind 2
    // gives *brk $11 and *xptr $22, kind 10 gives $11 and leaves XPTR alone, and kind 4 gives $13.
    switch (entry & 0xFF) {
    case 2:
        *xptr = (*xptr + steps.xptr_step) & 0xFFFF;
        *brk = *yptr + 1;
        break;
    case 10:
        *brk = *yptr + 1;
        break;
    case 4:
        *brk = *yptr + steps.long_step;
        break;
    default: // 1 ends the sequence here; other kinds are not stepped
        return 1;
    }
    *brk &= 0xFFFF;
    // The word must be read before the stop code replaces it, since *saved is the only copy from
    // which it can be put back.
    if (!cc_read(hw_cc_space_y, *brk, saved) || !cc_write(hw_cc_space_y, *brk, hw_cc_stop_code)) {
        report("Unable to set Command Converter breakpoint");
        return 0;
    }
    return 1;
}

int hw_cc_clear_step_break(int device, uint32_t yptr, uint32_t saved, uint32_t brk,
                           uint32_t xptr) {
    // Equal addresses mean that no stop was planted, as for an entry of kind 1, so there is
    // nothing to restore and the pointers stay put.
    if (brk == yptr) return 1;
    // The sequence word goes back before the pointers are written, so a failed pointer write still
    // leaves the sequence whole.
    if (!dev_make_current(device) || !cc_write(hw_cc_space_y, brk, saved) ||
        !cc_write(hw_cc_space_x, hw_cc_xptr_addr, xptr) ||
        !cc_write(hw_cc_space_x, hw_cc_yptr_addr, brk)) {
        report("Unable to clear command converter breakpoint");
        return 0;
    }
    return 1;
}

const cmd_action *hw_cstep_parse() {
    return count_parse(&cstep_action);
}

const cmd_action *hw_ctrace_parse() {
    return count_parse(&ctrace_action);
}

const cmd_action *hw_cgo_parse() {
    if (cmd_expect_end(2)) return &cgo_action;
    return cmd_arg_address(2) && cmd_expect_end(3) ? &cgo_action : nullptr;
}

const cmd_action *hw_cforce_parse() {
    // The order is tied to the case numbers in cforce_run: r is 0, b is 1, d is 2 and u is 3.
    static const char *const words[] = {"r", "b", "d", "u"};
    if (cmd_arg_choice(2, words, tk_keyword, 4) < 0 || !cmd_expect_end(3)) return nullptr;
    return &cforce_action;
}

const cmd_action *hw_cdisplay_parse() {
    return cmd_args_cc_display(2) ? &cdisplay_action : nullptr;
}

const cmd_action *hw_cchange_parse() {
    // A copy of the current link in which only the type flags differ, so the other hooks keep
    // working during the parse.
    cmd_devlink wide = *devlink;
    wide.type_flags = flags_24;
    const cmd_devlink *before = devlink_install(&wide);
    const cmd_action *a = cchange_forms();
    // The parse sits in cchange_forms so that each of its returns, null included, passes through
    // here and the former link comes back.
    devlink_install(before);
    return a;
}
