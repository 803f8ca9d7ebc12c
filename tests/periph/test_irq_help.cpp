// The help list of interrupt vectors ("help int") against the vectors the
// device type's peripheral models raise: a user who puts a handler where
// the list says must find it called.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <string>

#include "kernel/core_support.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "periph/per_models.h"
#include "platform/headless.h"

namespace {

// The entries "$vv text" of a two-column list, by vector.
std::map<int32_t, std::string> list_entries(const char *const *lines)
{
    std::map<int32_t, std::string> entries;
    static const std::regex entry(R"(\$([0-9A-F]{2}) (.*?)(?=\s{2,}\$|\s*$))");
    for (const char *const *l = lines; l && *l; l++) {
        std::string line = *l;
        for (std::sregex_iterator it(line.begin(), line.end(), entry), end; it != end; ++it)
            entries[static_cast<int32_t>(std::stoul((*it)[1].str(), nullptr, 16))] = (*it)[2].str();
    }
    return entries;
}

const char *const *int_list(const core_support *cs)
{
    for (int i = 0; i < cs->help_count; i++)
        if (!strcmp(cs->help_topics[i].name, "int"))
            return cs->help_topics[i].generate();
    return nullptr;
}

TEST(InterruptHelp, EveryVectorATypeRaisesIsNamedInItsList)
{
    headless_install(false);
    for (int t = 0; t < dev_type_count; t++) {
        const char *type = dev_types[t]->name;
        ASSERT_EQ(dev_create(0, type), 1) << type;
        ASSERT_GE(dev_select(0), 0);
        std::map<int32_t, std::string> entries = list_entries(int_list(cur_core_support));
        ASSERT_GT(entries.size(), 20u) << type;
        for (int g = 0; g < cur_dev_type->group_count; g++) {
            const reg_group &row = cur_dev_type->groups[g];
            const per_model_row *model = per_model_of(row.ops);
            if (!model || !model->irq_vectors)
                continue;
            int32_t vectors[per_irq_vectors_max];
            int n = model->irq_vectors(g, vectors);
            EXPECT_GT(n, 0) << type << " " << row.name;
            for (int i = 0; i < n; i++) {
                char where[64];
                snprintf(where, sizeof where, "%s %s $%02X", type, row.name, vectors[i]);
                auto e = entries.find(vectors[i]);
                ASSERT_NE(e, entries.end()) << where;
                const std::string &text = e->second;
                EXPECT_NE(text.find(model->irq_word), std::string::npos) << where << ": " << text;
                // An instance of several (rsi0, timer2, dma1) is named by
                // its number.
                if (row.suffix && *row.suffix) {
                    EXPECT_NE(text.find(row.suffix), std::string::npos) << where << ": " << text;
                }
            }
        }
        dev_delete(0);
    }
}

// The host command's vector follows cvr: the list names the one after
// reset, and a host that programs another takes its handler there.
TEST(InterruptHelp, HostCommandVectorIsTheResetValueOfCvr)
{
    headless_install(false);
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_GE(dev_select(0), 0);
    int host = -1;
    for (int g = 0; g < cur_dev_type->group_count; g++)
        if (!strcmp(cur_dev_type->groups[g].name, "host"))
            host = g;
    ASSERT_GE(host, 0);
    int32_t v[per_irq_vectors_max];
    ASSERT_EQ(per_model_of(cur_dev_type->groups[host].ops)->irq_vectors(host, v), 3);
    uint32_t cvr = 0;
    int cvr_reg = -1;
    const periph_ops *ops = cur_dev_type->groups[host].ops;
    for (uint32_t r = 0; r < ops->reg_count; r++)
        if (!strcmp(ops->reg_table[r].name, "cvr"))
            cvr_reg = static_cast<int>(r);
    ASSERT_GE(cvr_reg, 0);
    ops->get_reg(host, cvr_reg, &cvr);
    EXPECT_EQ(v[0], 0x60);
    EXPECT_EQ(v[1], 0x62);
    EXPECT_EQ(v[2], static_cast<int32_t>((cvr & 0x7f) * 2));
    dev_delete(0);
}

} // namespace
