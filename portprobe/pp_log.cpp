// The trace log "portprobe.log" in the working directory: one line for
// each TCK period, a header and the shifted data for each scan.  While it
// is open every port access goes out as it happens.
#include <cstdarg>

#include "portprobe/pp_tap.h"

void pp_log_on()
{
    if (pp_tap.log)
        return;
    FILE *f = fopen("portprobe.log", "we");
    if (!f)
        return;
    setvbuf(f, nullptr, _IONBF, 0);
    pp_tap.log = f;
}

void pp_log_off()
{
    if (!pp_tap.log)
        return;
    fclose(pp_tap.log);
    pp_tap.log = nullptr;
}

void pp_logf(const char *format, ...)
{
    if (!pp_tap.log)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(pp_tap.log, format, args);
    va_end(args);
}

std::string pp_hex(const uint8_t *bytes, unsigned bits)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    if (!bytes)
        return text;
    unsigned n = (bits + 7) / 8;
    text.reserve(2 * n);
    for (unsigned i = n; i-- > 0;) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}
