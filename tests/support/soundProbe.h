// What reaches the audio subsystem, for the tests of the subsystems that call it: an engine mixed
// offline with the voices the sample player holds, the fifth game's chained sounds, and recording
// music players. Header only: the programs that use it link the engine.
#pragma once
#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/chainedSounds.h"
#include "audio/gameSamples.h"
#include "audio/musicRequests.h"
#include "support/logCapture.h"

#include <string>
#include <vector>

// An audio engine without a device while it lives, with the sample state cleared at both ends.
class OfflineAudio {
public:
    OfflineAudio() {
        captureLog([] { initAudioWithoutDevice(); });
        resetSampleState();
        resetSequenceSamples();
        clearSampleEntryCache();
        queuedSample = -1;
    }
    ~OfflineAudio() {
        captureLog([] {
            resetSampleState();
            resetSequenceSamples();
            shutdownAudio();
        });
        clearSampleEntryCache();
        queuedSample = -1;
    }
    OfflineAudio(const OfflineAudio&) = delete;
    OfflineAudio& operator=(const OfflineAudio&) = delete;

    // Voices of game samples held now, and how many of them loop.
    static int voices() { return int(activeSamples.size()); }
    static int loopingVoices() {
        int n = 0;
        for (const SampleVoice& v : activeSamples)
            n += v.looping;
        return n;
    }
    // The volume of the voice on a fifth-game channel, -1 when none plays there.
    static float channelVoiceVolume(int channel) {
        for (const SampleVoice& v : activeSamples)
            if (v.channel == channel)
                return audioEngine->getVolume(v.handle);
        return -1.0f;
    }
    // The sample that a channel played last (-1 none) and whether it loops.
    static int channelSampleNumber(int channel) { return channelSample[channel]; }
    static bool channelLooping(int channel) { return channelLoop[channel]; }
    // Whether the scripts asked for the looping sample in this pass, and which one loops.
    static bool loopAsked() { return repeatAsked; }
    static int loopingSample() { return currentLoopingSample; }
    // The fifth game's chained sounds: the list, whether it loops and whether it is under way.
    static const std::vector<int32_t>& chainedList() { return sequenceSamples.list; }
    static bool chainedLooping() { return sequenceSamples.loop; }
    static bool chainedActive() { return sequenceSamples.active; }
    static bool chainedSoundPlaying() { return isSequenceSamplePlaying(); }
};

// Music players that write what they are asked into `calls` ("cd 5", "cd stop", "adlib stop",
// "adlib 32768", "midi stop") while they live; CD tracks always exist, so no AdLib piece starts.
class RecordingMusicPlayers {
public:
    inline static std::vector<std::string> calls;

    RecordingMusicPlayers() {
        calls.clear();
        musicPlayers = {
            [](int track) {
                calls.push_back("cd " + std::to_string(track));
                return true;
            },
            [] { calls.push_back("cd stop"); },
            [] { return true; },
            [](int, int, int flags) {
                calls.push_back(flags == 0x40 ? "adlib stop" : "adlib " + std::to_string(flags));
                return 0;
            },
            [](int) { return true; },
            [](const uint8_t*, size_t, bool) { return true; },
            [] { calls.push_back("midi stop"); },
            [] { return true; },
        };
    }
    ~RecordingMusicPlayers() { musicPlayers = realMusicPlayers; }
    RecordingMusicPlayers(const RecordingMusicPlayers&) = delete;
    RecordingMusicPlayers& operator=(const RecordingMusicPlayers&) = delete;
};
