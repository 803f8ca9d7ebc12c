// The fixture of the command-dialog tests: opens dialogs through their
// openers, applies item settings as a user makes them, confirms, and
// checks the exact line each case runs against the line typed by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/gui_dialog.h"
#include "gui/gui_dialogs.h"
#include "gui/gui_modal.h"
#include "kernel/brk_point.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "tests/gui/dialog_settings.h"
#include "tests/gui/windowed_fixture.h"

struct opener_row {
    void (*open)();
    const char *resource;
};

struct line_case {
    const char *name;
    std::vector<setting> settings;
    const char *line;    // what OK runs
    const char *typed;   // the same command as a user types it (nullptr: `line`)
};

class CommandDialogs : public WindowedSession {
  protected:
    void SetUp() override
    {
        WindowedSession::SetUp();
        memset(cmd_history, 0, sizeof cmd_history);
        gui_last_error[0] = 0;
    }

    // Opens a dialog through its opener (closing one left open first).
    kit_window *open(void (*opener)(), const char *resource, bool fresh = true)
    {
        if (fresh)
            if (kit_window *w = kit_find_window(resource))
                kit_drive_close(w);
        opener();
        kit_window *w = kit_find_window(resource);
        EXPECT_NE(w, nullptr) << resource;
        return w;
    }

    void apply(kit_window *w, const setting &s) { apply_setting(w, s); }

    void ok(kit_window *w)
    {
        ASSERT_TRUE(kit_drive_click(kit_find(w, "OK"))) << kit_drive_error();
        settle();
    }

    // Lets a run the line started end; stops one that would not.
    void settle()
    {
        kit_drive_advance(300000000);
        if (dev_debugs[0] && dev_debugs[0]->running) {
            gui_user_break();
            kit_drive_advance(300000000);
        }
    }

    // The lines run since the test began, oldest first.
    static std::vector<std::string> lines_run()
    {
        std::vector<std::string> out;
        for (int i = cmd_history_count - 1; i >= 0; i--)
            if (cmd_history[i][0])
                out.emplace_back(cmd_history[i]);
        return out;
    }

    // Each case on a freshly opened dialog: the exact line, and the form
    // the interpreter picks for it is the one it picks for the typed line.
    void run_cases(void (*opener)(), const char *resource, const std::vector<line_case> &cases)
    {
        for (const line_case &c : cases) {
            SCOPED_TRACE(c.name);
            memset(cmd_history, 0, sizeof cmd_history);
            gui_last_error[0] = 0;
            kit_window *w = open(opener, resource);
            ASSERT_NE(w, nullptr);
            for (const setting &s : c.settings)
                apply(w, s);
            ok(w);
            // A refused line leaves no history: the line ran.
            EXPECT_STREQ(cmd_history[0], c.line) << gui_last_error;
            const cmd_action *dialog_form = cmd_dispatch(c.line);
            EXPECT_NE(dialog_form, nullptr) << (cmd_error_msg ? cmd_error_msg : "");
            EXPECT_EQ(dialog_form, cmd_dispatch(c.typed ? c.typed : c.line));
            EXPECT_NE(kit_find_window(resource), nullptr) << "the dialog stays open";
        }
    }

    static uint32_t reg(const char *name)
    {
        int group, index;
        uint32_t v[3] = {};
        EXPECT_TRUE(dev_reg_find(0, name, &group, &index)) << name;
        dev_reg_read(0, group, index, v);
        dev_select(0);
        return v[0];
    }

    static std::vector<int> breakpoints()
    {
        std::vector<int> out;
        for (const brk_point *b = dev_debugs[0]->brk_list; b; b = b->next)
            out.push_back(b->number * (b->enabled ? 1 : -1));
        return out;
    }
};
