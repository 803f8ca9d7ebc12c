// romimage S-record writer: output files of one input, S0 header records,
// data records of every memory space and the end records.
//
//   S<t> <count> <address> <data...> <checksum>      one record per line
//
// count = data bytes + address bytes + 1; checksum = ones' complement of
// the low byte of count + address bytes + data bytes; upper-case digits.
// The address length (2, 3 or 4 bytes: S1/S9, S2/S8, S3/S7) is fixed by -a
// or follows each record's address.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tools/romimage.h"
#include "tools/tool_common.h"

// Turns a stream of memory words into S-record files. romimage_begin_section selects the output
// and start address, romimage_put_value appends the bytes of a word to one or more lanes,
// romimage_after_word counts them and romimage_flush_record writes the pending line and advances
// the address. romimage_write_end then adds the end records and gives the files their final names.
// A lane is one output file with its pending hex text and running sum: -m uses one per byte of the
// word, other modes one per space or a single one for all. The position lives in rom.in, so calls
// must follow this order.
struct romimage_addr_form {
    uint32_t mask;
    const char *data_fmt;
    const char *end_fmt;
};

// Indexed by address length - 2.
static constexpr romimage_addr_form romimage_addr_forms[] = {
    {.mask = 0xFFFF, .data_fmt = "S1%02X%04X%s%02X\n", .end_fmt = "S9%02X%04X%02X\n"},
    {.mask = 0xFFFFFF, .data_fmt = "S2%02X%06X%s%02X\n", .end_fmt = "S8%02X%06X%02X\n"},
    {.mask = 0xFFFFFFFF, .data_fmt = "S3%02X%08X%s%02X\n", .end_fmt = "S7%02X%08X%02X\n"},
};
static constexpr char romimage_end_types[] = {'9', '8', '7'};

// The sum may exceed one byte; callers cut the final checksum down with & 0xFF.
unsigned romimage_byte_sum(uint32_t v)
{
    return (v & 0xFF) + ((v >> 8) & 0xFF) + ((v >> 16) & 0xFF) + (v >> 24);
}

// Without -a the width follows the address: 0x12345 needs 3 bytes and so gives S2 records.
// rom.alen keeps the last choice, which an end record without an address reuses.
static void romimage_address_width(uint32_t addr)
{
    if (rom.opt.alen)
        return;
    rom.alen = addr <= 0xFFFF ? 2 : addr <= 0xFFFFFF ? 3 : 4;
}

static const romimage_addr_form &romimage_form()
{
    return romimage_addr_forms[rom.alen - 2];
}

// The S0 line of the current input with the given address field.
static std::string romimage_s0_line(uint32_t field)
{
    const std::string &name = rom.in.s0_name;
    size_t n = name.size() > 252 ? 252 : name.size();  // the count is one byte
    // Two address bytes, the checksum and the name; 252 name bytes bring this to the limit of 255.
    // Name "AB" with field 0 has count 5 and sum 5 + 0x41 + 0x42 = 0x88, giving S0050000414277.
    unsigned count = 3 + static_cast<unsigned>(n);
    unsigned sum = count + romimage_byte_sum(field);
    std::string hex;
    char b[3];
    for (size_t i = 0; i < n; i++) {
        unsigned char ch = static_cast<unsigned char>(name[i]);
        snprintf(b, sizeof b, "%02X", ch);
        hex += b;
        sum += ch;
    }
    char head[16];
    snprintf(head, sizeof head, "S0%02X%04X", count, field & 0xFFFF);
    char tail[4];
    snprintf(tail, sizeof tail, "%02X\n", ~sum & 0xFF);
    return std::string(head) + hex + tail;
}

static void romimage_write_line(FILE *f, const std::string &line, const char *err)
{
    if (fputs(line.c_str(), f) == EOF)
        romimage_fatal(err);
}

bool romimage_single()
{
    return rom.opt.s || rom.in.from_stdin;
}

// Opens the lane's output: standard output for standard input, otherwise
// a temporary file beside `name`, renamed to it by the end records.
static void romimage_create(romimage_lane *ln)
{
    if (rom.in.from_stdin) {
        ln->f = stdout;
        return;
    }
    // A temporary file in the same directory stays on the same file system, which rename needs.
    ln->tmp = ln->name + ".XXXXXX";
    int fd = mkstemp(ln->tmp.data());
    ln->f = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!ln->f) {
        if (fd >= 0) {
            close(fd);
            unlink(ln->tmp.c_str());
        }
        // The file is already gone or was not made, so the cleanup in romimage_fatal_fmt must find
        // no name to unlink.
        ln->tmp.clear();
        romimage_fatal_fmt("cannot open output file %s", ln->name.c_str());
    }
    // mkstemp makes the file private; an output gets the usual permissions.
    mode_t mask = umask(0);
    // umask can be read just by setting it, so the old value is put back at once. A mask of 022
    // gives mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    tool_set_file_type(ln->name.c_str(), "TEXT", "ZEV ");
}

