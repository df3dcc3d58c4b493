/*
 * Runs jobs on two groups of threads that share one loop and differ only in their size. A
 * submitted job is entered in a registry and in one of four queues; a worker takes it, runs its
 * work and moves it to the finished list, and the thread that calls runCompletions runs its
 * completion and removes it from the registry. Before start, submit runs both parts on the
 * caller's thread; stop joins the workers and drops what is still queued.
 */
#include "data/data.h"

#include "platform/platform.h"

#include <atomic>
#include <chrono>
#include <thread>

JobSystem& JobSystem::instance() {
    static JobSystem system;
    return system;
}

JobSystem::~JobSystem() { stop(); }

int secondWorkerGroupSize(int requested, unsigned hardwareThreads) {
    if (requested > 0)
        return requested;
    // hardware_concurrency gives 0 when it cannot tell; the next test would turn that into a
    // single worker.
    if (hardwareThreads == 0)
        return 3;
    if (hardwareThreads <= 2)
        return 1;
    return int(hardwareThreads) - 1;
}

void JobSystem::start(int firstCount, int secondCount) {
    if (started.load())
        return;
    firstGroupCount = firstCount > 0 ? firstCount : 2;
    secondGroupCount = secondWorkerGroupSize(secondCount, std::thread::hardware_concurrency());
    // Set before the threads exist: a worker that found running false would leave its loop at
    // once.
    running.store(true);
    started.store(true);
    // Returns once every worker has made its start (its crash reports' stack): a process forked
    // right after, as the error box's, copies no thread in the middle of an allocation.
    std::atomic<int> ready{0};
    const auto startWorker = [this, &ready] {
        prepareThreadForCrashReports(nullptr);
        ready.fetch_add(1);
        workerLoop();
    };
    for (int i = 0; i < firstGroupCount; ++i)
        firstGroup.emplace_back(startWorker);
    for (int i = 0; i < secondGroupCount; ++i)
        secondGroup.emplace_back(startWorker);
    // The workers hold a reference to ready, a local of this call, so start must not return before
    // the last of them has counted itself.
    while (ready.load() < firstGroupCount + secondGroupCount)
        std::this_thread::yield();
}

uint64_t JobSystem::submit(int32_t tag, int32_t queue, std::function<void()> work, std::function<void()> completion) {
    if (!started.load()) {
        if (work)
            work();
        if (completion)
            completion();
        return 0;
    }
    Job job;
    job.id = nextJobId.fetch_add(1);
    job.tag = tag;
    // -2 becomes 0 and 9 becomes 3, so the value is a valid index into queues.
    job.queue = queue < 0 ? 0 : (queue > 3 ? 3 : queue);
    job.work = std::move(work);
    job.completion = std::move(completion);
    enqueue(job);
    return job.id;
}

void JobSystem::enqueue(const Job& job) {
    {
        // Registered before it is queued: otherwise a worker could finish the job and
        // runCompletions erase its id before the entry was made, and the entry would stay.
        std::lock_guard<std::mutex> lock(registryMutex);
        registry[job.id] = std::make_shared<Job>(job);
    }
    {
        std::lock_guard<std::mutex> lock(queues[job.queue].mutex);
        queues[job.queue].jobs.push_back(job);
    }
    // The count is raised before queue 0's lock is taken, and a waiting worker tests it under that
    // lock: a job queued while a worker goes to sleep always wakes it.
    queuedCount.fetch_add(1);
    { std::lock_guard<std::mutex> lock(queues[0].mutex); }
    workAvailable.notify_one();
}

bool JobSystem::takeJob(Job* job) {
    for (Queue& q : queues) {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (!q.jobs.empty()) {
            *job = std::move(q.jobs.front());
            q.jobs.pop_front();
            // May fall to -1 for a moment, when a job is taken between enqueue's push and its
            // raising of the count.
            queuedCount.fetch_sub(1);
            return true;
        }
    }
    return false;
}

void JobSystem::workerLoop() {
    prepareThreadForCrashReports(nullptr); // a fault in a job is reported like any other
    while (running.load()) {
        Job job;
        if (takeJob(&job)) {
            if (job.work)
                job.work();
            {
                std::lock_guard<std::mutex> lock(registryMutex);
                auto it = registry.find(job.id);
                if (it != registry.end())
                    it->second->done = true;
            }
            job.done = true;
            job.work = nullptr; // what the work captured is released on this thread
            std::lock_guard<std::mutex> lock(finishedMutex);
            finished.push_back(std::move(job));
            continue;
        }
        std::unique_lock<std::mutex> lock(queues[0].mutex);
        workAvailable.wait_for(lock, std::chrono::milliseconds(100),
                               [this] { return queuedCount.load() > 0 || !running.load(); });
    }
}

void JobSystem::runCompletions() {
    std::vector<Job> taken;
    {
        // Only the swap is done under the lock, so workers can hand in jobs while completions run;
        // those wait for the next call.
        std::lock_guard<std::mutex> lock(finishedMutex);
        taken.swap(finished);
    }
    for (Job& job : taken) {
        if (job.completion)
            job.completion();
        // Taken after the completion has returned, because a completion may call submit, which
        // locks this mutex too.
        std::lock_guard<std::mutex> lock(registryMutex);
        registry.erase(job.id);
    }
}

void JobSystem::stop() {
    if (!running.load())
        return;
    {
        // Under this lock a worker cannot test running, miss the change and then sleep through the
        // notification.
        std::lock_guard<std::mutex> lock(queues[0].mutex);
        running.store(false);
    }
    workAvailable.notify_all();
    for (std::thread& t : firstGroup)
        t.join();
    for (std::thread& t : secondGroup)
        t.join();
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        registry.clear();
    }
    for (Queue& q : queues) {
        std::lock_guard<std::mutex> lock(q.mutex);
        queuedCount.fetch_sub(int(q.jobs.size()));
        q.jobs.clear();
    }
    firstGroup.clear();
    secondGroup.clear();
}

size_t JobSystem::registeredJobs() {
    std::lock_guard<std::mutex> lock(registryMutex);
    return registry.size();
}

void stopJobSystem() { JobSystem::instance().stop(); }
