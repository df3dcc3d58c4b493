// The engine's start, volumes and shut-down, and the two play functions every sound goes through.
#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "data/data.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <new>

// Runs one mixer engine with a music bus and a sound bus under it, and sends each source to one of
// the two. Start-up fills these globals, and the functions below test the engine pointer before
// they use it. The option volumes are set on the two bus handles and so act on whole groups of
// sounds. Shutdown closes the engine but leaves the pointer set, so non-null does not mean
// running.
mixer::Engine* audioEngine = nullptr;
mixer::Bus* musicBus = nullptr;
mixer::Bus* soundBus = nullptr;
mixer::Handle musicBusHandle = 0;
mixer::Handle soundBusHandle = 0;

namespace {

// The engine and buses live for the whole process: shutdownAudio closes them but never frees
// them, so that the game thread cannot reach freed memory while the program quits.
mixer::Engine* engineObject() {
    static mixer::Engine* engine = new mixer::Engine();
    return engine;
}

void startAudio(mixer::Backend backend) {
    // A call while the engine runs changes nothing; after shutdownAudio the same engine and bus
    // objects are set up again and the buses get new handles.
    if (audioEngine && audioEngine->isRunning())
        return;
    mixer::Engine* engine = engineObject();
    engine->init(mixer::kClipRoundoff, backend, 0, 0, 2); // a failure shows only as "none" below
    static mixer::Bus* music = new mixer::Bus();
    static mixer::Bus* sound = new mixer::Bus();
    musicBus = music;
    soundBus = sound;
    musicBusHandle = engine->play(*musicBus, -1.0f, 0.0f, false, 0);
    soundBusHandle = engine->play(*soundBus, -1.0f, 0.0f, false, 0);
    // Set once the buses and handles exist, because the play and volume functions take a non-null
    // pointer as their go-ahead.
    audioEngine = engine;

    int deviceFrequency = 0, deviceChannels = 0;
    if (backend != mixer::Backend::Offline)
        mixer::queryDefaultDevice(deviceFrequency, deviceChannels);
    const char* output = engine->getBackendString();
    std::printf("[AL] Audio output: %s, mixer %u Hz %s, device %d Hz %s\n", output ? output : "none",
                engine->getBackendSamplerate(), countedWords(engine->getBackendChannels(), "channel", "channels").c_str(),
                deviceFrequency, countedWords(deviceChannels, "channel", "channels").c_str());
}

} // namespace

void initAudio() { startAudio(mixer::Backend::Auto); }

void initAudioWithoutDevice() { startAudio(mixer::Backend::Offline); }

void mixAudioWithoutDevice(float* interleaved, unsigned frames) {
    // Mixing by hand is only for a running engine that names no backend; in other cases the caller
    // gets silence.
    if (audioEngine && audioEngine->isRunning() && !audioEngine->getBackendString()) {
        audioEngine->mix(interleaved, frames);
        return;
    }
    // A frame is two floats, so 512 frames clear 1024 values and the buffer must hold that many.
    std::fill(interleaved, interleaved + size_t(frames) * 2, 0.0f);
}

float audioVolumeCurve(int volume) {
    if (volume <= 0)
        return 0.0f;
    if (volume >= 100)
        return 1.0f;
    // 50 gives 0.25 and 80 gives 0.64.
    const float v = volume / 100.0f;
    return v * v;
}

void applyAudioVolumes(int musicVolume, int soundVolume) {
    if (!audioEngine)
        return;
    // This factor does not depend on the options, which act only through the buses.
    audioEngine->setGlobalVolume(1.0f * 1.4142135f);
    audioEngine->setVolume(musicBusHandle, audioVolumeCurve(musicVolume));
    audioEngine->setVolume(soundBusHandle, audioVolumeCurve(soundVolume));
}

void updateAudioVolumes() {
    if (!audioEngine)
        return;
    applyAudioVolumes(loadSharedOption(options.musicVolume), loadSharedOption(options.soundVolume));
}

void shutdownAudio() {
    stopVoice();
    // No CD device of the operating system is driven on this platform; CD music plays as sound.
    stopAdlibOutput();
    stopMidiMusic();
    if (!audioEngine)
        return;
    audioEngine->stop(musicBusHandle);
    audioEngine->stop(soundBusHandle);
    musicBusHandle = 0;
    soundBusHandle = 0;
    audioEngine->deinit();
}

unsigned getAudioSampleRate() {
    const unsigned rate = audioEngine ? audioEngine->getBackendSamplerate() : 0;
    // The fallback also covers an engine that reports a rate of 0, so the result is not 0.
    return rate ? rate : 44100;
}

mixer::Handle playOnMusicBus(mixer::AudioSource& source) {
    if (!audioEngine)
        return 0;
    // Without a live bus the source goes straight to the engine, where the bus volume does not
    // reach it.
    if (musicBus && musicBus->handle())
        return musicBus->play(source, 1.0f, 0.0f, false);
    return audioEngine->play(source, -1.0f, 0.0f, false, 0);
}

mixer::Handle playOnSoundBus(mixer::AudioSource& source) {
    if (!audioEngine)
        return 0;
    const unsigned active = audioEngine->getActiveVoiceCount();
    // Reaching the limit is only logged; the source is still played.
    if (active >= audioEngine->getMaxActiveVoiceCount())
        std::printf("[AL] [SOUND] Voice limit reached (%u active): a sound may be cut\n", active);
    if (soundBus && soundBus->handle())
        return soundBus->play(source, -1.0f, 0.0f, false);
    return audioEngine->play(source, -1.0f, 0.0f, false, 0);
}
