// Input and output files of the hardware debuggers.  A chip cannot be
// watched access by access, so a file is bound to a program address: the
// target program executes a debug instruction there with a request in its
// registers, the chip stops, and the stop service moves the words between
// the file and target memory before the program runs on.
//
//   x0  request word: bits 0-7 the word count, bits 8-15 the file number
//       (bits 0-15 and 16-23 on types with 24-bit data words)
//   r0  buffer address          r1  buffer space: 0 p, 1 x, 2 y, 3 l
//
// The stop address is opabex - 1.  The records are the kernel's I/O file
// records (in the device's untimed lists, in number order), read with the
// kernel's input-file reader: comments, groups, repeats "value # n".
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "fe/fe_output.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/iof.h"
#include "kernel/mem_store.h"
#include "kernel/value_text.h"
#include "platform/file_open.h"

namespace {

constexpr int dir_in = 0, dir_out = 1;
// Upper limit of values moved per memory read on output, which keeps the stack buffer a fixed size
// whatever count the target asks for.
constexpr uint32_t chunk_words = 256;

int input_list(const char *);
int input_off(const char *);
int input_file(const char *);
int output_list(const char *);
int output_off(const char *);
int output_file(const char *);

// Indexed by the act_ constants below, so the rows must stay in that order. The file and term rows
// share one function because assign looks for the word "term" itself.
const cmd_action input_actions[] = {
    {.run = input_list, .flags = 0},
    {.run = input_off, .flags = 0},
    {.run = input_file, .flags = 0},
    {.run = input_file, .flags = 0},
};
const cmd_action output_actions[] = {
    {.run = output_list, .flags = 0},
    {.run = output_off, .flags = 0},
    {.run = output_file, .flags = 0},
    {.run = output_file, .flags = 0},
};
enum { act_list, act_off, act_file, act_term };

// The range test lets callers ask about a token past the end of the line, such as p + 1 after the
// last word; the answer is then simply false.
bool word_is(int p, const char *w) {
    return p >= 2 && p <= cmd_tok->count && strcmp(tok_work(p), w) == 0;
}

// [#n] [off | addr term|file [-rX] [-a|-c|-o (output)]]
const cmd_action *parse(const cmd_action *actions, bool output) {
    // Arguments start at token 2. The checkers called on the way leave each token's kind and value
    // in cmd_tok, and the action functions later read them from there, so an action relies on this
    // parse having accepted the line. A null return means the line was refused.
    int p = 2;
    if (p <= cmd_tok->count && tok_work(p)[0] == '#') {
        if (!cmd_arg_brk_number(p)) return nullptr;
        p++;
    }
    if (p > cmd_tok->count) return &actions[act_list];
    // Tested before the address checker, which would otherwise be handed "off" as an address.
    if (word_is(p, "off")) {
        cmd_arg_keyword(p, "off");
        return cmd_expect_end(p + 1) ? &actions[act_off] : nullptr;
    }
    if (!cmd_arg_mem_addr(p) || !cmd_arg_word(p + 1)) return nullptr;
    int q = p + 2;
    // The options have a fixed order, radix before file mode. "-rd -a" passes both tests, while
    // "-a -rd" takes "-a" as the mode and then fails the end check on "-rd".
    if (q <= cmd_tok->count && strncmp(tok_work(q), "-r", 2) == 0) {
        if (!cmd_arg_in_radix(q)) return nullptr;
        q++;
    }
    if (output && q <= cmd_tok->count) {
        if (!cmd_arg_file_mode(q)) return nullptr;
        q++;
    }
    if (!cmd_expect_end(q)) return nullptr;
    return &actions[word_is(p + 1, "term") ? act_term : act_file];
}

// Returns the address of the list head, not the head itself, so that callers can link or remove
// the first record. The lists are those of the current device, which must be selected beforehand.
iof_file **list_of(int dir) {
    return dir == dir_out ? &cur_dev_debug->iof_out_untimed : &cur_dev_debug->iof_in_untimed;
}

// Gives 0 when the line has no "#n", which callers read as "every file" when listing or removing
// and as "pick a free number" when assigning.
int hash_number() {
    return cmd_tok->count >= 2 && cmd_tok->kinds[2] == tk_brk_number
               ? int(cmd_tok->values[2].first)
               : 0;
}

void list_files(int dir) {
    cur_dev_debug->view_mode = 0;
    int only = hash_number();
    const char *fmt = dir == dir_out ? "#%d. Output file: %s at address p:$%lx"
                                     : "#%d. Input file: %s at address p:$%lx";
    char line[400];
    for (const iof_file *f = *list_of(dir); f; f = f->next) {
        if (only && f->number != only) continue;
        snprintf(line, sizeof line, fmt, f->number, f->path, (unsigned long)f->b);
        gui_echo_line(line);
    }
}

void remove_files(int dir) {
    int n = hash_number();
    // A single assignment is passed to iof_remove as its number plus 2: "#3 off" passes 5. Without
    // a number the whole list goes.
    iof_remove(list_of(dir), nullptr, n ? n + 2 : iof_all);
}

// Walks a pointer to the link rather than to the record, so insertion at the head, in the middle
// and at the end is the same two assignments. With files 1 and 4 present, file 3 stops at the link
// to 4 and goes between them.
void link_in_order(int dir, iof_file *f) {
    iof_file **at = list_of(dir);
    while (*at && (*at)->number < f->number)
        at = &(*at)->next;
    f->next = *at;
    *at = f;
}

void report_open_failure(const char *path) {
    char line[300];
    snprintf(line, sizeof line, "{Error opening:%s}", path);
    gui_print_line(line, 1);
}

// Makes the record of an assignment; nothing is linked until its file is
// open.
int assign(int dir) {
    // With "#n" in token 2 the address moves to token 3, and the file name always follows the
    // address.
    const int number = hash_number();
    const int p = number ? 3 : 2;
    const bool term = word_is(p + 1, "term");
    auto *f = static_cast<iof_file *>(dsp_alloc(sizeof(iof_file), 1));
    if (!f) return 0; // the allocator reported it
    f->kind = iof_mem;
    f->a = 0;
    // The program address of the debug instruction; serve_request compares b with the stop
    // address.
    f->b = f->c = cmd_tok->values[p].first;
    f->id = -1; // tags no memory
    f->radix = iof_hex;
    f->first = 1;
    int option = 0;
    // Options are recognised by the kind the parser gave them, not by position. The mode is stored
    // plus one so that 0 can mean that none was typed.
    for (int q = p + 2; q <= cmd_tok->count; q++) {
        if (cmd_tok->kinds[q] == tk_radix) f->radix = int32_t(cmd_tok->values[q].first);
        if (cmd_tok->kinds[q] == tk_file_mode) option = int(cmd_tok->values[q].first) + 1;
    }
    if (dir == dir_out && term) {
        snprintf(f->path, sizeof f->path, "term");
    } else if (dir == dir_out) {
        dbg_path_join(cur_dev_state->work_dir, tok_typed(p + 1), ".io", f->path);
        // A negative answer abandons the command before anything is opened; 1 appends, and any
        // other answer truncates the file.
        int answer = cmd_ask_overwrite(f->path, option);
        if (answer < 0) {
            dsp_free(f);
            return 0;
        }
        f->stream = fopen(f->path, answer == 1 ? "a" : "w");
    } else {
        if (term) {
            if (!iof_term_type(f->path, 0)) {
                dsp_free(f);
                return 0;
            }
        } else if (!dbg_path_find(tok_typed(p + 1), ".io", f->path)) {
            // When the search finds nothing, the path is still built from the working directory,
            // so that the open below fails with a full name to report.
            dbg_path_join(cur_dev_state->work_dir, tok_typed(p + 1), ".io", f->path);
        }
        f->stream = plat_fopen_regular(f->path, "rb");
    }
    // Terminal output is the one assignment that may have no stream; hw_output_file_serve takes
    // the null stream as the sign to print to the session.
    if (!f->stream && !(dir == dir_out && term)) {
        report_open_failure(f->path);
        dsp_free(f);
        return 0;
    }
    // An existing assignment of the same number is removed only now that the new file is open, so
    // a failed open leaves the old one in force. It must go before linking, or the new record
    // would be removed with it.
    if (number) iof_remove(list_of(dir), nullptr, number + 2);
    f->number = number ? number : iof_free_number(dir);
    link_in_order(dir, f);
    return 1;
}

int input_list(const char *) {
    list_files(dir_in);
    return 1;
}
int input_off(const char *) {
    remove_files(dir_in);
    return 1;
}
int input_file(const char *) {
    return assign(dir_in);
}
int output_list(const char *) {
    list_files(dir_out);
    return 1;
}
int output_off(const char *) {
    remove_files(dir_out);
    return 1;
}
int output_file(const char *) {
    return assign(dir_out);
}

// The transfer's buffer: address, space code and the first memory-map row
// of that space's name.
struct buffer_ref {
    // The space code is what memory accesses take, while the region row serves formatting and the
    // input reader.
    uint32_t addr;
    int32_t space;
    int region;
};

// Fails with -1 when a register cannot be read, when the selector in r1 is above 3, or when the
// device has no space of that name. The region lookup works on the current device type, so the
// device must already be current.
int read_buffer(int device, buffer_ref *b) {
    static constexpr const char *names[4] = {"p", "x", "y", "l"};
    uint32_t sel = 0;
    if (!hw_reg_get(device, "r0", nullptr, &b->addr) || !hw_reg_get(device, "r1", nullptr, &sel))
        return -1;
    if (sel > 3 || !dev_space_find(device, names[sel], &b->space)) return -1;
    b->region = hw_region_index_by_name(names[sel]);
    return 0;
}

// The request at a stop: the stop address, the file number and the count.
int read_request(int device, uint32_t *stop, int *file, uint32_t *count) {
    // For example, x0 = $0305 on a type with 16-bit data words asks for 5 words of file 3; with
    // 24-bit words the same request is $030005. The stop address is masked to 24 bits, so an
    // opabex of 0 wraps to $FFFFFF.
    uint32_t opabex = 0, word = 0;
    if (!hw_reg_get(device, "opabex", nullptr, &opabex) ||
        !hw_reg_get(device, "x0", nullptr, &word))
        return -1;
    *stop = (opabex - 1) & 0xFFFFFF;
    if (dev_type_flags_of(cur_dev_type) & type_flag_data16) {
        *count = word & 0xFF;
        *file = int((word >> 8) & 0xFF);
    } else {
        *count = word & 0xFFFF;
        *file = int((word >> 16) & 0xFF);
    }
    return 0;
}

// Returns 0 with *handled still 0 when no assignment matches both the address and the file number,
// which tells the caller that the stop was not a file request of this direction. If a transfer
// fails, the result is -1 but *handled is already 1.
int serve_request(int device, int dir, int *handled) {
    hw_working_keep keep;
    *handled = 0;
    // The list, the type flags and the region lookup all come from the current device, so it is
    // switched before any of them is used.
    if (!dev_make_current(device) || !cur_dev_debug) return -1;
    uint32_t stop = 0, count = 0;
    int file = 0;
    if (read_request(device, &stop, &file, &count) < 0) return -1;
    for (iof_file *f = *list_of(dir); f; f = f->next) {
        if (f->b != stop || f->number != file) continue;
        *handled = 1;
        int r = dir == dir_out ? hw_output_file_serve(device, f, count)
                               : hw_input_file_serve(device, f, count);
        if (r < 0) return -1;
    }
    return 0;
}

} // namespace

