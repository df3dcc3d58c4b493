// The worker pool: slow work (voice pages, custom pictures) off the game thread, four queues
// served in order, completions run later on the game thread.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class JobSystem {
public:
    struct Job {
        uint64_t id = 0;
        int32_t tag = 0;   // the caller's kind of job (2 custom picture, 5 voice page)
        int32_t queue = 0; // 0 to 3; 0 is served first
        std::function<void()> work;
        std::function<void()> completion; // may be empty; runs on the game thread
        bool done = false;
    };

    JobSystem() = default;
    ~JobSystem();
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    // The one instance of the program.
    static JobSystem& instance();
    // Starts the workers once: the first group (<= 0: 2) and the second (<= 0: from the hardware).
    void start(int firstCount, int secondCount);
    // Queues a job and returns its id; before start, runs work and completion at once and returns 0.
    // A queue outside 0 to 3 is served as the last queue.
    uint64_t submit(int32_t tag, int32_t queue, std::function<void()> work, std::function<void()> completion);
    // Game thread: runs the completions of the finished jobs, in the order their work finished.
    void runCompletions();
    // Stops and joins the workers; queued jobs are dropped, finished completions are not run.
    void stop();

    bool isStarted() const { return started.load(); }
    bool isRunning() const { return running.load(); }
    int workerCount() const { return int(firstGroup.size() + secondGroup.size()); }
    int firstWorkerCount() const { return firstGroupCount; }
    int secondWorkerCount() const { return secondGroupCount; }
    // Jobs queued or finished whose completion has not run yet.
    size_t registeredJobs();

private:
    void enqueue(const Job& job);
    void workerLoop();
    bool takeJob(Job* job);

    std::atomic<bool> running{false};
    std::atomic<bool> started{false};
    std::atomic<uint64_t> nextJobId{1};
    int firstGroupCount = 0, secondGroupCount = 0;
    struct Queue {
        std::deque<Job> jobs;
        std::mutex mutex;
    };
    Queue queues[4];
    std::atomic<int> queuedCount{0}; // jobs in the four queues; read under queue 0's lock by waiters
    std::vector<Job> finished;
    std::mutex finishedMutex;
    std::vector<std::thread> firstGroup, secondGroup;
    std::condition_variable workAvailable; // waited on with queue 0's mutex
    std::map<uint64_t, std::shared_ptr<Job>> registry;
    std::mutex registryMutex;
};

// Workers of the second group for a requested count (<= 0: from the hardware threads reported,
// 0 when unknown): 0 -> 3, 1 or 2 -> 1, else one less than the hardware threads.
int secondWorkerGroupSize(int requested, unsigned hardwareThreads);
