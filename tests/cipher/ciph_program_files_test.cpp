// The sessions of the end-to-end cases in which a DSP program drives the
// cipher coprocessor (tests/e2e/cipher_irq_g and _q) show what
// libosmocoding computes: the fourteen words of the encode at x:$10..$1d
// are the codeword of the twelve operand words, the decode of that
// codeword with a 12-bit burst (the words the case puts at x:$20..$2d)
// shows status 2 (burst corrected) with the done bit, and x:$40..$4a the
// data again.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ciph_operation_fixture.h"
#include "fire_reference.h"
#include "program_fixture.h"

namespace {

using program_fixture::shown_words;

// The words a session shows from x:`from` on, from lines such as
// "x:$0010=          $1111          $2222 ..."; absent words are ~0.
TEST(CiphProgramFiles, TheSessionsShowTheReferenceCodewordAndDecode) {
    std::vector<uint32_t> operands;
    for (uint32_t i = 0; i < 12; i++)
        operands.push_back(0x1111 * (i + 1) & 0xffff);
    std::vector<uint8_t> data(fire_data_bits);
    for (size_t k = 0; k < data.size(); k++)
        data[k] = uint8_t((operands[k / 16] >> (k % 16)) & 1);
    const std::vector<uint32_t> codeword = pack(reference_codeword(data), 14, false);
    // The decode's input: the codeword with bits 4-15 of its second word
    // inverted (a burst of 12 bits).
    std::vector<uint32_t> burst = codeword;
    burst[1] ^= 0xfff0;
    // The interrupt programs at instruction level and through the cycle
    // model (a state read back, two devices side by side, dogwood-q).
    for (const char *name : {"cipher_irq_g", "cipher_irq_q", "cycle_model_cipher_state", "cycle_model_two_programs",
                             "cycle_model_cipher_irq_q"}) {
        SCOPED_TRACE(name);
        const std::string dir = std::string(DSP_SOURCE_DIR) + "/tests/e2e/";
        std::ifstream cmd(dir + name + ".cmd"), out(dir + name + ".out");
        ASSERT_TRUE(cmd.good() && out.good());
        std::stringstream cmd_text, out_text;
        cmd_text << cmd.rdbuf();
        out_text << out.rdbuf();
        for (size_t i = 0; i < burst.size(); i++) {
            char line[48];
            snprintf(line, sizeof line, "change x:$%x $%04x\n", unsigned(0x20 + i), burst[i]);
            EXPECT_NE(cmd_text.str().find(line), std::string::npos) << "decode input " << line;
        }
        const std::string text = out_text.str();
        EXPECT_EQ(shown_words(text, 'x', 0x10, 14), codeword);
        EXPECT_EQ(shown_words(text, 'x', 0x3f, 1), std::vector<uint32_t>{1u | 2u << 1});
        // 184 data bits: eleven words and the low byte of the twelfth.
        std::vector<uint32_t> decoded = shown_words(text, 'x', 0x40, 12), want = operands;
        decoded[11] &= 0xff;
        want[11] &= 0xff;
        EXPECT_EQ(decoded, want);
    }
    // The program that only encodes and reads the words back, on both paths.
    for (const char *name : {"cipher_program_g", "cycle_model_cipher_program"}) {
        SCOPED_TRACE(name);
        std::ifstream out(std::string(DSP_SOURCE_DIR) + "/tests/e2e/" + name + ".out");
        ASSERT_TRUE(out.good());
        std::stringstream out_text;
        out_text << out.rdbuf();
        EXPECT_EQ(shown_words(out_text.str(), 'x', 0x10, 14), codeword);
    }
}

} // namespace
