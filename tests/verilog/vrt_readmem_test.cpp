// Loading Verilog memories from memory files: the grammar's cases in one
// table, and seeded damage of sample files against an exactly sized memory.
#include <unistd.h>

#include <chrono>
#include <memory>

#include "../fuzz_mutate.h"
#include "../case_name.h"
#include "vrt_fixture.h"

namespace {

// Memories are filled with this byte before a load, so an element the loader never wrote can be
// told from one it wrote. No value in the case table consists of 0xEE bytes alone; a new case must
// keep to that, or a loaded element would read as unwritten.
constexpr uint8_t untouched = 0xEE;

// One row of the grammar table. The length of memory sets how many elements the test allocates, so
// it must equal the distance between the two bounds plus one: bounds -2 and 1 need four entries.
struct readmem_case {
    const char *what;
    std::string text;
    int radix;
    int width;
    int element_bytes;
    int32_t bound1, bound2;
    vrt_readmem_result result;
    std::vector<uint64_t> memory; // element values; `fresh` for untouched
    const char *report;           // after the quoted file name
};

// Stands for an unwritten element in the expected lists. The widest element in the table has 40
// bits, so a loaded value cannot equal these 64 set bits.
constexpr uint64_t fresh = ~0ull;

// The static local runs the lambda once per process, so all files of these tests land in one
// directory. mkdtemp replaces the X's in place, which is why it gets the string's own writable
// buffer.
std::string temp_dir() {
    static std::string dir = [] {
        std::string t = testing::TempDir() + "vrtmemXXXXXX";
        return std::string(mkdtemp(t.data()));
    }();
    return dir;
}

// Binary mode keeps the bytes as given, which the case with Windows line ends depends on. Opening
// with "w" truncates, so each case can reuse the same file name without leftovers of a longer
// predecessor.
std::string write_temp(const std::string &name, const std::string &text) {
    std::string path = temp_dir() + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
}

// GoogleTest finds this by argument-dependent lookup and prints the case's title instead of
// dumping the structure's bytes.
void PrintTo(const readmem_case &c, std::ostream *os) {
    *os << c.what;
}

// An element's index is its address less the lower bound, whichever order the bounds come in: with
// bounds 3 and 0, "@3 1 @0 2" fills index 3 with 1 and index 0 with 2; with -2 and 1, "@0" means
// index 2. On an error the elements loaded before it stay, so those rows expect a partly filled
// memory. The digit limit rounds up: a 5-bit element accepts the two digits "3f" and keeps 0x1f,
// while an 8-bit one refuses "345".
const readmem_case readmem_cases[] = {
    {"elements in order",
     "12 34\n56 78",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_done,
     {0x12, 0x34, 0x56, 0x78},
     ""},
    {"comments of both kinds",
     "// head\n12 /* two\nlines */ 34// tail\n",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_done,
     {0x12, 0x34, fresh, fresh},
     ""},
    {"a comment ends a token",
     "12//c\n34/*c*/56",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_done,
     {0x12, 0x34, 0x56, fresh},
     ""},
    {"an unclosed comment runs to the end",
     "12 /* never closed 34",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_done,
     {0x12, fresh, fresh, fresh},
     ""},
    {"addresses",
     "@2 ab cd @0 ef",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_done,
     {0xef, fresh, 0xab, 0xcd},
     ""},
    {"underscores and capitals",
     "1_2 _3_4_ @_3 C_d",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_done,
     {0x12, 0x34, fresh, 0xcd},
     ""},
    {"a token of underscores alone",
     "12 __ 34",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_done,
     {0x12, 0x34, fresh, fresh},
     ""},
    {"unknown hexadecimal digits load 0",
     "x? zF",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_done,
     {0x00, 0x0f, fresh, fresh},
     ""},
    {"binary with unknown digits",
     "1010_0101 x1z? 1",
     2,
     8,
     1,
     0,
     3,
     vrt_readmem_done,
     {0xa5, 0x04, 0x01, fresh},
     ""},
    {"Windows line ends",
     "12\r\n34\r\n",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_done,
     {0x12, 0x34, fresh, fresh},
     ""},
    {"an empty file", "", 16, 8, 1, 0, 3, vrt_readmem_done, {fresh, fresh, fresh, fresh}, ""},
    {"swapped bounds",
     "@3 1 @0 2",
     16,
     8,
     1,
     3,
     0,
     vrt_readmem_done,
     {0x02, fresh, fresh, 0x01},
     ""},
    {"negative bounds start at the lower",
     "1 2 @0 9",
     16,
     8,
     1,
     -2,
     1,
     vrt_readmem_done,
     {0x01, 0x02, 0x09, fresh},
     ""},
    {"an element wider than a byte",
     "12_3456_789a",
     16,
     40,
     5,
     0,
     0,
     vrt_readmem_done,
     {0x123456789a},
     ""},
    {"a 12-bit element",
     "abc fff 1",
     16,
     12,
     2,
     0,
     3,
     vrt_readmem_done,
     {0xabc, 0xfff, 0x001, fresh},
     ""},
    {"a partial top digit is cut to the width", "3f", 16, 5, 1, 0, 0, vrt_readmem_done, {0x1f}, ""},
    {"spare element bytes are cleared", "ff", 16, 8, 2, 0, 0, vrt_readmem_done, {0x00ff}, ""},
    {"illegal binary digit",
     "1\n2 1",
     2,
     8,
     1,
     0,
     3,
     vrt_readmem_bad_digit,
     {0x01, fresh, fresh, fresh},
     ", 2: Error: Illegal binary digit.\n"},
    {"illegal hexadecimal digit",
     "12\n\n g3 45",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_bad_digit,
     {0x12, fresh, fresh, fresh},
     ", 3: Error: Illegal hexadecimal digit.\n"},
    {"an at-sign without digits",
     "@ 1",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_bad_digit,
     {fresh, fresh, fresh, fresh},
     ", 1: Error: Illegal hexadecimal digit.\n"},
    {"an address with a bad digit",
     "@1g",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_bad_digit,
     {fresh, fresh, fresh, fresh},
     ", 1: Error: Illegal hexadecimal digit.\n"},
    {"too many digits",
     "12 345",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_too_many,
     {0x12, fresh, fresh, fresh},
     ", 1: Error: Too many digits in data.\n"},
    {"too many digits for 12 bits",
     "1000",
     16,
     12,
     2,
     0,
     0,
     vrt_readmem_too_many,
     {fresh},
     ", 1: Error: Too many digits in data.\n"},
    {"too many binary digits",
     "101010101",
     2,
     8,
     1,
     0,
     0,
     vrt_readmem_too_many,
     {fresh},
     ", 1: Error: Too many digits in data.\n"},
    {"digits are read from the last",
     "g0000",
     16,
     8,
     1,
     0,
     0,
     vrt_readmem_too_many,
     {fresh},
     ", 1: Error: Too many digits in data.\n"},
    {"a long token",
     std::string(100000, '0') + "1",
     16,
     8,
     1,
     0,
     0,
     vrt_readmem_too_many,
     {fresh},
     ", 1: Error: Too many digits in data.\n"},
    {"an element narrower than its width holds what fits",
     "ff 1ff",
     16,
     16,
     1,
     0,
     1,
     vrt_readmem_too_many,
     {0xff, fresh},
     ", 1: Error: Too many digits in data.\n"},
    {"memory full",
     "1 2 3 4 5 6",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_full,
     {0x01, 0x02, 0x03, 0x04},
     ", 1: Warning: Memory full.\n"},
    {"address above the bounds",
     "1\n@4 1",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_bad_address,
     {0x01, fresh, fresh, fresh},
     ", 2: Error: Address out of bounds.\n"},
    {"address below negative bounds",
     "@0 1",
     16,
     8,
     1,
     -8,
     -5,
     vrt_readmem_bad_address,
     {fresh, fresh, fresh, fresh},
     ", 1: Error: Address out of bounds.\n"},
    {"a huge address",
     "@ffffffffffffffffffff 1",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_bad_address,
     {fresh, fresh, fresh, fresh},
     ", 1: Error: Address out of bounds.\n"},
    {"a slash that opens no comment",
     "12 /x 34",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_bad_char,
     {0x12, fresh, fresh, fresh},
     ", 1: Error: Illegal characters.\n"},
    {"a slash at the end",
     "12/",
     16,
     8,
     1,
     0,
     3,
     vrt_readmem_bad_char,
     {0x12, fresh, fresh, fresh},
     ", 1: Error: Illegal characters.\n"},
};

// The inherited SetUp empties the report list before each row, so the text compared at the end
// belongs to that row alone.
class ReadmemTest : public VrtTest, public testing::WithParamInterface<readmem_case> {};

// Builds element i from its bytes, lowest address least significant, by starting at the top byte
// and shifting down. The bytes 9a 78 56 34 12 give 0x123456789a. If all of them still hold the
// fill byte, the marker for an unwritten element is returned instead.
uint64_t element(const uint8_t *m, int bytes, size_t i) {
    uint64_t v = 0;
    bool all_fresh = true;
    for (int b = bytes - 1; b >= 0; b--) {
        v = v << 8 | m[i * size_t(bytes) + size_t(b)];
        all_fresh &= m[i * size_t(bytes) + size_t(b)] == untouched;
    }
    return all_fresh ? fresh : v;
}

TEST_P(ReadmemTest, LoadsAsTheGrammarSays) {
    const readmem_case &c = GetParam();
    std::string path = write_temp("case.mem", c.text);
    size_t n = c.memory.size();
    // The block has exactly the bytes the bounds cover, so a store past the last element leaves
    // the allocation.
    std::vector<uint8_t> mem(n * size_t(c.element_bytes), untouched);
    // The call site "top.v", 5 is passed here, yet the expected reports name the memory file and
    // the line within it, since these errors lie in the file's text.
    EXPECT_EQ(vrt_readmem("top.v", 5, c.radix, path.c_str(), c.element_bytes, c.width, mem.data(),
                          c.bound1, c.bound2),
              c.result);
    // All elements are compared, also after an error, so both a lost earlier element and a stray
    // later store show up.
    for (size_t i = 0; i < n; i++)
        EXPECT_EQ(element(mem.data(), c.element_bytes, i), c.memory[i]) << "element " << i;
    // An empty expectation means that nothing at all may be reported; otherwise the quoted path is
    // put in front, as it is not known until run time.
    EXPECT_EQ(reports(), *c.report ? "\"" + path + "\"" + c.report : "");
}

INSTANTIATE_TEST_SUITE_P(Grammar, ReadmemTest, testing::ValuesIn(readmem_cases), case_name());

TEST_F(VrtTest, ReadmemRefusesWhatItCannotLoad) {
    uint8_t mem[4] = {1, 2, 3, 4};
    EXPECT_EQ(vrt_readmem("top.v", 8, 16, (temp_dir() + "/absent.mem").c_str(), 1, 8, mem, 0, 3),
              vrt_readmem_no_file);
    EXPECT_EQ(reports(),
              "\"top.v\", 8: Warning: Unable to open file \"" + temp_dir() + "/absent.mem\".\n");
    // The file holds a valid hexadecimal digit, so the refusals below come from the arguments and
    // not from the contents.
    std::string path = write_temp("ok.mem", "5");
    // Each of these four calls spoils one argument: radix 10, width 0, element size 0, then a null
    // memory.
    EXPECT_EQ(vrt_readmem("t", 1, 10, path.c_str(), 1, 8, mem, 0, 3), vrt_readmem_bad_call);
    EXPECT_EQ(vrt_readmem("t", 1, 16, path.c_str(), 1, 0, mem, 0, 3), vrt_readmem_bad_call);
    EXPECT_EQ(vrt_readmem("t", 1, 16, path.c_str(), 0, 8, mem, 0, 3), vrt_readmem_bad_call);
    EXPECT_EQ(vrt_readmem("t", 1, 16, path.c_str(), 1, 8, nullptr, 0, 3), vrt_readmem_bad_call);
    // A load that went ahead would have put 5 into element 0, so the old 1 shows that the refused
    // calls stored nothing.
    EXPECT_EQ(mem[0], 1);
}

TEST_F(VrtTest, ReadmemTakesTheNameAsAVerilogString) {
    std::string path = write_temp("named.mem", "@1 0110 1111");
    // The name with blanks around it.
    std::string value = " " + path + " ";
    // The words hold the blanks too, and the bit width passed below counts them, so the loader
    // itself has to remove them to find the file.
    std::vector<uint32_t> words = verilog_string(value);
    uint8_t mem[3] = {};
    EXPECT_EQ(vrt_readmem_named("top.v", 2, 2, words.data(), int(words.size()),
                                int(8 * value.size()), 1, 4, mem, 0, 2),
              vrt_readmem_done);
    // The file starts at address 1, so element 0 keeps its initial zero while 0110 and 1111 go to
    // elements 1 and 2.
    EXPECT_EQ(mem[0], 0);
    EXPECT_EQ(mem[1], 0x6);
    EXPECT_EQ(mem[2], 0xf);
}

// Damaged memory files into memories of random shapes: every read ends,
// nothing is written outside the memory (the sanitizers watch an exactly
// sized block), and each element is either untouched or a value within its
// width with its spare bytes cleared.
TEST_F(VrtTest, ReadmemMutation) {
    const std::string samples[] = {
        "// coefficients\n@0 0123 4567 89ab cdef\n@10 /* gap */ 1_2_3_4 x z ?\nffff\n",
        "0101_1010 1111\n// bits\n@3 x1z? 0\n/* block\ncomment */ 1 10 100\n",
        "@7\nDEADBEEF cafe_f00d\n0 1 2 3 4 5 6 7 8 9 a b c d e f\n@0 00000000000001\n",
    };
    fuzz_rng rng(fuzz_seed(0x7265616d656d));
    int iterations = fuzz_iterations(2000);
    // One time limit covers the whole run. It is tested after each case, so it catches reads that
    // grow slow; a read that never returned would hang the test instead.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int i = 0; i < iterations; i++) {
        const std::string &s = samples[rng.below(3)];
        std::vector<uint8_t> bytes = fuzz_mutate({s.begin(), s.end()}, rng, true);
        std::string path = temp_dir() + "/fuzz.mem";
        ASSERT_TRUE(fuzz_write_file(path, bytes));
        int radix = rng.below(2) ? 16 : 2;
        int width = 1 + int(rng.below(70));
        // The element size ranges from one byte too few to one too many for the width: 12 bits
        // need 2 bytes, so 1, 2 or 3 are tried. Widths up to 8 can come out as 0, which the next
        // line raises to 1 because a size of 0 is refused as a bad call.
        int element_bytes = (width + 7) / 8 + int(rng.below(3)) - 1;
        if (element_bytes < 1) element_bytes = 1;
        // The first bound lies in -8 to 31 and the second up to 23 above it, so a memory has 1 to
        // 24 elements. The swap then covers descending bounds.
        int32_t b1 = int32_t(rng.below(40)) - 8;
        int32_t b2 = b1 + int32_t(rng.below(24));
        if (rng.below(2)) std::swap(b1, b2);
        // Both bounds belong to the memory, hence the added one: bounds 5 and 3 make three
        // elements.
        size_t elements = size_t((b1 < b2 ? b2 - b1 : b1 - b2) + 1);
        size_t size = elements * size_t(element_bytes);
        std::unique_ptr<uint8_t[]> mem(new uint8_t[size]);
        memset(mem.get(), untouched, size);
        vrt_readmem_result r =
            vrt_readmem("top.v", 1, radix, path.c_str(), element_bytes, width, mem.get(), b1, b2);
        ASSERT_TRUE(r >= vrt_readmem_done && r <= vrt_readmem_too_many) << "case " << i;
        // The number of bits an element can really hold, the smaller of its width and its storage.
        // A 12-bit value in 2 bytes leaves bits 12 to 15 to check; in 1 byte it leaves none.
        int used = width < 8 * element_bytes ? width : 8 * element_bytes;
        for (size_t e = 0; e < elements; e++) {
            const uint8_t *el = mem.get() + e * size_t(element_bytes);
            bool all_fresh = true;
            for (int b = 0; b < element_bytes; b++)
                all_fresh &= el[b] == untouched;
            // An unwritten element has to be skipped, since the fill byte itself has high bits set
            // and would fail the check for cleared spare bits.
            if (all_fresh) continue;
            // Bit numbers run from the lowest byte up, the same byte order that the table test
            // reads, so bit 12 is bit 4 of the second byte.
            for (int bit = used; bit < 8 * element_bytes; bit++)
                ASSERT_EQ(el[bit / 8] >> (bit % 8) & 1, 0)
                    << "case " << i << " element " << e << " bit " << bit;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "case " << i;
    }
}

} // namespace
