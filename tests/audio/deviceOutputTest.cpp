// The whole road through SDL2: a game sample on the sound bus, written by SDL's disk driver and
// measured by sox.
#include "audioFixture.h"
#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "support/machinePace.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

namespace {

// Returns the number after the first colon of the first line that begins with the name, or -1 when
// no line does. The name must carry sox's own padding, as in "Rough   frequency".
double statValue(const std::string& stat, const std::string& name) {
    std::istringstream lines(stat);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name, 0) == 0)
            return std::atof(line.c_str() + line.find(':') + 1);
    return -1.0;
}

TEST(DeviceOutput, gameSampleReachesTheDiskDriverAtItsPitchAndLevel) {
    if (!haveTool("sox"))
        SKIP_WITHOUT_TOOL() << "sox missing";
    ScratchFolder folder;
    ASSERT_EQ(runCommand("sox -n -r 8000 -c 1 -b 8 -e unsigned " + shellQuoted(folder.file("s.voc")) +
                         " synth 0.5 sine 440 gain -1 2>/dev/null"),
              0);
    // The peak is measured on the 8-bit file itself, so rounding and the gain are already in it.
    // sox prints its stat report on stderr, hence the redirection.
    const double inputPeak =
        statValue(commandOutput("sox " + shellQuoted(folder.file("s.voc")) + " -n stat 2>&1"), "Maximum amplitude");
    auto bytes = folder.read("s.voc");
    bytes[0] = 'X'; // the first games' raw layout

    // SDL reads these variables while audio is initialised, so they must be set before initAudio.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", folder.file("out.raw").c_str(), 1);
    // A 1 ms delay between buffers lets the disk driver write faster than real time.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    gameId = VELD1;
    soundOn = 1;
    std::string log = captureLog([] { initAudio(); });
    if (log.find("Audio output: SDL2") == std::string::npos)
        SKIP_WITHOUT_TOOL() << log;
    applyAudioVolumes(100, 50);
    // Let the bus volume finish its short ramp before the sound starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    playSampleBuffer(bytes.data(), int(bytes.size()));
    ASSERT_TRUE(isSamplePlaying());
    waitPaced(std::chrono::seconds(5), [] { return !isSamplePlaying(); });
    EXPECT_FALSE(isSamplePlaying());
    // The raw file has no header, so the sample format must be asked for while the engine still
    // exists.
    const bool isFloat = audioEngine->deviceIsFloat();
    captureLog([] {
        // Shutting down before sox reads the file ends the writing and closes it.
        stopAllSamples();
        shutdownAudio();
    });

    const std::string format = isFloat ? "-e floating-point -b 32" : "-e signed-integer -b 16";
    const std::string stat =
        commandOutput("sox -t raw -r 44100 -c 2 " + format + " " + shellQuoted(folder.file("out.raw")) + " -n remix 1 stat 2>&1");
    EXPECT_NEAR(statValue(stat, "Rough   frequency"), 440.0, 15.0) << stat;
    // Voice pan 0.7071, sound bus (50/100)^2, bus pan 0.7071, global 1.4142, then the soft clipper.
    const double x = inputPeak * 0.70710678 * 0.25;
    // With an input peak of 0.89, x is about 0.157 and the clipper gives about 0.137; the two bus
    // factors 0.7071 and 1.4142 cancel out.
    EXPECT_NEAR(statValue(stat, "Maximum amplitude"), 0.87 * x - 0.1 * x * x * x, 0.03 * x) << stat;
}

} // namespace

namespace {

TEST(DeviceOutput, noUsableDeviceLogsNoneAndRunsSilently) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    std::string log = captureLog([] { initAudio(); });
    EXPECT_EQ(log, "[AL] Audio output: none, mixer 44100 Hz 2 channels, device 0 Hz 0 channels\n");
    gameId = VELD1;
    soundOn = 1;
    const auto tone = rawTone(400); // 50 ms at 8000 Hz
    playSampleBuffer(tone.data(), int(tone.size()));
    EXPECT_TRUE(isSamplePlaying());
    // The voice can end only if mixing goes on without a device, so this wait shows that scripts
    // waiting for a sound do not hang.
    waitPaced(std::chrono::seconds(5), [] { return !isSamplePlaying(); });
    EXPECT_FALSE(isSamplePlaying());
    captureLog([] {
        stopAllSamples();
        shutdownAudio();
    });
}

} // namespace
