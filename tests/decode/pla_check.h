// Structural checker of the decoder tables (tests only): every rule that
// the decoders' design fixes for their trees and rows, applied to fixed and
// designed rows alike.  Returns one message per violation; none when the
// table keeps every rule.
#pragma once

#include <string>
#include <vector>

#include "decode/gen/pla_table.h"

std::vector<std::string> pla_check(const pla_table &t);
