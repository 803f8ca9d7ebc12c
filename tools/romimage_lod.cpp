// romimage text load file reader: tokens, record keywords and the START,
// DATA, BLOCKDATA, SYMBOL, COMMENT and END records.
//
//   _START <module> <f2> <f3> <f4> DSP<processor> <f6>
//   <free text line>
//   _DATA <space> <address> <value> ...
//   _BLOCKDATA <space> <address> <count> <value>
//   _END [<start address>]
//
// Tokens are runs of non-blank characters (at most 511; a longer run goes on
// as the next token); every newline read counts a line for the messages.
#include <cctype>
#include <cstring>

#include "tools/romimage.h"

enum romimage_record { rr_unknown = 0, rr_start, rr_end, rr_data, rr_blockdata, rr_symbol,
                       rr_comment, rr_eof };

// Reader state for the one input being converted. A keyword that ends a DATA, BLOCKDATA or SYMBOL
// record stays in tok with have_tok set, and romimage_lod_record_type takes it from there instead
// of reading on.
struct romimage_lod_state {
    FILE *f = nullptr;
    std::string tok;
    bool have_tok = false;  // tok is the current, not yet classified token
};

static romimage_lod_state lod;

// Counts the newline as it is read. A character that may be pushed back has to be read with plain
// fgetc instead, or its newline would be counted twice.
static int romimage_lod_getc()
{
    int ch = fgetc(lod.f);
    if (ch == '\n')
        rom.in.line++;
    return ch;
}

// Reads the next token into lod.tok; false at the end of the input.
static bool romimage_lod_token()
{
    int ch;
    do
        ch = romimage_lod_getc();
    while (ch != EOF && isspace(ch));
    lod.tok.clear();
    lod.have_tok = false;
    if (ch == EOF)
        return false;
    while (ch != EOF && !isspace(ch)) {
        lod.tok += static_cast<char>(ch);
        if (lod.tok.size() == 511)
            break;
        // Not counted here: if this is the newline after the token, it is pushed back below and
        // counted when it is read again. Until then, messages about the token name the line it
        // stands on.
        ch = fgetc(lod.f);
    }
    // At 511 characters the loop stops with ch already stored in the token, so nothing may be
    // pushed back. A run of 600 characters gives tokens of 511 and 89.
    if (ch != EOF && isspace(ch) && lod.tok.size() < 511)
        ungetc(ch, lod.f);
    lod.have_tok = true;
    return true;
}

// The underscore alone marks a keyword, whether or not the word after it is known; lod.tok[0] can
// be read because have_tok is set only for a token that is not empty.
static bool romimage_is_keyword()
{
    return lod.have_tok && lod.tok[0] == '_';
}

// The rest of the current line, newline consumed; false at the end of the
// input before any character.
static bool romimage_lod_raw_line(std::string *line)
{
    line->clear();
    int ch = romimage_lod_getc();
    if (ch == EOF)
        return false;
    // A last line without a newline still counts as a line, since only an end of input before the
    // first character returns false.
    while (ch != EOF && ch != '\n') {
        *line += static_cast<char>(ch);
        ch = romimage_lod_getc();
    }
    return true;
}

static void romimage_lod_line()
{
    std::string skip;
    romimage_lod_raw_line(&skip);
}

// Passes over tokens until one begins with an underscore, starting with a token left by the
// previous record. Stray words between records are therefore ignored.
static int romimage_lod_record_type()
{
    while (!romimage_is_keyword())
        if (!romimage_lod_token())
            return rr_eof;
    std::string k = lod.tok.substr(1);
    // Keywords match in either case, so _data and _DATA are the same record.
    for (char &ch : k)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    // Marks the keyword as used; otherwise the next call would classify the same token again.
    lod.have_tok = false;
    static constexpr struct {
        const char *name;
        int type;
    } keywords[] = {
        {.name = "START", .type = rr_start},   {.name = "END", .type = rr_end},
        {.name = "DATA", .type = rr_data},     {.name = "BLOCKDATA", .type = rr_blockdata},
        {.name = "SYMBOL", .type = rr_symbol}, {.name = "COMMENT", .type = rr_comment},
    };
    for (const auto &kw : keywords)
        if (k == kw.name)
            return kw.type;
    return rr_unknown;
}

static bool romimage_is_hex_token(const std::string &t)
{
    if (t.empty())
        return false;
    // Signs and prefixes are not accepted: 1F passes, while $1F and 0x1F do not.
    for (char ch : t)
        if (!isxdigit(static_cast<unsigned char>(ch)))
            return false;
    return true;
}