// clang-format off
const char *const hw_output_syntax[] = {
    "{O}UTPUT [dev_list] [#fn] addr {TERM}/file [{-RD}/{-RF}/{-RH}/{-RU}] [{-A}/{-O}/{-C}]",
    "{O}UTPUT [dev_list] [#fn[,fn...]] {OFF}",
    nullptr,
};
const char *const hw_output_help[] = {
    "{----------- OUTPUT: Assign Output File -----------}",
    "",
    "{O}UTPUT [dev_list] [#fn] addr {TERM}/file [{-RD}/{-RF}/{-RH}/{-RU}] [{-A}/{-O}/{-C}]",
    "{O}UTPUT [dev_list] [#fn[,fn...]] {OFF}",
    nullptr,
};
const char *const hw_input_syntax[] = {
    "{I}NPUT [dev_list] [#fn] addr {TERM}/file [{-RD}/{-RF}/{-RH}/{-RU}]",
    "{I}NPUT [dev_list] [#fn[,fn...]] {OFF}",
    nullptr,
};
const char *const hw_input_help[] = {
    "  {----------- INPUT: Assign Input File -----------}",
    "",
    "{I}NPUT [dev_list] [#fn] addr {TERM}/file [{-RD}/{-RF}/{-RH}/{-RU}]",
    "{I}NPUT [dev_list] [#fn[,fn...]] {OFF}",
    "",
    "  {input p:$100 pfile}",
    "  Get values for memory location p:$100 from input file 'pfile.io'.",
    "",
    "  {input #3 off}",
    "  The input file assignment number 3 is deleted.",
    nullptr,
};
// clang-format on

