// Request messages byte for byte, as written down by hand from the
// protocol's tables, and the texts of status, mode and core-type codes.
#include <stdio.h>

#include <functional>

#include "relay_fixture.h"

namespace {

// Words of four bytes as upper-case hex separated by blanks; a short last
// group for payloads that end between words.
std::string hex_words(const std::vector<uint8_t> &b)
{
    // A blank goes in before bytes 4, 8 and so on, so the text has none at either end: the six
    // bytes 00 01 00 02 00 03 give "00010002 0003".
    std::string s;
    for (size_t i = 0; i < b.size(); i++) {
        if (i && i % 4 == 0) s += ' ';
        // Two digits and the closing zero.
        char two[3];
        snprintf(two, sizeof two, "%02X", b[i]);
        s += two;
    }
    return s;
}

// The expected text with SSSSSSSS standing for the request's sequence
// number.
std::string with_sequence(std::string expected, const std::vector<uint8_t> &bytes)
{
    char seq[9];
    // Bytes 44 to 47 are the twelfth header word, so the message must hold at least 48 bytes. The
    // number comes from the message itself, so the comparison cannot fail on it;
    // SequenceNumbersFollowEachOther checks the numbering.
    snprintf(seq, sizeof seq, "%08X", relay_get_be32(&bytes[44]));
    size_t at = expected.find("SSSSSSSS");
    // The number has eight digits like its placeholder, so the words behind it keep their places.
    // A text without the placeholder comes back unchanged.
    if (at != std::string::npos) expected.replace(at, 8, seq);
    return expected;
}

// One call and the whole message it must produce. The first expected word is the message length,
// 48 header bytes plus the payload: the three-byte fill word makes it 0x33. The second word is the
// opcode. Rows that address a connection or converter by number leave the handle unused.
struct bytes_case {
    const char *name;
    std::function<void(relay_core_handle)> call;
    const char *expected;
};

// Sent once, whatever the size of the fill: the count in the header is 30 bytes (0x1E), ten words
// of three bytes.
const uint8_t fill_word[3] = {0x12, 0x34, 0x56};
// Three words of two bytes, six in all, so the payload ends in the middle of a four-byte group and
// shows as "00010002 0003".
const uint8_t x_words[6] = {0x00, 0x01, 0x00, 0x02, 0x00, 0x03};
// Twelve bits need two bytes, and both are expected in the message in array order, as AB0C.
const uint8_t scan_bits[2] = {0xAB, 0x0C};
const uint32_t chain_types[2] = {2, 0};
// One triple for the two members of chain_types. Its third value is expected with its bytes
// reversed, 0x11223344 as 44332211, while the first two go out high byte first like the header
// words.
const uint32_t chain_triple[3] = {1, 2, 0x11223344};
// Three payload words per core, in the order connection, converter, core. The differing converter
// and core numbers make swapped fields show up.
const relay_core_handle go_cores[2] = {{.connection = 0, .converter = 0, .core = 1},
                                       {.connection = 0, .converter = 3, .core = 2}};

// clang-format off
const bytes_case bytes_cases[] = {
    {"fill ten program words",
     [](relay_core_handle h) { relay_req_fill_memory(h, 0, 3, 0x100, 30, fill_word); },
     "00000033 0000000F 00000000 00000000 00000000 00000000 00000003 00000100 0000001E 00000000 00000000 SSSSSSSS 123456"},
    {"write three X words",
     [](relay_core_handle h) { relay_req_write_memory(h, 1, 2, 0x20, 6, x_words); },
     "00000036 0000000E 00000000 00000000 00000000 00000001 00000002 00000020 00000006 00000000 00000000 SSSSSSSS 00010002 0003"},
    {"read Y memory",
     [](relay_core_handle h) { uint8_t b[16]; relay_req_read_memory(h, 2, 4, 0x1234, 16, b); },
     "00000030 0000000D 00000000 00000000 00000000 00000002 00000004 00001234 00000010 00000000 00000000 SSSSSSSS"},
    {"read debug-port registers 61-80",
     [](relay_core_handle h) { uint32_t v[20]; relay_req_read_registers(h, 61, 20, v); },
     "00000030 00000010 00000000 00000000 00000000 00000000 00000000 00000000 00000014 00000000 0000003D SSSSSSSS"},
    {"write the program counter",
     [](relay_core_handle h) { uint32_t pc = 0x1234; relay_req_write_registers(h, 45, 1, &pc); },
     "00000034 00000011 00000000 00000000 00000000 00000000 00000000 00000000 00000001 00000000 0000002D SSSSSSSS 00001234"},
    {"step 4464 instructions",
     [](relay_core_handle h) { relay_req_step(h, 4464); },
     "00000030 00000016 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00001170 00000000 SSSSSSSS"},
    {"chain of a dogwood core and a non-core member",
     [](relay_core_handle) { relay_req_set_chain(0, 0, 2, chain_types, chain_triple); },
     "00000044 00000005 00000000 00000000 00000000 00000000 00000000 00000000 00000002 00000000 00000000 SSSSSSSS 00000002 00000000 00000001 00000002 44332211"},
    {"go on two cores",
     [](relay_core_handle) { relay_req_go_multi(2, go_cores); },
     "00000048 00000013 00000000 00000000 00000000 00000000 00000000 00000000 00000002 00000000 00000000 SSSSSSSS 00000000 00000000 00000001 00000000 00000003 00000002"},
    {"command text",
     [](relay_core_handle h) { relay_req_command_text(h, "ab", nullptr, 0); },
     "00000033 0000002B 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 SSSSSSSS 616200"},
    {"text without its zero",
     [](relay_core_handle) { relay_req_text(0, "hi"); },
     "00000032 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 SSSSSSSS 6869"},
    {"set word",
     [](relay_core_handle) { relay_req_set_word(0, 7); },
     "00000030 00000001 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000007 SSSSSSSS"},
    {"notify 5",
     [](relay_core_handle h) { relay_req_notify(h, 5); },
     "00000030 00000023 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000005 SSSSSSSS"},
    {"reset into debug mode",
     [](relay_core_handle) { relay_req_reset_debug(0, 0); },
     "00000030 0000000A 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 SSSSSSSS"},
    {"clock of 18600 kHz",
     [](relay_core_handle h) { relay_req_set_clock(h, 18600 / 4); },
     "00000030 00000006 00000000 00000000 00000000 00000000 00000000 00000000 0000122A 00000000 00000000 SSSSSSSS"},
    {"scan 12 bits in and out",
     [](relay_core_handle h) { uint8_t in[2]; relay_req_scan_io(h, 1, 2, 12, scan_bits, in); },
     "00000032 00000020 00000000 00000000 00000000 00000000 00000000 00000000 0000000C 00000001 00000002 SSSSSSSS AB0C"},
    {"get chain of converter 0",
     [](relay_core_handle) { uint32_t n; relay_req_get_chain(0, 0, &n, 0, nullptr, 0, nullptr); },
     "00000030 00000022 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 SSSSSSSS"},
    {"list values asks for its own connection",
     [](relay_core_handle) { uint32_t n; relay_req_list_values(0, 0, &n, nullptr); },
     "00000030 0000002C 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 SSSSSSSS"},
};
// clang-format on

} // namespace

