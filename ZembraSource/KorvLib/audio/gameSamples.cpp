// The games' samples: one-shot, looping, queued and channel samples, and the menus' sounds.
#include "audio/gameSamples.h"

#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/chainedSounds.h"
#include "audio/obrAudioSource.h"
#include "audio/vocToWav.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>

// Starts, tracks and stops the games' samples. A request by number fetches the entry's bytes
// through the listSamp cache, decodes them into a source and appends that source with its voice to
// activeSamples, the list that the playing tests and the stop functions walk. Channel samples
// share this list and are told apart by their channel number, while menu sounds have a slot of
// their own. Queued and repeated samples depend on regular calls to startQueuedSample and
// checkRepeatSample.
std::vector<SampleVoice> activeSamples;
mixer::Handle uiSoundHandle = 0;
std::unique_ptr<mixer::AudioSource> uiSoundSource;

int32_t lastSample = -1;
int32_t lastSkippedSample = -1;
int32_t queuedSample = -1;
int32_t currentLoopingSample = -1;
int32_t loopingPriority = -1;
// Set by repeatSample and cleared by checkRepeatSample, so it tells whether the loop was asked for
// since the last check.
bool repeatAsked = false;
int32_t repeatPasses = 0;
std::unique_ptr<HqrCache> listSamp;
uint8_t* samplePriorities = nullptr;
int32_t samplePriorityCount = 0;
int32_t channelSample[kSampleChannels] = {-1, -1, -1, -1, -1, -1, -1, -1};
bool channelLoop[kSampleChannels] = {};
uint32_t channelStartTick[kSampleChannels] = {};

namespace {

int32_t sampleCacheBudget() { return gameId == ORVANE ? 256000 : 64000; }

uint32_t gameTick() { return static_cast<uint32_t>(gameTimer); }

// The cast turns a negative number into a very large one, so -1 and 9 both land on channel 7 and
// the result can index the channel arrays.
int channelIndex(int channel) { return static_cast<unsigned>(channel) > 7 ? 7 : channel; }

float channelVolume(int volume) {
    if (volume <= 0)
        return 0.0f;
    // Full scale is cut at 1, so 16384 gives about 0.5 and nothing goes above the plain volume.
    if (volume >= 0x7FFF)
        return 1.0f;
    return volume / 32767.0f;
}

void removeWhere(bool (*test)(const SampleVoice&, int), int arg) {
    // Goes from the end because removeSampleAt erases the entry: only entries already tested
    // change their index.
    for (size_t i = activeSamples.size(); i-- > 0;)
        if (test(activeSamples[i], arg))
            removeSampleAt(i);
}

// The samples still sounding (only the looping ones when asked).
int countPlayingSamples(bool loopingOnly) {
    int playing = 0;
    for (const SampleVoice& e : activeSamples)
        if ((e.looping || !loopingOnly) && samplePlays(e))
            ++playing;
    return playing;
}

// A decoded source of WAVE/Ogg/FLAC/MP3 bytes (VOC converted first); null when it cannot be read.
// `vocFailed` tells a failed conversion apart from a failed load.
std::unique_ptr<mixer::AudioSource> loadEngineSource(const uint8_t* data, int size, bool& vocFailed) {
    vocFailed = false;
    auto wav = std::make_unique<mixer::Wav>();
    if (hasCreativeSignature(data, static_cast<size_t>(size))) {
        uint8_t* wave = nullptr;
        size_t waveSize = 0;
        if (!convertVocToWav(data, static_cast<size_t>(size), &wave, &waveSize)) {
            vocFailed = true;
            return nullptr;
        }
        // The converted bytes belong to this function and are freed whether or not the engine
        // could read them.
        const bool ok = wav->loadMem(wave, waveSize);
        std::free(wave);
        if (!ok)
            return nullptr;
        return wav;
    }
    if (!wav->loadMem(data, static_cast<size_t>(size)))
        return nullptr;
    return wav;
}

// The source of a sample entry, single or looping alike: a VOC through the engine's reader (a
// failure logged, `use` naming the kind), the first four games' raw entries through their own
// reader, anything else through the engine's reader. Null when it does not decode.
std::unique_ptr<mixer::AudioSource> createSampleSource(const uint8_t* data, int size, const char* use) {
    bool vocFailed = false;
    if (hasCreativeSignature(data, static_cast<size_t>(size))) {
        std::unique_ptr<mixer::AudioSource> source = loadEngineSource(data, size, vocFailed);
        // Only a failed conversion is logged; a converted sample that the engine then refuses
        // gives null without a line.
        if (vocFailed)
            std::printf("[VO] Failed to decode VOC sample%s (%d bytes)\n", use, size);
        return source;
    }
    // The range test depends on the order of the game ids, with VELD1 lowest and VELD3 highest of
    // the games that use raw entries.
    if (gameId >= VELD1 && gameId <= VELD3)
        return OBR_AudioSource::fromEntry(data, size);
    return loadEngineSource(data, size, vocFailed);
}

void appendSample(std::unique_ptr<mixer::AudioSource> source, bool looping, int channel) {
    // The voice starts from the source before the entry takes it over. Moving the pointer leaves
    // the source object where it is, so the voice's source stays alive as long as the entry.
    const mixer::Handle handle = playOnSoundBus(*source);
    SampleVoice entry;
    entry.handle = handle;
    entry.source = std::move(source);
    entry.looping = looping;
    entry.channel = channel;
    activeSamples.push_back(std::move(entry));
}

} // namespace

