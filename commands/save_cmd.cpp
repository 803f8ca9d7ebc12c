// The save command (row, forms and executors).
//
//   save s file [-a|-o|-c]                     state file (".sim")
//   save block... file [-a|-o|-c]              OMF text (".lod"), COFF when
//                                              the name ends in ".cld"
//   save m block... file [radix] [-a|-o|-c]    data file (".mat")
#include "commands/save_cmd.h"

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <vector>

#include "commands/load_program.h"
#include "commands/objfile/coff_writer.h"
#include "commands/objfile/obj_replace.h"
#include "commands/objfile/omf_writer.h"
#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/value_text.h"

namespace {

// Works in two passes over the shared token table cmd_tok. The parser checks the arguments and
// picks an entry of save_actions; the chosen run function then reads the token kinds and values
// again and hands plain ranges, a name and options to its executor. The executors work out the
// output path, settle the overwrite question and only then write. They return 1 for done or
// cancelled and 0 for failed, which the run functions turn into 0 and -1.
constexpr int path_max = 256;

// The join is given no buffer size, so path must have room for path_max characters. The full name
// is shown before any overwrite question.
void output_path(const char *name, const char *ext, char *path)
{
    dbg_path_join(cur_dev_state ? cur_dev_state->work_dir : "", name, ext, path);
    char line[path_max + 32];
    snprintf(line, sizeof line, "Output file:%s", path);
    gui_print_line(line);
    gui_screen_repaint();
}

// The error code is an argument so that it is fixed before the calls in here can change errno.
void report_write_error(const char *path, int err)
{
    char msg[path_max + 96];
    snprintf(msg, sizeof msg, "Error writing file:%s (%s)", path, strerror(err));
    gui_report_error(msg);
}

bool ends_cld(const char *path)
{
    size_t n = strlen(path);
    return n > 4 && strcasecmp(path + n - 4, ".cld") == 0;
}

std::vector<obj_save_block> blocks_of(const save_range *ranges, int n)
{
    std::vector<obj_save_block> b;
    for (int i = 0; i < n; i++)
        b.push_back(obj_block_of_region(ranges[i].region, ranges[i].start, ranges[i].end));
    return b;
}

} // namespace

int cmd_save_blocks(const save_range *ranges, int n, const char *name, int option)
{
    // Kept across the overwrite question and made current again after it, because cur_dev_type
    // below has to be this device's type.
    int dev = cur_dev_state->dev_num;
    char path[path_max];
    output_path(name, ".lod", path);
    int mode = cmd_ask_overwrite(path, option);
    if (mode < 0)
        return 1;
    dev_make_current(dev);
    obj_target t;
    obj_target_of_device(dev, &t);
    std::vector<obj_save_block> blocks = blocks_of(ranges, n);
    if (ends_cld(path)) {
        int r = coff_write_file(path, mode, &t, blocks.data(), n);
        // The two writers use different codes. COFF gives 1 for success, 0 for a failure without a
        // system reason and -1 with errno; OMF gives 0 for success, -1 when opening failed and -2
        // with errno. errno is read before another call can replace it.
        if (r == -1)
            report_write_error(path, errno);
        else if (r == 0)
            gui_report_error("Error saving file.");
        return r == 1;
    }
    uint32_t mask = dev_type_addr_mask(cur_dev_type);
    uint32_t first_end = cur_dev_type->region_count ? cur_dev_type->regions[0].end : 0;
    int r = omf_write_file(path, mode, &t, blocks.data(), n, mask, first_end);
    if (r == -2)
        report_write_error(path, errno);
    else if (r == -1)
        gui_report_error("Error opening file.");
    return r == 0;
}

