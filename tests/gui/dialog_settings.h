// Item settings made as a user makes them, for the dialog tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_model.h"

// An item setting as a user makes it: fields and combo boxes get the
// text typed, exclusive groups the member named, toggles "on" or "off",
// lists the rows named (separated by "|"); "#N" picks the Nth choice of
// a combo box.
struct setting {
    const char *path;
    const char *value;
};

inline int position_of(kit_item *group, const std::string &member)
{
    int pos = 0;
    for (kit_item *c : group->children)
        if (c->kind == kit_toggle) {
            if (c->name == member)
                return pos;
            pos++;
        }
    return -1;
}

inline void apply_setting(kit_window *w, const setting &s)
{
    kit_item *it = kit_try_find(w, s.path);
    ASSERT_NE(it, nullptr) << s.path;
    std::string v = s.value;
    switch (it->kind) {
    case kit_exclusive: ASSERT_TRUE(kit_drive_select_member(it, position_of(it, v))) << s.path << " " << v << ": " << kit_drive_error(); break;
    case kit_toggle: ASSERT_TRUE(kit_drive_toggle(it, v == "on")) << s.path << ": " << kit_drive_error(); break;
    case kit_list: {
        size_t from = 0;
        while (from <= v.size()) {
            size_t bar = v.find('|', from);
            std::string row = v.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            const auto &rows = kit_list_rows(it);
            int index = -1;
            for (size_t i = 0; i < rows.size(); i++)
                if (rows[i] == row)
                    index = int(i);
            ASSERT_GE(index, 0) << s.path << " has no row " << row;
            ASSERT_TRUE(kit_drive_list(it, index, true));
            if (bar == std::string::npos)
                break;
            from = bar + 1;
        }
        break;
    }
    case kit_combo:
        if (v.size() > 1 && v[0] == '#') {
            ASSERT_TRUE(kit_drive_combo(it, atoi(v.c_str() + 1))) << kit_drive_error();
            break;
        }
        [[fallthrough]];
    default: ASSERT_TRUE(kit_drive_set_text(it, v)) << s.path << ": " << kit_drive_error();
    }
}
