// Text dumps of windows (see kit_dump.h).
#include "platform/kit/kit_dump.h"

#include <cstdio>

#include "platform/kit/kit_box.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_internal.h"

// Writes windows and items as indented text, appending to one string that is handed down through
// the calls. A window gives its head line and then its items; an item gives its head line, the
// contents special to its kind, and then its children one level deeper. The entry points flush
// waiting paints before they read an item or window, so that drawn text and cell states are up to
// date.
std::string kit_colour_name(kit_colour c)
{
    static const struct {
        kit_colour c;
        const char *name;
    } named[] = {
        {kit_black, "black"}, {kit_white, "white"}, {kit_red, "red"}, {kit_green, "green"},
        {kit_blue, "blue"}, {kit_magenta, "magenta"}, {kit_grey, "grey"},
    };
    // Only an exact match gets a name; a shade slightly off red is written in hex.
    for (const auto &n : named)
        if (n.c == c)
            return n.name;
    char buf[16];
    // Keeps the high byte of each channel, so 0x1234 is written as 12.
    snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r >> 8, c.g >> 8, c.b >> 8);
    return buf;
}

// Quotes a text, escaping quotes, backslashes and control characters.
static std::string q(const std::string &s)
{
    std::string out = "\"";
    // Read as unsigned so that bytes above 127 are not negative and taken for control characters.
    // UTF-8 text thus passes unchanged.
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch < 32) {
            char buf[8];
            // A tab becomes \x09: four characters and the ending null, which fit the buffer.
            snprintf(buf, sizeof buf, "\\x%02x", ch);
            out += buf;
        } else {
            out += char(ch);
        }
    }
    return out + "\"";
}