const char* sampleArchiveName() { return gameId == ORVANE ? "SAMPLES" : "LISTSAMP"; }

void createSampleCache() { listSamp = createHqrCache(sampleArchiveName(), sampleCacheBudget()); }

// The bytes stay the cache's own: callers do not free them, and should be done with them before
// the next fetch or a change of cache. On failure the size is left at 0.
const uint8_t* fetchSampleEntry(int index, int* size) {
    if (size)
        *size = 0;
    // Made by the start of a game; made here when a sample plays before it or the archive changed.
    if (!listSamp || listSamp->name != sampleArchiveName())
        createSampleCache();
    const uint8_t* entry = listSamp->get(index);
    if (!entry)
        return nullptr;
    // The size the cache holds for these bytes bounds every read of them.
    if (size)
        *size = listSamp->sizeOf(index);
    return entry;
}

// The next fetch creates the cache again, so this can be called at any time between fetches.
void clearSampleEntryCache() { listSamp.reset(); }

// A number outside the table, or no table at all, gives priority 0.
int samplePriority(int sample) {
    if (sample < 0 || sample >= samplePriorityCount || !samplePriorities)
        return 0;
    return samplePriorities[sample];
}

bool samplePlays(const SampleVoice& entry) {
    return audioEngine && entry.handle && audioEngine->isValidVoiceHandle(entry.handle);
}

void removeSampleAt(size_t index) {
    if (index >= activeSamples.size())
        return;
    SampleVoice& entry = activeSamples[index];
    // The voice is stopped before its source is destroyed, since the voice plays from it. The
    // erase moves later entries down by one, which callers that loop by index must allow for.
    if (audioEngine && entry.handle)
        audioEngine->stop(entry.handle);
    entry.source.reset();
    activeSamples.erase(activeSamples.begin() + static_cast<std::ptrdiff_t>(index));
}

// A voice that ends by itself leaves its entry and source behind; the play functions call this
// before adding a sample so that such entries do not pile up.
void pruneFinishedSamples() {
    removeWhere([](const SampleVoice& e, int) { return !samplePlays(e); }, 0);
}

void logSoundEvent(const char* text, int sample) {
    std::printf("[MAIN] [SOUND] %s %d by object %d (life %d), floor %d room %d, tick %u\n", text, sample, currentActorIndex,
                currentLifeNumber, currentFloor, currentRoom, gameTick());
}

