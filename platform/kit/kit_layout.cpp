// Registry of layout tables and resource dictionaries, and the checks
// that every table passes (see kit_layout.h).
#include "platform/kit/kit_layout.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/kit/kit_loop.h"

namespace {

// Keeps the registered layout tables and dictionaries, finds them by name and checks tables for
// mistakes. The registry is one static object that holds pointers into the caller's arrays, so
// these must live until kit_clear_resources or the end of the program. kit_check_resource works on
// a table by itself, registered or not, and shares kit_init_numbers with whoever reads the `init`
// texts.
struct layout_registry {
    std::vector<const kit_resource *> resources;
    std::vector<const kit_dict *> dicts;
};

layout_registry &reg()
{
    static layout_registry r;
    return r;
}

} // namespace

bool kit_add_resources(std::span<const kit_resource> resources)
{
    bool ok = true;
    for (const kit_resource &res : resources) {
        // Each table is stored before the next is looked at, so this also catches a name repeated
        // within the same call. The loop goes on after a refusal, and later tables are still
        // registered.
        if (kit_find_resource(res.name)) {
            kit_fault(std::string("resource \"") + res.name + "\" is registered twice");
            ok = false;
            continue;
        }
        reg().resources.push_back(&res);
    }
    return ok;
}

bool kit_add_dicts(std::span<const kit_dict> dicts)
{
    bool ok = true;
    for (const kit_dict &d : dicts) {
        for (const kit_dict *old : reg().dicts)
            if (strcmp(old->name, d.name) == 0) {
                kit_fault(std::string("dictionary \"") + d.name + "\" is registered twice");
                ok = false;
            }
        if (ok)
            reg().dicts.push_back(&d);
    }
    return ok;
}

void kit_clear_resources()
{
    reg().resources.clear();
    reg().dicts.clear();
}

const kit_resource *kit_find_resource(const char *name)
{
    for (const kit_resource *res : reg().resources)
        if (strcmp(res->name, name) == 0)
            return res;
    return nullptr;
}

const char *kit_dict_lookup(const char *dict, const char *key)
{
    for (const kit_dict *d : reg().dicts)
        if (strcmp(d->name, dict) == 0)
            for (const kit_dict_entry &e : d->entries)
                if (strcmp(e.key, key) == 0)
                    return e.value;
    return nullptr;
}

std::vector<const kit_resource *> kit_all_resources() { return reg().resources; }

// Empty parts between bars are kept, so "a||b" gives three choices, the middle one empty; an empty
// or null text gives no choices at all.
std::vector<std::string> kit_init_choices(const char *init)
{
    std::vector<std::string> out;
    if (!init || !*init)
        return out;
    const char *p = init;
    for (;;) {
        const char *bar = strchr(p, '|');
        out.emplace_back(p, bar ? size_t(bar - p) : strlen(p));
        if (!bar)
            break;
        p = bar + 1;
    }
    return out;
}

bool kit_init_numbers(const char *init, std::vector<int> *out)
{
    // The old contents go first, so a null text succeeds with an empty list. On failure the list
    // holds the numbers read before the bad one.
    out->clear();
    if (!init)
        return true;
    const char *p = init;
    while (*p) {
        while (*p == ' ')
            p++;
        if (!*p)
            break;
        char *end;
        long v = strtol(p, &end, 10);
        // A number must end at a blank or at the end of the text and lie between 0 and 100000: "40
        // 60" is read, "40,60" and "-5" are refused. An overflowing number comes back from strtol
        // as its largest or smallest value and fails the range test.
        if (end == p || (*end && *end != ' ') || v < 0 || v > 100000)
            return false;
        out->push_back(int(v));
        p = end;
    }
    return true;
}

static bool holds_children(kit_kind k)
{
    return k == kit_group || k == kit_exclusive || k == kit_menu_bar || k == kit_menu || k == kit_palette;
}

// What a parent of kind `parent` may hold.
static bool child_allowed(kit_kind parent, kit_kind child)
{
    switch (parent) {
    case kit_exclusive: return child == kit_toggle;
    case kit_menu_bar: return child == kit_menu;
    case kit_menu: return child == kit_menu || child == kit_menu_item;
    case kit_palette: return child == kit_button;
    // A plain group takes every other kind, other groups included, but menus need a menu bar or a
    // menu around them.
    case kit_group: return child != kit_menu && child != kit_menu_item;
    default: return false;
    }
}

std::vector<std::string> kit_check_resource(const kit_resource &res)
{
    std::vector<std::string> problems;
    auto problem = [&](size_t row, const std::string &what) {
        const char *name = row < res.items.size() && res.items[row].name ? res.items[row].name : "?";
        problems.push_back(std::string(res.name) + " row " + std::to_string(row) + " (" + name + "): " + what);
    };
    if (!res.name || !*res.name)
        problems.push_back("resource without a name");
    if (res.width <= 0 || res.height <= 0)
        problems.push_back(std::string(res.name) + ": size must be positive");
    // parents[d]: index of the row that holds rows of depth d + 1.
    std::vector<size_t> parents;
    std::vector<std::set<std::string>> sibling_names(1);
    for (size_t i = 0; i < res.items.size(); i++) {
        const kit_item_def &d = res.items[i];
        // parents.size() is the deepest level allowed here: after a row of depth 0 it is 1, so
        // depth 1 is fine and depth 2 is reported. A reported row is left out as a parent, so rows
        // meant to lie below it may be reported too.
        if (d.depth < 0 || size_t(d.depth) > parents.size()) {
            problem(i, "depth " + std::to_string(d.depth) + " skips a level");
            continue;
        }
        // Cutting back to this depth leaves the row's own parent at the back. For depths 0, 1, 1
        // the third row shortens the list to row 0 again, so it becomes a sibling of the second
        // and not its child.
        parents.resize(d.depth);
        // Drops the names of deeper levels, so the same name may appear under different parents.
        sibling_names.resize(d.depth + 1);
        if (d.depth > 0) {
            const kit_item_def &p = res.items[parents.back()];
            if (!holds_children(p.kind))
                problem(i, std::string("a ") + kit_kind_name(p.kind) + " holds no items");
            else if (!child_allowed(p.kind, d.kind))
                problem(i, std::string("a ") + kit_kind_name(p.kind) + " cannot hold a " + kit_kind_name(d.kind));
        } else if (d.kind == kit_menu || d.kind == kit_menu_item) {
            problem(i, "menus belong in a menu bar");
        }
        if (!d.name || !*d.name)
            problem(i, "empty name");
        else if (strchr(d.name, '/'))
            problem(i, "a name holds no \"/\"");
        else if (!sibling_names[d.depth].insert(d.name).second)
            problem(i, "name repeated among its siblings");
        std::vector<int> numbers;
        // The numbers themselves are thrown away; only whether they can be read matters here.
        if ((d.kind == kit_ruler || d.kind == kit_cells) && !kit_init_numbers(d.init, &numbers))
            problem(i, "init is no list of numbers");
        if (d.role != kit_role_none && d.kind != kit_button)
            problem(i, "only buttons have roles");
        if (d.rect.w < 0 || d.rect.h < 0)
            problem(i, "negative size");
        // Done for each row of valid depth, even one that cannot hold items, so that a child
        // placed below it is reported against the right parent.
        parents.push_back(i);
        sibling_names.resize(d.depth + 2);
        sibling_names[d.depth + 1].clear();
    }
    return problems;
}
