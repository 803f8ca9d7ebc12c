// Host I/O of target programs, driven as a program drives it: request
// words are written to X memory, a1 and b1 point at them, and the pc
// stands at __send or __receive when the service is called.  The files
// live in a temporary directory.
#include <fcntl.h>
#include <unistd.h>

#include "cdb/cdb_symbols.h"
#include "kernel/dev_records.h"
#include "kernel/hio.h"
#include "kernel/mem_store.h"
#include "test_iof_fixture.h"

namespace {

constexpr uint32_t send_at = 0x100, recv_at = 0x200, req_addr = 0x400, reply_addr = 0x500;

class Hio : public IofDevice {
  protected:
    void SetUp() override {
        IofDevice::SetUp();
        cdb_set_data_space_code(1); // a program whose C data lies in X
        cur_dev_debug->hio.send_entry = send_at;
        cur_dev_debug->hio.recv_entry = recv_at;
        hio_word_bytes = 2;
    }
    void set_reg(const char *name, uint32_t v) {
        int g, r;
        ASSERT_TRUE(dev_reg_find(0, name, &g, &r)) << name;
        uint32_t w[3] = {v, 0, 0};
        ASSERT_TRUE(dev_reg_write(0, g, r, w));
    }
    // __send with the words.
    void send(const std::vector<uint32_t> &words) {
        for (size_t i = 0; i < words.size(); i++) {
            uint32_t w[2] = {words[i], 0};
            ASSERT_TRUE(dev_mem_write(0, 1, req_addr + uint32_t(i), w));
        }
        set_reg("a1", req_addr);
        set_reg("b1", uint32_t(words.size()));
        dev_make_current(0);
        cur_dev_state->pc = send_at;
        ASSERT_EQ(hio_service(), 1);
    }
    void send_text(const std::string &s) {
        std::vector<uint32_t> w(s.begin(), s.end());
        send(w);
    }
    // __receive: the words the service delivered.
    std::vector<uint32_t> receive() {
        dev_make_current(0);
        int32_t n = cur_dev_debug->hio.recv.count;
        set_reg("a1", reply_addr);
        dev_make_current(0);
        cur_dev_state->pc = recv_at;
        EXPECT_EQ(hio_service(), 1);
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < n; i++) {
            uint32_t w[2] = {};
            dev_mem_read(0, 1, reply_addr + uint32_t(i), w);
            out.push_back(w[0] & 0xffff);
        }
        return out;
    }
    // A status reply as the target sees it: {result, error}, 16-bit words.
    std::pair<int, int> status() {
        auto r = receive();
        EXPECT_EQ(r.size(), 2u);
        if (r.size() != 2) return {-99, -99};
        return {int(int16_t(r[0])), int(int16_t(r[1]))};
    }
    int open_file(const std::string &name, uint32_t flags) {
        std::string path = (dir / name).string();
        send({0, flags, uint32_t(path.size())});
        send_text(path);
        return status().first;
    }
};

constexpr uint32_t o_wronly = 0x1, o_rdwr = 0x2, o_creat = 0x8, o_trunc = 0x10, o_binary = 0x20;

TEST_F(Hio, TextWriteCloseReadBack) {
    int fd = open_file("t.txt", o_wronly | o_creat | o_trunc);
    ASSERT_EQ(fd, 3);
    send({3, uint32_t(fd), 5});
    send_text("hello");
    EXPECT_EQ(status().first, 5);
    send({1, uint32_t(fd)});
    EXPECT_EQ(status().first, 0);
    EXPECT_EQ(read("t.txt"), "hello");

    fd = open_file("t.txt", 0);
    ASSERT_EQ(fd, 3); // the freed descriptor is taken again
    send({2, uint32_t(fd), 10});
    auto data = receive();
    ASSERT_EQ(data.size(), 5u);
    EXPECT_EQ(data[0], uint32_t('h'));
    EXPECT_EQ(data[4], uint32_t('o'));
    EXPECT_EQ(status().first, 5);
}

