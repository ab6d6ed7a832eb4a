// The worker thread object: not running until started, priority, stop request, self-freeing.
#include "platform/module/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace platform;

namespace {

// Written by the worker and read by the test, hence atomic. It is declared before the worker and
// must outlive it, because the destructor still writes to it.
struct Probe {
    std::atomic<int> executed{0};
    // Starts at a value that none of the tests expects; 0 would equal THREAD_PRIORITY_NORMAL and
    // hide an Execute that never ran.
    std::atomic<int> priority{-100};
    std::atomic<bool> destroyed{false};
    std::atomic<int> loops{0};
};

class Worker : public TThread {
public:
    Worker(Probe& p, bool loop) : probe_(p), loop_(loop) {}
    ~Worker() override {
        // Execute uses this object's members: it must be over before they go.
        if (!FreeOnTerminate) {
            // Must come before WaitFor: a looping Execute ends only once Terminated() is true, so
            // waiting first would never return.
            Terminate();
            WaitFor();
        }
        probe_.destroyed = true;
    }

protected:
    void Execute() override {
        probe_.priority = GetThreadPriority(GetCurrentThread());
        while (loop_ && !Terminated()) {
            ++probe_.loops;
            Sleep(1);
        }
        // Counted after the loop, so 1 means that Execute ran to its end exactly once.
        ++probe_.executed;
    }

private:
    Probe& probe_;
    bool loop_;
};

// Polls in steps of at least a millisecond and returns the flag's value at the end, so false means
// the time ran out.
bool WaitUntil(const std::atomic<bool>& flag, int ms = 5000) {
    for (int i = 0; i < ms && !flag; ++i) Sleep(1);
    return flag;
}

TEST(Thread, DoesNotRunUntilStarted) {
    Probe probe;
    {
        Worker w(probe, false);
        Sleep(50);
        EXPECT_EQ(probe.executed, 0);
        EXPECT_EQ(w.Handle(), nullptr);
    }
    EXPECT_EQ(probe.executed, 0) << "freeing an unstarted thread runs nothing";
}

TEST(Thread, RunsWithItsPriority) {
    const struct {
        TThreadPriority priority;
        int system;
    } cases[] = {{tpNormal, THREAD_PRIORITY_NORMAL},
                 {tpLower, THREAD_PRIORITY_BELOW_NORMAL},
                 {tpLowest, THREAD_PRIORITY_LOWEST}};
    for (const auto& c : cases) {
        Probe probe;
        {
            Worker w(probe, false);
            w.Priority = c.priority;
            w.Start();
            EXPECT_NE(w.Handle(), nullptr);
            EXPECT_NE(w.ThreadID(), 0u);
        }  // waits for Execute
        EXPECT_EQ(probe.executed, 1);
        EXPECT_EQ(probe.priority, c.system) << "priority " << c.priority;
    }
}

TEST(Thread, TerminateReturnsAtOnceAndTheDestructorWaits) {
    Probe probe;
    auto* w = new Worker(probe, true);
    EXPECT_FALSE(w->Terminated());
    w->Start();
    // Lets the loop turn three times first, so that Terminate meets an Execute that is really
    // running.
    for (int i = 0; i < 5000 && probe.loops < 3; ++i) Sleep(1);
    auto t0 = std::chrono::steady_clock::now();
    w->Terminate();
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_TRUE(w->Terminated());
    // Only the call to Terminate is timed; the waiting happens in the delete below.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 50);
    delete w;
    EXPECT_EQ(probe.executed, 1) << "Execute ended before the object went";
    EXPECT_TRUE(probe.destroyed);
}

TEST(Thread, FreeOnTerminateDeletesTheObjectAfterExecute) {
    Probe probe;
    auto* w = new Worker(probe, false);
    // Set before Start, after which the object may be gone at any moment: from there on only the
    // probe may be read, not w.
    w->FreeOnTerminate = true;
    w->Start();
    ASSERT_TRUE(WaitUntil(probe.destroyed));
    EXPECT_EQ(probe.executed, 1);
}

}  // namespace
