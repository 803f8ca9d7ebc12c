// The profile's arena and trees: chunk rules, the tree operations checked
// against std::multiset on seeded random operations with the height bound
// of a height-balanced tree, and the iteration, search and re-sorting
// rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "kernel/mem_store.h"
#include "profiler/prof_arena.h"
#include "profiler/prof_data.h"
#include "profiler/prof_trap.h"
#include "profiler/prof_tree.h"

namespace {

// A profile that holds nothing but its arena, current while a test runs.
struct ArenaProfile : ::testing::Test {
    // Owned by the fixture: SetUp allocates it, TearDown frees it, and prof_profile points to it
    // in between.
    prof_data *d = nullptr;
    void SetUp() override
    {
        d = static_cast<prof_data *>(dsp_alloc(sizeof(prof_data), 1));
        // The nominal chunk size matters to the out-of-memory test, which asks for more than 20000
        // bytes to force a new chunk.
        prof_arena_create(&d->arena, 20000);
        prof_profile = d;
    }
    void TearDown() override
    {
        // The order counts: the spare goes while the profile and its arena still exist, then the
        // chunks, and last the record that held the pointer to them.
        prof_tree_drop_spare();
        prof_arena_free(d->arena.first);
        dsp_free(d);
        prof_profile = nullptr;
    }
    // Address records as tree elements: ordered by (class, address).
    prof_loc *loc(int32_t cls, uint32_t addr, uint64_t tag = 0)
    {
        // Records come from the arena and are never freed one by one; they go with its chunks in
        // TearDown. The tag travels in `reads`, so that tests can tell records with equal
        // addresses apart.
        auto *l = static_cast<prof_loc *>(prof_arena_alloc(&d->arena, sizeof(prof_loc)));
        *l = prof_loc{.space_class = cls, .address = addr, .flags = 0, .reads = tag, .writes = 0};
        return l;
    }
};

// Heights are right and every node is balanced; returns the height.
int check_balance(const prof_node *n)
{
    // An empty subtree has height 0, so a leaf has height 1. The checks below do not stop the
    // recursion, and one run reports every node that is wrong.
    if (!n)
        return 0;
    int l = check_balance(n->left), r = check_balance(n->right);
    EXPECT_LE(std::abs(l - r), 1);
    EXPECT_EQ(n->height, std::max(l, r) + 1);
    return n->height;
}

TEST_F(ArenaProfile, ChunksTakeRequestsUpToTheirNominalSize)
{
    // A second arena with small chunks, apart from the fixture's. The test frees it itself at the
    // end.
    prof_arena a;
    prof_arena_create(&a, 64);
    // A new arena already holds two chunks, one for strings and then one for data, linked in that
    // order.
    EXPECT_EQ(a.chunk_count, 2);
    EXPECT_EQ(a.first, a.string_chunk);
    EXPECT_EQ(a.first->next, a.data_chunk);
    EXPECT_EQ(a.first->kind, chunk_string);

    void *p = prof_arena_alloc(&a, 5);  // rounded up to 8
    void *q = prof_arena_alloc(&a, 8);
    // The distance shows the rounding: the first request asked for 5 bytes but took 8. Both fit
    // into the 64 bytes of the first data chunk, so no chunk is added.
    EXPECT_EQ(static_cast<char *>(q) - static_cast<char *>(p), 8);
    EXPECT_EQ(a.chunk_count, 2);

    // Larger than the nominal size: a chunk of exactly its rounded size.
    prof_arena_alloc(&a, 100);
    EXPECT_EQ(a.chunk_count, 3);
    // 100 rounded up to a multiple of 8 is 104. The big chunk becomes the current data chunk and
    // the last of the list.
    EXPECT_EQ(a.data_chunk->size, 104u);
    EXPECT_EQ(a.last, a.data_chunk);
    // The next request opens another chunk of the nominal size.
    prof_arena_alloc(&a, 8);
    // The 104-byte chunk was filled by its one request, so even 8 bytes need a new chunk, and that
    // one is back at 64.
    EXPECT_EQ(a.chunk_count, 4);
    EXPECT_EQ(a.data_chunk->size, 64u);

    // Strings are not rounded and go to string chunks.
    char *s1 = prof_arena_strdup(&a, "abc");
    char *s2 = prof_arena_strdup(&a, "de");
    EXPECT_STREQ(s1, "abc");
    // Three letters and the terminator take 4 bytes; rounding as for data would have made the
    // distance 8.
    EXPECT_EQ(s2 - s1, 4);
    EXPECT_EQ(prof_arena_strdup(&a, nullptr), nullptr);
    std::string long_text(70, 'x');
    char *s3 = prof_arena_strdup(&a, long_text.c_str());
    // 70 characters and the terminator are 71 bytes, more than the nominal 64, so the string gets
    // a chunk of exactly that size and starts at its base.
    EXPECT_EQ(a.string_chunk->size, 71u);
    EXPECT_EQ(a.string_chunk->kind, chunk_string);
    EXPECT_EQ(s3, reinterpret_cast<char *>(a.string_chunk->base));
    EXPECT_EQ(a.last, a.string_chunk);
    prof_arena_free(a.first);
}

TEST_F(ArenaProfile, FailedAllocationMarksOutOfMemoryAndAbandons)
{
    // Makes the next allocation fail. The 30000 bytes requested exceed the arena's nominal 20000,
    // so the request cannot be met from the chunk at hand and has to ask for memory.
    dsp_alloc_fail_count = 1;
    // The failed request does not return to the lambda; the trap ends the run, and prof_trap_run
    // reports false.
    bool done = prof_trap_run([&] { prof_arena_alloc(&d->arena, 30000); });
    // Reset at once, so that later allocations are not hit by the simulated failure.
    dsp_alloc_fail_count = 0;
    EXPECT_FALSE(done);
    EXPECT_TRUE(prof_is_out_of_memory());
}

// Random insertions (with and without duplicates) and removals, checked
// after every step against a multiset of (address, insertion number).
TEST_F(ArenaProfile, RandomOperationsMatchMultiset)
{
    // Fixed seeds give the same operations on every run, and the trace names the seed that failed.
    for (uint32_t seed : {1u, 2u, 77u, 4242u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        prof_tree *t = prof_tree_create(order_loc);
        // Equal addresses stay in order newest first: the tag counts down.
        std::multiset<std::pair<uint32_t, int64_t>> ref;
        // Numbers the insertions. If address 7 goes in with serials 4 and 9, the reference holds
        // (7, -9) before (7, -4), which is the newest-first order expected of the tree.
        int64_t serial = 0;
        for (int step = 0; step < 3000; step++) {
            // Only 200 addresses for 3000 steps, so equal keys are frequent and removals often
            // find something.
            uint32_t addr = rng() % 200;
            // Of ten values, 0 to 4 insert and allow duplicates, 5 and 6 insert only a new key,
            // and 7 to 9 remove.
            int op = int(rng() % 10);
            if (op < 5) {
                prof_tree_insert(t, loc(1, addr, uint64_t(serial)), 1);
                ref.insert({addr, -serial});
                serial++;
            } else if (op < 7) {
                // Has to be asked before the insertion, since afterwards the address is present
                // either way.
                bool had = prof_tree_find(t, loc(1, addr), find_exact) != nullptr;
                int before = t->count;
                prof_tree_insert(t, loc(1, addr, uint64_t(serial)), 0);
                if (!had) {
                    ref.insert({addr, -serial});
                    serial++;
                }
                // With the last argument 0, an insertion whose key is already there leaves the
                // tree as it was.
                EXPECT_EQ(t->count, before + (had ? 0 : 1));
            } else {
                // The key is a local that only serves for comparing; with remove_keep the removed
                // element itself comes back.
                prof_loc key{.space_class = 1, .address = addr};
                void *gone = prof_tree_remove(t, &key, remove_keep);
                // The smallest possible tag places the search before all entries of this address,
                // so `it` is the first of them or, if there is none, an entry of a higher address
                // or the end.
                auto it = ref.lower_bound({addr, INT64_MIN});
                if (it == ref.end() || it->first != addr) {
                    EXPECT_EQ(gone, nullptr);
                } else {
                    ASSERT_NE(gone, nullptr);
                    auto *g = static_cast<prof_loc *>(gone);
                    EXPECT_EQ(g->address, addr);
                    // The test does not prescribe which of several equal elements the tree
                    // removes. The tag of the returned one says which, and exactly that one leaves
                    // the reference.
                    ref.erase(ref.find({addr, -int64_t(g->reads)}));
                }
            }
            ASSERT_EQ(t->count, int32_t(ref.size()));
            // The count is compared after each step; balance, height and full order on every
            // hundredth step and on the last.
            if (step % 100 == 0 || step == 2999) {
                int h = check_balance(t->root);
                // A height-balanced tree of n nodes is below 1.4405 log2(n + 2).
                EXPECT_LT(h, 1.4405 * std::log2(double(ref.size()) + 2) + 0.0001);
                std::vector<uint32_t> got;
                std::vector<int64_t> tags;
                // The call with three arguments creates an iterator, or gives null when there is
                // nothing to visit; the call with one argument steps it. The loop leaves on the
                // null that ends the iteration, when the iterator has been freed already.
                for (prof_iter *it = prof_tree_iterate(t, nullptr, nullptr); it;) {
                    auto *e = static_cast<prof_loc *>(prof_tree_iterate(it));
                    if (!e)
                        break;
                    got.push_back(e->address);
                    // Negated like the tags in the reference, so that both lists can be compared
                    // directly.
                    tags.push_back(-int64_t(e->reads));
                }
                std::vector<uint32_t> want;
                std::vector<int64_t> want_tags;
                for (auto &[a, tag] : ref) {
                    want.push_back(a);
                    want_tags.push_back(tag);
                }
                ASSERT_EQ(got, want);
                ASSERT_EQ(tags, want_tags);
            }
        }
    }
}

TEST_F(ArenaProfile, DuplicatesGoBeforeEqualOnesAndEqualKeysIterateNewestFirst)
{
    prof_tree *t = prof_tree_create(order_loc);
    // Neighbours on both sides of 7, so the range iteration below has elements that it must leave
    // out.
    for (uint32_t a : {5u, 3u, 9u})
        prof_tree_insert(t, loc(2, a), 1);
    prof_loc *oldest = loc(2, 7);
    prof_tree_insert(t, oldest, 1);
    prof_loc *first = loc(2, 7, 1), *second = loc(2, 7, 2);
    prof_tree_insert(t, first, 1);
    prof_tree_insert(t, second, 1);
    int before = t->count;
    // An insertion that refuses duplicates must do nothing here, although three elements with this
    // key are present.
    prof_tree_insert(t, loc(2, 7, 3), 0);
    EXPECT_EQ(t->count, before);

    prof_loc key{.space_class = 2, .address = 7};
    // The same key as lower and upper bound visits exactly the elements equal to it.
    prof_iter *it = prof_tree_iterate(t, &key, &key);
    ASSERT_NE(it, nullptr);
    // Insertion order was oldest, first, second. Each new one goes before its equals, so they come
    // back in reverse.
    EXPECT_EQ(prof_tree_iterate(it), second);
    EXPECT_EQ(prof_tree_iterate(it), first);
    EXPECT_EQ(prof_tree_iterate(it), oldest);
    EXPECT_EQ(prof_tree_iterate(it), nullptr); // the end: the iterator is freed
}

TEST_F(ArenaProfile, IterationBetweenKeysAndSearchModes)
{
    prof_tree *t = prof_tree_create(order_loc);
    for (uint32_t a = 10; a <= 100; a += 10)
        prof_tree_insert(t, loc(1, a), 0);
    // A low key between elements starts at the next one; no high key runs
    // to the end; a low key after everything gives no iteration.
    prof_loc low{.space_class = 1, .address = 35}, high{.space_class = 1, .address = 70};
    std::vector<uint32_t> got;
    for (prof_iter *it = prof_tree_iterate(t, &low, &high); it;) {
        auto *e = static_cast<prof_loc *>(prof_tree_iterate(it));
        if (!e)
            break;
        got.push_back(e->address);
    }
    // 35 is not in the tree, so the walk starts at 40; the upper bound 70 is itself included.
    EXPECT_EQ(got, (std::vector<uint32_t>{40, 50, 60, 70}));
    got.clear();
    for (prof_iter *it = prof_tree_iterate(t, &high, nullptr); it;) {
        auto *e = static_cast<prof_loc *>(prof_tree_iterate(it));
        if (!e)
            break;
        got.push_back(e->address);
    }
    EXPECT_EQ(got, (std::vector<uint32_t>{70, 80, 90, 100}));
    prof_loc past{.space_class = 1, .address = 101};
    EXPECT_EQ(prof_tree_iterate(t, &past, nullptr), nullptr);
    // Leaving early: the caller frees the iterator.
    prof_iter *early = prof_tree_iterate(t, nullptr, nullptr);
    EXPECT_NE(prof_tree_iterate(early), nullptr);
    // An iterator is freed by the step that returns null. This one was left after its first
    // element, so it has to be freed here.
    dsp_free(early);

    // One search: the key, the mode and the address expected.
    struct find_case {
        uint32_t key;
        int mode;
        int32_t want; // -1: none
    };
    // Floor gives the largest element not above the key and ceiling the smallest not below it: for
    // 35 these are 30 and 40. For a key that is present, such as 50, both give that element. Keys
    // 5 and 105 lie outside the range, so one side finds nothing.
    const find_case cases[] = {
        {.key = 35, .mode = find_exact, .want = -1},   {.key = 40, .mode = find_exact, .want = 40},
        {.key = 35, .mode = find_floor, .want = 30},   {.key = 35, .mode = find_ceiling, .want = 40},
        {.key = 5, .mode = find_floor, .want = -1},    {.key = 5, .mode = find_ceiling, .want = 10},
        {.key = 105, .mode = find_ceiling, .want = -1}, {.key = 105, .mode = find_floor, .want = 100},
        {.key = 50, .mode = find_floor, .want = 50},   {.key = 50, .mode = find_ceiling, .want = 50},
    };
    for (const find_case &c : cases) {
        prof_loc key{.space_class = 1, .address = c.key};
        auto *e = static_cast<prof_loc *>(prof_tree_find(t, &key, c.mode));
        SCOPED_TRACE(c.key);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(e ? int32_t(e->address) : -1, c.want);
    }
    // A null tree counts as -1, which keeps it apart from an empty one.
    EXPECT_EQ(prof_tree_count(nullptr), -1);
    EXPECT_EQ(prof_tree_count(t), 10);
}

// In-place re-sorting takes no memory: the nodes come back through the
// spare slot.  Re-sorting into a new tree leaves the old one as it was.
TEST_F(ArenaProfile, RekeyInPlaceAndIntoNewTree)
{
    prof_tree *empty = prof_tree_create(order_insn_addr);
    // A tree without nodes must still take over the new order, or later insertions would be
    // compared by the old one.
    EXPECT_EQ(prof_tree_rekey(empty, order_insn_seq, 1), empty);
    EXPECT_EQ(empty->order, order_insn_seq);
    EXPECT_EQ(empty->root, nullptr);

    prof_tree *t = prof_tree_create(order_insn_addr);
    std::vector<prof_insn_rec *> recs;
    std::mt19937 rng(9);
    for (int i = 0; i < 300; i++) {
        auto *r = static_cast<prof_insn_rec *>(prof_arena_alloc(&d->arena, sizeof(prof_insn_rec)));
        r->insn.address = rng() % 1000;
        // Numbers run from 300 down to 1 in order of insertion while the addresses are random, so
        // neither the insertion order nor the old key order is already the order wanted.
        r->sequence = 300 - i;
        // Addresses may repeat among 300 draws from 1000, so duplicates must be allowed for the
        // count to reach 300.
        prof_tree_insert(t, r, 1);
        recs.push_back(r);
    }
    const uint8_t *used = d->arena.data_chunk->next_free;
    int chunks = d->arena.chunk_count;
    prof_tree *copy = prof_tree_rekey(t, order_insn_seq, 0);
    EXPECT_NE(copy, t);
    // The source tree keeps its own order; only the copy is sorted by creation number.
    EXPECT_EQ(t->order, order_insn_addr);
    EXPECT_EQ(copy->count, 300);

    // The marks are taken after the copy has been made, so that they measure the re-sorting in
    // place alone.
    used = d->arena.data_chunk->next_free;
    chunks = d->arena.chunk_count;
    EXPECT_EQ(prof_tree_rekey(t, order_insn_seq, 1), t);
    // An unchanged fill position in an unchanged number of chunks means that the arena handed out
    // nothing.
    EXPECT_EQ(d->arena.data_chunk->next_free, used);
    EXPECT_EQ(d->arena.chunk_count, chunks);
    EXPECT_EQ(t->count, 300);
    check_balance(t->root);
    int32_t last = 0;
    for (prof_iter *it = prof_tree_iterate(t, nullptr, nullptr); it;) {
        auto *e = static_cast<prof_insn_rec *>(prof_tree_iterate(it));
        if (!e)
            break;
        // The numbers are distinct, so they must rise strictly. Starting above 0 and ending at
        // 300, they show that the whole tree is in the new order.
        EXPECT_GT(e->sequence, last);
        last = e->sequence;
    }
    EXPECT_EQ(last, 300);
}

// Heap trees (taken while a profile is being saved): removal modes and
// freeing, watched by the leak checker.
TEST_F(ArenaProfile, HeapTreesAreFreedWithTheirNodes)
{
    // This flag is what makes the trees take heap memory. It has to be set before the tree is
    // created and stay set until the tree is freed.
    d->saving = 1;
    prof_tree *t = prof_tree_create(order_pair);
    for (int i = 0; i < 50; i++) {
        auto *p = static_cast<prof_pair *>(dsp_alloc(sizeof(prof_pair), 1));
        *p = prof_pair{.first = i % 7, .second = -i};
        prof_tree_insert(t, p, 1);
    }
    // The key of element i = 10, since 10 % 7 is 3. The two keys below belong to i = 11 and i = 12
    // in the same way.
    prof_pair key{.first = 3, .second = -10};
    // Here the element is freed together with its node. The pointer returned only tells that
    // something was removed and must not be followed; the second attempt finds nothing and gives
    // null.
    EXPECT_NE(prof_tree_remove(t, &key, remove_free_both), nullptr);
    EXPECT_EQ(prof_tree_remove(t, &key, remove_free_both), nullptr);
    prof_pair key2{.first = 4, .second = -11};
    // Only the node is freed. The element passes to the caller, who can still read it and has to
    // free it.
    auto *kept = static_cast<prof_pair *>(prof_tree_remove(t, &key2, remove_free_node));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->second, -11);
    dsp_free(kept);
    prof_pair key3{.first = 5, .second = -12};
    // With remove_keep, too, the element belongs to the caller afterwards.
    auto *spared = static_cast<prof_pair *>(prof_tree_remove(t, &key3, remove_keep));
    dsp_free(spared);
    // 50 insertions less the three removals.
    EXPECT_EQ(t->count, 47);
    check_balance(t->root);
    // The 1 has the remaining 47 elements freed along with their nodes; nothing else in the test
    // holds pointers to them.
    prof_tree_free(t, 1);
    d->saving = 0;
}

TEST_F(ArenaProfile, WalkOrdersAndFraming)
{
    prof_tree *t = prof_tree_create(order_loc);
    // Inserting 2 first makes it the root with 1 and 3 as its children, so each walk order gives a
    // different sequence.
    for (uint32_t a : {2u, 1u, 3u})
        prof_tree_insert(t, loc(1, a), 0);
    // Static, so that the lambda can reach it without a capture and be passed as a plain function.
    // It therefore has to be emptied before each case.
    static std::vector<int> seen;
    // A framing call passes null instead of an element. It is recorded as 0 and answered with -1,
    // so that it can be told apart in both the sequence and the result.
    auto note = [](void *e) {
        seen.push_back(e ? int(static_cast<prof_loc *>(e)->address) : 0);
        return e ? int(static_cast<prof_loc *>(e)->address) * 10 : -1;
    };
    // A walk order and framing, the calls expected in sequence (0 for a framing call) and the
    // value the walk returns.
    struct walk_case {
        int order, framing;
        std::vector<int> calls;
        int result;
    };
    // Orders 0 and 1 visit the root between its children, 2 and 3 before them, 4 and 5 after them;
    // the odd ones take the right child first. Framing 1 adds a call at the start, framing 3 one
    // at each end. The result is the root's 2 * 10 = 20, not that of the last element visited,
    // unless a closing call replaces it with -1.
    const walk_case cases[] = {
        {.order = 0, .framing = 0, .calls = {1, 2, 3}, .result = 20},
        {.order = 1, .framing = 0, .calls = {3, 2, 1}, .result = 20},
        {.order = 2, .framing = 0, .calls = {2, 1, 3}, .result = 20},
        {.order = 3, .framing = 0, .calls = {2, 3, 1}, .result = 20},
        {.order = 4, .framing = 1, .calls = {0, 1, 3, 2}, .result = 20},
        {.order = 5, .framing = 3, .calls = {0, 3, 1, 2, 0}, .result = -1},
    };
    for (const walk_case &c : cases) {
        seen.clear();
        int r = prof_tree_walk(t, note, c.order, c.framing);
        EXPECT_EQ(seen, c.calls) << c.order;
        EXPECT_EQ(r, c.result) << c.order;
    }
}

} // namespace

