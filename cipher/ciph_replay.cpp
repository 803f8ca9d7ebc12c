// Steady edges of the cipher model: records of the words an edge started
// from and the words it changed, replayed while an edge of the same kind
// starts from the same words (cipher/ciph_replay.h).
//
// A record holds the whole instance and the model's part of the bus record
// (blocks D, B, A as the `enc` state holds them, then C) as the edge found
// them, and the
// words the edge changed with their new values.  Three words take part
// apart: the time (the record keeps how far the edge moved it), the
// operation timer's count B[107] and the value of its pending pair A[165]
// (both may stand at an offset from the record, see counts_agree).
//
// Each instance (told by its block B) has one record for each kind of edge
// it runs, a kind being its place in the DSP cycle (time modulo 100) and
// its distance; a small table of instances is kept, the least recently
// used giving way.  A record whose edge keeps changing is made again less
// and less often, so that a busy bus pays little for the copies.
#include "cipher/ciph_replay.h"

#include <cstring>

#include "cipher/ciph_instance.h"
#include "cipher/ciph_signals.h"

int ciph_replay_enabled = 1;
uint64_t ciph_replay_count;

namespace {

// The snapshot keeps the blocks in the order of the `enc` state (D, B, A),
// then C.
constexpr int off_d = ciph_state_d;
constexpr int off_b = ciph_state_b;
constexpr int off_a = ciph_state_a;
constexpr int off_c = ciph_state_words;
constexpr int snap_words = off_c + ciph_c_words;

constexpr int w_count = 107;      // ciph_busy_count, bits 0-9
constexpr int w_busy = 146;       // ciph_busy
constexpr int a_count_next = 165; // value of the pair that steps the count

constexpr int kinds = 4;     // records per instance
constexpr int instances = 8; // instances kept
constexpr uint32_t max_backoff = 6;

} // namespace

struct ciph_replay_record {
    uint32_t key; // (time % 100) << 8 | distance; 0 for none
    uint32_t pre[snap_words];
    // The words the edge changed, by their place in `pre`: those of the
    // instance (D, B, A) first, then those of C.
    uint16_t diff_at[snap_words];
    uint32_t diff_value[snap_words];
    int diff_state; // entries of the instance
    int diff_all;   // all entries
    uint32_t time_step, count_post, next_post;
    uint32_t streak;   // records made in a row without a replay between
    uint32_t cooldown; // edges to run before the next record
};

namespace {

struct instance_records {
    const uint32_t *owner; // block B
    uint64_t used;
    int victim;
    ciph_replay_record rec[kinds];
};

instance_records cache[instances];
uint64_t use_clock;
instance_records *last_used;

instance_records &records_of(const uint32_t *B) {
    if (last_used && last_used->owner == B) return *last_used;
    instance_records *lru = &cache[0];
    for (instance_records &c : cache) {
        if (c.owner == B) {
            c.used = ++use_clock;
            last_used = &c;
            return c;
        }
        if (c.used < lru->used) lru = &c;
    }
    lru->owner = B;
    lru->used = ++use_clock;
    lru->victim = 0;
    for (ciph_replay_record &r : lru->rec)
        r.key = 0;
    last_used = lru;
    return *lru;
}

bool same_words(const ciph_replay_record &r, uint32_t *A, uint32_t *B, const uint32_t *C,
                uint32_t *D) {
    const uint32_t *p = r.pre;
    constexpr size_t w = sizeof(uint32_t);
    if (B == D + ciph_state_b && A == D + ciph_state_a) {
        // One instance array, as in the `enc` state: compared at once with
        // the three words apart set to the record's for the comparison.
        uint32_t time = B[ciph_b_time], count = B[w_count], next = A[a_count_next];
        B[ciph_b_time] = p[off_b + ciph_b_time];
        B[w_count] = p[off_b + w_count];
        A[a_count_next] = p[off_a + a_count_next];
        bool same = !memcmp(D, p, ciph_state_words * w);
        B[ciph_b_time] = time;
        B[w_count] = count;
        A[a_count_next] = next;
        return same && !memcmp(C, p + off_c, ciph_c_words * w);
    }
    return !memcmp(A, p + off_a, a_count_next * w) &&
           !memcmp(A + a_count_next + 1, p + off_a + a_count_next + 1,
                   (ciph_a_words - a_count_next - 1) * w) &&
           !memcmp(B + 1, p + off_b + 1, (w_count - 1) * w) &&
           !memcmp(B + w_count + 1, p + off_b + w_count + 1, (ciph_b_words - w_count - 1) * w) &&
           !memcmp(C, p + off_c, ciph_c_words * w) && !memcmp(D, p + off_d, ciph_d_words * w);
}

// A count at which the timer does nothing but step, in this edge and, at
// its second slot, one count later.
bool plain_count(uint32_t c) {
    return c < 1022 && (c < 555 || c > 557);
}

// The count and its pending value either stand where the record found
// them, or both at one offset while the timer steps (busy, reset pin low:
// block 10 then only adds one to the count, and nothing else reads it).
bool counts_agree(const ciph_replay_record &r, const uint32_t *A, const uint32_t *B,
                  const uint32_t *C, uint32_t *offset) {
    uint32_t now = B[w_count], then = r.pre[off_b + w_count];
    uint32_t d = now - then;
    if (A[a_count_next] - r.pre[off_a + a_count_next] != d) return false;
    *offset = d;
    if (!d) return true;
    return (B[w_busy] & 1) && !(C[cc_reset] & 1) && plain_count(now) && plain_count(then);
}

// No operation can run in the edge: its call sites read globals.
bool recordable(const uint32_t *B) {
    uint32_t c = B[w_count] & 0x3ff;
    return c < 555 || c > 557;
}

// The block and word of a place in the snapshot.
uint32_t *word_at(int at, uint32_t *A, uint32_t *B, uint32_t *D) {
    if (at < off_b) return D + at;
    if (at < off_a) return B + (at - off_b);
    return A + (at - off_a);
}

void replay(const ciph_replay_record &r, uint32_t offset, uint32_t *A, uint32_t *B, uint32_t *C,
            uint32_t *D) {
    const uint16_t *at = r.diff_at;
    const uint32_t *value = r.diff_value;
    const int n_state = r.diff_state, n_all = r.diff_all;
    if (B == D + ciph_state_b && A == D + ciph_state_a) {
        // One instance array: the snapshot's places are its word numbers.
        uint32_t *s = D;
#pragma GCC unroll 4
        for (int i = 0; i < n_state; i++)
            s[at[i]] = value[i];
    } else {
        for (int i = 0; i < n_state; i++)
            *word_at(at[i], A, B, D) = value[i];
    }
    for (int i = n_state; i < n_all; i++)
        C[at[i] - off_c] = value[i];
    B[ciph_b_time] += r.time_step;
    B[w_count] = r.count_post + offset;
    A[a_count_next] = r.next_post + offset;
}

} // namespace