// Works on half-opened lanes too, and standard output is left open because it does not belong to
// the lane.
static void romimage_discard_lanes(romimage_output &o)
{
    for (romimage_lane &ln : o.lanes) {
        if (ln.f && ln.f != stdout)
            fclose(ln.f);
        if (!ln.tmp.empty())
            unlink(ln.tmp.c_str());
        ln.f = nullptr;
        ln.tmp.clear();
    }
    o.lanes.clear();
    o.open = false;
}

void romimage_discard_outputs()
{
    for (romimage_output &o : rom.out)
        romimage_discard_lanes(o);
    romimage_discard_lanes(rom.single);
}

static std::string romimage_base()
{
    return rom.in.base.empty() ? std::string("stdin") : rom.in.base;
}

// Does nothing for an open lane, so romimage_put_value can call it for each byte. A new file gets
// its S0 record at once, which needs rom.in.s0_name set beforehand.
static void romimage_open_lane(int space, size_t digit)
{
    romimage_output &o = rom.out[space];
    if (o.lanes.size() <= digit)
        o.lanes.resize(digit + 1);
    romimage_lane &ln = o.lanes[digit];
    if (ln.f)
        return;
    ln.name = romimage_base() + "." + romimage_space_letter(space);
    if (rom.opt.m)
        ln.name += static_cast<char>('0' + digit);
    romimage_create(&ln);
    romimage_write_line(ln.f, romimage_s0_line(0), "cannot write S0 record");
}

static void romimage_open_output(int space)
{
    romimage_output &o = rom.out[space];
    o.open = true;
    int width = space == rs_p ? rom.mach.pwidth : rom.mach.dwidth;
    int n = rom.opt.m ? width : 1;
    for (int d = 0; d < n; d++)
        romimage_open_lane(space, static_cast<size_t>(d));
}

void romimage_make_s0(const char *name, size_t len)
{
    rom.in.s0_name.assign(name, len);
}

// Creates the file without a header; romimage_begin_section writes an S0 record whenever the space
// changes.
void romimage_open_single()
{
    if (!romimage_single() || rom.single.open)
        return;
    rom.single.open = true;
    rom.single.lanes.resize(1);
    romimage_lane &ln = rom.single.lanes[0];
    ln.name = romimage_base() + ".s";
    romimage_create(&ln);
}

// The count is reset without writing anything, so a pending record must be flushed first or its
// bytes would land under the new section's address.
void romimage_begin_section(int space, uint32_t load_addr, int width)
{
    if (romimage_single()) {
        romimage_open_single();
        if (space != rom.in.last_single_space) {
            rom.in.last_single_space = space;
            romimage_write_line(rom.single.lanes[0].f,
                                romimage_s0_line(static_cast<uint32_t>(space) + 1),
                                "cannot write S0 record");
        }
    } else if (!rom.out[space].open) {
        romimage_open_output(space);
    }
    romimage_input &in = rom.in;
    in.space = space;
    in.width = width;
    // The unit is the number of bytes one address covers.
    in.unit = space == rs_e && in.magic == 714 ? 1 : width;
    in.count = 0;
    uint32_t a = load_addr + rom.opt.offset[space];
    // With -b addresses count bytes: load address 0x100 and unit 3 give 0x300. Under -m each file
    // holds one byte per word, so the word address already fits.
    if (rom.opt.b && !rom.opt.m)
        a *= static_cast<uint32_t>(in.unit);
    // With -l an L address covers two words, so its byte address doubles once more.
    if (rom.opt.b && rom.opt.l && space == rs_l)
        a *= 2;
    in.addr = a;
}

// Reverses the order of digit pairs, keeping each pair intact: "123456" becomes "563412".
void romimage_swap_word_bytes(std::string *text)
{
    size_t n = text->size() / 2;
    for (size_t i = 0; i < n / 2; i++) {
        std::swap((*text)[2 * i], (*text)[2 * (n - 1 - i)]);
        std::swap((*text)[2 * i + 1], (*text)[2 * (n - 1 - i) + 1]);
    }
}

static unsigned romimage_hex_digit(char ch)
{
    return ch <= '9' ? static_cast<unsigned>(ch - '0') : static_cast<unsigned>(ch - 'A' + 10);
}

static unsigned romimage_hex_byte(const char *two)
{
    return romimage_hex_digit(two[0]) * 16 + romimage_hex_digit(two[1]);
}

static romimage_output &romimage_cur_output()
{
    return romimage_single() ? rom.single : rom.out[rom.in.space];
}

