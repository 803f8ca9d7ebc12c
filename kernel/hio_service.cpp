// The host-I/O service: entry routines found in the loaded program, the
// halts at `__send` and `__receive` that copy words between target memory
// and the device's buffers, and the request protocol that runs one step
// per halt (see kernel/hio.h for the requests).
//
// Status reply: receive buffer = {result, mapped errno}, count 2, ready.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "kernel/dexp.h"
#include "kernel/dexp_link.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/hio.h"
#include "kernel/mem_store.h"

// The memory space of C data (the C debugger's).
int cdb_data_space();

namespace {

// The first word of a sent request is compared with these values as it stands, so their order from
// 0 to 7 is part of the protocol with the target program: a first word of 2 is a read. Reordering
// or inserting an entry would change what existing programs ask for.
enum hio_op { op_open, op_close, op_read, op_write, op_lseek, op_remove, op_rename, op_access };
// What the next halt is expected to bring, kept in the device's hio_state between halts. A request
// that needs more than its first message parks here until the name or data arrives; a read parks
// until its data has been fetched.
enum hio_wait {
    wait_none,
    wait_open_name,
    wait_read_fetch,
    wait_write_data,
    wait_remove_name,
    wait_rename_old,
    wait_rename_new,
    wait_access_name,
};

hio_state &hio() {
    return cur_dev_debug->hio;
}

uint32_t core_id() {
    return cur_dev_type ? cur_dev_type->core_id : 0;
}

// Failure is reported and then looks like a register holding 0, so callers can't tell the two
// apart. Only the first of the three words read is used.
uint32_t read_reg(const char *name) {
    int g, r;
    uint32_t v[3] = {};
    if (!dev_reg_find(dev_working(), name, &g, &r) || !dev_reg_read(dev_working(), g, r, v)) {
        gui_report_error("Error reading register");
        return 0;
    }
    return v[0];
}

// Space 3 is replaced by 2 and other values pass unchanged. The argument words and the message
// buffers both go through this mapping, so they are sought in the same space.
int32_t data_space() {
    int32_t s = cdb_data_space();
    return s == 3 ? 2 : s;
}

// Reads the word `back` places below the address held in `reg`: with the register at 0x100 and
// back 2, the word at 0xfe.
uint32_t stack_word(const char *reg, uint32_t back) {
    uint32_t w[2] = {};
    if (!dev_mem_read(dev_working(), data_space(), read_reg(reg) - back, w)) {
        gui_report_error("Error reading memory");
        return 0;
    }
    return w[0];
}

// Overwrites the first two words of the receive buffer, so it must not run while read data is
// still waiting there. That is why do_read puts its status aside.
void status_reply(int32_t result, int32_t error) {
    hio_buffer &r = hio().recv;
    if (r.capacity < 2 && !hio_buf_grow(&r, 2))
        return; // nothing can be answered; the program waits for its reply
    r.data[0] = uint32_t(result);
    r.data[1] = uint32_t(error);
    r.count = 2;
    r.ready = 1;
}

// Takes the error from errno when the result is negative, so nothing that may change errno can
// come between the host call and this one.
void status_of(long result) {
    status_reply(int32_t(result), hio_map_errno(result < 0 ? errno : 0));
}

// The sent words as a host string (low byte of each, up to a zero).
char *sent_name() {
    hio_buffer &s = hio().send;
    auto *name = static_cast<char *>(dsp_alloc(size_t(s.count) + 1, 1));
    if (!name) return nullptr;
    hio_words_to_chars(s.data, s.count, reinterpret_cast<unsigned char *>(name));
    name[s.count] = 0;
    return name;
}

// Descriptors outside the flag table count as binary, so they move hio_word_bytes bytes per word
// instead of one.
bool text_mode(int fd) {
    return fd >= 0 && fd < hio_text_flags && hio().text_mode[fd];
}

// A scratch byte buffer for one transfer.
unsigned char *scratch(long n) {
    return static_cast<unsigned char *>(dsp_alloc(size_t(n > 0 ? n : 1), 0));
}

// Answers in two parts. The data goes into the receive buffer now, while the result and mapped
// error wait in arg1 and arg2 until the program has fetched the data. A failed read takes the same
// path with an empty data part, so the program sees the same sequence of replies either way.
void do_read(int fd, uint32_t count) {
    hio_state &h = hio();
    long result = -1;
    int err = 0;
    h.recv.count = 0;
    int bpw = text_mode(fd) ? 1 : hio_word_bytes;
    if (fd < 0 || fd >= hio_desc_max) {
        // The limit is tested on the unsigned count before the cast, so a huge count can't turn
        // into a negative size.
        err = EBADF;
    } else if (count > uint32_t(hio_buffer_limit) || !hio_buf_grow(&h.recv, int32_t(count))) {
        err = ENOMEM;
    } else if (unsigned char *buf = scratch(long(count) * bpw)) {
        errno = 0;
        result = hio_read(fd, buf, long(count) * bpw);
        // Saved at once, because the conversion and dsp_free below may change errno.
        err = errno;
        if (result > 0) {
            if (bpw == 1) {
                hio_chars_to_words(buf, int32_t(result), h.recv.data);
            } else {
                // The program counts in words: with 2 bytes per word, a request for 10 words asks
                // for 20 bytes, and 12 bytes read become a result of 6.
                result /= bpw;
                hio_bytes_to_words(buf, int32_t(result), h.recv.data);
            }
            h.recv.count = int32_t(result);
        }
        dsp_free(buf);
    } else {
        err = ENOMEM;
    }
    h.recv.ready = 1;
    h.arg1 = uint32_t(result);
    h.arg2 = uint32_t(hio_map_errno(result < 0 ? err : 0));
    h.state = wait_read_fetch;
}

// Runs at the second message of a write, when the send buffer holds the data and no longer the
// request. The descriptor and count come from the first message.
void do_write(int fd, uint32_t count) {
    hio_buffer &s = hio().send;
    if (count > uint32_t(s.count)) count = uint32_t(s.count); // never beyond what was sent
    if (fd < 0 || fd >= hio_desc_max) {
        status_reply(-1, hio_map_errno(EBADF));
        return;
    }
    int bpw = text_mode(fd) ? 1 : hio_word_bytes;
    unsigned char *buf = scratch(long(count) * bpw);
    if (!buf) {
        status_reply(-1, hio_map_errno(ENOMEM));
        return;
    }
    if (bpw == 1)
        hio_words_to_chars(s.data, int32_t(count), buf);
    else
        hio_words_to_bytes(s.data, int32_t(count), buf);
    errno = 0;
    long result = hio_write(fd, buf, long(count) * bpw);
    int err = errno;
    dsp_free(buf);
    // Only positive results are scaled. Dividing -1 by the word size would give 0 and turn a
    // failure into an empty write.
    if (result > 0 && bpw > 1) result /= bpw;
    // dsp_free may have changed errno, and status_of reads it.
    errno = err;
    status_of(result);
}

// Binary files are positioned in words: with 3 bytes per word, offset 10 seeks to byte 30, and the
// resulting 30 is answered as 10. Text files use the offset and result unscaled.
void do_lseek(int fd, uint32_t offset, uint32_t whence) {
    whence &= 3;
    // Offsets are signed. For types with this flag, bit 15 is the sign, so 0xfffe means -2.
    long off = long(int32_t(offset));
    if ((dev_type_flags_of(cur_dev_type) & 0x10000000) && (offset & 0x8000))
        off = long(int16_t(offset & 0xffff));
    if (fd < 0 || fd >= hio_desc_max || whence == 3) {
        status_reply(-1, hio_map_errno(fd < 0 || fd >= hio_desc_max ? EBADF : EINVAL));
        return;
    }
    errno = 0;
    long result;
    if (text_mode(fd)) {
        result = hio_lseek(fd, off, int(whence));
    } else {
        result = hio_lseek(fd, off * hio_word_bytes, int(whence));
        if (result > 0) result /= hio_word_bytes;
    }
    status_of(result);
}

// Handles the first message of a request. Close, read and lseek carry all they need and run at
// once; the others keep their arguments and wait for a second message. An unknown code is answered
// with EINVAL, an empty message not at all.
void take_request() {
    hio_state &h = hio();
    hio_buffer &s = h.send;
    s.ready = 0;
    // Words that were not sent read as 0, which keeps a short request from picking up leftovers of
    // an earlier message.
    auto arg = [&](int i) { return i < s.count ? s.data[i] : 0u; };
    if (s.count < 1) return;
    switch (s.data[0]) {
    case op_open:
        h.arg1 = arg(1);
        h.state = wait_open_name;
        break;
    case op_close: {
        errno = 0;
        long r = hio_close(int(int32_t(arg(1))));
        status_of(r);
        break;
    }
    case op_read:
        do_read(int(int32_t(arg(1))), arg(2));
        break;
    case op_write:
        h.arg1 = arg(1);
        h.arg2 = arg(2);
        h.state = wait_write_data;
        break;
    case op_lseek:
        do_lseek(int(int32_t(arg(1))), arg(2), arg(3));
        break;
    case op_remove:
        h.state = wait_remove_name;
        break;
    case op_rename:
        h.state = wait_rename_old;
        break;
    case op_access:
        h.arg1 = arg(1);
        h.state = wait_access_name;
        break;
    default:
        status_reply(-1, hio_map_errno(EINVAL));
        break;
    }
}

// A step that waits for a sent name: the name, or null after answering
// that it could not be kept.
char *take_name() {
    hio().send.ready = 0;
    char *name = sent_name();
    if (!name) {
        status_reply(-1, hio_map_errno(ENOMEM));
        hio().state = wait_none;
    }
    return name;
}

} // namespace

