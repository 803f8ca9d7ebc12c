// The exported record of libcedarcore.so and its constant answers, and the
// plug-in loader's checks.
#include <set>

#include "cedar_fixture.h"
#include "module_exports.h"

namespace ct {
namespace {

TEST(CedarRecord, ConstantsAndSlots)
{
    const cdrv_record *r = cedar_record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->core_type_id, 1u);
    EXPECT_STREQ(r->name, "CEDCORE");
    // Compares pointers, not text: name has to point at the name_text inside the record itself.
    EXPECT_EQ(r->name, r->name_text);
    EXPECT_EQ(r->interface_version, 1u);
    EXPECT_EQ(r->aux, 9u);
    // Views the operations as an array of 24 pointers: slots 20 and 23 have to be null and the
    // others filled.
    auto slots = reinterpret_cast<void *const *>(&r->ops);
    for (int i = 0; i < 24; i++)
        EXPECT_EQ(slots[i] == nullptr, i == 20 || i == 23) << "slot " << i;
}

TEST(CedarRecord, TheModuleExportsOnlyTheRecord)
{
    // Initialised data, and nothing else.
    EXPECT_EQ(module_exports(DSP_NM, DSP_PLUGIN_DIR "/libcedarcore.so"),
              std::set<std::string>{"D cedarcore"});
}

// The answers are constants: device 7 was never attached, yet its info is given, and no call here
// leaves a scan in the trace.
TEST_F(CedarTest, InfoPatternAndStubsScanNothing)
{
    cdrv_info info;
    memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(ops->cdrv_get_info(7, &info), relay_ok);
    EXPECT_EQ(info.tap_count, 1u);
    EXPECT_EQ(info.tap_word[0], 0u);
    EXPECT_EQ(info.ir_length[0], 4u);
    ASSERT_NE(info.status_insn[0], nullptr);
    ASSERT_NE(info.request_insn[0], nullptr);
    EXPECT_EQ(*info.status_insn[0], 6u);
    EXPECT_EQ(*info.request_insn[0], 7u);
    EXPECT_EQ(info.tap_word[1], 0xABABABABu);   // only the first description is written

    uint32_t length = 0, flag = 0;
    const uint32_t *pattern = nullptr;
    ASSERT_EQ(ops->cdrv_get_pattern_table(&length, &pattern, &flag), relay_ok);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(flag, 1u);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(pattern, pattern + 4),
              (std::vector<uint32_t>{8, 0x050400, 0xFF0C20, 1}));

    // The three start non-zero, so their OR is 0 only if each query wrote a zero.
    uint32_t one = 77, two = 78, three = 79;
    EXPECT_EQ(ops->cdrv_open(), relay_ok);
    EXPECT_EQ(ops->cdrv_set_param(0, 3, 4), relay_ok);
    EXPECT_EQ(ops->cdrv_query_one(1, 2, &one), relay_ok);
    EXPECT_EQ(ops->cdrv_query_two(1, &two, &three), relay_ok);
    EXPECT_EQ(one | two | three, 0u);
    EXPECT_EQ(ops->cdrv_reserved17(), relay_ok);
    EXPECT_EQ(ops->cdrv_reserved19(5), relay_ok);
    EXPECT_EQ(ops->cdrv_get_info(0, nullptr), relay_invalid_parameter);
    EXPECT_TRUE(trace().empty());
}

// Only device 0 is attached, so select has to hand its index on without checking it against the
// attached devices.
TEST_F(CedarTest, SelectPassesTheDeviceIndexToTheHost)
{
    EXPECT_EQ(ops->cdrv_select(3), relay_ok);
    EXPECT_EQ(trace(), lines{"select 3"});
    EXPECT_EQ(host.selected, 3u);
}