bool isSamplePlaying() {
    for (const SampleVoice& e : activeSamples)
        if (samplePlays(e))
            return true;
    return false;
}

bool isLoopingSamplePlaying() {
    for (const SampleVoice& e : activeSamples)
        if (e.looping && samplePlays(e))
            return true;
    return false;
}

bool isChannelPlaying(int channel) {
    channel = channelIndex(channel);
    for (const SampleVoice& e : activeSamples)
        if (e.channel == channel && samplePlays(e))
            return true;
    return false;
}

// One-shot samples mix with what already sounds: nothing but finished entries is removed, and data
// that does not decode changes nothing else.
void playSampleBuffer(const uint8_t* data, int size) {
    if (!data || size <= 0 || !audioEngine)
        return;
    pruneFinishedSamples();
    std::unique_ptr<mixer::AudioSource> source = createSampleSource(data, size, "");
    if (!source)
        return;
    appendSample(std::move(source), false, -1);
}

void playSample(int sample) {
    if (sample == -1 || !soundOn)
        return;
    // Any sounding sample counts here, not just the last one, so a loop or a channel sample also
    // holds back a repeat of the last number. A script asking again and again gets one log line,
    // because lastSkippedSample remembers the number until a sample starts.
    if (sample == lastSample && isSamplePlaying()) {
        if (sample != lastSkippedSample) {
            logSoundEvent("Sample skipped (still playing)", sample);
            lastSkippedSample = sample;
        }
        return;
    }
    int fetched = 0;
    const uint8_t* entry = fetchSampleEntry(sample, &fetched);
    if (!entry) {
        logSoundEvent("Sample missing", sample);
        return;
    }
    // In this game a sample ends the loop when its priority is equal or higher: against a loop of
    // priority 3, a sample of 3 stops it and one of 2 plays over it. Setting -1 skips the test
    // until another loop starts.
    if (gameId == VELD3 && loopingPriority >= 0 && samplePriority(sample) >= loopingPriority) {
        stopLoopingSamples();
        loopingPriority = -1;
    }
    playSampleBuffer(entry, fetched);
    lastSample = sample;
    lastSkippedSample = -1;
    logSoundEvent("Sample", sample);
}

void replaySample(int sample) {
    if (sample == lastSample && isSamplePlaying())
        stopLastSample();
    // Forgetting the last number gets past the skip test in playSample, which would otherwise
    // refuse the sample while anything else still sounds.
    lastSample = -1;
    playSample(sample);
}

void playSampleThen(int first, int second) {
    // startQueuedSample waits until no sample sounds at all, so a loop left running would hold
    // back the second sample for good.
    stopLoopingSamples();
    playSample(first);
    queuedSample = second;
    std::printf("[MAIN] Sound: sample %d, then %d%s\n", first, second & 0x3FFF, (second & 0x4000) ? " (looping)" : "");
}

void startQueuedSample() {
    if (queuedSample == -1 || isSamplePlaying())
        return;
    const int queued = queuedSample;
    queuedSample = -1;
    // The low 14 bits are the sample number and bit 0x4000 asks for a loop: 0x4005 is sample 5,
    // looping. The value -1 is kept for an empty queue.
    const int sample = queued & 0x3FFF;
    const bool looping = queued & 0x4000;
    std::printf("[MAIN] Sound: queued sample %d starts%s\n", sample, looping ? " (looping)" : "");
    if (looping)
        playLoopingSample(sample);
    else
        playSample(sample);
}

void repeatSample(int sample) {
    repeatAsked = true;
    // Asking again while the loop sounds does not restart it, because playLoopingSample returns
    // early for the current loop.
    playLoopingSample(sample);
}