int cmd_save_matrix(const save_range *ranges, int n, const char *name, int radix, int option)
{
    int dev = cur_dev_state->dev_num;
    char path[path_max];
    output_path(name, ".mat", path);
    int mode = cmd_ask_overwrite(path, option);
    if (mode < 0)
        return 1;
    // Written beside the file and renamed over it when complete: a failed
    // save leaves the old file as it was and no partial one.
    obj_out out;
    if (obj_out_open(&out, path, mode == 1) != 0) {
        gui_report_error("Error opening file.");
        return 0;
    }
    FILE *f = out.f;
    dev_make_current(dev);
    uint32_t type_mask = dev_type_addr_mask(cur_dev_type);
    int ok = 1;
    for (int i = 0; i < n && ok; i++) {
        const mem_region &r = cur_dev_type->regions[ranges[i].region];
        uint32_t mask = r.addr_mask & type_mask;
        obj_save_block b = obj_block_of_region(ranges[i].region, ranges[i].start, ranges[i].end);
        uint64_t addresses = obj_block_addresses(&b, mask);
        uint32_t end = ranges[i].end & mask;
        uint32_t a = ranges[i].start;
        // The count is 64 bits wide because a full 32-bit space holds 2^32 addresses, one more
        // than a 32-bit counter can reach.
        for (uint64_t done = 0; done < addresses;) {
            a &= mask;
            uint32_t value[2] = {0, 0};
            int covered = dev_mem_read(dev, r.space, a, value);
            // A result of 0 would leave a and done unchanged and the loop would never end, so it
            // counts as one address.
            if (covered <= 0)
                covered = 1;
            char text[160];
            dbg_fmt_mem_word(ranges[i].region, a, radix, text, sizeof text, value[0]);
            if (fprintf(f, "%s\n", text) < 0) {
                out.err = errno;
                ok = 0;
                break;
            }
            // The distance to the end is masked so that a wrapping block works: with mask $ffff, a
            // = $fffe and end = 1 it is 3. When a read covers two addresses, a = $20 and end = $21
            // give 1, which is less than 2, so this was the last word.
            if (((end - a) & mask) < static_cast<uint32_t>(covered))
                break;
            a += static_cast<uint32_t>(covered);
            done += static_cast<uint32_t>(covered);
        }
    }
    // The commit stands first in the test so that it also runs after a failed write. EIO is
    // reported when no error code was recorded.
    if (obj_out_commit(&out) != 0 || !ok) {
        report_write_error(path, out.err ? out.err : EIO);
        return 0;
    }
    return 1;
}

int cmd_save_state(const char *name, int option)
{
    char path[path_max];
    output_path(name, ".sim", path);
    if (cmd_ask_overwrite(path, option) < 0)
        return 1;
    // A failure has been reported, with its reason.
    return sim_state_save(path) == 0 ? 1 : 0;
}

// Parsing: a trailing file option, then (data files) a trailing radix
// option, the file name, and one or more ranges before it.
namespace {

bool is_range_kind(char k)
{
    return k == tk_addr || k == tk_range || k == tk_block;
}

// Positions outside the line give false, so callers may pass the last token unchecked. Token 1,
// the command word, never matches.
bool looks_like(int p, const char *const *words, int n)
{
    if (p < 2 || p > cmd_tok->count)
        return false;
    for (int i = 0; i < n; i++)
        if (strcmp(tok_work(p), words[i]) == 0)
            return true;
    return false;
}

bool is_file_option(int p)
{
    static constexpr const char *w[] = {"-a", "-c", "-o"};
    return looks_like(p, w, 3);
}

bool is_radix_option(int p)
{
    static constexpr const char *w[] = {"-rb", "-rd", "-rf", "-rh", "-ru", "-rs"};
    return looks_like(p, w, 6);
}

// Checks "ranges... name [radix] [option]" from token `first`.
bool parse_blocks(int first, bool radix)
{
    // The number of ranges is open, so the line is taken apart from its end. In "save x:0..$20 out
    // -a" first is 2 and the count is 4: -a is the option, token 3 the name and token 2 the range.
    // In "save x:0 -a" the test last > first + 1 fails, so -a is taken as the file name.
    int last = cmd_tok->count;
    if (is_file_option(last) && last > first + 1) {
        if (!cmd_arg_file_mode(last))
            return false;
        last--;
    }
    if (radix && is_radix_option(last) && last > first + 1) {
        if (!cmd_arg_out_radix(last))
            return false;
        last--;
    }
    if (last <= first) {
        cmd_arg_present(cmd_tok->count + 1);
        return false;
    }
    for (int p = first; p < last; p++)
        if (!cmd_arg_mem_range(p))
            return false;
    return cmd_arg_word(last) != 0;
}

// Shifts the parsed value by one to leave 0 for no option: 0, 1 and 2 become 1 (-a), 2 (-c) and 3
// (-o).
int option_of(int p)
{
    return p <= cmd_tok->count && cmd_tok->kinds[p] == tk_file_mode
               ? static_cast<int>(cmd_tok->values[p].first) + 1
               : 0;
}

// The ranges from token `first` on; the position after them.
int ranges_of(int first, std::vector<save_range> *out)
{
    int p = first;
    for (; p <= cmd_tok->count && is_range_kind(cmd_tok->kinds[p]); p++) {
        const tok_value &v = cmd_tok->values[p];
        // A single address is a block of one: x:5 gives start 5 and end 5.
        uint32_t end = cmd_tok->kinds[p] == tk_addr ? v.first : v.second;
        out->push_back({v.group, v.first, end});
    }
    return p;
}

} // namespace

