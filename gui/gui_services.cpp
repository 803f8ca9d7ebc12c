// Services shared by the windows and dialogs (see gui_services.h).
#include "gui/gui_services.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/gui_target.h"
#include "kernel/brk_point.h"
#include "kernel/device.h"
#include "platform/file_open.h"

// Answers small questions for the dialogs from the current device's tables and lists, and fills
// kit items. The two searches change nothing and keep no state between calls: a caller walks the
// registers in name order by passing each result back in, until -1 comes. Text loading reads a
// file in bounded pieces and carries the unfinished last line of one piece over to the next.
int gui_next_register_by_name(int group, int reg)
{
    if (!cur_dev_type || group < 0 || group >= cur_dev_type->group_count || !cur_dev_type->groups[group].ops)
        return -1;
    const periph_ops *ops = cur_dev_type->groups[group].ops;
    int count = int(ops->reg_count);
    const char *after = reg >= 0 && reg < count ? ops->reg_table[reg].name : nullptr;
    int best = -1;
    for (int i = 0; i < count; i++) {
        const char *name = ops->reg_table[i].name;
        if (!name || (after && strcmp(name, after) <= 0))
            continue;
        if (best < 0 || strcmp(name, ops->reg_table[best].name) < 0)
            best = i;
    }
    return best;
}

int gui_next_breakpoint_number()
{
    int n = 1;
    if (!cur_dev_debug)
        return n;
    // The lists are sorted by number: the first gap is the answer.
    if (gui_target->breakpoint_numbers) {
        std::vector<int> numbers;
        gui_target->breakpoint_numbers(&numbers);
        for (int number : numbers) {
            number = number < 0 ? -number : number;
            // With 1, 2 and 4 in use, n climbs to 3 and the walk stops at 4. A repeated number is
            // below n by then and changes nothing.
            if (number > n)
                break;
            if (number == n)
                n++;
        }
        return n;
    }
    for (const brk_point *b = cur_dev_debug->brk_list; b; b = b->next) {
        if (b->number > n)
            break;
        if (b->number == n)
            n++;
    }
    return n;
}

void gui_combo_settle(kit_item *combo)
{
    if (kit_combo_count(combo) > 0)
        kit_combo_select(combo, 0);
}

int gui_load_text_file(kit_item *view, const char *path)
{
    constexpr size_t piece_max = 7680;
    FILE *f = plat_fopen_regular(path, "rb");
    if (!f)
        return 0;
    std::string carry;
    char buf[8192];
    for (;;) {
        // The carry is at most 7679 bytes, since a line break was cut off before it, so at least
        // one byte is asked for and a zero count means end or error.
        size_t want = piece_max - carry.size();
        size_t got = fread(buf, 1, want, f);
        if (got == 0)
            break;
        std::string piece = carry + std::string(buf, got);
        size_t cut = piece.find_last_of('\n');
        if (cut == std::string::npos) {
            // A line longer than a piece is taken whole, with a line break.
            kit_view_append(view, piece + "\n");
            carry.clear();
            continue;
        }
        kit_view_append(view, piece.substr(0, cut + 1));
        carry = piece.substr(cut + 1);
    }
    kit_view_append(view, carry);
    // The error state has to be read before fclose, which ends the life of the stream.
    bool failed = ferror(f) != 0;
    fclose(f);
    return failed ? -1 : 1;
}