namespace {

// Fields without a parameter are zero. The file name is stored as a pointer and not copied, so it
// must outlive the record; the tests pass literals.
prof_insn_rec insn_at(uint32_t address, const char *file = nullptr, int32_t line = 0,
                      int32_t sequence = 0)
{
    prof_insn_rec r{};
    r.insn.address = address;
    r.file = file;
    r.line = line;
    r.sequence = sequence;
    return r;
}

// The last two arguments go into fields with a double use: `cls` is the space class or the value,
// `addr` the address or the space. The storage class is the same for all symbols.
prof_sym sym(const char *name, int32_t kind, int32_t section, int32_t cls, uint32_t addr)
{
    return prof_sym{.name = name,
                    .section = section,
                    .storage_class = 2,
                    .kind = kind,
                    .class_or_value = cls,
                    .address_or_space = addr,
                    .range_end = 0,
                    .target = nullptr};
}

// Inclusive cycles are not stored but result from the two counts: own 10 and callee 5 make 15.
prof_sub sub(int32_t id, const char *name, int64_t own, int64_t callee, uint32_t address = 0)
{
    prof_sub s{};
    s.id = id;
    s.address = address;
    s.name = name;
    s.own_cycles = own;
    s.callee_cycles = callee;
    return s;
}

// Where a key orders against an element under each row of the table.
TEST(ProfileOrders, EachRowOrdersItsFields)
{
    // a5 and a5b are separate objects with equal fields, so a result of equal must come from the
    // fields and not from the records' addresses.
    static prof_insn_rec a5 = insn_at(5, "a.asm", 7, 2), a5b = insn_at(5, "a.asm", 7, 2),
                         a3 = insn_at(3, "a.asm", 7, 2), l5 = insn_at(9, "a.asm", 5, 1),
                         none = insn_at(1, nullptr, 9, 3), b = insn_at(1, "b.asm", 1, 2);
    // The symbols share the name "loop" and differ from `lab` in kind, section or class and
    // address, so that each later field gets to decide; `other` differs in its name alone.
    static prof_sym lab = sym("loop", 3, 2, 1, 0x40), lab_y = sym("loop", 3, 2, 2, 0x10),
                    data = sym("loop", 2, 2, 5, 0), any = sym("loop", 3, 0, 7, 7),
                    lab_s1 = sym("loop", 3, 1, 1, 0x40), other = sym("main", 3, 2, 1, 0x40);
    // s1 and s2 have names that differ only in case and the same address, which leaves the id to
    // decide. s1 and s4 tie in own and in inclusive cycles, which leaves the address.
    static prof_sub s1 = sub(1, "Alpha", 10, 5, 0x20), s2 = sub(2, "alpha", 20, 0, 0x20),
                    s3 = sub(3, "beta", 5, 30), s4 = sub(4, "gamma", 10, 5, 0x10);
    static prof_edge e1{.partner = &s1, .calls = 0, .cycles = 0},
        e2{.partner = &s2, .calls = 0, .cycles = 0}, e3{.partner = &s3, .calls = 0, .cycles = 0};
    // The negative first word would sort last if the words were compared as unsigned.
    static prof_pair p12{.first = 1, .second = 2}, p13{.first = 1, .second = 3},
        pm{.first = -1, .second = 9};
    // `want` tells where the key belongs relative to the element, so cmp_key_before means that the
    // key sorts first.
    struct order_case {
        int order;
        const void *element, *key;
        int want;
    };
    const order_case cases[] = {
        // Instructions by address, then by file, line and address (no file
        // first), then by creation number.
        {.order = order_insn_addr, .element = &a5, .key = &a3, .want = cmp_key_before},
        {.order = order_insn_addr, .element = &a5, .key = &a5b, .want = cmp_equal},
        {.order = order_insn_line, .element = &b, .key = &none, .want = cmp_key_before},
        {.order = order_insn_line, .element = &none, .key = &b, .want = cmp_key_after},
        {.order = order_insn_line, .element = &b, .key = &a5, .want = cmp_key_before},
        {.order = order_insn_line, .element = &a5, .key = &l5, .want = cmp_key_before},
        {.order = order_insn_line, .element = &a5, .key = &a3, .want = cmp_key_before},
        {.order = order_insn_seq, .element = &a5, .key = &l5, .want = cmp_key_before},
        {.order = order_insn_seq, .element = &a5, .key = &a3, .want = cmp_key_before},
        // Symbols: name, then kind, section and value running descending; a
        // section below 1 in the key matches any.
        {.order = order_sym, .element = &lab, .key = &other, .want = cmp_key_after},
        {.order = order_sym, .element = &lab, .key = &data, .want = cmp_key_after},
        {.order = order_sym, .element = &lab, .key = &any, .want = cmp_equal},
        {.order = order_sym, .element = &lab, .key = &lab_s1, .want = cmp_key_after},
        {.order = order_sym, .element = &lab, .key = &lab_y, .want = cmp_key_before},
        // Code labels after every other symbol, among themselves by space
        // class and address.
        {.order = order_sym_addr, .element = &lab, .key = &data, .want = cmp_key_before},
        {.order = order_sym_addr, .element = &data, .key = &lab, .want = cmp_key_after},
        {.order = order_sym_addr, .element = &lab, .key = &lab_y, .want = cmp_key_after},
        {.order = order_sym_addr, .element = &lab, .key = &other, .want = cmp_equal},
        // Subroutines by id, inclusive and own cycles descending, name
        // without regard to case; equal counts and names by address, then
        // id, so that every order is total.
        {.order = order_sub_id, .element = &s2, .key = &s1, .want = cmp_key_before},
        {.order = order_sub_total, .element = &s1, .key = &s3, .want = cmp_key_before},
        {.order = order_sub_total, .element = &s3, .key = &s2, .want = cmp_key_after},
        {.order = order_sub_total, .element = &s1, .key = &s4, .want = cmp_key_before},
        {.order = order_sub_own, .element = &s1, .key = &s2, .want = cmp_key_before},
        {.order = order_sub_own, .element = &s1, .key = &s4, .want = cmp_key_before},
        {.order = order_sub_own, .element = &s4, .key = &s1, .want = cmp_key_after},
        {.order = order_sub_own, .element = &s1, .key = &s1, .want = cmp_equal},
        {.order = order_sub_name, .element = &s1, .key = &s2, .want = cmp_key_after},
        {.order = order_sub_name, .element = &s3, .key = &s1, .want = cmp_key_before},
        // Edges by partner, and by the partner's name (then its address and
        // id).
        {.order = order_edge, .element = &e1, .key = &e1, .want = cmp_equal},
        {.order = order_edge_name, .element = &e1, .key = &e2, .want = cmp_key_after},
        {.order = order_edge_name, .element = &e3, .key = &e2, .want = cmp_key_before},
        // Pairs by both words, signed.
        {.order = order_pair, .element = &p12, .key = &p13, .want = cmp_key_after},
        {.order = order_pair, .element = &p12, .key = &pm, .want = cmp_key_before},
    };
    for (const order_case &c : cases) {
        // The case number is the distance of `c` from the start of the array, which works only
        // because the loop takes the cases by reference.
        SCOPED_TRACE(::testing::Message() << "order " << c.order << " case "
                                          << (&c - cases));
        // The comparison function takes the element first and the key second; swapped, each
        // unequal result would turn round.
        EXPECT_EQ(prof_cmp[c.order](c.element, c.key), c.want);
    }
    // Edges order by the partner records' places.
    bool e1_first = &s1 < &s2;
    // Where s1 and s2 lie in memory is up to the compiler, so the expected result is worked out at
    // run time and cannot stand in the table.
    EXPECT_EQ(prof_cmp[order_edge](&e1, &e2), e1_first ? cmp_key_after : cmp_key_before);
}

} // namespace
