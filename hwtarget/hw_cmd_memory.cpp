// The copy and disassemble commands on a chip.  copy moves the words in
// blocks of at most 256 (one Relay read and one write each), from the end
// of the block backwards when the destination lies above the source, so
// that overlapping blocks copy as a word-by-word copy would; an L block
// copied into a one-word space moves its Y halves, and a one-word block
// copied into an L space fills the X halves with 0.  disassemble reads the
// first word from the chip before it lists, so that an unreadable address
// fails with a message instead of a listing of nothing.
#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/cmd_exec.h"
#include "commands/code_cmd.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_cmd_forms.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

// Runs copy and disassemble on device memory, and holds text lines for these two and for device
// and display. The parse functions let the shared command check the line and then exchange its
// action for a local one. The local run functions take their operands from cmd_tok, so it must
// still hold the tokens of the same line. For a copy, copy_run chooses the chunks and their order,
// and copy_chunk converts each one. For a listing, disassemble_run makes a test read and passes
// the line on to the shared executor.
const char *const hw_device_syntax[] = {
    "{DE}VICE [dev_num/[dev_list device_type/{ON}/{OFF}/{X}]]",
    "{DE}VICE [dev_num] [cc_num] [tms_num] [chain_pos] [device_type]",
    "{DE}VICE cc_num tms_num chain_pos IR count", nullptr};
const char *const hw_display_syntax[] = {
    "{D}ISPLAY [dev_list] [{ON}/{OFF}/{W}] [reg[_block/_group]/addr[_block]]...",
    "{D}ISPLAY [dev_list] {V}(version)", "{D}ISPLAY {L}(labels) [{OFF}]", nullptr};
const char *const hw_copy_syntax[] = {"{CO}PY (from) [dev_num] addr[_block] (to) addr", nullptr};
const char *const hw_disassemble_syntax[] = {
    "{DI}SASSEMBLE [dev_list] [{B}(byte wide)] [addr[_block]]", nullptr};

namespace {

constexpr uint32_t block_words = 256;

int words_per_value(int32_t space) {
    return mem_space_value_words(space) == 2 ? 2 : 1;
}

// Reads n values at src and writes them at dst, converting between L and
// one-word spaces.
int copy_chunk(int dev, int32_t src_space, uint32_t src, int32_t dst_space, uint32_t dst,
               uint32_t n) {
    int sw = words_per_value(src_space), dw = words_per_value(dst_space);
    std::vector<uint32_t> in(size_t(n) * size_t(sw)), out(size_t(n) * size_t(dw));
    // The whole chunk is in the buffer before its first word is written, so source and destination
    // may overlap inside a chunk. After a failed read nothing of the chunk has been written.
    if (!dev_mem_read_block(dev, src_space, src, n, in.data())) return 0;
    for (uint32_t i = 0; i < n; i++) {
        // Two-word values lie in the buffers as Y, X pairs. From L to a one-word space {y0, x0,
        // y1, x1} becomes {y0, y1}; the other way {a, b} becomes {a, 0, b, 0}.
        out[size_t(i) * size_t(dw)] = in[size_t(i) * size_t(sw)]; // the Y half of an L value
        if (dw == 2) out[size_t(i) * 2 + 1] = sw == 2 ? in[size_t(i) * 2 + 1] : 0;
    }
    return dev_mem_write_words(dev, dst_space, dst, n, out.data());
}

int copy_run(const char *) {
    if (!cur_dev_type || !cur_dev_state) return -1;
    int dev = cur_dev_state->dev_num;
    const tok_value &from = cmd_tok->values[2];
    const tok_value &to = cmd_tok->values[3];
    uint32_t mask = cur_dev_type->regions[from.group].addr_mask;
    // With this flag addresses wrap at 0x10000, even where the region's own mask is wider.
    if (dev_type_flags_of(cur_dev_type) & type_flag_addr16) mask &= 0xffff;
    uint32_t start = from.first & mask;
    uint32_t end = (cmd_tok->kinds[2] == tk_addr ? from.first : from.second) & mask;
    // The masked difference lets a block run over the top of the address range: with mask 0xffff,
    // start 0xfffe and end 1 give 3 + 1 = 4 words. The sum is 64 bits wide because a full 32-bit
    // range would make a 32-bit count wrap to 0.
    uint64_t count = uint64_t((end - start) & mask) + 1;
    uint32_t dst = to.first;
    bool backwards = dst > start;
    for (uint64_t done = 0; done < count;) {
        uint64_t left = count - done;
        uint32_t n, s, d;
        if (backwards) {
            uint32_t last = (end - uint32_t(done)) & mask; // the chunk's last source word
            // A chunk also stops at address 0, so that a wrapping source is read in straight runs;
            // last + 1 is the number of words from 0 up to last.
            n = uint32_t(std::min<uint64_t>({left, block_words, uint64_t(last) + 1}));
            s = last - (n - 1);
            // Counts down from the end of the destination: for 0x100..0x3ff copied to 0x180, count
            // is 768, and the first chunk moves 0x300..0x3ff to 0x180 + 768 - 0 - 256 = 0x380.
            d = dst + uint32_t(count - done - n);
        } else {
            uint32_t first = (start + uint32_t(done)) & mask;
            // The forward chunk ends at the mask: the block 0xfffe..1 under mask 0xffff goes as 2
            // words from 0xfffe and then 2 words from 0.
            n = uint32_t(std::min<uint64_t>({left, block_words, uint64_t(mask) - first + 1}));
            s = first;
            d = dst + uint32_t(done);
        }
        if (!copy_chunk(dev, from.space, s, to.space, d, n)) {
            dev_make_current(dev);
            gui_report_error("Error reading memory");
            return -1;
        }
        dev_make_current(dev);
        done += n;
        // Polled only after a complete chunk. A break leaves the chunks already written in place
        // and returns 0, as a finished copy does.
        if (fe_poll_user_break()) return 0;
    }
    return 0;
}

const cmd_action copy_action = {.run = copy_run, .flags = 0};

int disassemble_run(const char *line) {
    dev_debug *dbg = cur_dev_debug;
    if (!dbg || !cur_dev_type) return -1;
    int p = 2, byte_flag = 0;
    // The optional keyword stands before the address, so its presence moves the address operand
    // from token 2 to token 3.
    if (cmd_tok->count >= 2 && cmd_tok->kinds[2] == tk_keyword) {
        byte_flag = 1;
        p = 3;
    }
    uint32_t start;
    int32_t space;
    if (p <= cmd_tok->count) {
        start = cmd_tok->values[p].first;
        space = cmd_tok->values[p].space;
    } else if (dbg->disasm_continue) {
        start = dbg->disasm_next;
        space = dbg->disasm_space;
    } else {
        start = code_pc_now();
        space = 0;
    }
    const mem_methods *m = cur_dev_type->methods;
    uint32_t v[2] = {0, 0};
    // read_packed is preferred and gets the byte flag; read_word is the fallback, and a device
    // type with neither counts as a failed read. The words in v are dropped, since only the result
    // n matters here.
    int n = m && m->read_packed ? m->read_packed(space, start, v, byte_flag)
                                : (m && m->read_word ? m->read_word(space, start, v) : 0);
    if (n <= 0) {
        gui_report_error("Error reading memory");
        return -1;
    }
    return cmd_disassemble_run(line);
}

const cmd_action disassemble_action = {.run = disassemble_run, .flags = 0};

} // namespace

