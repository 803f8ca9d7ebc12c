// Shared by the decoder tests: the six tables as read from decode/tables,
// the generated decoders by name, and results as three-word effects.
#pragma once

#include <cstdint>
#include <string>

#include "decode/gen/pla_table.h"
#include "decode/pla.h"

// The decoders in pipeline order.
inline constexpr const char *pla_names[] = {"a1", "a2", "a3", "b1", "b2", "b3"};

// The table of a decoder, read once; a table that does not read fails the
// calling test with the reader's message.
const pla_table &pla_fixture_table(const std::string &name);

// The generated decoder of that name, its result widened to three words.
pla_effect pla_fixture_run(const std::string &name, uint32_t insn, uint32_t state);

std::string pla_fixture_text(const pla_effect &e, int words); // "w0:w1[:w2]"
