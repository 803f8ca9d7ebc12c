// The sparse paged store: splitting of uniform runs, the state-text block
// lines (round trip and refusal of bad texts), and paging to a real page
// file when an allocation is forced to fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_store.h"
#include "platform/headless.h"

namespace {

std::string file_text(FILE *f) {
    std::string s;
    rewind(f);
    int c;
    while ((c = fgetc(f)) != EOF)
        s += char(c);
    return s;
}

bool transcript_has(const std::string &text) {
    for (const std::string &line : headless_transcript())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

long file_size(const std::string &path) {
    struct stat sb;
    return stat(path.c_str(), &sb) == 0 ? long(sb.st_size) : -1;
}

struct MemStore : ::testing::Test {
    char dir[64] = "/tmp/kdev_memstoreXXXXXX";
    void SetUp() override {
        headless_install(false);
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(dev_select(0), 0);
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s", dir);
    }
    void TearDown() override {
        dsp_alloc_fail_count = 0;
        dsp_alloc_fail_skip = 0;
        dev_delete_all();
        std::string cmd = std::string("rm -rf ") + dir;
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    int em_region() { return dev_region_find(space_em, 0); }
    int em_blocks() { return mem_store_block_count(0, em_region()); }
    uint32_t em(uint32_t addr) {
        uint32_t v = 0xdead;
        EXPECT_EQ(mem_store_read(0, space_em, addr, &v), 1);
        return v;
    }
    mem_block *em_block(uint32_t addr) {
        region_store &rs = cur_dev_state->regions[em_region()];
        mem_block *b = rs.recent;
        while (addr < b->start)
            b = b->prev;
        while (b->next->start != 0 && addr >= b->next->start)
            b = b->next;
        return b;
    }
};

TEST_F(MemStore, FreshSpaceIsOneZeroBlock) {
    EXPECT_EQ(em(0), 0u);
    EXPECT_EQ(em(0x87654321), 0u);
    EXPECT_EQ(em_blocks(), 1);
}

TEST_F(MemStore, WriteSplitsTheUniformRun) {
    ASSERT_EQ(mem_store_write(0, space_em, 0x12345, 5), 1);
    EXPECT_EQ(em_blocks(), 3);
    EXPECT_EQ(em(0x12345), 5u);
    EXPECT_EQ(em(0x12344), 0u);
    EXPECT_EQ(em(0x12400), 0u);
    EXPECT_EQ(em(0x122ff), 0u);
    mem_block *b = em_block(0x12345);
    EXPECT_EQ(b->start, 0x12300u);
    EXPECT_EQ(b->state, block_in_memory);
    EXPECT_EQ(b->prev->start, 0u);
    EXPECT_EQ(b->prev->state, block_uniform);
    EXPECT_EQ(b->next->start, 0x12400u);
    EXPECT_EQ(b->next->state, block_uniform);
    ASSERT_EQ(mem_store_write(0, space_em, 0x12345, 0), 1);
    EXPECT_EQ(em_blocks(), 3); // writing the old value back keeps the block
    // A second word in the same block, and one in the uniform tail.
    ASSERT_EQ(mem_store_write(0, space_em, 0x12300, 7), 1);
    EXPECT_EQ(em_blocks(), 3);
    ASSERT_EQ(mem_store_write(0, space_em, 0x20000, 9), 1);
    EXPECT_EQ(em_blocks(), 5);
    EXPECT_EQ(em(0x12300), 7u);
    EXPECT_EQ(em(0x20000), 9u);
    // Writing the uniform value itself allocates nothing.
    ASSERT_EQ(mem_store_write(0, space_em, 0x90000, 0), 1);
    EXPECT_EQ(em_blocks(), 5);
}

TEST_F(MemStore, TopBlockSplitsWithoutATail) {
    ASSERT_EQ(mem_store_write(0, space_em, 0xffffffff, 0x42), 1);
    EXPECT_EQ(em_blocks(), 2);
    EXPECT_EQ(em(0xffffffff), 0x42u);
    EXPECT_EQ(em(0xfffffeff), 0u);
    ASSERT_EQ(mem_store_write(0, space_em, 0x0, 0x43), 1); // the block at 0
    EXPECT_EQ(em_blocks(), 3);
    EXPECT_EQ(em(0x0), 0x43u);
    EXPECT_EQ(em(0x100), 0u);
}

// A fill replaces whole blocks by one uniform run, keeps what lies around
// it (split blocks, runs reaching over its ends) and costs a few blocks
// even over billions of words.
TEST_F(MemStore, FillMakesWholeBlocksOneRun) {
    ASSERT_EQ(mem_store_write(0, space_em, 0x1000, 3), 1);    // inside the fill
    ASSERT_EQ(mem_store_write(0, space_em, 0x20010, 4), 1);   // in its last partial block
    ASSERT_EQ(mem_store_write(0, space_em, 0x30000, 5), 1);   // after it
    ASSERT_EQ(mem_store_fill(0, space_em, 0x10, 0x20008, 7), 1);
    EXPECT_EQ(em(0xf), 0u);
    EXPECT_EQ(em(0x10), 7u);
    EXPECT_EQ(em(0x1000), 7u);
    EXPECT_EQ(em(0x20017), 7u);
    EXPECT_EQ(em(0x20018), 0u);
    EXPECT_EQ(em(0x20010), 7u);
    EXPECT_EQ(em(0x30000), 5u);
    EXPECT_EQ(em(0x30001), 0u);
    EXPECT_LT(em_blocks(), 10);
    // Billions of words, to the top of the space, in a few blocks.
    ASSERT_EQ(mem_store_fill(0, space_em, 0x40000, 0x100000000ull - 0x40000, 9), 1);
    EXPECT_EQ(em(0x3ffff), 0u);
    EXPECT_EQ(em(0x40000), 9u);
    EXPECT_EQ(em(0xffffffff), 9u);
    EXPECT_EQ(em(0x30000), 5u);
    EXPECT_LT(em_blocks(), 10);
    // The whole space, from 0.
    ASSERT_EQ(mem_store_fill(0, space_em, 0, 0x100000000ull, 1), 1);
    EXPECT_EQ(em(0x30000), 1u);
    EXPECT_EQ(em_blocks(), 1);
    // Past the top of the space, or outside a paged region: refused.
    EXPECT_EQ(mem_store_fill(0, space_em, 0xffffff00, 0x101, 2), 0);
    EXPECT_EQ(mem_store_fill(0, space_x, 0, 16, 2), 0);
}

TEST_F(MemStore, NonPagedRegionIsRefused) {
    uint32_t v;
    EXPECT_EQ(mem_store_read(0, space_xi, 0x10, &v), 0);
    EXPECT_EQ(mem_store_write(0, space_xi, 0x10, 1), 0);
    EXPECT_EQ(mem_store_read(9, space_em, 0x10, &v), 0); // no such device
}

TEST_F(MemStore, SavedTextOfASplitStore) {
    ASSERT_EQ(mem_store_write(0, space_em, 0x12345, 5), 1);
    FILE *f = tmpfile();
    ASSERT_EQ(mem_store_save(0, f), 1);
    std::string text = file_text(f);
    fclose(f);
    std::string words;
    for (int i = 0; i < 256; i++) {
        if (i > 0 && i % 8 == 0) words += "\n";
        words += (i == 0x45 ? "5 " : "0 ");
    }
    std::string em_part = "\n3\n0\n2\n0 \n12300\n4\n" + words + "\n12400\n2\n0 \n";
    std::string empty = "\n1\n0\n2\n0 \n";
    // dogwood-a pages pe, em, e0 and e1, in region order.
    EXPECT_EQ(text, empty + em_part + empty + empty);
}

TEST_F(MemStore, LoadRoundTrip) {
    ASSERT_EQ(mem_store_write(0, space_em, 0x12345, 5), 1);
    ASSERT_EQ(mem_store_write(0, space_em, 0xffffff00, 0xabcdef), 1);
    ASSERT_EQ(mem_store_write(0, space_pe, 0x8001, 0x123456), 1);
    FILE *f = tmpfile();
    ASSERT_EQ(mem_store_save(0, f), 1);
    ASSERT_EQ(dev_create(1, "dogwood-a"), 1);
    ASSERT_EQ(mem_store_write(1, space_em, 0x500, 1), 1);
    rewind(f);
    EXPECT_EQ(mem_store_load(1, f), 1);
    fclose(f);
    uint32_t v = 0;
    EXPECT_EQ(mem_store_read(1, space_em, 0x12345, &v), 1);
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(mem_store_read(1, space_em, 0xffffff00, &v), 1);
    EXPECT_EQ(v, 0xabcdefu);
    EXPECT_EQ(mem_store_read(1, space_pe, 0x8001, &v), 1);
    EXPECT_EQ(v, 0x123456u);
    EXPECT_EQ(mem_store_read(1, space_em, 0x500, &v), 1);
    EXPECT_EQ(v, 0u); // the load replaced the old contents
    EXPECT_EQ(mem_store_block_count(1, em_region()), 4);
}

// Texts that must be refused; the device keeps its contents.
TEST_F(MemStore, BadTextsAreRefusedWithoutTouchingTheDevice) {
    const std::string ok = "\n1\n0\n2\n0 \n";
    std::string full_block;
    for (int i = 0; i < 256; i++)
        full_block += "1 ";
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"count 0", ok + "\n0\n" + ok + ok},
        {"count not a number", ok + "\nx\n" + ok + ok},
        {"huge count", ok + "\n99999999999\n" + ok + ok},
        {"count beyond the space", ok + "\n16777217\n0\n2\n0 \n" + ok + ok},
        {"first block not at 0", ok + "\n1\n100\n2\n0 \n" + ok + ok},
        {"unaligned start", ok + "\n2\n0\n2\n0 \n180\n2\n1 \n" + ok + ok},
        {"descending starts", ok + "\n3\n0\n2\n0 \n1000\n2\n1 \n800\n2\n0 \n" + ok + ok},
        {"in-memory block overlapping",
         ok + "\n3\n0\n2\n0 \n1000\n4\n" + full_block + "\n1000\n2\n0 \n" + ok + ok},
        {"state 1", ok + "\n1\n0\n1\n0 \n" + ok + ok},
        {"state 3", ok + "\n1\n0\n3\n0 \n" + ok + ok},
        {"bad word", ok + "\n1\n0\n2\nzz \n" + ok + ok},
        {"word too wide", ok + "\n1\n0\n2\n123456789 \n" + ok + ok},
        {"truncated block", ok + "\n2\n0\n2\n0 \n1000\n4\n1 2 3"},
        {"missing regions", ok},
        {"empty", ""},
    };
    ASSERT_EQ(mem_store_write(0, space_em, 0x777, 0x77), 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        headless_clear();
        FILE *f = tmpfile();
        fputs(c.text.c_str(), f);
        rewind(f);
        EXPECT_EQ(mem_store_load(0, f), 0);
        fclose(f);
        EXPECT_FALSE(headless_transcript().empty());
        EXPECT_EQ(em(0x777), 0x77u);
        EXPECT_EQ(em_blocks(), 3);
    }
}

TEST_F(MemStore, PageOutAndInThroughARealPageFile) {
    for (uint32_t blk = 1; blk <= 4; blk++)
        for (uint32_t i = 0; i < 256; i += 17)
            ASSERT_EQ(mem_store_write(0, space_em, blk * 0x1000 + i, blk * 1000 + i), 1);
    ASSERT_EQ(em_blocks(), 9);
    std::string page = std::string(dir) + "/DSPMEM0.MEM";
    // One forced failure: the allocator pages a block out and retries.
    dsp_alloc_fail_count = 1;
    void *p = dsp_alloc(64, 1);
    ASSERT_NE(p, nullptr);
    dsp_free(p);
    EXPECT_EQ(file_size(page), 1024);
    int on_disk = 0;
    for (uint32_t blk = 1; blk <= 4; blk++)
        on_disk += em_block(blk * 0x1000)->state == block_on_disk;
    EXPECT_EQ(on_disk, 1);
    // Everything reads back; the slot read back is reused by the next page-out.
    for (uint32_t blk = 1; blk <= 4; blk++)
        for (uint32_t i = 0; i < 256; i += 17)
            ASSERT_EQ(em(blk * 0x1000 + i), blk * 1000 + i);
    dsp_alloc_fail_count = 1;
    p = dsp_alloc(64, 1);
    ASSERT_NE(p, nullptr);
    dsp_free(p);
    EXPECT_EQ(file_size(page), 1024);
    // Several rounds: several blocks go out, the file grows by slots.
    dsp_alloc_fail_count = 3;
    p = dsp_alloc(64, 1);
    ASSERT_NE(p, nullptr);
    dsp_free(p);
    EXPECT_EQ(file_size(page), 4 * 1024);
    // A write into a block on disk reads it back first.
    for (uint32_t blk = 1; blk <= 4; blk++)
        ASSERT_EQ(mem_store_write(0, space_em, blk * 0x1000 + 1, 0xaaaa), 1);
    for (uint32_t blk = 1; blk <= 4; blk++) {
        EXPECT_EQ(em(blk * 0x1000 + 1), 0xaaaau);
        EXPECT_EQ(em(blk * 0x1000 + 17), blk * 1000 + 17);
    }
    // Saving reads blocks on disk back and writes them as blocks in memory.
    dsp_alloc_fail_count = 1;
    p = dsp_alloc(64, 1);
    dsp_free(p);
    FILE *f = tmpfile();
    ASSERT_EQ(mem_store_save(0, f), 1);
    fclose(f);
    for (uint32_t blk = 1; blk <= 4; blk++)
        EXPECT_EQ(em_block(blk * 0x1000)->state, block_in_memory);
    // Reset collapses the store and removes the page file.
    dev_reset(0, 0);
    EXPECT_EQ(file_size(page), -1);
    EXPECT_EQ(em_blocks(), 1);
}

TEST_F(MemStore, PageFileNeverOverwritesAnExistingFile) {
    std::string page = std::string(dir) + "/DSPMEM0.MEM";
    FILE *f = fopen(page.c_str(), "w");
    fputs("precious", f);
    fclose(f);
    ASSERT_EQ(mem_store_write(0, space_em, 0x1000, 1), 1);
    ASSERT_EQ(mem_store_write(0, space_em, 0x2000, 2), 1);
    ASSERT_EQ(mem_store_write(0, space_em, 0x3000, 3), 1);
    dsp_alloc_fail_count = 1;
    void *p = dsp_alloc(8, 0);
    ASSERT_NE(p, nullptr);
    dsp_free(p);
    EXPECT_EQ(file_size(page), 8);
    std::string own = cur_dev_state->page_path;
    EXPECT_NE(own, page);
    EXPECT_NE(own.find("DSPMEM0"), std::string::npos);
    EXPECT_EQ(own.substr(own.size() - 4), ".MEM");
    EXPECT_EQ(file_size(own), 1024);
    EXPECT_EQ(em(0x1000), 1u);
    dev_delete(0);
    EXPECT_EQ(file_size(own), -1); // removed with its device
    EXPECT_EQ(file_size(page), 8); // the file this run did not create stays
}

TEST_F(MemStore, PageFileIsRemovedWhenTheProgramEnds) {
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child pages a block out and ends without deleting its device.
        mem_store_write(0, space_em, 0x1000, 1);
        mem_store_write(0, space_em, 0x2000, 2);
        mem_store_write(0, space_em, 0x3000, 3);
        dsp_alloc_fail_count = 1;
        void *p = dsp_alloc(8, 0);
        struct stat sb;
        int made = p && stat((std::string(dir) + "/DSPMEM0.MEM").c_str(), &sb) == 0;
        dsp_free(p);
        exit(made ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(file_size(std::string(dir) + "/DSPMEM0.MEM"), -1);
}

TEST_F(MemStore, ReallocPagesOutToo) {
    ASSERT_EQ(mem_store_write(0, space_em, 0x1000, 1), 1);
    ASSERT_EQ(mem_store_write(0, space_em, 0x2000, 2), 1);
    ASSERT_EQ(mem_store_write(0, space_em, 0x3000, 3), 1);
    void *p = dsp_alloc(8, 1);
    dsp_alloc_fail_count = 1;
    p = dsp_realloc(p, 4096);
    ASSERT_NE(p, nullptr);
    dsp_free(p);
    EXPECT_EQ(file_size(std::string(dir) + "/DSPMEM0.MEM"), 1024);
    headless_clear();
    dsp_alloc_fail_count = 1000;
    void *q = dsp_alloc(8, 1);
    EXPECT_EQ(dsp_realloc(q, 16), nullptr); // nothing left to page out
    dsp_alloc_fail_count = 0;
    EXPECT_TRUE(transcript_has("Insufficient memory: dsp_realloc"));
    EXPECT_EQ(em(0x3000), 3u);
}

TEST_F(MemStore, PageFileErrorFailsTheAllocationOnly) {
    snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s/missing/dir", dir);
    ASSERT_EQ(mem_store_write(0, space_em, 0x1000, 1), 1);
    ASSERT_EQ(mem_store_write(0, space_em, 0x2000, 2), 1);
    ASSERT_EQ(mem_store_write(0, space_em, 0x3000, 3), 1);
    headless_clear();
    dsp_alloc_fail_count = 1;
    EXPECT_EQ(dsp_alloc(8, 0), nullptr);
    EXPECT_TRUE(transcript_has("Error opening in m_pdisk"));
    EXPECT_TRUE(transcript_has("Insufficient memory: dsp_alloc"));
    // The program goes on and the store is intact.
    EXPECT_EQ(em(0x1000), 1u);
    EXPECT_EQ(em(0x3000), 3u);
}

TEST_F(MemStore, PageInErrorFailsTheAccess) {
    ASSERT_EQ(mem_store_write(0, space_em, 0x1000, 1), 1);
    ASSERT_EQ(mem_store_write(0, space_em, 0x2000, 2), 1);
    ASSERT_EQ(mem_store_write(0, space_em, 0x3000, 3), 1);
    dsp_alloc_fail_count = 1;
    void *p = dsp_alloc(8, 0);
    ASSERT_NE(p, nullptr);
    dsp_free(p);
    ASSERT_EQ(em_block(0x1000)->state, block_on_disk);
    ASSERT_EQ(ftruncate(fileno(cur_dev_state->page_file), 0), 0);
    headless_clear();
    uint32_t v = 0;
    EXPECT_EQ(mem_store_read(0, space_em, 0x1000, &v), 0);
    EXPECT_EQ(mem_store_write(0, space_em, 0x1001, 5), 0);
    EXPECT_TRUE(transcript_has("Error reading in m_gdisk."));
    EXPECT_EQ(em(0x2000), 2u);
}

} // namespace