// Takes the action from the shared row and replaces it only when it would run cmd_copy_run. A null
// result or another action passes through unchanged.
const cmd_action *hw_copy_parse() {
    const cmd_action *a = cmd_row_copy.parse();
    return a && a->run == cmd_copy_run ? &copy_action : a;
}

const cmd_action *hw_disassemble_parse() {
    const cmd_action *a = cmd_row_disassemble.parse();
    return a && a->run == cmd_disassemble_run ? &disassemble_action : a;
}

// clang-format off
const char *const hw_device_help[] = {
    "{----------- DEVICE: Device Type Specification ----------}",
    "",
    "  {DE}VICE [dev_num/[dev_list device_type/{ON}/{OFF}/{X}]]",
    "  {DE}VICE [dev_num] [cc_num] [tms_num] [chain_pos] [device_type]",
    "  {DE}VICE cc_num tms_num chain_pos IR count",
    "",
    "  {device}",
    "     List the devices of the Testbed debugger with their command",
    "     converter, tms chain and chain position, the device types and",
    "     the command converters.",
    "",
    "  {device dv0 alder-c}",
    "     Make device 0 a device of the type alder-c.  The device type",
    "  may be any of the device types supported by your Testbed -",
    "     the list is shown by the command device.",
    "",
    "  {device dv1 on}",
    "     Select device 1 for debugging: {device dvn on} where",
    "  The 'n' may be 0 to 7, since the default Testbed now ",
    "  supports up to 8 devices. This command also turns on the",
    "     device when it was switched off.",
    "",
    "  {device dv2 off}",
    "  Suspend debugging of device dv2.",
    "",
    "  {device dv3 x}",
    "     Remove device 3.",
    "",
    "  {device dv2 cc1 tms0 pos3 cedar-a}",
    "  Specify that device 2 is connected to command converter 1",
    "  on tms chain 0 in positon 3, and is a cedar-a.",
    "",
    "  {device cc1 tms0 pos4 ir 3}",
    "  Specify that the device connected to command converter 1",
    "  on tms chain 0 in positon 4 has a JTAG instruction register",
    "  that is 3 bits wide.  This command is used to configure devices",
    "  in the JTAG tms chain that are not Quillon DSPs.",
    "",
    nullptr,
};

const char *const hw_display_help[] = {
    "{-----------DISPLAY: Display Register or Memory -----------}",
    "",
    "  {D}ISPLAY [dev_list] [{ON}/{OFF}/{W}] [reg[_block/_group]/addr[_block]]...",
    "  {D}ISPLAY [dev_list] {V}(version)",
    "  {D}ISPLAY {L}(labels) [{OFF}]",
    "",
    "    {ON}  Show the registers and memory named whenever the display is shown.",
    "    {OFF} Show nothing automatically.",
    "    {W}   Display the execution status of the current default device.",
    "    {COUNT} all debugger counter registers (cnt1, cnt2, cnt3, cnt4 )",
    "",
    "  {display v}",
    "     Show the version of the Relay software and of the debugger.",
    "",
    "  {display w}",
    "  Display execution status of the current default device.",
    "",
    "  {display l}",
    "     Show memory with symbolic labels; {display l off} shows plain addresses.",
    "",
    "  {display on p:0..20 x:30..40 x:$100}",
    "     Always show p:0 to p:20, x:30 to x:40 and x:$100.",
    "",
    "  {display}",
    "     Show the display set now.",
    "",
    "  {display dv1 p:0..300}",
    "     Make p:0 to p:300 the display set of device 1 and show it.",
    "",
    nullptr,
};
// clang-format on