// The low 32 bits of a hexadecimal token.
static uint32_t romimage_hex_value(const std::string &t)
{
    // Each digit shifts the value by four bits and the top digits drop out, so 123456789 gives
    // $23456789. The token must have passed romimage_is_hex_token, as other characters would give
    // meaningless digits.
    uint32_t v = 0;
    for (char ch : t)
        v = (v << 4) | static_cast<uint32_t>(isdigit(static_cast<unsigned char>(ch))
                                                  ? ch - '0'
                                                  : tolower(static_cast<unsigned char>(ch)) - 'a' + 10);
    return v;
}

// Blank-separated fields of a line.
static std::vector<std::string> romimage_fields(const std::string &line)
{
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isspace(static_cast<unsigned char>(line[i])))
            i++;
        size_t j = i;
        while (j < line.size() && !isspace(static_cast<unsigned char>(line[j])))
            j++;
        if (j > i)
            fields.push_back(line.substr(i, j - i));
        i = j;
    }
    return fields;
}

// Used when the input names no processor; one that is already settled is kept.
static void romimage_settle_default()
{
    if (!rom.mach.code && !romimage_set_machine("alder"))
        romimage_fatal("cannot initialize machine type");
}

// Returns the first record after START, or START's successor already read.
static int romimage_lod_start()
{
    int type;
    // Unknown keywords ahead of the first known record are skipped, whereas later ones are fatal.
    do
        type = romimage_lod_record_type();
    while (type == rr_unknown);
    if (type == rr_eof)
        romimage_fatal("no START record");
    // An input may begin without START: it gets an empty module name and the default processor.
    // The record just read is handed back, because its keyword is already consumed.
    if (type != rr_start) {
        romimage_settle_default();
        romimage_make_s0("", 0);
        romimage_open_single();
        return type;
    }
    // Messages about the START line name its own line number.
    std::string line;
    const int start_line = rom.in.line;
    if (!romimage_lod_raw_line(&line))
        romimage_fatal("invalid START record");
    const int next_line = rom.in.line;
    // Reading the line has already moved the counter to the next one, so it is set back while the
    // fields are checked and restored afterwards.
    rom.in.line = start_line;
    std::vector<std::string> fl = romimage_fields(line);
    if (fl.empty())
        romimage_fatal("invalid START record");
    // Up to three fields are accepted with the default processor. From four on the full form is
    // required, at least six fields with the fifth beginning with DSP; for DSP followed by a name,
    // the name is looked up from its fourth character. The form is checked even if the processor
    // is already settled.
    if (fl.size() >= 4) {
        if (fl.size() < 6 || fl[4].compare(0, 3, "DSP") != 0)
            romimage_fatal("invalid START record");
        if (!rom.mach.code && !romimage_set_machine(fl[4].c_str() + 3))
            romimage_fatal("invalid machine type");
    } else {
        romimage_settle_default();
    }
    rom.in.line = next_line;
    romimage_make_s0(fl[0].data(), fl[0].size());
    // Skips the free text line, so that an underscore in it is not taken for a keyword.
    romimage_lod_line();
    romimage_open_single();
    return romimage_lod_record_type();
}

// at_end is the message for a missing token and bad the one for a token that is not hexadecimal. A
// keyword in place of the number gets the second, because of its underscore.
static uint32_t romimage_lod_number(const char *at_end, const char *bad)
{
    if (!romimage_lod_token())
        romimage_fatal(at_end);
    if (!romimage_is_hex_token(lod.tok))
        romimage_fatal(bad);
    return romimage_hex_value(lod.tok);
}

static int romimage_lod_width(int space)
{
    return space == rs_p ? rom.mach.pwidth : rom.mach.dwidth;
}

// A record whose addresses would run past the top of its memory space
// (which a wider address field would otherwise take) is refused.
static void romimage_lod_check_end(const char *record, int space, uint32_t addr, uint64_t count)
{
    uint64_t end = romimage_space_end(space);
    // addr + count is the address after the last word and may equal the end. The 64-bit sum keeps
    // an address near the top of 32 bits from wrapping.
    if (uint64_t{addr} + count <= end)
        return;
    char msg[96];
    snprintf(msg, sizeof msg, "%s record runs past the end of %c memory (address $%llX)", record,
             romimage_space_letter(space), static_cast<unsigned long long>(end - 1));
    romimage_fatal(msg);
}

