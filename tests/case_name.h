// Test names of parameterised cases from the text of their `what` field.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct case_name {
    template <class T> std::string operator()(const testing::TestParamInfo<T> &info) const {
        std::string name;
        for (const char *p = info.param.what; *p; p++)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    }
};
