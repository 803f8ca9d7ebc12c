// Contract checks of layout tables (see kit_contract.h).
#include "platform/kit/kit_contract.h"

#include "platform/kit/kit_layout.h"

// Paths of every row of a table, in row order.
static std::vector<std::string> row_paths(const kit_resource &res)
{
    // stack[i] holds the path of the latest row at depth i, which makes it the parent of a
    // following row at depth i + 1.
    std::vector<std::string> paths, stack;
    for (const kit_item_def &d : res.items) {
        // A row can be at most one level deeper than the row before it. Others get an empty path,
        // which keeps the indexes of paths and rows equal.
        if (d.depth < 0 || size_t(d.depth) > stack.size()) {
            paths.emplace_back();
            continue;
        }
        // After rows A, A/B and A/B/C, a row D of depth 1 cuts the stack back to A and becomes
        // A/D.
        stack.resize(d.depth);
        std::string path = stack.empty() ? d.name : stack.back() + "/" + d.name;
        paths.push_back(path);
        stack.push_back(path);
    }
    return paths;
}

static int row_of(const std::vector<std::string> &paths, const std::string &path)
{
    // If several rows share a path, the first one counts.
    for (size_t i = 0; i < paths.size(); i++)
        if (paths[i] == path)
            return int(i);
    return -1;
}

// Collects all failures instead of stopping at the first, so a missing resource is reported for
// each contract row that names it.
std::vector<std::string> kit_contract_check(std::span<const kit_contract_item> items,
                                            std::span<const kit_contract_members> members)
{
    std::vector<std::string> out;
    for (const kit_contract_item &c : items) {
        const kit_resource *res = kit_find_resource(c.resource);
        if (!res) {
            out.push_back(std::string("no resource ") + c.resource);
            continue;
        }
        std::vector<std::string> paths = row_paths(*res);
        int row = row_of(paths, c.path);
        if (row < 0)
            out.push_back(std::string(c.resource) + ": no item " + c.path);
        else if (res->items[row].kind != c.kind)
            out.push_back(std::string(c.resource) + ": " + c.path + " is a " + kit_kind_name(res->items[row].kind) +
                          ", not a " + kit_kind_name(c.kind));
    }
    for (const kit_contract_members &m : members) {
        const kit_resource *res = kit_find_resource(m.resource);
        if (!res) {
            out.push_back(std::string("no resource ") + m.resource);
            continue;
        }
        std::vector<std::string> paths = row_paths(*res);
        int row = row_of(paths, m.group);
        if (row < 0 || res->items[row].kind != kit_exclusive) {
            out.push_back(std::string(m.resource) + ": no exclusive group " + m.group);
            continue;
        }
        std::string found;
        // The group's subtree ends at the first row that is no deeper than the group. Only direct
        // children are joined, so items nested inside a member are not listed, and the comparison
        // is sensitive to order: "A|B" does not match "B|A".
        for (size_t i = row + 1; i < res->items.size() && res->items[i].depth > res->items[row].depth; i++)
            if (res->items[i].depth == res->items[row].depth + 1)
                found += (found.empty() ? "" : "|") + std::string(res->items[i].name);
        if (found != m.members)
            out.push_back(std::string(m.resource) + ": " + m.group + " members are " + found + ", not " + m.members);
    }
    return out;
}