void checkRepeatSample() {
    // Counts the checks in a row that found a request. Requests before two checks bring the count
    // to 2, and a third check without one stops the looping samples. After a single request the
    // count is only 1, so the loop plays on.
    if (repeatAsked) {
        ++repeatPasses;
    } else {
        if (repeatPasses >= 2) {
            std::printf("[MAIN] [SOUND] Looping sample no longer asked for: stopped\n");
            stopLoopingSamples();
        }
        repeatPasses = 0;
    }
    repeatAsked = false;
}

void playLoopingSample(int sample) {
    if (sample == -1 || !soundOn)
        return;
    // VELD3 asks whether a loop still sounds; in the other games any sounding sample is enough to
    // treat the current loop as running.
    if (sample == currentLoopingSample && (gameId == VELD3 ? isLoopingSamplePlaying() : isSamplePlaying()))
        return;
    int fetched = 0;
    const uint8_t* entry = fetchSampleEntry(sample, &fetched);
    if (!entry)
        return;
    const float volume = (gameId == VELD1 && sample == 90) ? 2.0f : 1.0f;
    playLoopingSampleData(entry, fetched, volume);
    currentLoopingSample = sample;
    // Kept for playSample, which weighs a new sample against it in VELD3.
    loopingPriority = samplePriority(sample);
    logSoundEvent("Looping sample", sample);
}

void playLoopingSampleData(const uint8_t* data, int size, float volume) {
    if (!data || size <= 0 || !audioEngine)
        return;
    if (const int playing = countPlayingSamples(true))
        std::printf("[AL] [SOUND] New looping sound replaces %d\n", playing);
    // Only one loop is kept, and looping channel samples are removed here too. This happens before
    // decoding, so data that cannot be read leaves no loop at all.
    removeWhere([](const SampleVoice& e, int) { return e.looping; }, 0);
    pruneFinishedSamples();

    std::unique_ptr<mixer::AudioSource> source = createSampleSource(data, size, " for looping");
    if (!source)
        return;
    // Looping and volume are set before appendSample, which starts the voice from this source.
    source->setLooping(true);
    source->setVolume(volume);
    appendSample(std::move(source), true, -1);
}

void playChannelSample(int sample, int channel, bool looping, int volume) {
    channel = channelIndex(channel);
    // A negative number empties the channel. This comes before the sound setting is checked, so a
    // channel can be silenced with sound turned off.
    if (sample < 0) {
        stopChannelSamples(channel);
        channelSample[channel] = -1;
        channelLoop[channel] = false;
        return;
    }
    if (!soundOn)
        return;
    // The same sample in the same mode is left alone while it loops. A one-shot restarts, but not
    // within the tick it started in: two calls in tick 500 start it once, and a call in tick 501
    // starts it again.
    if (channelSample[channel] == sample && channelLoop[channel] == looping && isChannelPlaying(channel)) {
        if (looping)
            return;
        if (channelStartTick[channel] == gameTick())
            return;
    }
    char text[48];
    int fetched = 0;
    const uint8_t* entry = fetchSampleEntry(sample, &fetched);
    if (entry) {
        playSampleOnChannel(channel, entry, fetched, looping, channelVolume(volume));
        // The channel's record is written even if the bytes did not decode. As isChannelPlaying is
        // then false, the next request tries again.
        channelStartTick[channel] = gameTick();
        channelSample[channel] = sample;
        channelLoop[channel] = looping;
        std::snprintf(text, sizeof text, looping ? "Looping sample (channel %d)" : "Sample (channel %d)", channel);
    } else {
        std::snprintf(text, sizeof text, "Sample missing");
    }
    logSoundEvent(text, sample);
}