// A host record whose callbacks are missing is a cable with nothing on it:
// the status capture reads all ones and every mode check fails.
TEST_F(CedarTest, MissingHostCallbacksReadAsNoChip)
{
    ops->cdrv_bind_host(cdrv_host{});
    relay_core_mode mode = 99;
    uint32_t v = 1;
    EXPECT_EQ(ops->cdrv_get_state(0, &mode), relay_core_not_responding);
    EXPECT_EQ(mode, 99u);
    EXPECT_EQ(ops->cdrv_halt(0), relay_core_not_responding);
    // Register 79, the identification, is read without a mode check, so it succeeds even here and
    // returns the all ones of the empty cable.
    EXPECT_EQ(ops->cdrv_read_register(0, 79, &v), relay_ok);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_EQ(ops->cdrv_select(0), relay_ok);
    EXPECT_TRUE(trace().empty());
    EXPECT_EQ(chip.requests, 0u);
}

TEST(RelayPlugin, RecordChecks)
{
    // A record that passes; each bad one below is a copy with a single thing changed, so a refusal
    // can come from that change alone.
    const cdrv_record good = {.core_type_id = 1, .name = "X", .interface_version = 1,
                              .ops = {.cdrv_bind_host = [](cdrv_host) {}}, .name_text = "X"};
    struct row {
        cdrv_record r;
        uint32_t type;
        const char *why;
    };
    cdrv_record v2 = good, nameless = good, no_bind = good, unterminated = good;
    v2.interface_version = 2;
    nameless.name = nullptr;
    no_bind.ops.cdrv_bind_host = nullptr;
    // Leaves no terminating zero in the array; name still points to a good string, so the refusal
    // must come from name_text.
    memset(unterminated.name_text, 'A', sizeof unterminated.name_text);
    // An empty why means the record is accepted, and type 0 asks for no particular core type: good
    // passes with 0 and 1 but not with 2.
    const row rows[] = {
        {.r = good, .type = 0, .why = ""},
        {.r = good, .type = 1, .why = ""},
        {.r = good, .type = 2, .why = "serves core type 1, not 2"},
        {.r = v2, .type = 1, .why = "has interface version 2, not 1"},
        {.r = nameless, .type = 0, .why = "has no name"},
        {.r = unterminated, .type = 0, .why = "has no name"},
        {.r = no_bind, .type = 0, .why = "has no slot 0"},
    };
    for (const row &r : rows) {
        std::string why;
        EXPECT_EQ(relay_record_check(&r.r, r.type, &why), !*r.why) << r.why;
        EXPECT_EQ(why, r.why);
    }
}

// One plug-in object goes through the steps in order: the failed open has to leave it empty, and a
// failed lookup must not spoil the module for the next one.
TEST(RelayPlugin, LoadFailuresAreReported)
{
    relay_plugin p;
    std::string error;
    EXPECT_FALSE(relay_plugin_open(p, DSP_PLUGIN_DIR "/libnothing.so", &error));
    // Looks for the start of the message only, so the reason after the colon may vary.
    EXPECT_NE(error.find("cannot load plug-in " DSP_PLUGIN_DIR "/libnothing.so: "),
              std::string::npos) << error;
    EXPECT_EQ(relay_plugin_record(p, "cedarcore", 0, &error), nullptr);
    EXPECT_EQ(error, "no plug-in loaded");
    ASSERT_TRUE(relay_plugin_open(p, DSP_PLUGIN_DIR "/libcedarcore.so", &error)) << error;
    EXPECT_EQ(relay_plugin_record(p, "dogwoodcore", 0, &error), nullptr);
    EXPECT_EQ(error, "plug-in " DSP_PLUGIN_DIR "/libcedarcore.so: record dogwoodcore not found");
    EXPECT_EQ(relay_plugin_record(p, "cedarcore", 2, &error), nullptr);
    EXPECT_EQ(error, "plug-in " DSP_PLUGIN_DIR
                     "/libcedarcore.so: record cedarcore serves core type 1, not 2");
    // The table of plug-ins has to agree with the module: the row for type 1 names a record that
    // loads with that same type, while type 3 has no row.
    const relay_plugin_row *row = relay_plugin_for_type(1);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(relay_plugin_record(p, row->record, row->core_type_id, &error), nullptr);
    EXPECT_EQ(relay_plugin_for_type(3), nullptr);
    relay_plugin_close(p);
}

}  // namespace
}  // namespace ct
