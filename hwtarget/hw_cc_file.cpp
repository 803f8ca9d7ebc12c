// The command converter's OMF text files: csave writes blocks of its
// memories as _DATA records, cload (hw_cc_load) writes _DATA and
// _BLOCKDATA records back.
//
//   csave [dev] y:0..$3f seq [-a/-o/-c]      cload [dev_list] seq
//
// Records name the memories "p", "x" and "y" (lower case only).  A load
// reads and checks the whole file before its first write, so a bad file
// writes nothing.  A save builds the whole text first and replaces the
// file only when every read succeeded; an append replaces the old "_END"
// record and what follows it, or adds at the end of a file without one.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "commands/objfile/obj_replace.h"
#include "commands/objfile/omf_reader.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_cc.h"
#include "hwtarget/hw_dispatch.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

constexpr size_t path_size = 256;
constexpr uint64_t append_limit = 64u << 20; // an old file read for an append
constexpr int read_chunk = 1024;             // words read per request by csave
constexpr uint32_t write_chunk = 4096;       // words written per request by cload

const char *const record_names[] = {"p", "x", "y"};

// ---- csave

// The old file of an append: where the new records start (the first
// "_end" token, any case, or the end of the file) and the address after
// that token when it is hexadecimal.
struct append_point {
    size_t at;
    bool known;
    uint32_t start;
};

append_point find_end_record(const std::string &text) {
    append_point ap = {text.size(), false, 0};
    size_t i = 0, n = text.size();
    bool after_end = false;
    while (i < n) {
        while (i < n && isspace(static_cast<unsigned char>(text[i])))
            i++;
        if (i == n) break;
        size_t from = i;
        while (i < n && !isspace(static_cast<unsigned char>(text[i])) && i - from < omf_token_max)
            i++;
        std::string tok = text.substr(from, i - from);
        if (after_end) {
            uint32_t v = 0;
            if (omf_parse_hex(tok.c_str(), &v)) {
                ap.known = true;
                ap.start = v;
            }
            return ap;
        }
        if (strcasecmp(tok.c_str(), "_end") == 0) {
            ap.at = from;
            after_end = true;
        }
    }
    return ap;
}

int csave_run(const char *) {
    int d = cur_dev_state->dev_num;
    const tok_value &blk = cmd_tok->values[2];
    uint32_t space = uint32_t(blk.space);
    uint32_t start = blk.first & 0xFFFF, end = blk.second & 0xFFFF;
    int option = cmd_tok->count >= 4 ? int(cmd_tok->values[4].first) + 1 : 0;
    char path[path_size];
    dbg_path_join(cur_dev_state->work_dir, tok_typed(3), ".lod", path);
    char line[path_size + 32];
    snprintf(line, sizeof line, "Output file:%s", path);
    gui_echo_line(line);
    gui_screen_repaint();
    int mode = cmd_ask_overwrite(path, option);
    if (mode < 0) return 0;
    dev_make_current(d);

    std::string text;
    append_point ap = {0, false, 0};
    if (mode == 1) {
        std::vector<uint8_t> old;
        if (obj_read_whole_file(path, &old, append_limit) != 0) {
            gui_report_error("Error opening file");
            return -1;
        }
        text.assign(old.begin(), old.end());
        ap = find_end_record(text);
        text.resize(ap.at);
    }

    // One block: the words from start to end (16-bit addresses, wrapping).
    uint32_t count = ((end - start) & 0xFFFF) + 1;
    char buf[64];
    snprintf(buf, sizeof buf, "\n_DATA %s %lx\n", record_names[space], (unsigned long)start);
    text += buf;
    uint32_t words[read_chunk];
    for (uint32_t done = 0; done < count;) {
        uint32_t a = (start + done) & 0xFFFF;
        uint32_t n = count - done;
        if (n > uint32_t(read_chunk)) n = read_chunk;
        if (n > 0x10000 - a) n = 0x10000 - a;
        if (hw_cc_read_words(d, space, a, int(n), words) != hw_result_ok) {
            gui_report_error("Error reading Command Converter memory");
            return -1;
        }
        if (a == 0 && done > 0) {
            // The block wrapped past the top of the space: a new record.
            snprintf(buf, sizeof buf, "\n_DATA %s 0\n", record_names[space]);
            text += buf;
        }
        for (uint32_t i = 0; i < n; i++) {
            snprintf(buf, sizeof buf, " %lx", (unsigned long)words[i]);
            text += buf;
            if (((a + i) & 7) == 7) text += "\n";
        }
        done += n;
    }
    if (ap.known)
        snprintf(buf, sizeof buf, "\n_END %lx \n", (unsigned long)(ap.start & 0xFFFF));
    else
        snprintf(buf, sizeof buf, "\n_END \n");
    text += buf;

    int r = obj_replace_file(path, std::vector<uint8_t>(text.begin(), text.end()));
    if (r == -1) {
        gui_report_error("Error opening file");
        return -1;
    }
    if (r == -2) {
        char msg[path_size + 96];
        snprintf(msg, sizeof msg, "Error writing file:%s (%s)", path, strerror(errno));
        gui_report_error(msg);
        return -1;
    }
    return 0;
}