// Advances the request by at most one stage per halt. A file name, for example, takes two sends:
// {0, flags} stores the flags and waits, then the name opens the file and the status is placed for
// the next receive.
int hio_protocol_step() {
    hio_state &h = hio();
    bool sent = h.send.ready != 0;
    switch (h.state) {
    case wait_none:
        if (sent) take_request();
        return 1;
    case wait_read_fetch:
        // hio_service clears recv.ready once the data has been copied out, so only then may the
        // status take over the buffer.
        if (!h.recv.ready) {
            status_reply(int32_t(h.arg1), int32_t(h.arg2));
            h.state = wait_none;
        }
        return 1;
    default:
        break;
    }
    if (!sent) return 1;
    if (h.state == wait_write_data) {
        h.send.ready = 0;
        h.state = wait_none;
        do_write(int(int32_t(h.arg1)), h.arg2);
        return 1;
    }
    char *name = take_name();
    if (!name) return 1;
    // The state is cleared before the work, so each request ends idle unless its case sets a new
    // wait, as the first name of a rename does.
    int state = h.state;
    h.state = wait_none;
    errno = 0;
    switch (state) {
    case wait_open_name: {
        int fd = hio_open(name, hio_open_flags(h.arg1), 0666);
        // Set at every successful open within the table, since the host reuses descriptor numbers
        // and an old flag would otherwise remain. Bit 0x20 selects binary.
        if (fd >= 0 && fd < hio_text_flags) h.text_mode[fd] = (h.arg1 & 0x20) ? 0 : 1;
        status_of(fd);
        break;
    }
    case wait_remove_name:
        status_of(remove(name));
        break;
    case wait_rename_old:
        // A rename abandoned before its second name leaves the first one here.
        dsp_free(h.name1);
        h.name1 = name;
        // Ownership has passed to name1, so the common release at the end must not free it.
        name = nullptr;
        h.state = wait_rename_new;
        break;
    case wait_rename_new:
        status_of(rename(h.name1 ? h.name1 : "", name));
        dsp_free(h.name1);
        h.name1 = nullptr;
        break;
    case wait_access_name:
        status_of(access(name, hio_access_mode(h.arg1)));
        break;
    default:
        break;
    }
    dsp_free(name);
    return 1;
}

