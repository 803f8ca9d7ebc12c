// Help texts that the serial port models share: the bit diagrams of the
// engine's control and status registers, and the I/O file topic, which
// is one text with the port's name put in (`bbp`, `sap`, `rsi`).
#pragma once

#include <array>
#include <cstddef>

// Register help lines: the title, then the bit names, high bit first.
inline constexpr const char *serial_help_cra[] = {
    "Control Register A.", "{P W W D D D D D P P P P P P P P}", "{S L L C C C C C M M M M M M M M}",
    "{R 1 0 4 3 2 1 0 7 6 5 4 3 2 1 0}", nullptr};
inline constexpr const char *serial_help_crc[] = {
    "Control Register C.", "{F F F F * * * * S C S S S S M S}", "{S S S S         H K C C C C O Y}",
    "{P R L L         F P K D D D D N}", "{    1 0         D   D 2 1 0    }", nullptr};
inline constexpr const char *serial_help_sr[] = {"Status Register.", "{R T R T R T I I}",
                                                 "{D D O U F F F F}", "{F E E E S S 1 0}", nullptr};
inline constexpr const char *serial_help_rx[] = {"Serial Receive Register.", nullptr};
inline constexpr const char *serial_help_tsr[] = {"Time Slot Register.", nullptr};
inline constexpr const char *serial_help_tx[] = {"Serial Transmit Register.", nullptr};
inline constexpr const char *serial_help_pcr_bits[] = {"{P * P P P P P P}", "{C   C C C C C C}",
                                                       "{7   5 4 3 2 1 0}"};

// The I/O file topic; "BBP" and "bbp" stand for the port's name.
inline constexpr const char *serial_topic_model[] = {
    "I/O file format for bbp0 bbp1 peripheral",
    "",
    "An input file holds the words the BBP receiver gets, one hexadecimal",
    "value per active time slot.  The word idle stands for an empty slot:",
    "RX reads 0 for it and for every later word until a value comes.",
    "",
    "Untimed input values are received back to back at the frame rate",
    "from the moment the receiver is enabled.  Timed input values carry a",
    "+time stamp or an absolute cycle count before each value.  A lower",
    "case t in place of a value prompts the user for it.",
    "",
    "An output file receives the words the BBP transmitter sends, one",
    "per active time slot, from the moment the transmitter is enabled;",
    "a timed output file adds the cycle count to each word.",
    "",
    "Examples:",
    "",
    "  4F30 FF16 C397 2082",
    "",
    "  (4401 4302 4111 3922)",
    "",
    "  +0 1233 +30 F1",
    "",
    "  (+0 411 +0 226 +0 236)#10",
    "",
    "  2000 6304 12000 9688",
};
constexpr size_t serial_topic_line_count = sizeof serial_topic_model / sizeof serial_topic_model[0];
constexpr size_t serial_topic_width = 72;

// The topic's text for one port: `upper` and `lower` are its three-letter
// name in capitals and in small letters.
struct serial_topic_text {
    char line[serial_topic_line_count][serial_topic_width];
};

constexpr serial_topic_text serial_topic_for(const char *upper, const char *lower) {
    serial_topic_text t{};
    for (size_t i = 0; i < serial_topic_line_count; i++) {
        const char *src = serial_topic_model[i];
        size_t n = 0;
        for (size_t k = 0; src[k] && n + 1 < serial_topic_width; k++) {
            const char *name = nullptr;
            if (src[k] == 'B' && src[k + 1] == 'B' && src[k + 2] == 'P') name = upper;
            if (src[k] == 'b' && src[k + 1] == 'b' && src[k + 2] == 'p') name = lower;
            if (name) {
                for (int j = 0; j < 3; j++)
                    t.line[i][n++] = name[j];
                k += 2;
            } else {
                t.line[i][n++] = src[k];
            }
        }
    }
    return t;
}

// The null-ended line list of a topic text held in static storage.
template <const serial_topic_text &text>
constexpr std::array<const char *, serial_topic_line_count + 1> serial_topic_lines() {
    std::array<const char *, serial_topic_line_count + 1> lines{};
    for (size_t i = 0; i < serial_topic_line_count; i++)
        lines[i] = text.line[i];
    lines[serial_topic_line_count] = nullptr;
    return lines;
}
