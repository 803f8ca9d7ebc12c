// The dynamic symbols a loadable module defines, as `nm -D --defined-only`
// lists them ("<kind> <name>", kind T for code, D or R for data), for tests
// that pin down exactly what a module exports.  `nm` is the binutils
// program CMake found.
#pragma once

#include <cstdio>
#include <set>
#include <string>

// Empty when nm cannot be run or fails.
inline std::set<std::string> module_exports(const std::string &nm, const std::string &module)
{
    std::set<std::string> names;
    FILE *p = popen((nm + " -D --defined-only '" + module + "'").c_str(), "r");
    if (!p)
        return names;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        char address[64], kind[8], name[256];
        if (sscanf(line, "%63s %7s %255s", address, kind, name) == 3)
            names.insert(std::string(kind) + " " + name);
    }
    if (pclose(p) != 0)
        names.clear();
    return names;
}