// Where the argument lies depends on the core: in a register, or one word below a stack register.
// For 713 the value is the character to print, not an address.
uint32_t hio_arg_address() {
    switch (core_id()) {
    case 710:
        return read_reg("d0.l");
    case 715:
        return read_reg("r0");
    case 709:
        return stack_word("r6", 1);
    case 711:
        return stack_word("r2", 1);
    case 713:
        return read_reg("y0");
    default:
        return read_reg("a1");
    }
}

uint32_t hio_arg_count() {
    switch (core_id()) {
    case 710:
    case 715:
        return read_reg("d1.l");
    case 709:
        return stack_word("r6", 2);
    case 711:
        return stack_word("r2", 2);
    // This core moves one character per halt, and hio_service finishes it without asking for a
    // count.
    case 713:
        return 0;
    default:
        return read_reg("b1");
    }
}

// An entry of 0 means not found. A missing symbol also clears `enabled`, which is not set again
// here.
void hio_find_entries() {
    hio_state &h = hio();
    h.send_entry = h.recv_entry = 0;
    uint32_t id = core_id();
    const char *send = "__send", *recv = "__receive";
    if (id == 713) {
        send = "putchar";
        recv = "_ARTREAD";
    } else if (id == 715) {
        dexp_value v{};
        // One lookup decides the spelling of both names, so the pair always comes from the same
        // naming scheme.
        bool f_names = coff_lookup_symbol("F__send", &v) != 0;
        send = f_names ? "F__send" : "___send";
        recv = f_names ? "F__receive" : "___receive";
    }
    dexp_value v{};
    if (coff_lookup_symbol(send, &v))
        h.send_entry = v.addr;
    else
        h.enabled = 0;
    v = {};
    if (coff_lookup_symbol(recv, &v))
        h.recv_entry = v.addr + (id == 713 ? 3 : 0);
    else
        h.enabled = 0;
    switch (id) {
    case 709:
    case 712:
        hio_word_bytes = 3;
        break;
    case 710:
        hio_word_bytes = 4;
        break;
    case 711:
    case 713:
    case 714:
        hio_word_bytes = 2;
        break;
    case 715:
        hio_word_bytes = 1;
        break;
    default:
        break;
    }
}

