/*
 * Checks how jobs pass from the submitting thread to the workers and back. Each job has work,
 * which a worker takes from a numbered queue, and an optional completion, which waits until some
 * thread calls runCompletions. Before start() there are no workers, so submit() does both at once;
 * after stop() it only queues. Because thread timing varies, the tests force an order: a Gate
 * holds workers inside a job, waitUntil polls until a state is reached, and a Log records what
 * ran.
 */
#include "data/data.h"
#include "support/machinePace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits (for a limit at the machine's pace) until the condition holds.
template <typename Condition> void waitUntil(Condition condition) {
    waitPaced(std::chrono::seconds(30), condition, std::chrono::milliseconds(1));
    // The condition is evaluated once more after the wait, so it has to stay true once it has been
    // true. A failed assertion here ends only this function, not the test that called it.
    ASSERT_TRUE(condition());
}

// A job that holds its worker until released.
struct Gate {
    // One gate can hold several workers. The waiting count goes up as a job begins and never down,
    // so it tells a test how many workers have arrived.
    std::atomic<bool> open{false};
    std::atomic<int> waiting{0};
    std::function<void()> hold() {
        // The job keeps a pointer to the gate, so the gate must outlive each job made from it.
        return [this] {
            ++waiting;
            while (!open.load())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        };
    }
};

// Workers add entries while the test thread polls, so both methods take the lock, and get()
// returns a copy that can be read after the lock is released.
struct Log {
    std::mutex mutex;
    std::vector<std::string> entries;
    void add(const std::string& s) {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(s);
    }
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }
};

TEST(JobSystem, BeforeStartWorkAndCompletionRunAtOnceOnTheCaller) {
    JobSystem jobs;
    std::thread::id workThread, completionThread;
    // The id 0 stands for a job that already ran inside submit(); ids of queued jobs start at 1.
    EXPECT_EQ(jobs.submit(
                  5, 1, [&] { workThread = std::this_thread::get_id(); }, [&] { completionThread = std::this_thread::get_id(); }),
              0u);
    EXPECT_EQ(workThread, std::this_thread::get_id());
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    EXPECT_EQ(jobs.registeredJobs(), 0u);
}