// pass: -1 whole L pairs, rs_x / rs_y for the passes of -x.
static void romimage_lod_data(int space, int pass)
{
    uint32_t addr = romimage_lod_number("invalid DATA record", "invalid address value");
    romimage_begin_section(space, addr, romimage_lod_width(space));
    // The -x passes run with space set to rs_x or rs_y, so only the pass shows that the values
    // come in pairs.
    const bool pairs = space == rs_l || pass >= 0;
    uint64_t count = 0;  // addresses written
    while (romimage_lod_token() && !romimage_is_keyword()) {
        // Checked before the value is written, as the record's length is not known in advance. The
        // count goes up once per turn of the loop, so a pair takes one address.
        romimage_lod_check_end("DATA", space, addr, ++count);
        if (!romimage_is_hex_token(lod.tok))
            romimage_fatal("invalid data value");
        uint32_t first = romimage_hex_value(lod.tok);
        if (!pairs) {
            romimage_put_value(first);
            romimage_after_word(1);
            continue;
        }
        // A pair must be complete within its record: a keyword or the end of the input after the
        // first value is an error.
        if (!romimage_lod_token() || romimage_is_keyword())
            romimage_fatal("data synchronization error");
        if (!romimage_is_hex_token(lod.tok))
            romimage_fatal("invalid data value");
        uint32_t second = romimage_hex_value(lod.tok);
        if (pass < 0) {
            romimage_put_value(rom.opt.u ? second : first);
            romimage_put_value(rom.opt.u ? first : second);
            romimage_after_word(2);
        } else {
            bool take_second = (pass == rs_x) != (rom.opt.u != 0);
            romimage_put_value(take_second ? second : first);
            romimage_after_word(1);
        }
    }
    romimage_flush_record();
}

static void romimage_lod_blockdata(int space, int)
{
    uint32_t addr = romimage_lod_number("invalid BLOCKDATA record", "invalid address value");
    uint32_t count = romimage_lod_number("invalid BLOCKDATA record", "invalid count value");
    // The count is a number in the file with no data behind it, so it is bounded before the loop
    // that writes that many words.
    if (count > romimage_space_words(space))
        romimage_fatal("invalid count value");  // reaches beyond the memory space
    romimage_lod_check_end("BLOCKDATA", space, addr, count);
    uint32_t value = romimage_lod_number("invalid BLOCKDATA record", "invalid data value");
    romimage_begin_section(space, addr, romimage_lod_width(space));
    for (uint32_t k = 0; k < count; k++) {
        romimage_put_value(value);
        romimage_after_word(1);
    }
    romimage_flush_record();
    // Ignores surplus tokens up to the next keyword, which stays in lod.tok for
    // romimage_lod_record_type.
    while (romimage_lod_token() && !romimage_is_keyword()) {
    }
}

static void romimage_lod_space_record(int type)
{
    if (!romimage_lod_token())
        romimage_fatal("invalid DATA/BLOCKDATA record");
    int space = romimage_lod_space(lod.tok.c_str());
    if (space < 0)
        romimage_fatal("invalid memory space specifier");
    auto convert = type == rr_data ? romimage_lod_data : romimage_lod_blockdata;
    if (space == rs_l && rom.opt.x) {
        // The position after the space token, where the address follows. The X pass consumes the
        // whole record, so the Y pass has to go back here and read it again; an input that cannot
        // seek is refused after the X pass.
        long mark = ftell(lod.f);
        int line = rom.in.line;
        convert(rs_x, rs_x);
        if (mark < 0 || fseek(lod.f, mark, SEEK_SET) != 0)
            romimage_fatal("cannot reset data pointer in L memory");
        // The record's newlines are read twice, so the line number goes back as well; otherwise
        // later messages would name lines too far down.
        rom.in.line = line;
        lod.have_tok = false;
        convert(rs_y, rs_y);
    } else {
        convert(space, -1);
    }
}

// The start address is optional, but it may be missing only at the end of the input: another
// keyword after END is an error.
static void romimage_lod_end()
{
    if (!romimage_lod_token()) {
        romimage_write_end(false, 0);
        return;
    }
    if (lod.tok[0] == '_')
        romimage_fatal("invalid END record");
    if (!romimage_is_hex_token(lod.tok))
        romimage_fatal("invalid address value");
    romimage_write_end(true, romimage_start_address(romimage_hex_value(lod.tok)));
}

void romimage_convert_lod(FILE *f)
{
    // A fresh state for each input, so that a token left from the one before is not classified as
    // part of this one.
    lod = romimage_lod_state{};
    lod.f = f;
    rom.in.line = 1;
    int type = romimage_lod_start();
    // The first type comes from romimage_lod_start, which has already read past the START record;
    // later ones are read at the end of each turn.
    for (;; type = romimage_lod_record_type()) {
        switch (type) {
        case rr_start:
            // Does not fall through to the next case, because romimage_fatal does not return.
            romimage_fatal("duplicate START record");
        case rr_end:
            romimage_lod_end();
            return;
        case rr_data:
        case rr_blockdata:
            romimage_lod_space_record(type);
            break;
        case rr_symbol:
            while (romimage_lod_token() && !romimage_is_keyword()) {
            }
            break;
        case rr_comment:
            // The first call drops the rest of the keyword's line and the second the line of text
            // below it, so words in the comment are not read as tokens.
            romimage_lod_line();
            romimage_lod_line();
            break;
        case rr_eof:
            // An input that stops without an END record is accepted and closed without a start
            // address.
            romimage_write_end(false, 0);
            return;
        default:
            romimage_fatal("invalid record type");
        }
    }
}
