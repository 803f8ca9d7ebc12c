// C++ source of a decoder from its table (see decode/gen/pla_emit.cpp).
#pragma once

#include <string>

#include "decode/gen/pla_table.h"

std::string pla_emit_cpp(const pla_table &t);
