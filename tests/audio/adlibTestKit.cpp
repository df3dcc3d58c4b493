/*
 * Runs the AdLib driver and its output without a mixer: a song is started through the driver's
 * calls, the output is pulled by hand, and the chip's register writes or the pitch of the sound
 * can be examined. startSong leaves the output on a tick boundary, so samples from renderSamples
 * can be counted from a tick. A RegisterLog made in between stamps its writes with samples counted
 * from that moment. Driver and chip are shared by the whole test program and shut down once, after
 * the last test.
 */
#include "adlibTestKit.h"
#include "audio/audio.h"
#include "audio/adlibDriver.h"
#include "audio/adlibOutput.h"
#include "audio/oplChip.h"

#include <cstdio>
#include <fstream>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/adlibSongWriter.h"
#include "support/scratchFolder.h"

namespace {
// The program destroys the chip when it quits; the tests do the same when they end.
class AdlibChipEnvironment : public ::testing::Environment {
public:
    void TearDown() override { shutdownAdlib(); }
};
const auto* chipEnvironment = ::testing::AddGlobalTestEnvironment(new AdlibChipEnvironment);
} // namespace

RegisterLog::RegisterLog() : startByte(adlibRenderedBytes) {
    setOplWriteHook([this](int chip, int port, int value) {
        if (chip != 0)
            return;
        // Port 0 selects a register and another port carries its value, so a write is recorded
        // only when the value arrives. Values that come before any selection are dropped, since
        // their register is unknown.
        if (port == 0) {
            pendingRegister = value;
        } else if (pendingRegister >= 0) {
            writes.push_back({(adlibRenderedBytes - startByte) / 2, pendingRegister, value});
        }
    });
}

// An empty hook replaces the installed one, which points at this log.
RegisterLog::~RegisterLog() { setOplWriteHook({}); }

std::vector<RegisterWrite> RegisterLog::to(int reg) const {
    std::vector<RegisterWrite> out;
    for (const auto& w : writes)
        if (w.reg == reg)
            out.push_back(w);
    return out;
}

std::vector<std::pair<int, int>> RegisterLog::pairs() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& w : writes)
        out.push_back({w.reg, w.value});
    return out;
}

void alignToTick() {
    // Two bytes make one sample: with 300 bytes left before the tick, 150 samples are rendered.
    std::vector<int16_t> scrap((size_t)(adlibNextTickBytes - adlibRenderedBytes) / 2);
    renderAdlib(scrap.data(), scrap.size() * 2);
}

int startSong(const std::vector<uint8_t>& song) {
    initAdlib();
    adlibControl(0, 0, adlibControlStop);
    alignToTick();
    AdlibSong entry{song.data(), song.size()};
    int loaded = adlibCall(3, &entry);
    adlibCall(2, nullptr);
    adlibControl(127, 0, adlibControlStart);
    return loaded;
}

std::vector<int16_t> renderSamples(size_t samples) {
    std::vector<int16_t> out(samples);
    renderAdlib(out.data(), samples * 2);
    return out;
}

int soxFrequency(const std::vector<int16_t>& samples) {
    ScratchFolder folder;
    std::string path = folder.file("tone.raw");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), (std::streamsize)(samples.size() * 2));
    std::string report = commandOutput("sox -t raw -r 44100 -e signed -b 16 -c 1 -L " + shellQuoted(path) + " -n stat 2>&1");
    size_t at = report.find("Rough   frequency:");
    if (at == std::string::npos)
        return -1;
    // The label is 18 characters long, so atoi starts on the padding before the number.
    return atoi(report.c_str() + at + 18);
}

double crossingFrequency(const std::vector<int16_t>& samples) {
    int64_t first = -1, last = -1, count = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = (int64_t)i;
            last = (int64_t)i;
            ++count;
        }
    if (count < 2)
        return 0;
    // Five crossings span four periods: over 400 samples that gives 4 * 44100 / 400 = 441 Hz.
    return (double)(count - 1) * 44100.0 / (double)(last - first);
}

std::vector<uint8_t> heldNoteSong() {
    AdlibSongWriter w;
    w.addInstrument(sineInstrument());
    w.instrument(0, 0);
    w.finePitch(0, 0); // channels keep their fine pitch from song to song
    w.step(0, 2000);
    w.note(0, 9, 4);
    w.end(0);
    return w.bytes();
}
