// The flex-generated reference scanner of C expression tokens
// (scan_reference.l): codes as the debugger's scanner gives them before
// identifiers are resolved (274 for every word), -1 for blanks.
#pragma once

#include <string>
#include <vector>

struct scanref_token {
    int code;
    std::string text;
};

std::vector<scanref_token> scanref_tokens(const std::string &text);