// Returns 0 when the halt is not at an entry, 1 when it was handled, and -1 after a reported
// memory failure. A read takes three halts: a send with the request, a receive for the data, and a
// receive for the status.
int hio_service() {
    if (!cur_dev_debug || !cur_dev_state) return 0;
    hio_state &h = hio();
    uint32_t pc = cur_dev_state->pc;
    // The test for nonzero keeps a program counter of 0 from matching an entry that was not found.
    bool at_send = h.send_entry && h.send_entry == pc;
    bool at_recv = h.recv_entry && h.recv_entry == pc;
    if (!at_send && !at_recv) return 0; // the common case: not at an entry
    int32_t space = data_space();
    if (at_send) {
        if (core_id() == 713) {
            unsigned char c = static_cast<unsigned char>(hio_arg_address());
            hio_write(1, &c, 1);
            return 1;
        }
        uint32_t addr = hio_arg_address();
        uint32_t n = hio_arg_count();
        if (n > uint32_t(hio_buffer_limit) || !hio_buf_grow(&h.send, int32_t(n))) {
            // Too much to keep: the request is refused with a status.
            h.send.ready = 0;
            h.state = wait_none;
            status_reply(-1, hio_map_errno(ENOMEM));
            return 1;
        }
        h.send.count = int32_t(n);
        for (uint32_t i = 0; i < n; i++) {
            uint32_t w[2] = {};
            if (!dev_mem_read(dev_working(), space, addr + i, w)) {
                gui_report_error("Error reading memory");
                return -1;
            }
            h.send.data[i] = w[0];
        }
        // Set only after the whole message is copied, so a failed memory read does not present a
        // partial one to the protocol.
        h.send.ready = 1;
    } else {
        if (core_id() == 713) {
            unsigned char c = 0;
            hio_read(0, &c, 1);
            uint32_t w[2] = {c, 0};
            dev_mem_write(dev_working(), 1, 0xf001, w);
            return 1;
        }
        uint32_t addr = hio_arg_address();
        // The length comes from the prepared reply; the program's own count is not consulted.
        for (int32_t i = 0; i < h.recv.count; i++) {
            uint32_t w[2] = {h.recv.data[i], 0};
            if (!dev_mem_write(dev_working(), space, addr + uint32_t(i), w)) {
                gui_report_error("Error writing memory");
                return -1;
            }
        }
        h.recv.ready = 0;
    }
    hio_protocol_step();
    return 1;
}