static std::string rect_text(const kit_rect &r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

static void line(std::string &out, int indent, const std::string &text)
{
    out.append(size_t(indent) * 2, ' ');
    out += text;
    out += '\n';
}

static std::string marks(const kit_item *it)
{
    std::string m;
    // These are the item's own flags. A child of a hidden or disabled parent carries no mark for
    // that.
    if (!it->enabled)
        m += " [disabled]";
    if (!it->visible)
        m += " [hidden]";
    if (it->window && it->window->focus == it)
        m += " [focus]";
    return m;
}

static void dump_cells(std::string &out, int indent, kit_item *it)
{
    kit_cells_data *c = it->cells.get();
    std::string widths;
    for (int w : c->widths)
        widths += " " + std::to_string(w);
    std::string sideways;
    // The sideways position is written only for a list that has a horizontal bar.
    if (kit_cells_hbar(it))
        sideways = " scrollx " + std::to_string(kit_cells_first_x(it));
    line(out, indent, "columns" + widths + " rowh " + std::to_string(c->row_height) + " first " +
                          std::to_string(c->first_row) + sideways);
    // Goes through all rows, not just those scrolled into view.
    for (int r = 0; r < c->rows; r++) {
        std::string row = std::to_string(r) + ":";
        for (int k = 0; k < c->cols; k++) {
            // Cells are stored row by row: with 3 columns, row 2 column 1 is index 7. The cast
            // makes the product as wide as size_t.
            size_t i = size_t(r) * c->cols + k;
            row += k ? " | " : " ";
            // The "~" tells a cell that has not been drawn from one drawn with empty text, which
            // shows as "". Its colour is left out too.
            row += c->undrawn[i] ? "~" : q(c->text[i]);
            if (!(c->drawn[i] == kit_black) && !c->undrawn[i])
                row += " " + kit_colour_name(c->drawn[i]);
            if (c->selected[i])
                row += " *";
        }
        line(out, indent, row);
    }
}

static void dump_view(std::string &out, int indent, const kit_item *it)
{
    // One line a text line; spans with their own colour as [colour]...[/].
    std::string cur;
    // cur lives across the spans, because one text line may be made of several. Plain "Hi "
    // followed by red "you\n" gives "| Hi [red]you[/]".
    for (const kit_span &s : it->spans) {
        std::string piece = it->text.substr(s.start, s.len);
        // Black counts as no colour of its own, so it gets no brackets.
        bool coloured = s.style.has_fg && !(s.style.fg == kit_black);
        size_t p = 0;
        // A span may hold several lines: "ab\ncd" writes "ab" and keeps "cd" in cur for the next
        // span. The <= lets a piece that ends in a newline finish with an empty part.
        while (p <= piece.size()) {
            size_t nl = piece.find('\n', p);
            std::string part = piece.substr(p, nl == std::string::npos ? std::string::npos : nl - p);
            // Skipping empty parts avoids bracket pairs with nothing between them.
            if (!part.empty())
                cur += coloured ? "[" + kit_colour_name(s.style.fg) + "]" + part + "[/]" : part;
            if (nl == std::string::npos)
                break;
            line(out, indent, "| " + cur);
            cur.clear();
            p = nl + 1;
        }
    }
    // Writes a last line that has no newline; a text ending in one gets no extra blank line.
    if (!cur.empty())
        line(out, indent, "| " + cur);
}

static void dump_item(std::string &out, int indent, kit_item *it)
{
    // The first switch completes the head line, and the second writes what belongs beneath it, so
    // the head must be written between them.
    std::string head = it->name + " " + kit_kind_name(it->kind);
    switch (it->kind) {
    case kit_int_field:
    case kit_text_field: {
        head += " " + q(it->text);
        int a, b;
        kit_field_selection(it, &a, &b);
        head += " caret " + std::to_string(it->caret);
        // With only a caret the two ends are equal and no selection is written.
        if (a != b)
            head += " sel " + std::to_string(a) + "-" + std::to_string(b);
        break;
    }
    case kit_toggle: head += (it->value ? " on" : " off") + (it->label.empty() ? "" : " " + q(it->label)); break;
    case kit_exclusive: head += " pos " + std::to_string(kit_group_position(it)); break;
    case kit_combo: {
        head += " " + q(it->text) + " [";
        for (size_t i = 0; i < it->choices.size(); i++)
            head += (i ? "|" : "") + it->choices[i];
        head += "]";
        break;
    }
    case kit_button:
    case kit_menu:
    case kit_menu_item:
        head += " " + q(it->label);
        if (it->role != kit_role_none) {
            // Indexed by the role's number, so the names must keep the order of kit_role, and a
            // new role needs an entry here.
            static const char *const roles[] = {"", "ok", "apply", "cancel", "close", "no"};
            head += std::string(" role ") + roles[it->role];
        }
        break;
    case kit_label:
    case kit_status_bar: head += " " + q(it->text); break;
    case kit_scroll_bar:
        head += " " + std::to_string(it->min) + ".." + std::to_string(it->max) + " value " +
                std::to_string(it->value) + " page " + std::to_string(it->page);
        break;
    case kit_ruler: {
        head += " offset " + std::to_string(it->value) + " marks";
        for (int m : it->marks)
            head += " " + std::to_string(m);
        break;
    }
    case kit_canvas:
    case kit_cells:
    case kit_text_view:
    case kit_list: head += " " + rect_text(it->rect); break;
    case kit_mdi_area: {
        head += " " + rect_text(it->rect);
        kit_window *a = kit_mdi_active(it);
        head += " active " + (a ? q(a->title) : std::string("none"));
        break;
    }
    default: break;
    }
    line(out, indent, head + marks(it));
    switch (it->kind) {
    case kit_list:
        // row_selected runs parallel to choices and needs an entry for each of them.
        for (size_t i = 0; i < it->choices.size(); i++)
            line(out, indent + 1, q(it->choices[i]) + (it->row_selected[i] ? " *" : ""));
        break;
    case kit_text_view: dump_view(out, indent + 1, it); break;
    case kit_canvas:
        // Only text is listed; other drawing operations leave no trace in the dump. The colour is
        // added when it differs from the canvas foreground.
        for (const kit_draw_op &op : it->canvas->ops)
            if (op.kind == kit_draw_text)
                line(out, indent + 1, "text " + std::to_string(op.rect.x) + "," + std::to_string(op.rect.y) + " " +
                                          q(op.text) + (op.colour == it->canvas->fg ? "" : " " + kit_colour_name(op.colour)));
        break;
    case kit_cells: dump_cells(out, indent + 1, it); break;
    default: break;
    }
    // The edit field of a cell list is left out while hidden. Other hidden children are written
    // and marked.
    for (kit_item *c : it->children)
        if (!(it->cells && c == it->cells->edit && !c->visible))
            dump_item(out, indent + 1, c);
}

std::string kit_dump_item(kit_item *item)
{
    std::string out;
    // A null item gives an empty string.
    if (item) {
        kit_flush_paints();
        dump_item(out, 0, item);
    }
    return out;
}

std::string kit_dump_window(kit_window *w)
{
    std::string out;
    // A closed window gives an empty string, before any of its fields are read.
    if (!kit_window_alive(w))
        return out;
    kit_flush_paints();
    std::string head = "window " + q(w->title) + " " + (w->resource.empty() ? "-" : w->resource) + " " + rect_text(w->rect);
    if (w->mdi)
        head += " in " + w->mdi->name;
    if (!w->visible)
        head += " [hidden]";
    if (w->busy)
        head += " [busy]";
    if (w->modal)
        head += " [modal]";
    line(out, 0, head);
    if (w->box)
        line(out, 1, "text " + q(w->box->text));
    if (w->special == kit_special_chooser) {
        std::string filters;
        for (const auto &f : w->chooser->filters)
            filters += " " + q(f.first) + " " + q(f.second);
        // Indexed by the chooser's style, so the order here must follow that enumeration.
        static const char *const styles[] = {"open", "save", "dir"};
        line(out, 1, std::string("chooser ") + styles[w->chooser->style] + " dir " + q(w->chooser->dir) + filters);
    }
    // The text of a box already has its own line above, so the item named "Text" is not repeated.
    for (kit_item *c : w->root->children)
        if (!(w->box && c->name == "Text"))
            dump_item(out, 1, c);
    return out;
}

std::string kit_dump_all()
{
    std::string out;
    for (kit_window *w : kit_windows())
        out += kit_dump_window(w);
    return out;
}
