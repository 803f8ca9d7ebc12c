// The three records of libdualcore.so: what the module exports, their
// constants and constant slots, and the one host binding they share.
#include <cstring>
#include <set>

#include "dualcore_fixture.h"
#include "module_exports.h"
#include "plugins/cdrv_host_stub.h"

namespace dct {
namespace {

TEST(DualcoreRecord, TheModuleExportsExactlyTheThreeRecords)
{
    EXPECT_EQ(module_exports(DSP_NM, DSP_PLUGIN_DIR "/libdualcore.so"),
              (std::set<std::string>{"D dualcore", "D dualcoredsp", "D dualcoremcu"}));
}

TEST(DualcoreRecord, ConstantsAndNullSlots)
{
    struct row {
        int which;
        uint32_t type, aux;
        const char *name;
    };
    const row rows[] = {
        {.which = rec_sync, .type = 10, .aux = 3, .name = "Tansy Synchronization Object"},
        {.which = rec_mcu, .type = 12, .aux = 24, .name = "Tansy Nettle"},
        {.which = rec_dsp, .type = 11, .aux = 13, .name = "Tansy DOGCORE"},
    };
    for (const row &c : rows) {
        const cdrv_record *r = dual_record(c.which);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->core_type_id, c.type);
        EXPECT_STREQ(r->name, c.name);
        EXPECT_EQ(r->name, r->name_text);
        EXPECT_EQ(r->interface_version, 1u);
        EXPECT_EQ(r->aux, c.aux);
        auto slots = reinterpret_cast<void *const *>(&r->ops);
        for (int i = 0; i < 24; i++)
            EXPECT_EQ(slots[i] == nullptr, i == 19 || i == 23) << c.name << " slot " << i;
        // One binding for all: the three records share slot 0.
        EXPECT_EQ(r->ops.cdrv_bind_host, dual_record(rec_sync)->ops.cdrv_bind_host);
    }
}

TEST(DualcoreRecord, InfoAndPatterns)
{
    struct row {
        int which;
        uint32_t request;          // what the request pointer shows; 0: not set
        uint32_t length, value, flag;
    };
    const row rows[] = {
        {.which = rec_sync, .request = 0, .length = 0, .value = 0, .flag = 0},
        {.which = rec_mcu, .request = 0x1F, .length = 8, .value = 0x1F, .flag = 1},
        {.which = rec_dsp, .request = 7, .length = 4, .value = 0x0F, .flag = 1},
    };
    for (const row &c : rows) {
        const cdrv_ops &ops = dual_record(c.which)->ops;
        cdrv_info info;
        memset(&info, 0, sizeof info);
        ASSERT_EQ(ops.cdrv_get_info(0, &info), relay_ok);
        EXPECT_EQ(info.tap_count, 0u);
        if (c.request) {
            ASSERT_NE(info.request_insn[0], nullptr);
            EXPECT_EQ(*info.request_insn[0], c.request);
        }
        uint32_t length = 99, flag = 99;
        const uint32_t *pattern = nullptr;
        ASSERT_EQ(ops.cdrv_get_pattern_table(&length, &pattern, &flag), relay_ok);
        EXPECT_EQ(length, c.length);
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(*pattern, c.value);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST_F(DualTest, BindingThroughAnyRecordBindsAllThree)
{
    // A host with nothing behind it, bound through the DSP record, reaches
    // the MCU record too: its mode poll captures all ones.
    dops->cdrv_bind_host(cdrv_no_host);
    uint32_t v = 0;
    EXPECT_EQ(mops->cdrv_read_register(0, 5, &v), relay_cable_disconnected);
    EXPECT_TRUE(trace().empty());

    // Bound again through the MCU record, the DSP record and the
    // synchronization object scan on the plug-in host.
    mops->cdrv_bind_host(relay_host_record());
    ASSERT_EQ(dops->cdrv_read_register(0, 81, &v), relay_ok);
    EXPECT_EQ(v, chip.idcode);
    ASSERT_EQ(sync->cdrv_select(0), relay_ok);
    EXPECT_EQ(trace(), (lines{"select 1", "IR4 2", "DR32 -> " + hex(chip.idcode, 8),
                              "sync IR4 3"}));
}

}  // namespace
}  // namespace dct
