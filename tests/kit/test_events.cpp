// Kit events: posting, re-posting, cancelling, ordering, the virtual
// clock and events of destroyed windows.
#include <chrono>

#include "kit_demo.h"

namespace {

// Shared log that both callbacks append to and the tests compare. It outlives a single test, so
// SetUp empties it.
std::vector<std::string> fired;

int record(kit_event *ev)
{
    // The data pointer must hold a C string. The stamp is the virtual clock in whole milliseconds,
    // so an event that runs at 2 s as "a" logs "a@2000".
    fired.push_back(std::string(static_cast<const char *>(ev->data)) + "@" + std::to_string(kit_now_ns() / 1000000));
    return 1;
}

class KitEvents : public KitTest {
  protected:
    void SetUp() override
    {
        KitTest::SetUp();
        fired.clear();
        // With no cost per event the clock stands still while callbacks run, so the stamps below
        // can be exact, such as "b@0" and "d@0".
        kit_headless_set_event_cost(0);
    }
};

TEST_F(KitEvents, RepostingAPendingEventMovesItInsteadOfQueueingACopy)
{
    kit_event ev;
    ev.callback = record;
    ev.data = const_cast<char *>("a");
    kit_post(&ev, 0, 1);
    kit_post(&ev, 0, 1);
    kit_post(&ev, 2, 0);   // moved later: still one event
    EXPECT_TRUE(ev.pending);
    EXPECT_EQ(kit_run(), kit_run_idle);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@2000"}));
    EXPECT_FALSE(ev.pending);
}

TEST_F(KitEvents, DueTimeFirstThenPostingOrder)
{
    kit_event a, b, c, d;
    // The first pair is spelled out so that the braced ones after it take the same type.
    for (auto [ev, name] : {std::pair{&a, "a"}, {&b, "b"}, {&c, "c"}, {&d, "d"}}) {
        ev->callback = record;
        ev->data = const_cast<char *>(name);
    }
    // The posts alternate between the two due times, so sorting by time alone could not explain b
    // before d and a before c; posting order breaks the ties.
    kit_post(&a, 1, 0);
    kit_post(&b, 0, 1);
    kit_post(&c, 1, 0);
    kit_post(&d, 0, 1);
    kit_run();
    EXPECT_EQ(fired, (std::vector<std::string>{"b@0", "d@0", "a@1000", "c@1000"}));
}

TEST_F(KitEvents, CancelledEventDoesNotRunAndCanBePostedAgain)
{
    kit_event ev;
    ev.callback = record;
    ev.data = const_cast<char *>("x");
    kit_post(&ev, 1, 0);
    kit_cancel(&ev);
    // Cancelling an event that is no longer pending must do no harm.
    kit_cancel(&ev);
    // -1 is the answer when nothing is pending.
    EXPECT_EQ(kit_next_due_ns(), -1);
    kit_run();
    EXPECT_TRUE(fired.empty());
    // Cancelling leaves callback and data in place, so posting again is enough.
    kit_post(&ev, 0, 1);
    kit_run();
    EXPECT_EQ(fired.size(), 1u);
}

// The start-up chain of the front end: 5 s, then 1 s, then 2 s, each
// posted by the one before; it must keep its order and take no wall time.
struct chain_step {
    kit_event ev;
    int step = 0;
};

int chain(kit_event *ev)
{
    static const long delays[] = {1, 2};
    auto *c = static_cast<chain_step *>(ev->data);
    // Division to whole seconds drops the few milliseconds that the event cost adds.
    fired.push_back("step" + std::to_string(c->step) + "@" + std::to_string(kit_now_ns() / 1000000000));
    // The step is raised while its delay is read: step 0 posts 1 s ahead and step 1 posts 2 s
    // ahead, giving 5, 6 and 8. Step 2 posts nothing, so the loop falls idle.
    if (c->step < 2)
        kit_post(ev, delays[c->step++], 0);
    return 1;
}

TEST_F(KitEvents, TimedChainRunsInOrderOnTheVirtualClock)
{
    kit_headless_set_event_cost(1000000);
    chain_step c;
    c.ev.callback = chain;
    c.ev.data = &c;
    kit_post(&c.ev, 5, 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kit_run(), kit_run_idle);
    auto wall = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(fired, (std::vector<std::string>{"step0@5", "step1@6", "step2@8"}));
    EXPECT_LT(wall, std::chrono::milliseconds(500));
}

// Loops that post themselves immediately cost virtual time, so a timer
// comes due while they spin (a wait notice's timer during macro polling).
int spin(kit_event *ev)
{
    (*static_cast<int *>(ev->data))++;
    // Posting itself before returning keeps the queue from emptying, so the run can end only
    // through stop_loop.
    kit_post(ev, 0, 1);
    return 1;
}

int stop_loop(kit_event *)
{
    kit_loop_stop();
    return 1;
}

TEST_F(KitEvents, TimerComesDueWhileAnotherEventSpins)
{
    // Each event costs 1,000,000 ns, so the 3 s timer comes due after about 3,000 spins.
    kit_headless_set_event_cost(1000000);
    int spins = 0;
    kit_event spinner, timer;
    spinner.callback = spin;
    spinner.data = &spins;
    timer.callback = stop_loop;
    kit_post(&spinner, 0, 1);
    kit_post(&timer, 3, 0);
    EXPECT_EQ(kit_run(), kit_run_stopped);
    EXPECT_GE(kit_now_ns(), 3000000000);
    EXPECT_NEAR(spins, 3000, 2);
    // The spinner is still pending after the stop and lives on this stack, so it must leave the
    // queue before the test returns.
    kit_cancel(&spinner);
}

TEST_F(KitEvents, DestroyingTheTargetWindowCancelsItsEvents)
{
    kit_window *w = demo_open();
    kit_event ev;
    ev.callback = record;
    ev.data = const_cast<char *>("w");
    ev.target = w;
    kit_post(&ev, 1, 0);
    kit_window_destroy(w);
    // The flag drops during the destroy itself, before any loop runs.
    EXPECT_FALSE(ev.pending);
    kit_run();
    EXPECT_TRUE(fired.empty());
}

TEST_F(KitEvents, AdvanceRunsWhatFallsDueAndMovesTheClock)
{
    kit_event a, b;
    a.callback = b.callback = record;
    a.data = const_cast<char *>("a");
    b.data = const_cast<char *>("b");
    kit_post(&a, 2, 0);
    kit_post(&b, 4, 0);
    // Event a is stamped with its own due time, 2 s, while the clock ends at the requested 3 s; b,
    // due at 4 s, keeps waiting.
    kit_drive_advance(3000000000);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@2000"}));
    EXPECT_EQ(kit_now_ns(), 3000000000);
    EXPECT_TRUE(b.pending);
}

} // namespace
