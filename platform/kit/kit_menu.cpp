// Menus, palettes and the command space (see kit_menu.h).
#include "platform/kit/kit_menu.h"

#include <cstring>

#include "platform/kit/kit_internal.h"

// Only the pointers are stored, so the array and its strings must stay valid until another
// registration replaces them or kit_shutdown clears them.
void kit_commands_register(const char *const *names, int count, int (*handler)(int id))
{
    kit_state &s = kit_st();
    s.command_names = names;
    s.command_count = count;
    s.command_handler = handler;
}

// The lowest index wins among duplicate names. With "Open" and "Save" registered, "Save" gives 1.
int kit_command_id(const char *name)
{
    kit_state &s = kit_st();
    for (int i = 0; i < s.command_count; i++)
        if (strcmp(s.command_names[i], name) == 0)
            return i;
    return -1;
}

// Searches depth first in child order, so the first match in the tree wins. A button counts only
// directly under a palette, not inside a group within one.
static kit_item *search(kit_item *it, const char *command)
{
    for (kit_item *c : it->children) {
        if ((c->kind == kit_menu_item || (c->kind == kit_button && c->parent->kind == kit_palette)) &&
            c->command == command)
            return c;
        if (c->kind == kit_menu_bar || c->kind == kit_menu || c->kind == kit_palette || c->kind == kit_group)
            if (kit_item *hit = search(c, command))
                return hit;
    }
    return nullptr;
}

kit_item *kit_find_command(kit_window *w, const char *command)
{
    if (!kit_window_alive(w) || !command)
        return nullptr;
    return search(w->root, command);
}

int kit_invoke_command(kit_window *w, const char *command, std::string *why)
{
    auto refuse = [&](const std::string &msg) {
        if (why)
            *why = msg;
        return 0;
    };
    kit_item *item = kit_find_command(w, command);
    if (!item)
        return refuse(std::string("no menu item or palette button \"") + command + "\"");
    if (!kit_item_enabled(item))
        return refuse(std::string("\"") + command + "\" is disabled");
    // An item with its own handler never reaches the command space, so its command need not be
    // registered.
    if (item->handler) {
        kit_item_note(item, kit_make_note(kit_note_clicked));
        return 1;
    }
    kit_state &s = kit_st();
    int id = kit_command_id(command);
    // 0 is a valid identifier, so only a negative one means unknown.
    if (id < 0 || !s.command_handler)
        return refuse(std::string("no command \"") + command + "\" in the command space");
    // Windows the handler destroys stay allocated until the outermost dispatch closes.
    kit_dispatch_enter();
    s.command_handler(id);
    kit_dispatch_leave();
    return 1;
}