void romimage_put_value(uint32_t value)
{
    const int width = rom.in.width;
    // Shifting a 32-bit value by 32 is undefined, so width 4 needs its own case.
    const uint32_t mask = width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
    char buf[16];
    snprintf(buf, sizeof buf, "%0*X", 2 * width, value & mask);
    std::string text(buf);
    // A width of 0 prints "0", one digit where none is expected, and is caught here.
    if (text.size() != static_cast<size_t>(2 * width))
        romimage_fatal("improper number of bytes in word");
    if (!rom.opt.r && !rom.opt.m)
        romimage_swap_word_bytes(&text);
    romimage_output &o = romimage_cur_output();
    for (int i = 0; i < width; i++) {
        if (rom.opt.c && i != width - 1)
            continue;
        size_t digit = 0;
        if (rom.opt.m) {
            // Lane 0 takes the lowest byte: 0x123456 sends 12 to lane 2, 34 to lane 1 and 56 to
            // lane 0. The text is unswapped under -m, which this relies on.
            digit = static_cast<size_t>(width - 1 - i);
            romimage_open_lane(rom.in.space, digit);
        }
        romimage_lane &ln = o.lanes[digit];
        ln.text.append(text, static_cast<size_t>(2 * i), 2);
        ln.sum += romimage_hex_byte(&text[static_cast<size_t>(2 * i)]);
    }
}

// Counts bytes per lane: one per word with -m or -c, otherwise the full width. Three-byte words
// are flushed after ten, at 30; four-byte words after eight, at 32.
void romimage_after_word(int nwords)
{
    romimage_input &in = rom.in;
    if (rom.opt.m || rom.opt.c)
        in.count += static_cast<uint32_t>(nwords);
    else
        in.count += static_cast<uint32_t>(nwords * in.width);
    if (in.count % 2 == 0 && in.count >= 30)
        romimage_flush_record();
}

void romimage_flush_record()
{
    romimage_input &in = rom.in;
    if (in.count == 0)
        return;
    // The width must be settled before the form is chosen and the address masked.
    romimage_address_width(in.addr);
    const romimage_addr_form &form = romimage_form();
    const uint32_t a = in.addr & form.mask;
    for (romimage_lane &ln : romimage_cur_output().lanes) {
        if (ln.text.empty())
            continue;
        unsigned count = static_cast<unsigned>(ln.text.size() / 2) + static_cast<unsigned>(rom.alen) + 1;
        unsigned sum = ln.sum + romimage_byte_sum(a) + count;
        char line[600];
        snprintf(line, sizeof line, form.data_fmt, count, a, ln.text.c_str(), ~sum & 0xFF);
        romimage_write_line(ln.f, line, "cannot write start S-record");
        ln.text.clear();
        ln.sum = 0;
    }
    if (rom.opt.b || rom.opt.m || rom.opt.c) {
        in.addr += in.count;
    } else {
        // The byte count is turned back into addresses: 30 bytes at unit 3 advance by 10, or by 5
        // for L memory with -l.
        uint32_t step = in.count / static_cast<uint32_t>(in.unit);
        if (rom.opt.l && in.space == rs_l)
            step /= 2;
        in.addr += step;
    }
    in.count = 0;
}

static void romimage_end_output(romimage_output &o, const std::string &line)
{
    for (romimage_lane &ln : o.lanes) {
        if (!ln.f)
            continue;
        bool ok = fputs(line.c_str(), ln.f) != EOF;
        if (ln.f == stdout)
            ok = fflush(stdout) == 0 && ok;
        else
            ok = fclose(ln.f) == 0 && ok;
        // The stream is closed by now; clearing the pointer keeps a fatal error below from closing
        // it twice. tmp stays set until the rename succeeds, so that cleanup still removes the
        // file.
        ln.f = nullptr;
        if (ok && !ln.tmp.empty())
            ok = rename(ln.tmp.c_str(), ln.name.c_str()) == 0;
        if (!ok)
            romimage_fatal("cannot write end S-record");
        ln.tmp.clear();
    }
    o.lanes.clear();
    o.open = false;
}

// Pending data is not written here, so romimage_flush_record must come first. Start 0x100 with two
// address bytes has count 3 and sum 4, giving S9030100FB.
void romimage_write_end(bool has_addr, uint32_t start)
{
    char line[64];
    if (has_addr) {
        romimage_address_width(start);
        const romimage_addr_form &form = romimage_form();
        uint32_t a = start & form.mask;
        unsigned count = static_cast<unsigned>(rom.alen) + 1;
        snprintf(line, sizeof line, form.end_fmt, count, a, ~(count + romimage_byte_sum(a)) & 0xFF);
    } else {
        // The count 01 covers the checksum alone, whose value is then the complement of 1, FE.
        snprintf(line, sizeof line, "S%c01FE\n", romimage_end_types[rom.alen - 2]);
    }
    for (romimage_output &o : rom.out)
        romimage_end_output(o, line);
    romimage_end_output(rom.single, line);
}

// Applies the same -o and -b adjustments as a P section gets: entry 0x40, offset 0x100 and width 3
// give 0x140 * 3 = 0x3C0.
uint32_t romimage_start_address(uint32_t entry)
{
    uint32_t a = entry + rom.opt.offset[rs_p];
    if (rom.opt.b && !rom.opt.m)
        a *= static_cast<uint32_t>(rom.mach.pwidth);
    return a;
}