TEST(JobSystem, WorkerCountsFromTheHardware) {
    // Without a positive request the size is the hardware count less one, but at least 1: 8 gives
    // 7, and 1 still gives 1. An unknown count, 0, gives 3. A positive request is taken as it is.
    struct Case {
        int requested;
        unsigned hardware;
        int workers;
    } cases[] = {{-1, 0, 3}, {-1, 1, 1}, {-1, 2, 1}, {-1, 8, 7}, {0, 16, 15}, {4, 8, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(secondWorkerGroupSize(c.requested, c.hardware), c.workers) << c.requested << " " << c.hardware;

    JobSystem jobs;
    jobs.start(0, 2);
    EXPECT_EQ(jobs.firstWorkerCount(), 2);
    EXPECT_EQ(jobs.workerCount(), 4);
    jobs.start(5, 5); // a second start does nothing
    EXPECT_EQ(jobs.workerCount(), 4);
    jobs.stop();
    EXPECT_EQ(jobs.workerCount(), 0);
    jobs.stop(); // stopping a stopped system does nothing
    // isStarted() stays true after a stop, so it does not tell whether workers exist.
    EXPECT_TRUE(jobs.isStarted());
}

TEST(JobSystem, LowerQueuesGoFirstAndEachQueueInOrder) {
    JobSystem jobs;
    jobs.start(1, 1);
    Gate first, second;
    jobs.submit(0, 0, first.hold(), nullptr);
    jobs.submit(0, 0, second.hold(), nullptr);
    // Both workers must be inside a gate before A, B and C are queued, or a free one could take A
    // at once.
    waitUntil([&] { return first.waiting.load() + second.waiting.load() == 2; });

    // Both workers are held; one is let go and meets A and B on queue 1 and C on queue 0.
    Log started;
    jobs.submit(
        0, 1, [&] { started.add("A"); }, nullptr);
    jobs.submit(
        0, 1, [&] { started.add("B"); }, nullptr);
    jobs.submit(
        0, 0, [&] { started.add("C"); }, nullptr);
    // Only one worker is freed, so the log shows the order in which the queues are served: C comes
    // first although it was submitted last.
    first.open = true;
    waitUntil([&] { return started.get().size() == 3; });
    EXPECT_EQ(started.get(), (std::vector<std::string>{"C", "A", "B"}));
    // A held worker leaves its loop only when its gate opens, so this comes before stop().
    second.open = true;
    jobs.stop();
}

TEST(JobSystem, CompletionsRunOnTheCallerInTheOrderTheWorkFinished) {
    JobSystem jobs;
    jobs.start(2, 2);
    std::atomic<bool> secondDone{false};
    Log completed;
    // This needs no lock, since completions run on the test thread.
    std::vector<std::thread::id> completionThreads;
    // The first job's work waits for the second's: the second finishes first.
    uint64_t a = jobs.submit(
        2, 1, [&] { waitUntil([&] { return secondDone.load(); }); },
        [&] {
            completed.add("first");
            completionThreads.push_back(std::this_thread::get_id());
        });
    uint64_t b = jobs.submit(
        2, 1, [&] { secondDone = true; },
        [&] {
            completed.add("second");
            completionThreads.push_back(std::this_thread::get_id());
        });
    EXPECT_EQ(b, a + 1);
    EXPECT_GE(a, 1u);
    // The condition itself runs the completions; without that call the count would stay at zero.
    waitUntil([&] {
        jobs.runCompletions();
        return completed.get().size() == 2;
    });
    EXPECT_EQ(completed.get(), (std::vector<std::string>{"second", "first"}));
    for (std::thread::id id : completionThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(jobs.registeredJobs(), 0u);
    jobs.stop();
}

TEST(JobSystem, StopDropsQueuedJobsAndRunsNoCompletion) {
    JobSystem jobs;
    jobs.start(1, 1);
    Gate gate;
    std::atomic<int> completions{0};
    jobs.submit(0, 1, gate.hold(), [&] { ++completions; });
    jobs.submit(0, 1, gate.hold(), [&] { ++completions; });
    waitUntil([&] { return gate.waiting.load() == 2; });
    std::atomic<bool> queuedRan{false};
    jobs.submit(
        0, 1, [&] { queuedRan = true; }, [&] { ++completions; });

    // stop() has to wait for the held workers, so it runs on its own thread while this one goes on
    // to open the gate.
    std::thread stopper([&] { jobs.stop(); });
    // The gate may open only after the stop is visible; otherwise a freed worker could still take
    // the queued job.
    waitUntil([&] { return !jobs.isRunning(); });
    gate.open = true; // the held jobs finish; the workers see the stop and end
    stopper.join();
    EXPECT_FALSE(queuedRan.load());
    EXPECT_EQ(completions.load(), 0);
    EXPECT_EQ(jobs.registeredJobs(), 0u);
    // Submitting after a stop queues a job that nothing runs.
    EXPECT_GT(jobs.submit(
                  0, 1, [&] { queuedRan = true; }, nullptr),
              0u);
    EXPECT_FALSE(queuedRan.load());
}

TEST(JobSystem, ManyJobsFromSeveralThreadsAllRunOnce) {
    JobSystem jobs;
    jobs.start(2, 2);
    std::atomic<int> ran{0};
    // A plain int is enough beside the atomic ran: workers change ran, but completions changes
    // only on the test thread.
    int completions = 0;
    std::vector<std::thread> submitters;
    for (int t = 0; t < 4; ++t)
        submitters.emplace_back([&, t] {
            for (int i = 0; i < 250; ++i)
                jobs.submit(
                    5, (t + i) % 4, [&] { ++ran; }, [&] { ++completions; });
        });
    for (std::thread& t : submitters)
        t.join();
    waitUntil([&] {
        jobs.runCompletions();
        return completions == 1000;
    });
    EXPECT_EQ(ran.load(), 1000);
    jobs.stop();
}

} // namespace
