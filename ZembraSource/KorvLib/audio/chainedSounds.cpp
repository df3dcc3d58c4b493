// Chained sounds of the fifth game, and the pause of the game's sounds around its cut-scenes.
#include "audio/chainedSounds.h"

#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/gameSamples.h"
#include "data/data.h"

#include <cstdio>
#include <cstdlib>

// Plays a list of archive entries one after another through a single slot, which is a voice handle
// and the source it plays from. playSequenceSamples stores the list and starts its first entry.
// The chain then moves on only when updateSequenceSamples is called and finds the slot silent, so
// it has to be called regularly while a list is active. The pause and resume of the game's sounds
// at the end work on the sample list and the music bus, which other code fills.
SequenceSamples sequenceSamples;
bool sequencePaused = false;
bool sequenceSamplesFinished = true;
std::unique_ptr<mixer::AudioSource> sequenceSampleSource;
mixer::Handle sequenceSampleHandle = 0;

namespace {

void playNextSequenceSample() {
    SequenceSamples& s = sequenceSamples;
    if (s.next >= s.list.size())
        return;
    // The index moves on before the entry is loaded, so an entry that cannot be loaded is passed
    // over and the next update tries the one after it.
    const int sample = s.list[s.next];
    ++s.next;
    const PakEntry entry = loadPakEntry("SAMPLES", sample);
    if (!entry.bytes)
        return;
    playSequenceSampleData(entry.bytes, entry.size);
    std::free(entry.bytes);
    std::printf("[MAIN] [SOUND] Orvane chained sound %d (%d of %d)%s\n", sample, static_cast<int>(s.next),
                static_cast<int>(s.list.size()), s.loop ? ", looping" : "");
}

} // namespace

void playSequenceSampleData(const uint8_t* data, int size) {
    if (!audioEngine)
        return;
    // The old voice is stopped before its source is destroyed, and the slot is emptied before the
    // new data is checked: null or unreadable data therefore leaves silence.
    if (sequenceSampleHandle)
        audioEngine->stop(sequenceSampleHandle);
    sequenceSampleHandle = 0;
    sequenceSampleSource.reset();
    if (!data || size <= 0)
        return;
    auto wav = std::make_unique<mixer::Wav>();
    if (!wav->loadMem(data, static_cast<size_t>(size)))
        return;
    sequenceSampleHandle = playOnSoundBus(*wav);
    sequenceSampleSource = std::move(wav);
}

void stopSequenceSampleVoice() {
    if (audioEngine && sequenceSampleHandle)
        audioEngine->stop(sequenceSampleHandle);
    sequenceSampleHandle = 0;
    sequenceSampleSource.reset();
}

bool isSequenceSamplePlaying() {
    return audioEngine && sequenceSampleSource && sequenceSampleHandle && audioEngine->isValidVoiceHandle(sequenceSampleHandle);
}

void playSequenceSamples(const std::vector<int32_t>& list, bool loop) {
    if (!audioEngine)
        return;
    stopSequenceSampleVoice();
    sequencePaused = false;
    sequenceSamples = SequenceSamples();
    sequenceSamples.list = list;
    sequenceSamples.loop = loop;
    sequenceSamples.active = !list.empty();
    // Only a list that plays once sets the flag here, to true at once when it is empty; a looping
    // list leaves the earlier value.
    if (!loop)
        sequenceSamplesFinished = list.empty();
    playNextSequenceSample();
}

void stopSequenceSamples() {
    if (!audioEngine)
        return;
    if (sequenceSampleHandle)
        audioEngine->stop(sequenceSampleHandle);
    sequencePaused = false;
    // Without an active list the finished flag keeps its value. The source stays in the slot until
    // the next list or a reset frees it.
    if (sequenceSamples.active) {
        sequenceSamples = SequenceSamples();
        sequenceSamplesFinished = true;
    }
}

bool areSequenceSamplesFinished() { return sequenceSamplesFinished; }

void updateSequenceSamples() {
    if (!audioEngine || sequencePaused || !sequenceSamples.active || isSequenceSamplePlaying())
        return;
    // With two entries, next is 2 once the second has started. When that voice ends, 2 >= 2 either
    // finishes the list or, for a loop, goes back to entry 0.
    if (sequenceSamples.next >= sequenceSamples.list.size()) {
        if (!sequenceSamples.loop) {
            sequenceSamples.active = false;
            sequenceSamplesFinished = true;
            return;
        }
        sequenceSamples.next = 0;
    }
    playNextSequenceSample();
}

void pauseSequenceSamples(bool paused) {
    if (!audioEngine)
        return;
    sequencePaused = paused;
    if (sequenceSampleHandle)
        audioEngine->setPause(sequenceSampleHandle, paused);
}

void pauseGameSounds() {
    if (!audioEngine)
        return;
    stopSequenceSampleVoice();
    // Walks backwards because removeSampleAt erases the entry: the indices still to visit do not
    // shift. One-shot samples are dropped for good, and only looping ones are held for
    // resumeGameSounds.
    for (size_t i = activeSamples.size(); i-- > 0;) {
        if (activeSamples[i].looping)
            audioEngine->setPause(activeSamples[i].handle, true);
        else
            removeSampleAt(i);
    }
    if (musicBus)
        audioEngine->setPause(musicBusHandle, true);
}

void resumeGameSounds() {
    if (!audioEngine)
        return;
    for (const SampleVoice& e : activeSamples)
        if (e.looping)
            audioEngine->setPause(e.handle, false);
    if (musicBus)
        audioEngine->setPause(musicBusHandle, false);
}

// Works without an engine too, unlike stopSequenceSamples, and sets the finished flag even when no
// list was active.
void resetSequenceSamples() {
    stopSequenceSampleVoice();
    sequenceSamples = SequenceSamples();
    sequencePaused = false;
    sequenceSamplesFinished = true;
}
