// Layout tables: every dialog, window and notice is a static table in
// code, registered with the kit by resource name.
//
// A resource gives its class name, title, size and a flat item table in
// which `depth` nests rows: a row of depth n + 1 belongs to the closest
// row of depth n above it.  Members of an exclusive group are its
// toggle rows, in order; a member's position is its index.  Buttons carry
// their dialog role.  `init` holds the initial contents a kind needs:
//   combo box, list:   choices or rows separated by "|"
//   ruler:             marker positions separated by blanks
//   cell list:         column widths separated by blanks
// `value` is the initial state: a toggle's on (1), a field's number, a
// scroll bar's position, a ruler's common offset, a cell list's row count.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/kit/kit_types.h"

struct kit_item_def {
    int depth;
    const char *name;
    kit_kind kind;
    const char *label;     // button, toggle, label, menu text; field text
    kit_rect rect;         // relative to the parent's client area
    unsigned anchors;      // 0: left and top
    unsigned flags;        // kit_flag_*
    int value;
    int min, max;          // integer field or scroll bar range
    const char *init;
    kit_role role;         // buttons
    const char *command;   // menu items and palette buttons; nullptr: the name
    char mnemonic;         // menus and menu items
};

enum kit_resource_kind { kit_res_dialog, kit_res_window, kit_res_notice };

struct kit_resource {
    const char *name;
    kit_resource_kind kind;
    const char *class_name;
    const char *title;
    int width, height;
    int min_width, min_height;
    std::span<const kit_item_def> items;
};

// Named string tables of the application's resources (for example the
// file chooser's "Filter Types": entry name -> patterns).
struct kit_dict_entry {
    const char *key;
    const char *value;
};

struct kit_dict {
    const char *name;
    std::span<const kit_dict_entry> entries;
};

// Registers tables; a name registered twice is refused with a message
// naming it (the first registration stands).  Returns false on refusal.
bool kit_add_resources(std::span<const kit_resource> resources);
bool kit_add_dicts(std::span<const kit_dict> dicts);
// Forgets every registration (tests).
void kit_clear_resources();

const kit_resource *kit_find_resource(const char *name);
// The value of `key` in dictionary `dict`, or nullptr.
const char *kit_dict_lookup(const char *dict, const char *key);
// Every registered resource, in registration order.
std::vector<const kit_resource *> kit_all_resources();

// Problems of one layout table, each naming the offending row: depth
// jumps, empty or repeated names among siblings, members of exclusive
// groups that are no toggles, children of kinds that hold none, menu
// items outside menus, unreadable `init` texts.  Empty when sound.
std::vector<std::string> kit_check_resource(const kit_resource &res);

// Splits an `init` text at "|" (choices) or at blanks (numbers).
std::vector<std::string> kit_init_choices(const char *init);
bool kit_init_numbers(const char *init, std::vector<int> *out);
