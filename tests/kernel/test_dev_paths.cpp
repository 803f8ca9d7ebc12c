// File paths: joining a directory, a name and a default extension, and
// the search in the working directory and along the search path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/device.h"
#include "platform/headless.h"

namespace {

TEST(DevPaths, Join) {
    struct {
        const char *dir, *name, *ext, *expect;
    } cases[] = {
        {"work", "prog", ".cld", "work/prog.cld"},
        {"work/", "prog", ".cld", "work/prog.cld"},
        {"work\\", "prog", ".cld", "work/prog.cld"},
        {"", "prog", ".cld", "prog.cld"},
        {"work", "c:prog", ".cld", "c:prog.cld"}, // a drive letter drops the directory
        {"work", "/abs/prog", ".cld", "/abs/prog.cld"},
        {"work", "\\abs\\prog", ".cld", "/abs/prog.cld"},
        {"work", "sub/prog.cld", ".lod", "work/sub/prog.cld"},
        {"work", "sub\\prog", ".lod", "work/sub/prog.lod"},
        {"work", "prog.", ".cld", "work/prog."},         // a final dot: no extension
        {"work", ".hidden", ".cmd", "work/.hidden.cmd"}, // the first character is not examined
        {"work", "d.ir/prog", ".cmd", "work/d.ir/prog.cmd"},
    };
    for (const auto &c : cases) {
        char out[256];
        dbg_path_join(c.dir, c.name, c.ext, out);
        EXPECT_STREQ(out, c.expect) << c.dir << " + " << c.name;
    }
}

TEST(DevPaths, JoinNeverCutsAPath) {
    char out[256];
    // 255 characters fit: "work/" + 246 + ".cld"
    std::string name(246, 'n');
    dbg_path_join("work", name.c_str(), ".cld", out);
    EXPECT_EQ(std::string(out), "work/" + name + ".cld");
    // one more and the path would be cut: it comes back empty instead of
    // naming another file (a cut extension, a cut directory)
    name += 'n';
    dbg_path_join("work", name.c_str(), ".cld", out);
    EXPECT_STREQ(out, "");
    std::string dir(300, 'd');
    dbg_path_join(dir.c_str(), "prog", ".cld", out);
    EXPECT_STREQ(out, "");
    dbg_path_join("work", ("/" + std::string(300, 'a')).c_str(), nullptr, out);
    EXPECT_STREQ(out, "");
}

TEST(DevPaths, ALongNameDoesNotFindTheFileItsCutFormNames) {
    headless_install(false);
    char dir[] = "/tmp/kdev_cutXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    // <dir>/<n...n>.cmd of exactly 255 characters exists; the name asked
    // for is longer and, cut to 255 characters, would be that file
    std::string stem(255 - d.size() - 1 - 4, 'n');
    std::string made = d + "/" + stem + ".cmd";
    ASSERT_EQ(made.size(), 255u);
    FILE *f = fopen(made.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    char out[256];
    EXPECT_EQ(dbg_path_find((d + "/" + stem + ".cmdx").c_str(), ".cmd", out), 0);
    EXPECT_EQ(dbg_path_find((d + "/" + stem + ".cmd").c_str(), ".cmd", out), 1);
    EXPECT_EQ(std::string(out), made);
    remove(made.c_str());
    rmdir(dir);
}

TEST(DevPaths, FindAlongTheSearchPath) {
    headless_install(false);
    char dir[] = "/tmp/kdev_pathsXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    ASSERT_EQ(mkdir((d + "/one").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((d + "/two").c_str(), 0700), 0);
    FILE *f = fopen((d + "/two/macro.cmd").c_str(), "w");
    fclose(f);
    f = fopen((d + "/here.cmd").c_str(), "w");
    fclose(f);
    ASSERT_EQ(dev_select(0), 0);
    snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s", dir);
    char out[256];
    EXPECT_EQ(dbg_path_find("here", ".cmd", out), 1);
    EXPECT_EQ(std::string(out), d + "/here.cmd");
    EXPECT_EQ(dbg_path_find("macro", ".cmd", out), 0);
    snprintf(dbg_search_path, sizeof dbg_search_path, "%s/one,%s/two", dir, dir);
    EXPECT_EQ(dbg_path_find("macro", ".cmd", out), 1);
    EXPECT_EQ(std::string(out), d + "/two/macro.cmd");
    // A name with directories is tried again without them.
    EXPECT_EQ(dbg_path_find("c:\\old\\place\\macro", ".cmd", out), 1);
    EXPECT_EQ(std::string(out), d + "/two/macro.cmd");
    EXPECT_EQ(dbg_path_find("nothing", ".cmd", out), 0);
    dbg_search_path[0] = '\0';
    dev_delete_all();
    ASSERT_EQ(system(("rm -rf " + d).c_str()), 0);
}

} // namespace
