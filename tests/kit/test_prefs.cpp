// The preference store: round trip through the file, read by jq, and a
// malformed file ignored whole.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_prefs.h"

namespace {

// Exercises the preference store against real files in a temporary directory made afresh for each
// test. The fixture starts the headless kit; the tests then open a path, change the JSON tree that
// kit_prefs() returns, and save it or read it back. The open store is shared state reached through
// free functions, so TearDown closes it before it shuts the kit down and removes the directory.
class KitPrefs : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/kitprefsXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        kit_headless_start("dspsim");
    }
    void TearDown() override
    {
        kit_prefs_close();
        kit_shutdown();
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    // Gathers standard output in pieces of up to 255 characters. If popen fails the result is an
    // empty string, and the exit status is dropped, so a caller can judge only the text.
    std::string run(const std::string &cmd)
    {
        std::string out;
        FILE *p = popen(cmd.c_str(), "r");
        char buf[256];
        while (p && fgets(buf, sizeof buf, p))
            out += buf;
        if (p)
            pclose(p);
        return out;
    }
};

TEST_F(KitPrefs, StoreRoundTripsAndJqReadsTheFile)
{
    std::string path = dir + "/dspsim/prefs.json";
    EXPECT_FALSE(kit_prefs_available());
    ASSERT_TRUE(kit_prefs_open(path));   // no file yet: an empty store
    EXPECT_TRUE(kit_prefs().empty());
    kit_prefs()["SavePos"] = 1;
    kit_prefs()["Devices"] = {{{"DevNum", 0}, {"DevType", 2}}, {{"DevNum", 3}, {"DevType", 0}}};
    kit_prefs()["MainWin"]["Rect"] = kit_rect_to_json({11, 11, 800, 600});
    kit_prefs()["WinPos"] = nlohmann::json::array();
    kit_prefs()["WinPos"].push_back({{"WinType", 13}, {"WinFont", "family:fixedsys-size:6"}});
    std::string err;
    ASSERT_TRUE(kit_prefs_save(&err)) << err;
    // The temporary name ends in the process id; access has to fail here, which shows that a
    // successful save leaves no such file behind.
    EXPECT_NE(access((path + ".tmp" + std::to_string(getpid())).c_str(), F_OK), 0);

    // With -r, jq prints each result on its own line and strings without quotes, so four filters
    // give exactly four lines.
    EXPECT_EQ(run(std::string(DSP_JQ) + " -r '.SavePos, .Devices[1].DevNum, .MainWin.Rect.w, .WinPos[0].WinFont' " + path),
              "1\n3\n800\nfamily:fixedsys-size:6\n");

    // Closing and reopening makes the checks below read what the file holds, not the tree built
    // above.
    kit_prefs_close();
    ASSERT_TRUE(kit_prefs_open(path));
    EXPECT_EQ(kit_prefs()["Devices"][0]["DevType"], 2);
    kit_rect r;
    ASSERT_TRUE(kit_rect_from_json(kit_prefs()["MainWin"]["Rect"], &r));
    EXPECT_EQ(r, (kit_rect{11, 11, 800, 600}));
    // A width of 0 is refused although all four members are present and numeric.
    EXPECT_FALSE(kit_rect_from_json(nlohmann::json{{"x", 1}, {"y", 1}, {"w", 0}, {"h", 5}}, &r));
    // A number written as a string is refused, not converted.
    EXPECT_FALSE(kit_rect_from_json(nlohmann::json{{"x", "1"}, {"y", 1}, {"w", 2}, {"h", 5}}, &r));
}

TEST_F(KitPrefs, MalformedFileIsIgnoredWhole)
{
    // In order: text cut off inside an array, valid JSON whose top level is not an object, an
    // empty file, and a complete object followed by more text. The last shows that a good
    // beginning is not kept.
    const char *texts[] = {"{\"SavePos\": 1, \"Devices\": [", "[1, 2]", "", "{\"SavePos\": 1} trailing"};
    for (const char *text : texts) {
        std::string path = dir + "/bad.json";
        std::ofstream(path) << text;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(kit_prefs_open(path)) << text;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "dspsim: preference file " + path + " is malformed; ignored\n");
        // Although the open returned false, the store is usable and empty afterwards.
        EXPECT_TRUE(kit_prefs_available());
        EXPECT_TRUE(kit_prefs().empty());
    }
}

TEST_F(KitPrefs, DefaultPathFollowsXdgConfigHome)
{
    // The values are copied before setenv, which may invalidate what getenv returned. Later the
    // pointers serve only to tell whether a variable was set.
    const char *old_xdg = getenv("XDG_CONFIG_HOME"), *old_home = getenv("HOME");
    std::string saved = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(kit_prefs_default_path("dspsim"), "/cfg/dspsim/prefs.json");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(kit_prefs_default_path("dspsim"), "/home/u/.config/dspsim/prefs.json");
    if (old_xdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    if (old_home)
        setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(KitPrefs, SaveFailsCleanlyWhereItCannotWrite)
{
    std::string blocker = dir + "/file";
    std::ofstream(blocker) << "x";
    // A regular file stands where a directory is needed, so "sub" cannot be created whatever the
    // user's permissions. Opening still succeeds, and the failure appears at the save.
    ASSERT_TRUE(kit_prefs_open(blocker + "/sub/prefs.json"));
    std::string err;
    EXPECT_FALSE(kit_prefs_save(&err));
    EXPECT_NE(err.find("cannot create"), std::string::npos);
}

} // namespace