// Connecting alone must put exactly one request on the wire. Its length 0x38 is the 48 header
// bytes plus two payload words, 4 and 3, the two digits of the version; 0x25 is opcode 37,
// relay_op_hello.
TEST_F(RelayTest, HelloIsTheFirstRequestWithVersion43)
{
    connect();
    std::vector<peer_request> log = peer.requests();
    // Fatal on purpose: log[0] below does not exist if nothing was sent.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(hex_words(log[0].bytes),
              with_sequence("00000038 00000025 00000000 00000000 00000000 00000000 00000000 "
                            "00000000 00000000 00000000 00000000 SSSSSSSS 00000004 00000003",
                            log[0].bytes));
}

TEST_F(RelayTest, RequestsAreSentAsTheTablesLayThemOut)
{
    connect();
    // The rows are written for connection 0, both in their literal arguments and in go_cores.
    ASSERT_EQ(slot, 0u);
    for (const bytes_case &c : bytes_cases) {
        SCOPED_TRACE(c.name);
        // Drops the hello, and later the previous row's request, so that the one under test is
        // log[0].
        peer.clear_log();
        c.call(core());
        std::vector<peer_request> log = peer.requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(hex_words(log[0].bytes), with_sequence(c.expected, log[0].bytes));
    }
}

// The hello counts too: the log holds hello, go and halt, and their numbers must rise by one
// without a gap.
TEST_F(RelayTest, SequenceNumbersFollowEachOther)
{
    connect();
    relay_req_go(core());
    relay_req_halt(core());
    std::vector<peer_request> log = peer.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].word(relay_rq_sequence), log[0].word(relay_rq_sequence) + 1);
    EXPECT_EQ(log[2].word(relay_rq_sequence), log[1].word(relay_rq_sequence) + 1);
}

