// The output channels of the Verilog file system tasks and the writer of
// values in binary and hexadecimal.  A multichannel descriptor selects
// channel i with bit i; channel 0 is standard output, which every model
// reset stores there, and $fclose leaves it alone.
#include "verilog/vrt_file.h"
#include "verilog/vrt_services.h"
#include "verilog/vrt_task.h"

FILE *vrt_channels[vrt_channel_count];

uint32_t vrt_open_channel(const char *path) {
    int ch = 0;
    while (ch < vrt_channel_count && vrt_channels[ch])
        ch++;
    if (ch == vrt_channel_count) return 0;
    FILE *f = vrt_open_file(path, "w");
    if (!f) return 0;
    setvbuf(f, nullptr, _IOLBF, 512);
    vrt_channels[ch] = f;
    return 1u << ch;
}

uint32_t vrt_fopen(const uint32_t *name_words, int count, int width) {
    return vrt_open_channel(vrt_string_to_name(name_words, count, width));
}

void vrt_fclose(uint32_t descriptor) {
    for (int ch = 1; ch < vrt_channel_count; ch++) {
        if (!(descriptor >> ch & 1) || !vrt_channels[ch]) continue;
        if (vrt_channels[ch] != stdout && vrt_channels[ch] != stderr) fclose(vrt_channels[ch]);
        vrt_channels[ch] = nullptr;
    }
}

void vrt_warn_channel(const char *file, int line, int channel) {
    vrt_report(stdout, "\"%s\", %d: Warning: Channel %d not open.\n", file, line, channel);
}

void vrt_write_value(FILE *stream, const uint32_t *words, int radix, int suppress, int width) {
    if (!stream) return;
    if ((radix != 2 && radix != 16) || !words || width <= 0) {
        fputc('0', stream);
        return;
    }
    int step = radix == 2 ? 1 : 4;
    int digits = (width + step - 1) / step;
    bool leading = suppress != 0;
    for (int d = digits - 1; d >= 0; d--) {
        unsigned v = 0;
        for (int b = step - 1; b >= 0; b--) {
            int bit = d * step + b;
            if (bit < width)
                v = v << 1 | (words[bit / 32] >> (bit % 32) & 1);
            else
                v <<= 1;
        }
        if (leading && v == 0 && d > 0) continue;
        leading = false;
        fputc("0123456789abcdef"[v], stream);
    }
}
