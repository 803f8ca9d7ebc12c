// STAND-IN, to be deleted by the one-line assembler task: assembles only
// "nop" (word 0) so that the asm argument checker can be exercised.
#include <cctype>
#include <cstring>
#include <strings.h>

#include "asm/dexp.h"
#include "kernel/cmd_neighbours.h"

asm_result_t asm_result;

void asm_assemble_line(const char *line, uint32_t location) {
    (void)location;
    asm_result = asm_result_t{};
    while (isspace(static_cast<unsigned char>(*line)))
        line++;
    if (!*line || *line == ';') return;
    size_t n = strcspn(line, " \t;");
    if (n == 3 && strncasecmp(line, "nop", 3) == 0) {
        asm_result.status = 1;
        return;
    }
    dexp_error("Invalid opcode");
    asm_result.status = -1;
    asm_result.message = dexp_last_error;
}