TEST(RelayTexts, CodesAndTheirFallBacks)
{
    // The lookup is a function pointer, so one table serves the error, mode and core-type texts.
    struct text_case {
        const char *(*lookup)(uint32_t);
        uint32_t code;
        const char *text;
    };
    // Known codes stand next to codes that fall back: error 36 has a text, 37 gives 0x25. Errors
    // and modes fall back in hex, core types in decimal. The blank that ends the mode names is
    // part of the text.
    const text_case cases[] = {
        {relay_error_text, 0, "Ok"},
        {relay_error_text, 2, "Network timeout"},
        {relay_error_text, 11, "Maximum number of Command Converters reached"},
        {relay_error_text, 19, "CC communications fault"},
        {relay_error_text, 22, "Data overflow"},
        {relay_error_text, 36, "USB restart failure"},
        {relay_error_text, 37, "Invalid error code 0x25"},
        {relay_error_text, 0xFFFFFFFF, "Invalid error code 0xFFFFFFFF"},
        {relay_mode_text, 0, "Debug Mode "},
        {relay_mode_text, 3, "Wait Mode "},
        {relay_mode_text, 4, "Undefined Mode "},
        {relay_mode_text, 5, "Invalid mode 0x5"},
        {relay_core_type_text, 1, "CEDCORE"},
        {relay_core_type_text, 2, "DOGCORE"},
        {relay_core_type_text, 12, "Tansy Nettle"},
        {relay_core_type_text, 5, "Unknown core type 5"},
        {relay_core_type_text, 29, "Unknown core type 29"},
    };
    for (const text_case &c : cases)
        EXPECT_STREQ(c.lookup(c.code), c.text) << c.code;
}

// The list leaves out 12, 21, 23 and 42, which must have no name.
TEST(RelayWire, OpcodeTableNamesEveryRequest)
{
    const uint32_t named[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17, 18, 19,
                              20, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                              40, 41, 43, 44};
    // The count closes the check from the other side: with 41 distinct codes listed, a name on an
    // unlisted row would make it 42, which the loop over the list alone would miss.
    size_t count = 0;
    for (const relay_opcode_row &row : relay_opcodes)
        count += row.name != nullptr;
    EXPECT_EQ(count, sizeof named / sizeof named[0]);
    for (uint32_t op : named)
        EXPECT_NE(relay_opcodes[op].name, nullptr) << op;
    EXPECT_STREQ(relay_opcode_name(37), "relay_op_hello");
    // Both ways to have no name: 12 is a gap between named codes, 45 lies just past the highest,
    // 44.
    EXPECT_STREQ(relay_opcode_name(12), "?");
    EXPECT_STREQ(relay_opcode_name(45), "?");
}