int cmd_save_run_state(const char *)
{
    return cmd_save_state(tok_typed(3), option_of(4)) ? 0 : -1;
}

int cmd_save_run(const char *)
{
    std::vector<save_range> r;
    int p = ranges_of(2, &r);
    return cmd_save_blocks(r.data(), static_cast<int>(r.size()), tok_typed(p), option_of(p + 1))
               ? 0
               : -1;
}

int cmd_save_run_matrix(const char *)
{
    // -rb -rd -rf -rh -ru -rs: binary, signed, fraction, hex, unsigned, and
    // -rs as signed decimal.
    static constexpr int radix_of[] = {0, 1, 2, 3, 4, 1};
    std::vector<save_range> r;
    int p = ranges_of(3, &r);
    int radix = 3;
    // q steps over the radix only when one was given, so the file option is found either way. For
    // "save m x:0..$20 dataout -rf -a" p is 4, token 5 sets radix 2 and q becomes 6.
    int q = p + 1;
    if (q <= cmd_tok->count && cmd_tok->kinds[q] == tk_radix)
        radix = radix_of[cmd_tok->values[q++].first % 6];
    return cmd_save_matrix(r.data(), static_cast<int>(r.size()), tok_typed(p), radix,
                           option_of(q))
               ? 0
               : -1;
}

// cmd_save_parse returns these entries by index, so the order here must match it.
static constexpr cmd_action save_actions[] = {
    {.run = cmd_save_run_state, .flags = 0},
    {.run = cmd_save_run, .flags = 0},
    {.run = cmd_save_run_matrix, .flags = 0},
};

static const cmd_action *cmd_save_parse()
{
    // The words s and m are claimed before ranges are tried; once one matches, a bad argument ends
    // the parse and the block form is not tried.
    if (cmd_tok->count >= 2 && strcmp(tok_work(2), "s") == 0) {
        if (cmd_arg_keyword(2, "s") && cmd_arg_word(3) &&
            (cmd_expect_end(4) || (cmd_arg_file_mode(4) && cmd_expect_end(5))))
            return &save_actions[0];
        return nullptr;
    }
    if (cmd_tok->count >= 2 && strcmp(tok_work(2), "m") == 0) {
        if (cmd_arg_keyword(2, "m") && parse_blocks(3, true))
            return &save_actions[2];
        return nullptr;
    }
    if (parse_blocks(2, false))
        return &save_actions[1];
    return nullptr;
}

static constexpr const char *save_syntax[] = {
    "{S}AVE {S}(state)/addr_block... filename [{-A}/{-O}/{-C}]",
    "{S}AVE {M} addr_block... filename [{-RD}/{-RF}/{-RH}/{-RU}] [{-A}/{-O}/{-C}]", nullptr};
static constexpr const char *save_help[] = {
    "{----------- SAVE: Save Simulator File -----------}",
    "",
    "  {S}AVE {S}(state)/addr_block... filename [{-A}/{-O}/{-C}]",
    "  {S}AVE {M} addr_block... filename [{-RD}/{-RF}/{-RH}/{-RU}] [{-A}/{-O}/{-C}]",
    "",
    "  {save p:0..$ff x:0..$20 session1 -a}",
    "    Appends p:0..$ff and x:0..$20 to the load file session1.lod; a name",
    "    ending in .cld writes a COFF load file instead.",
    "",
    "  {save m x:0..$20 dataout -rf -a}",
    "    Appends the values of x:0..$20 as fractions to the data file",
    "    dataout.mat, one value per line.",
    "",
    "  {save s lunchbrk -o}",
    "    Saves the whole session to the state file lunchbrk.sim, overwriting it.",
    "",
    "  {save s lunchbrk.b -c}",
    "    Saves the session to lunchbrk.b unless that file exists already.",
    "",
    nullptr};

const cmd_row cmd_row_save = {.name = "save",
                              .abbrev = "s",
                              .topic = "save",
                              .syntax = save_syntax,
                              .help = save_help,
                              .parse = cmd_save_parse,
                              .dev_list_mode = 1,
                              .while_running = 0};
