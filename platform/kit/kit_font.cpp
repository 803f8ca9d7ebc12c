// Font spec strings and metrics (see kit_font.h).
#include "platform/kit/kit_font.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/kit/kit_backend.h"
#include "platform/kit/kit_loop.h"

// Converts fonts to and from specs of key and value parts joined by "-", and measures text in
// them. Before measuring, missing fields are filled from the default font; the current back end
// then answers if it has the function, and otherwise simple multiples of the size stand in.
static const char *const font_keys[] = {"family:", "face:", "size:"};

// The position of the next "-key:" at or after `from`, npos when none.
static size_t next_key(const std::string &s, size_t from)
{
    // A dash separates parts only when a known key follows, so "family:semi-sans-size:10" splits
    // before "size:" and the family keeps its dash.
    for (size_t p = s.find('-', from); p != std::string::npos; p = s.find('-', p + 1))
        for (const char *k : font_keys)
            if (s.compare(p + 1, strlen(k), k) == 0)
                return p;
    return std::string::npos;
}

bool kit_font_from_spec(const std::string &spec, kit_font *font)
{
    *font = {};
    // An error does not stop the reading, so the font may be partly filled when false is returned.
    bool ok = !spec.empty();
    size_t p = 0;
    while (p < spec.size()) {
        size_t end = next_key(spec, p);
        std::string part = spec.substr(p, end == std::string::npos ? std::string::npos : end - p);
        if (part.compare(0, 7, "family:") == 0) {
            font->family = part.substr(7);
        } else if (part.compare(0, 5, "face:") == 0) {
            font->face = part.substr(5);
        } else if (part.compare(0, 5, "size:") == 0) {
            char *stop;
            double v = strtod(part.c_str() + 5, &stop);
            // The whole part must be a number above 0 and below 1000: "size:12pt" and "size:" both
            // fail. The negated range also rejects NaN.
            if (*stop || stop == part.c_str() + 5 || !(v > 0 && v < 1000))
                ok = false;
            else
                font->size = v;
        } else {
            ok = false;
        }
        if (end == std::string::npos)
            break;
        p = end + 1;
    }
    return ok;
}

std::string kit_font_spec(const kit_font &font)
{
    std::string s;
    auto add = [&](const char *key, const std::string &v) {
        // Empty fields are left out, so a font with nothing set gives an empty spec, which
        // kit_font_from_spec refuses.
        if (v.empty())
            return;
        if (!s.empty())
            s += '-';
        s += key;
        s += v;
    };
    add("family:", font.family);
    add("face:", font.face);
    // Written as a whole number: 10.4 becomes "size:10", and the fraction is lost on reading back.
    if (font.size > 0)
        add("size:", std::to_string(long(std::lround(font.size))));
    return s;
}

kit_font kit_default_font() { return {"sans", "", 8}; }

static kit_font resolved(const kit_font &font)
{
    kit_font f = font;
    kit_font d = kit_default_font();
    if (f.family.empty())
        f.family = d.family;
    // Written as a negation so that NaN is replaced as well as zero and negative sizes.
    if (!(f.size > 0))
        f.size = d.size;
    return f;
}

kit_font_metrics kit_font_measure(const kit_font &font)
{
    kit_font f = resolved(font);
    const kit_backend *b = kit_current_backend();
    if (b && b->measure)
        return b->measure(f);
    // For size 8 this gives 8, 12, 4 and 16.
    return {f.size, f.size * 1.5, f.size * 0.5, f.size * 2};
}

double kit_text_width(const kit_font &font, const std::string &text)
{
    kit_font f = resolved(font);
    const kit_backend *b = kit_current_backend();
    if (b && b->text_width)
        return b->text_width(f, text);
    // Counts bytes, so three bytes at size 8 give 24.
    return f.size * double(text.size());
}

int kit_font_char_width(const kit_font &font) { return int(std::lround(kit_font_measure(font).char_width)); }
int kit_font_line_height(const kit_font &font) { return int(std::lround(kit_font_measure(font).line_height)); }
