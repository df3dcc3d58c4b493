// The sample opcodes: one-shot, looping and chained samples, the fifth game's channels, samples at
// a frame of an animation, and the sample lists of sequences.
#include "audio/audio.h"
#include "data/data.h"
#include "render/render.h"
#include "world/world.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kFullVolume = 32767;
constexpr int32_t kLoopingSampleBit = 0x4000;

void logStopSamples() {
    std::printf("[LIFE] [SOUND] Stop samples by object %d (life %d)\n", currentActorIndex, currentLifeNumber);
}

// A count word and that many expressions (the fifth game's sample lists); a count of 0 or less
// gives an empty list.
std::vector<int32_t> readSampleList() {
    const int16_t count = readLifeWord();
    std::vector<int32_t> list;
    for (int i = 0; i < count && !lifeRunFault; ++i)
        list.push_back(evalVar());
    return list;
}

// The fifth game's volume of a sample played by an actor: quieter the farther the actor is from
// the camera, by the sum of the three distances.
int volumeByDistance(const Actor& actor) {
    const CameraView camera = getCameraView();
    int64_t distance = std::llabs(int64_t(actor.worldX) - camera.x) + std::llabs(int64_t(actor.worldY) - camera.y) +
                       std::llabs(int64_t(actor.worldZ) - camera.z);
    if (distance > kFullVolume)
        distance = 32000;
    return kFullVolume - int(distance);
}

} // namespace

void lifeSample(LifeRun& run) {
    if (gameId == ORVANE) {
        const int32_t sample = evalVar();
        const int16_t channel = readLifeWord();
        playChannelSample(sample, channel, false, kFullVolume);
        return;
    }
    const int32_t sample = readLifeOperand(run.canonical, 0);
    if (gameId == VELD3 && sample == -1) {
        logStopSamples();
        stopAllSamples();
        return;
    }
    playSample(sample);
}

void lifeRepeatSample(LifeRun& run) {
    const int32_t sample = readLifeOperand(run.canonical, 0);
    const int16_t second = readLifeWord();
    if (gameId == ORVANE)
        playChannelSample(sample, second, true, kFullVolume);
    else
        repeatSample(sample);
}

void lifeStopSample(LifeRun&) {
    if (gameId != ORVANE) {
        logStopSamples();
        stopAllSamples();
        return;
    }
    const int16_t channel = readLifeWord();
    std::printf("[LIFE] [SOUND] Stop channel %d by object %d (life %d)\n", channel, currentActorIndex, currentLifeNumber);
    stopChannelSample(channel);
}

void lifeSetVolumeSample(LifeRun&) {
    const int16_t channel = readLifeWord();
    const int16_t volume = readLifeWord();
    std::printf("[LIFE] [SOUND] Volume %d on channel %d by object %d (life %d)\n", volume, channel, currentActorIndex,
                currentLifeNumber);
    setChannelVolume(channel, volume);
}

void lifeSampleThen(LifeRun& run) {
    if (gameId == ORVANE) {
        lifeSkipOperands(run);
        return;
    }
    const int32_t first = readLifeOperand(run.canonical, 0);
    const int32_t second = readLifeOperand(run.canonical, 1);
    if (gameId == VELD1) {
        playSampleThen(first, second);
    } else if (gameId == PIMB) {
        queuedSample = second;
        playSample(first);
    } else {
        queuedSample = second;
        replaySample(first);
    }
    std::printf("[LIFE] LM_SAMPLE_THEN\n");
}

void lifeSampleThenRepeat(LifeRun& run) {
    if (gameId == ORVANE) {
        lifeSkipOperands(run);
        return;
    }
    const int32_t first = evalVar();
    const int32_t second = evalVar();
    playSampleThen(first, second | kLoopingSampleBit);
}

void lifeAnimSample(LifeRun&) {
    const int32_t sample = evalVar();
    const int16_t channel = gameId == ORVANE ? readLifeWord() : int16_t(0);
    const int16_t anim = readLifeWord();
    const int16_t frame = readLifeWord();
    const Actor* actor = currentActor;
    // Only in the step in which that frame of that animation ends.
    if (!actor || actor->endFrame == 0 || actor->anim != anim || actor->frame != frame)
        return;
    if (gameId != ORVANE) {
        playSample(sample);
        return;
    }
    if (actor->room == currentRoom)
        playChannelSample(sample, channel, false, volumeByDistance(*actor));
}

void lifeAnimSample2d(LifeRun&) {
    const int32_t sample = evalVar();
    const int16_t anim = readLifeWord();
    const int16_t frame = readLifeWord();
    std::printf("[LIFE] LM_2D_ANIM_SAMPLE(sampleNumber %d, animNumber %d, frameNumber %d)\n", sample, anim, frame);
}

void lifeDefSequenceSample(LifeRun&) {
    if (gameId == ORVANE) {
        playSequenceSamples(readSampleList(), false);
        return;
    }
    // The table holds 30 entries: a longer list keeps its first 30, and every pair is still read.
    const uint16_t count = uint16_t(readLifeWord());
    for (int i = 0; i < int(count) && !lifeRunFault; ++i) {
        const uint16_t frame = uint16_t(readLifeWord());
        const uint16_t sample = uint16_t(readLifeWord());
        if (i < kSequenceSampleSlots)
            sequenceSounds[i] = {frame, sample};
    }
    sequenceSoundCount = count < kSequenceSampleSlots ? count : kSequenceSampleSlots;
    if (count > kSequenceSampleSlots)
        std::printf("[LIFE] DEF_SEQUENCE_SAMPLE in script %d: %d samples, the first %d kept\n", currentLifeNumber, int(count),
                    kSequenceSampleSlots);
}

void lifeRepSequenceSample(LifeRun&) { playSequenceSamples(readSampleList(), true); }

void lifeStopSequenceSample(LifeRun&) { stopSequenceSamples(); }
