// Plays the main thread's side of the frame hand-over for a number of frames, on a thread of its
// own: sets the frame clock and the window copy, lets a frame start, waits until it is submitted.
#pragma once
#include "platform/frameHandOver.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdint>
#include <functional>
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

// A frame entry (drawFrameHook) for a test that looks at each frame as it closes: `closing` runs
// before the frame is handed over; nothing is drawn.
template <void (*closing)()> uint32_t frameClosingWith(FrameTurn turn) {
    if (turn != FrameTurn::Open)
        closing();
    return handOverFrame(turn);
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

// The main side for a loop of the game thread that waits for the player. Frame k starts at
// k x `step` after input[k] has set the keys (as the main thread's event pass would); once the
// inputs are used up, every further frame asks the program to quit, so a loop that the input does
// not end ends by the quit and a test never hangs. The game side takes frame 0 with beginGameFrame
// and, when done, calls finish() on the frame it holds.
class PlayerSide {
public:
    PlayerSide(uint64_t step, std::vector<std::function<void()>> inputs) : step(step), inputs(std::move(inputs)) {
        thread = std::thread([this] { run(); });
    }
    // A player that decides as it goes: before each frame `decide` sets the keys and returns the
    // frame's length in ticks; 0 asks the program to quit, and every later frame is one tick long.
    explicit PlayerSide(std::function<int()> decide) : decide(std::move(decide)) {
        thread = std::thread([this] { run(); });
    }
    ~PlayerSide() {
        if (thread.joinable())
            finish();
    }
    // Game thread: ends the frame it holds and lets the main side stop.
    void finish() {
        stopping.store(true);
        endGameFrame();
        thread.join();
        quitRequested.store(false);
    }
    // Frames started so far, frame 0 included.
    int framesStarted() const { return started.load(); }
    // Whether the inputs ran out and the main side asked the program to quit.
    bool askedToQuit() const { return quitAsked.load(); }

private:
    void run() {
        for (size_t k = 0; !stopping.load(); ++k) {
            if (decide) {
                const int ticks = quitAsked.load() ? 1 : decide();
                if (ticks <= 0) {
                    quitAsked.store(true);
                    quitRequested.store(true);
                }
                mainSideNow = k == 0 ? 0 : mainSideNow + uint64_t(ticks > 0 ? ticks : 1) * tickPeriodNs;
            } else {
                if (k < inputs.size()) {
                    inputs[k]();
                } else {
                    quitAsked.store(true);
                    quitRequested.store(true);
                }
                mainSideNow = k * step;
            }
            started.fetch_add(1);
            frameReadySemaphore->release();
            frameDoneSemaphore->acquire();
        }
    }
    uint64_t step = 0;
    std::vector<std::function<void()>> inputs;
    std::function<int()> decide;
    std::atomic<bool> stopping{false};
    std::atomic<bool> quitAsked{false};
    std::atomic<int> started{0};
    std::thread thread;
};

// The main side for as long as the game side needs frames, one tick a frame: for code that waits
// for frames of its own (fades, held pictures) without a player. Takes frame 0 on construction and
// ends the frame it holds when it goes.
class FrameServer {
public:
    FrameServer() : previousClock(frameClockNs) {
        restartFrameHandOver();
        mainSideNow = 0;
        thread = std::thread([this] {
            for (;;) {
                mainSideNow += tickPeriodNs;
                frameReadySemaphore->release();
                frameDoneSemaphore->acquire();
                if (stop.load())
                    return;
            }
        });
        beginGameFrame();
    }
    ~FrameServer() {
        stop.store(true);
        endGameFrame();
        thread.join();
        frameClockNs = previousClock;
    }
    FrameServer(const FrameServer&) = delete;
    FrameServer& operator=(const FrameServer&) = delete;

private:
    std::atomic<bool> stop{false};
    std::thread thread;
    uint64_t (*previousClock)();
};