const cmd_action *hw_input_parse() {
    return parse(input_actions, false);
}

const cmd_action *hw_output_parse() {
    return parse(output_actions, true);
}

// The first row matching in any case wins. Row 0 is also the answer when nothing matches or no
// type is current, so the result cannot be used to test whether a region exists.
int hw_region_index_by_name(const char *name) {
    if (!cur_dev_type) return 0;
    for (int i = 0; i < cur_dev_type->region_count; i++)
        if (strcasecmp(cur_dev_type->regions[i].name, name) == 0) return i;
    return 0;
}

int hw_output_request(int device, int *handled) {
    return serve_request(device, dir_out, handled);
}

int hw_input_request(int device, int *handled) {
    return serve_request(device, dir_in, handled);
}

int hw_output_file_serve(int device, iof_file *f, uint32_t count) {
    buffer_ref b{};
    if (read_buffer(device, &b) < 0) return -1;
    // Twice the chunk size because a value of the l space fills two words.
    uint32_t words[chunk_words * 2];
    const int per_value = b.space == space_l ? 2 : 1;
    // A count of 600 is read as 256, 256 and 88 values. The address advances by values, not by
    // words, in the l space too. A count of 0 transfers nothing and succeeds.
    for (uint32_t done = 0; done < count;) {
        uint32_t n = count - done < chunk_words ? count - done : chunk_words;
        if (!dev_mem_read_block(device, b.space, b.addr + done, n, words)) return -1;
        for (uint32_t i = 0; i < n; i++) {
            char text[dbg_value_text_max + 8];
            dbg_fmt_mem_word(b.region, b.addr + done + i, f->radix, text, sizeof text,
                             words[i * uint32_t(per_value)]);
            if (f->stream) {
                // Flushed after each value, so the file on disk is up to date while the target
                // program runs on.
                fprintf(f->stream, "%s\n", text);
                fflush(f->stream);
            } else {
                gui_print_line(text);
            }
        }
        done += n;
    }
    return 0;
}