TEST_F(Hio, ShortTextReadDeliversWhatThereIs) {
    write("four.txt", "abcd");
    int fd = open_file("four.txt", 0);
    send({2, uint32_t(fd), 10});
    EXPECT_EQ(receive().size(), 4u);
    EXPECT_EQ(status().first, 4);
}

TEST_F(Hio, BinaryWordsAreTwoBytesHighFirst) {
    int fd = open_file("b.bin", o_rdwr | o_creat | o_trunc | o_binary);
    ASSERT_GE(fd, 3);
    send({3, uint32_t(fd), 3});
    send({0x1234, 0xabcd, 0x0001});
    EXPECT_EQ(status().first, 3);
    EXPECT_EQ(read("b.bin"), std::string("\x12\x34\xab\xcd\x00\x01", 6));
    send({4, uint32_t(fd), 1, 0}); // lseek to word 1
    EXPECT_EQ(status().first, 1);
    send({2, uint32_t(fd), 2});
    auto data = receive();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0], 0xabcdu);
    EXPECT_EQ(data[1], 0x0001u);
    EXPECT_EQ(status().first, 2);
}

TEST_F(Hio, TextSeekOffsetIsSignedSixteenBits) {
    write("s.txt", "0123456789");
    int fd = open_file("s.txt", 0);
    send({4, uint32_t(fd), 5, 0});
    EXPECT_EQ(status().first, 5);
    send({4, uint32_t(fd), 0xffff, 1}); // back one byte
    EXPECT_EQ(status().first, 4);
}

TEST_F(Hio, StandardStreamsWithoutRedirection) {
    send({3, 1, 6});
    send_text("hello\n");
    EXPECT_EQ(status().first, 6);
    EXPECT_NE(session_text().find("hello"), std::string::npos);
    // Standard input without a redirection: end of file, no data.
    send({2, 0, 10});
    EXPECT_EQ(receive().size(), 0u);
    EXPECT_EQ(status().first, 0);
}

TEST_F(Hio, RedirectedStandardOutputCountsWhatWasWritten) {
    FILE *f = fopen((dir / "out.txt").c_str(), "w");
    ASSERT_TRUE(f);
    cur_dev_debug->hio.redir[1] = f;
    cur_dev_debug->hio.redir_on[1] = 1;
    send({3, 1, 3});
    send_text("abc");
    EXPECT_EQ(status().first, 3);
    EXPECT_EQ(read("out.txt"), "abc");
}

TEST_F(Hio, DescriptorsThatAreNotOpenAnswerEbadf) {
    const std::vector<std::vector<uint32_t>> requests = {
        {1, 2},          // close of standard error
        {1, 7},          // close of a free descriptor
        {1, 5000},       // beyond the table
        {4, 5000, 0, 0}, // lseek beyond the table
    };
    for (const auto &r : requests) {
        send(r);
        auto s = status();
        EXPECT_EQ(s.first, -1) << r[0] << " " << r[1];
        EXPECT_EQ(s.second, 8) << r[0] << " " << r[1];
    }
    // A read beyond the table: no data, then the status.
    send({2, 5000, 4});
    EXPECT_EQ(receive().size(), 0u);
    auto s = status();
    EXPECT_EQ(s.first, -1);
    EXPECT_EQ(s.second, 8);
    // A write beyond the table.
    send({3, 5000, 1});
    send({'x'});
    s = status();
    EXPECT_EQ(s.first, -1);
    EXPECT_EQ(s.second, 8);
}

