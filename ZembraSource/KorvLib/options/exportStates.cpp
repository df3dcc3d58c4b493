// The exports' states and counts, written by their threads and read each frame by the options
// window, and the starts that launch each export on a detached thread of its own.
#include "options/exportTools.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"

#include <atomic>
#include <exception>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

std::atomic<int32_t> backgroundExportState{ExportIdle}, maskExportState{ExportIdle}, sequenceExportState{ExportIdle};
std::atomic<int32_t> backgroundExportCount{0}, maskExportCount{0}, sequenceExportCount{0};

std::mutex stepHookMutex;
std::function<void()> stepHook;

void runStepHook() {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(stepHookMutex);
        hook = stepHook;
    }
    if (hook)
        hook();
}

// Claims the export unless it runs: count to 0, state running. Only the game thread starts exports,
// but the exchange keeps two starts from ever both claiming it.
bool claimExport(std::atomic<int32_t>& state, std::atomic<int32_t>& count) {
    int32_t current = state.load();
    do {
        if (current == ExportRunning)
            return false;
    } while (!state.compare_exchange_weak(current, ExportRunning));
    count.store(0);
    return true;
}

// Runs an export's body on a detached thread; a thread that cannot start, or a body that throws
// (memory or the file system giving out), fails the export with a line.
template <class Body> void launchExport(const char* name, std::atomic<int32_t>& state, Body body) {
    auto guarded = [name, &state, body] {
        try {
            body();
        } catch (const std::exception& error) {
            std::printf("[MAIN] %s export: stopped (%s)\n", name, escapeControlCharacters(error.what()).c_str());
            state.store(ExportFailed);
        }
    };
    try {
        std::thread(guarded).detach();
    } catch (const std::exception& error) {
        std::printf("[MAIN] %s export: its thread could not start (%s)\n", name, escapeControlCharacters(error.what()).c_str());
        state.store(ExportFailed);
    }
}

} // namespace

void setExportStepHookForTests(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(stepHookMutex);
    stepHook = std::move(hook);
}

void countBackgroundPicture() {
    backgroundExportCount.fetch_add(1);
    runStepHook();
}

void countSequenceFrame() {
    sequenceExportCount.fetch_add(1);
    runStepHook();
}

void addMaskCount(int written) {
    if (written <= 0)
        return;
    maskExportCount.fetch_add(written);
    runStepHook();
}

void startBackgroundExport() {
    if (!claimExport(backgroundExportState, backgroundExportCount))
        return;
    const int game = gameId;
    launchExport("Background", backgroundExportState, [game] {
        exportBackgrounds(game);
    });
}

void startMaskExport() {
    if (gameId < VELD1 || gameId > ORVANE) {
        std::printf("[MAIN] Mask export: only Veldrake 1, 2 and 3, Pimbleroth and Orvane\n");
        maskExportState.store(ExportFailed);
        return;
    }
    if (!claimExport(maskExportState, maskExportCount))
        return;
    launchExport("Mask", maskExportState, [] { exportMasks(); });
}

void startSequenceExport() {
    if (!claimExport(sequenceExportState, sequenceExportCount))
        return;
    launchExport("Sequence", sequenceExportState, [] { exportSequences(); });
}

int getBackgroundExportState() { return backgroundExportState.load(); }
int getMaskExportState() { return maskExportState.load(); }
int getSequenceExportState() { return sequenceExportState.load(); }
int getBackgroundExportCount() { return backgroundExportCount.load(); }
int getMaskExportCount() { return maskExportCount.load(); }
int getSequenceExportCount() { return sequenceExportCount.load(); }

bool isExportRunning() {
    return backgroundExportState.load() == ExportRunning || maskExportState.load() == ExportRunning ||
           sequenceExportState.load() == ExportRunning;
}

bool hasSequencesToExport() { return gameId == ORVANE || getSequenceName(0) != nullptr; }

// The thread bodies end by setting the state.
void finishBackgroundExport(bool done) { backgroundExportState.store(done ? ExportDone : ExportFailed); }
void finishMaskExport(bool done) { maskExportState.store(done ? ExportDone : ExportFailed); }
void finishSequenceExport(bool done) { sequenceExportState.store(done ? ExportDone : ExportFailed); }
