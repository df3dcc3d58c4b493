// Plays the main thread's side of the frame hand-over for a number of frames, on a thread of its
// own: sets the frame clock and the window copy, lets a frame start, waits until it is submitted.
#pragma once
#include "platform/frameHandOver.h"
#include "platform/platform.h"

#include <cstdint>
#include <thread>
#include <vector>

// The frame clock the main side sets: written before it signals, read by the game side after.
inline uint64_t mainSideNow = 0;
inline uint64_t mainSideClock() { return mainSideNow; }

constexpr uint64_t mainSideMs = 1000000; // one millisecond of the frame clock

// A fresh hand-over for a test: the semaphores, the main side's clock, ticks and game clock at 0.
inline void restartFrameHandOver() {
    createFrameSemaphores();
    frameClockNs = mainSideClock;
    restartFrameTicks();
    setGameClock(0);
}

class MainSide {
public:
    // `times`: the clock at each frame start. Point frameClockNs at mainSideClock first.
    explicit MainSide(std::vector<uint64_t> times) : times(std::move(times)) {
        thread = std::thread([this] { run(); });
    }
    ~MainSide() { thread.join(); }

private:
    void run() {
        for (size_t i = 0; i < times.size(); ++i) {
            mainSideNow = times[i];
            windowView.pixelWidth = int(1000 + i);
            frameReadySemaphore->release();
            frameDoneSemaphore->acquire();
        }
    }
    std::vector<uint64_t> times;
    std::thread thread;
};