bool ciph_replay_edge(uint32_t target, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D,
                      ciph_replay_record **record) {
    *record = nullptr;
    if (!ciph_replay_enabled) return false;
    uint32_t t = B[ciph_b_time];
    uint32_t key = (t % 100) << 8 | (target - t);
    instance_records &ir = records_of(B);
    ciph_replay_record *r = nullptr;
    for (ciph_replay_record &c : ir.rec)
        if (c.key == key) r = &c;
    if (r) {
        uint32_t offset = 0;
        if (same_words(*r, A, B, C, D) && counts_agree(*r, A, B, C, &offset)) {
            replay(*r, offset, A, B, C, D);
            ciph_replay_count++;
            r->streak = 0;
            r->cooldown = 0;
            return true;
        }
        if (r->cooldown) {
            r->cooldown--;
            return false;
        }
        if (!recordable(B)) return false;
        if (r->streak < max_backoff) r->streak++;
        r->cooldown = (1u << r->streak) - 1;
    } else {
        if (!recordable(B)) return false;
        r = &ir.rec[ir.victim];
        ir.victim = (ir.victim + 1) % kinds;
        r->key = key;
        r->streak = 0;
        r->cooldown = 0;
    }
    memcpy(r->pre + off_a, A, ciph_a_words * sizeof(uint32_t));
    memcpy(r->pre + off_b, B, ciph_b_words * sizeof(uint32_t));
    memcpy(r->pre + off_c, C, ciph_c_words * sizeof(uint32_t));
    memcpy(r->pre + off_d, D, ciph_d_words * sizeof(uint32_t));
    *record = r;
    return false;
}

void ciph_replay_end(ciph_replay_record *r, const uint32_t *A, const uint32_t *B, const uint32_t *C,
                     const uint32_t *D) {
    // In the order of the snapshot: D, B, A, then C.
    const uint32_t *blocks[4] = {D, B, A, C};
    const int offs[4] = {off_d, off_b, off_a, off_c};
    const int sizes[4] = {ciph_d_words, ciph_b_words, ciph_a_words, ciph_c_words};
    int n = 0;
    for (int k = 0; k < 4; k++) {
        if (k == 3) r->diff_state = n;
        const uint32_t *now = blocks[k], *then = r->pre + offs[k];
        for (int i = 0; i < sizes[k]; i++) {
            if (now[i] == then[i]) continue;
            int at = offs[k] + i;
            if (at == off_b + ciph_b_time || at == off_b + w_count || at == off_a + a_count_next)
                continue;
            r->diff_at[n] = uint16_t(at);
            r->diff_value[n] = now[i];
            n++;
        }
    }
    r->diff_all = n;
    r->time_step = B[ciph_b_time] - r->pre[off_b + ciph_b_time];
    r->count_post = B[w_count];
    r->next_post = A[a_count_next];
}