void playSampleOnChannel(int channel, const uint8_t* data, int size, bool looping, float volume) {
    if (!audioEngine || !data || size <= 0)
        return;
    channel = channelIndex(channel);
    stopChannelSamples(channel);
    pruneFinishedSamples();
    bool vocFailed = false;
    // Channel samples go straight to the engine's reader: the raw-entry reader is not tried for
    // them, and a failed VOC conversion is not logged.
    std::unique_ptr<mixer::AudioSource> source = loadEngineSource(data, size, vocFailed);
    if (!source)
        return;
    source->setLooping(looping);
    source->setVolume(volume);
    appendSample(std::move(source), looping, channel);
}

// Removes the voices only and leaves the channel's record, which playChannelSample writes anew;
// stopChannelSample clears the record as well.
void stopChannelSamples(int channel) {
    removeWhere([](const SampleVoice& e, int c) { return e.channel == c; }, channelIndex(channel));
}

void stopChannelSample(int channel) {
    channel = channelIndex(channel);
    stopChannelSamples(channel);
    channelSample[channel] = -1;
    channelLoop[channel] = false;
}

void setChannelSampleVolume(int channel, float volume) {
    if (!audioEngine)
        return;
    channel = channelIndex(channel);
    // Reaches only the voices on the channel now; a sample started later brings its own volume.
    for (const SampleVoice& e : activeSamples)
        if (e.channel == channel && e.handle)
            audioEngine->setVolume(e.handle, volume);
}

void setChannelVolume(int channel, int volume) { setChannelSampleVolume(channel, channelVolume(volume)); }

int getChannelSample(int channel) {
    channel = channelIndex(channel);
    // Answers for looping samples alone: a one-shot on the channel gives -1 even while it sounds.
    return channelLoop[channel] && isChannelPlaying(channel) ? channelSample[channel] : -1;
}

void stopLastSample() {
    // The newest entry is at the back of the list. If that is a loop, nothing is stopped, even
    // when older one-shots still sound.
    if (!activeSamples.empty() && !activeSamples.back().looping)
        removeSampleAt(activeSamples.size() - 1);
}

void stopLoopingSamples() {
    // Counted before the removal, as the entries are gone afterwards; loops that had already ended
    // are removed but not counted.
    if (const int playing = countPlayingSamples(true))
        std::printf("[AL] [SOUND] Stopped %s\n", countedWords(playing, "looping sound", "looping sounds").c_str());
    removeWhere([](const SampleVoice& e, int) { return e.looping; }, 0);
}

void stopAllSamples() {
    if (const int playing = countPlayingSamples(false))
        std::printf("[AL] [SOUND] Stopped %s\n", countedWords(playing, "sound", "sounds").c_str());
    // Taking entries from the back means no other entry has to move.
    while (!activeSamples.empty())
        removeSampleAt(activeSamples.size() - 1);
}

void playUiSound(const char* path) {
    if (!audioEngine || !soundOn)
        return;
    // A new menu sound replaces the one before it, and a null or unreadable path still silences
    // the old one. The slot is outside activeSamples, so stopAllSamples does not reach it and
    // isSamplePlaying does not count it.
    if (uiSoundHandle)
        audioEngine->stop(uiSoundHandle);
    uiSoundHandle = 0;
    uiSoundSource.reset();
    auto wav = std::make_unique<mixer::Wav>();
    if (!path || !wav->load(path))
        return;
    uiSoundHandle = playOnSoundBus(*wav);
    uiSoundSource = std::move(wav);
}

void resetSampleState() {
    // The voices go first and the records after them, so no number, queue or channel entry of the
    // last game can hold back or start a sample in the next one.
    stopAllSamples();
    lastSample = lastSkippedSample = queuedSample = currentLoopingSample = loopingPriority = -1;
    repeatAsked = false;
    repeatPasses = 0;
    for (int c = 0; c < kSampleChannels; ++c) {
        channelSample[c] = -1;
        channelLoop[c] = false;
        channelStartTick[c] = 0;
    }
    // The last game's chained sounds end too, with their outcome: a list that its scripts left
    // unfinished and no list will ever finish must not hold the next game's scripts.
    resetSequenceSamples();
}
