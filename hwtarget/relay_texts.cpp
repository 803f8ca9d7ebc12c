// Texts of the Relay's status codes, core modes and core types.
#include <stdio.h>

#include "hwtarget/relay_codes.h"

namespace {

// Turns status codes, core modes and core type numbers into text for display. Known values give
// constant strings from the tables; anything else is formatted into a static buffer, one per
// function, so such a text lasts until the same function next meets an unknown value. Statuses and
// modes are found by position, so their rows must stay in numeric order, and a new status needs
// its text added here or its entry would be a null pointer. Core types are searched by id.
constexpr const char *status_texts[relay_status_count] = {
    "Ok",                                            //  0
    "Unimplemented",                                 //  1
    "Network timeout",                               //  2
    "Network fault",                                 //  3
    "Cable disconnected",                            //  4
    "Core not responding",                           //  5
    "Invalid parameter",                             //  6
    "Invalid handle",                                //  7
    "Library not found",                             //  8
    "Core not in debug",                             //  9
    "Connection refused",                            // 10
    "Maximum number of Command Converters reached",  // 11
    "API below minimum version",                     // 12
    "Relay below minimum version",                   // 13
    "Invalid sequence number",                       // 14
    "Download invalid length",                       // 15
    "Download invalid checksum",                     // 16
    "Download invalid romimage",                     // 17
    "CC communications timeout",                     // 18
    "CC communications fault",                       // 19
    "RTD buffer full",                               // 20
    "Internal failure",                              // 21
    "Data overflow",                                 // 22
    "CC not present",                                // 23
    "CC driver failure",                             // 24
    "USB open failure",                              // 25
    "USB not configured",                            // 26
    "USB transfer failure",                          // 27
    "USB receive wait failure",                      // 28
    "USB receive reply failure",                     // 29
    "USB transmit setup failure",                    // 30
    "USB transmit command failure",                  // 31
    "USB download setup failure",                    // 32
    "USB download checksum failure",                 // 33
    "USB download data failure",                     // 34
    "USB download wait failure",                     // 35
    "USB restart failure",                           // 36
};

constexpr const char *mode_texts[] = {
    "Debug Mode ", "Execute Mode ", "Sleep Mode ", "Wait Mode ", "Undefined Mode ",
};
// Ties the table to the modes: relay_mode_text indexes it with anything up to
// relay_mode_undefined, so a mode added without a text stops the build.
static_assert(sizeof mode_texts / sizeof mode_texts[0] == relay_mode_undefined + 1);

// Display names of the core types a chain list may name (ids 0 to 28);
// ids without a row read as unknown.  0 is a chain member that is not a
// core.
struct core_type_row {
    uint32_t id;
    const char *name;
};
constexpr uint32_t core_type_last = 28;
constexpr core_type_row core_types[] = {
    {.id = 0,  .name = "Not a core"},
    {.id = 1,  .name = "CEDCORE"},
    {.id = 2,  .name = "DOGCORE"},
    {.id = 10, .name = "Tansy Synchronization Object"},
    {.id = 11, .name = "Tansy DOGCORE"},
    {.id = 12, .name = "Tansy Nettle"},
};

} // namespace

// The longest fallback has 21 characters of text, 8 hex digits and the terminator, 30 bytes in
// all, which the buffer holds.
const char *relay_error_text(relay_status code)
{
    if (code < relay_status_count) return status_texts[code];
    static char text[32];
    snprintf(text, sizeof text, "Invalid error code 0x%X", code);
    return text;
}

// The mode texts end in a space, but the fallback does not, so callers joining strings should
// expect both forms.
const char *relay_mode_text(relay_core_mode mode)
{
    if (mode <= relay_mode_undefined) return mode_texts[mode];
    static char text[32];
    snprintf(text, sizeof text, "Invalid mode 0x%X", mode);
    return text;
}

// Ids 3 to 9 and 13 to 28 pass the range test but match no row, so they get the same fallback as
// 29. The number is printed signed, so 0xFFFFFFFF shows as -1.
const char *relay_core_type_text(uint32_t id)
{
    if (id <= core_type_last)
        for (const core_type_row &row : core_types)
            if (row.id == id) return row.name;
    static char text[40];
    snprintf(text, sizeof text, "Unknown core type %d", int(id));
    return text;
}