int hw_input_file_serve(int device, iof_file *f, uint32_t count) {
    buffer_ref b{};
    if (read_buffer(device, &b) < 0) return -1;
    // The record was made without knowing the buffer's space, so the region is filled in at each
    // request, before the reader is called.
    f->a = uint32_t(b.region);
    std::vector<uint32_t> values;
    bool at_end = false;
    while (values.size() < count) {
        iof_next_value(f);
        // A negative count after the read marks the end of the file. It is noticed only when a
        // value is asked for and missing: a request for exactly the remaining values ends
        // normally, and the next one meets the end.
        if (f->count < 0) {
            at_end = true;
            if (hw_debug_ext *e = hw_debug_of(device)) e->eof_mark = f->number;
            char line[96];
            snprintf(line, sizeof line, "{Pod#%d End of input file #%d}", device, f->number);
            gui_print_line(line);
            break;
        }
        values.push_back(f->value.low);
    }
    if (b.space == space_l) { // two words a value: Y then X
        std::vector<uint32_t> pairs;
        for (uint32_t v : values) {
            pairs.push_back(v);
            pairs.push_back(0);
        }
        values.swap(pairs);
    }
    const uint32_t n = uint32_t(b.space == space_l ? values.size() / 2 : values.size());
    // Values read before the end of the file are still stored: with 3 left and 4 requested, 3 are
    // written. The count given is in values, hence the halving for l, and an empty result skips
    // the write.
    if (n && !dev_mem_write_words(device, b.space, b.addr, n, values.data())) return -1;
    // Bit 0 of sr tells the target program that its request met the end of the file. It is set
    // after the memory write, and the other bits of sr are kept. The bit is not cleared here on a
    // full transfer.
    if (at_end) {
        uint32_t sr = 0;
        if (!hw_reg_get(device, "sr", nullptr, &sr) || !hw_reg_set(device, "sr", nullptr, sr | 1))
            return -1;
    }
    return 0;
}