TEST_F(Hio, RemoveRenameAccess) {
    write("a.txt", "x");
    std::string a = (dir / "a.txt").string(), b = (dir / "b.txt").string();
    send({7, 0x8, uint32_t(a.size())});
    send_text(a);
    EXPECT_EQ(status().first, 0);
    send({6, uint32_t(a.size())});
    send_text(a);
    send_text(b);
    EXPECT_EQ(status().first, 0);
    EXPECT_TRUE(std::filesystem::exists(b));
    send({5, uint32_t(b.size())});
    send_text(b);
    EXPECT_EQ(status().first, 0);
    EXPECT_FALSE(std::filesystem::exists(b));
    // Missing file: ENOENT maps to 6.
    send({5, uint32_t(b.size())});
    send_text(b);
    auto s = status();
    EXPECT_EQ(s.first, -1);
    EXPECT_EQ(s.second, 6);
    send({7, 0x1, uint32_t(b.size())});
    send_text(b);
    s = status();
    EXPECT_EQ(s.first, -1);
    EXPECT_EQ(s.second, 6);
}

TEST_F(Hio, BufferThatCannotGrowAnswersWithAStatus) {
    // 300 words do not fit the 128 of the send buffer, and it cannot grow.
    set_reg("a1", req_addr);
    set_reg("b1", 300);
    dev_make_current(0);
    cur_dev_state->pc = send_at;
    dsp_alloc_fail_count = 1;
    EXPECT_EQ(hio_service(), 1);
    dsp_alloc_fail_count = 0;
    auto s = status();
    EXPECT_EQ(s.first, -1);
    EXPECT_EQ(s.second, 3);
    // A read of more words than the receive buffer holds, the same way.
    dsp_alloc_fail_count = 0;
    send({2, 0, 300});
    dev_make_current(0);
    EXPECT_EQ(cur_dev_debug->hio.recv.count, 0);
    EXPECT_EQ(receive().size(), 0u);
    EXPECT_EQ(status().first, 0); // standard input: end of file
}

TEST_F(Hio, ReadThatCannotGrowItsBuffer) {
    write("f.txt", "abc");
    int fd = open_file("f.txt", 0);
    std::vector<uint32_t> req = {2, uint32_t(fd), 300};
    for (size_t i = 0; i < req.size(); i++) {
        uint32_t w[2] = {req[i], 0};
        ASSERT_TRUE(dev_mem_write(0, 1, req_addr + uint32_t(i), w));
    }
    set_reg("a1", req_addr);
    set_reg("b1", 3);
    dev_make_current(0);
    cur_dev_state->pc = send_at;
    dsp_alloc_fail_skip = 0;
    dsp_alloc_fail_count = 1;
    EXPECT_EQ(hio_service(), 1);
    dsp_alloc_fail_count = 0;
    EXPECT_EQ(receive().size(), 0u);
    auto s = status();
    EXPECT_EQ(s.first, -1);
    EXPECT_EQ(s.second, 3);
}

TEST_F(Hio, TableHoldsTwentyDescriptors) {
    write("f.txt", "");
    int last = 0;
    for (int i = 3; i < 20; i++)
        last = open_file("f.txt", 0);
    EXPECT_EQ(last, 19);
    EXPECT_EQ(open_file("f.txt", 0), -1);
}

TEST_F(Hio, PcElsewhereIsNotServed) {
    dev_make_current(0);
    cur_dev_state->pc = 0x300;
    EXPECT_EQ(hio_service(), 0);
}

TEST(HioErrno, MappedAsSpecified) {
    const std::pair<int, int> rows[] = {{2, 6},   {9, 8},  {12, 3}, {13, 7}, {22, 9},
                                        {29, 10}, {33, 1}, {34, 2}, {5, -1}, {0, -1}};
    for (auto [host, target] : rows)
        EXPECT_EQ(hio_map_errno(host), target) << host;
}

TEST(HioPacking, WordsAndBytes) {
    hio_word_bytes = 3;
    uint32_t w[2] = {0x123456, 0xabcdef};
    unsigned char b[6];
    hio_words_to_bytes(w, 2, b);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(b), 6), "\x12\x34\x56\xab\xcd\xef");
    uint32_t back[2];
    hio_bytes_to_words(b, 2, back);
    EXPECT_EQ(back[0], 0x123456u);
    EXPECT_EQ(back[1], 0xabcdefu);
    hio_word_bytes = 2;
}

} // namespace
