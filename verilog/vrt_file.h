// Opening the files that a model names (output channels, the value change
// dump, memory files): names written on Windows may separate directories
// with "\".
#pragma once

#include <cstdio>
#include <string>

inline FILE *vrt_open_file(const char *path, const char *mode) {
    if (!path) return nullptr;
    std::string host(path);
    for (char &c : host)
        if (c == '\\') c = '/';
    return fopen(host.c_str(), mode);
}
