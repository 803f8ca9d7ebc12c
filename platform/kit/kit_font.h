// Fonts: spec strings to and from font records, and metrics from the
// back end.  A spec string is "family:F-face:X-size:N"; any part may be
// left out, and a family may hold "-" as long as no key follows it.
#pragma once

#include <string>

#include "platform/kit/kit_types.h"

// Parses a spec string; false for a text that is no spec (the font then
// holds what could be read).
bool kit_font_from_spec(const std::string &spec, kit_font *font);
// "family:F-face:X-size:N" with the size to the nearest whole number;
// parts that are empty are left out.
std::string kit_font_spec(const kit_font &font);
// The application's default font.
kit_font kit_default_font();

struct kit_font_metrics {
    double char_width;    // width of an average character
    double ascent, descent;
    double line_height;
};

kit_font_metrics kit_font_measure(const kit_font &font);
double kit_text_width(const kit_font &font, const std::string &text);
// Whole pixels, rounded to the nearest.
int kit_font_char_width(const kit_font &font);
int kit_font_line_height(const kit_font &font);