// ---- cload

// One write of a checked file: a run of words, or a fill.
struct cc_record {
    uint32_t space, address;
    bool fill;
    uint32_t count, value;
    std::vector<uint32_t> words;
};

int space_of(const char *name) {
    for (int s = 0; s < 3; s++)
        if (strcmp(name, record_names[s]) == 0) return s;
    return -1;
}

bool is_keyword(const omf_lexer &lx) {
    return lx.tok[0] == '_';
}

// A hexadecimal field of at most `max`.
bool hex_field(omf_lexer *lx, uint32_t max, uint32_t *value) {
    return omf_next_token(lx) && omf_parse_hex(lx->tok, value) && *value <= max;
}

// Reads and checks the whole file: 1 with its records, 0 when it is no
// valid converter file.
int plan_file(FILE *f, std::vector<cc_record> *records) {
    omf_lexer lx = {};
    lx.f = f;
    if (!omf_next_token(&lx) || !is_keyword(lx)) return 0;
    bool have = true;
    while (have) {
        if (!is_keyword(lx)) return 0;
        int kind = lod_lookup_keyword(lx.tok + 1, omf_keywords, 6);
        cc_record r = {};
        switch (kind) {
        case omf_blockdata: {
            if (!omf_next_token(&lx)) return 0;
            int s = space_of(lx.tok);
            if (s < 0) return 0;
            r.space = uint32_t(s);
            r.fill = true;
            if (!hex_field(&lx, 0xFFFF, &r.address) ||
                !hex_field(&lx, 0x10000 - r.address, &r.count) || !hex_field(&lx, 0xFFFFFF, &r.value))
                return 0;
            records->push_back(r);
            have = omf_next_token(&lx);
            break;
        }
        case omf_data: {
            if (!omf_next_token(&lx)) return 0;
            int s = space_of(lx.tok);
            if (s < 0) return 0;
            r.space = uint32_t(s);
            if (!hex_field(&lx, 0xFFFF, &r.address)) return 0;
            while ((have = omf_next_token(&lx)) && !is_keyword(lx)) {
                uint32_t v = 0;
                if (!omf_parse_hex(lx.tok, &v) || v > 0xFFFFFF ||
                    r.address + r.words.size() >= 0x10000)
                    return 0;
                r.words.push_back(v);
            }
            records->push_back(std::move(r));
            break;
        }
        case omf_end:
            // Its address, when one is given, is not used.
            have = omf_next_token(&lx);
            if (have && !is_keyword(lx)) have = omf_next_token(&lx);
            break;
        case omf_comment:
        case omf_start:
        case omf_symbol:
            while ((have = omf_next_token(&lx)) && !is_keyword(lx)) {
            }
            break;
        default:
            return 0;
        }
    }
    return 1;
}

int cload_run(const char *) {
    int d = cur_dev_state->dev_num;
    char path[path_size];
    dbg_path_find(tok_typed(2), ".lod", path);
    char line[path_size + 32];
    snprintf(line, sizeof line, "Loading file:%s", path);
    gui_echo_line(line);
    gui_screen_repaint();
    int r = hw_cc_load(d, path);
    if (r == 0) gui_report_error("Error reading input file");
    return r == 1 ? 0 : -1;
}

const cmd_action csave_action = {.run = csave_run, .flags = 0};
const cmd_action cload_action = {.run = cload_run, .flags = 0};

} // namespace

int hw_cc_load(int device, const char *path) {
    FILE *f = fopen(path, "r");
    if (!f) return 0;
    std::vector<cc_record> records;
    int ok = plan_file(f, &records);
    fclose(f);
    if (!ok) return 0;
    for (const cc_record &r : records) {
        int res = hw_result_ok;
        if (r.fill) {
            res = hw_cc_fill_words(device, r.space, r.address, int(r.count), r.value);
        } else {
            for (size_t done = 0; done < r.words.size() && res == hw_result_ok;) {
                size_t n = r.words.size() - done;
                if (n > write_chunk) n = write_chunk;
                res = hw_cc_write_words(device, r.space, r.address + uint32_t(done), int(n),
                                        r.words.data() + done);
                done += n;
            }
        }
        if (res != hw_result_ok) {
            gui_report_error("Error writing command converter memory");
            return -1;
        }
    }
    return 1;
}

const cmd_action *hw_csave_parse() {
    if (!cmd_arg_cc_block(2) || !cmd_arg_word(3)) return nullptr;
    if (cmd_expect_end(4)) return &csave_action;
    return cmd_arg_file_mode(4) && cmd_expect_end(5) ? &csave_action : nullptr;
}

const cmd_action *hw_cload_parse() {
    return cmd_arg_word(2) && cmd_expect_end(3) ? &cload_action : nullptr;
}
