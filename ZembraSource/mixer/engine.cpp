// The mixing engine: voice slots, buses, the chunked mix with its resampler and gain chain, and
// the SDL2 output.
#include "mixer/mixer.h"
#include "mixer/voiceSlot.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace mixer {

namespace {

// Engines alive now, so that a source outliving its engine does not call into a freed one. Never
// destroyed: sources held in globals may be destroyed at exit after this file's statics.
struct LiveEngines {
    // Guards the list, and AudioSource::stop also holds it while it calls into the engine it found
    // there. ~Engine needs the same lock to take itself off, so an engine cannot finish its
    // destructor in the middle of such a call.
    std::mutex lock;
    std::vector<Engine*> engines;
};
LiveEngines& liveEngines() {
    static LiveEngines* registry = new LiveEngines();
    return *registry;
}

// A voice handle packs two numbers: the low 12 bits hold the slot index plus one, the 20 bits
// above them the slot's generation. The index part fits as long as there are at most 4095 slots.
constexpr unsigned kSlotBits = 12;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr float kMaxPlaySpeed = 4.0f;
constexpr float kMinPlaySpeed = 0.05f;

// A cubic curve that bends loud peaks instead of cutting them: 0.5 becomes 0.4225 and 1.0 becomes
// 0.77. At 1.65 the cubic gives 1.4355 - 0.4492125 = 0.9862875, the constant returned beyond it,
// so there is no jump where the two meet. A change to one coefficient needs new limits too.
float softClip(float x) {
    if (x <= -1.65f)
        return -0.9862875f;
    if (x >= 1.65f)
        return 0.9862875f;
    return 0.87f * x - 0.1f * x * x * x;
}

// Maps pan -1..1 to an angle of 0 to 90 degrees: -1 gives left 1 and right 0, and +1 the reverse.
// The squares of the two gains add up to 1 at each position.
void panGains(float pan, float& left, float& right) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    const double angle = (pan + 1.0) * M_PI / 4.0; // constant power: 0.7071 each at the centre
    left = static_cast<float>(std::cos(angle));
    right = static_cast<float>(std::sin(angle));
}

} // namespace

// The instance of a bus: mixes the voices played on the bus into its own block.
class BusInstance : public AudioSourceInstance {
public:
    BusInstance(Bus* bus) : bus_(bus) {}
    unsigned getAudio(float* buffer, unsigned frames, unsigned stride) override;
    // A bus plays on while no voice is on it; its slot ends through a stop or a scheduled stop,
    // not by running dry.
    bool hasEnded() override { return false; }

private:
    Bus* bus_;
};

struct Engine::State {
    Engine* owner = nullptr;
    // Held by the mix for a chunk at a time and by the public calls around their slot access. It
    // is not recursive, so the helpers of this struct expect it to be held already and do not take
    // it.
    mutable std::mutex lock;
    // Sized once and not resized afterwards, so references to slots stay good while other slots
    // are taken or freed.
    std::vector<VoiceSlot> slots = std::vector<VoiceSlot>(kVoiceSlots);
    // The last generation given out per slot. It outlives the voice, so that the next voice in the
    // slot gets another handle.
    std::vector<uint32_t> generation = std::vector<uint32_t>(kVoiceSlots, 0);
    // Scratch indices for chooseAudible, with room for all slots, so that choosing voices does not
    // allocate in the mixing thread.
    std::vector<int> candidates = std::vector<int>(kVoiceSlots, 0);
    // The mix in planar form: kMixChunkFrames left samples, then as many right ones.
    std::vector<float> chunk = std::vector<float>(kOutputChannels * kMixChunkFrames, 0.0f);
    // Holds the interleaved result for mixSigned16. It is apart from chunk because mixChunk reads
    // chunk while it writes its output.
    std::vector<float> chunk16 = std::vector<float>(kOutputChannels * kMixChunkFrames, 0.0f);
    uint64_t playCounter = 0;
    int usedSlots = 0; // slots at or past this index are all free
    bool running = false;
    unsigned flags = kClipRoundoff;
    float globalVolume = 1.0f;
    unsigned maxActive = kDefaultMaxActiveVoices;
    SDL_AudioDeviceID device = 0;
    bool floatDevice = true;
    // Without a device a silent clock pulls the mix at the device's pace, so that sounds still end
    // and whatever waits for them goes on.
    std::thread silentClock;
    std::mutex clockLock;
    std::condition_variable clockWake;
    bool clockStop = false;
    unsigned bufferFrames = kDeviceBufferFrames;

    // Turns a handle into a slot index, or -1. Comparing the whole handle, generation included,
    // rejects an old handle whose slot has a new voice. A voice that ended in the mix counts as
    // gone here even before its slot is freed.
    int slotIndex(Handle h) const {
        if (h == 0)
            return -1;
        const int index = static_cast<int>(h & kSlotMask) - 1;
        if (index < 0 || index >= static_cast<int>(slots.size()))
            return -1;
        if (slots[index].handle != h || slots[index].ended)
            return -1;
        return index;
    }
    VoiceSlot* find(Handle h) {
        const int i = slotIndex(h);
        return i < 0 ? nullptr : &slots[i];
    }
    const VoiceSlot* find(Handle h) const {
        const int i = slotIndex(h);
        return i < 0 ? nullptr : &slots[i];
    }

    // Frees a slot (game-side threads only: it deletes the instance).
    void release(VoiceSlot& v) {
        // A bus played a second time already carries the newer voice's handle; freeing the older
        // voice must not clear that one.
        if (v.busSource && v.busSource->busHandle_ == v.handle)
            v.busSource->busHandle_ = 0;
        delete v.instance;
        v.instance = nullptr;
        v.source = nullptr;
        v.busSource = nullptr;
        v.handle = 0;
        v.ended = false;
    }
    // Frees the slots whose voice ended in the mix.
    void reclaim() {
        // endSlot marks the voices of an ended bus as well, so one pass frees the bus and its
        // voices together. The trimming afterwards keeps the loops of the mix short.
        for (int i = 0; i < usedSlots; ++i)
            if (slots[i].handle && slots[i].ended)
                release(slots[i]);
        while (usedSlots > 0 && !slots[usedSlots - 1].handle)
            --usedSlots;
    }
    // Stops a voice and, for a bus, the voices on it.
    void stopSlot(int index) {
        // The handle is copied because release sets it to 0 and the voices on a bus are found by
        // it. The call recurses, so a bus lying on this bus takes its own voices along.
        VoiceSlot& v = slots[index];
        const Handle h = v.handle;
        if (!h)
            return;
        if (v.busSource) {
            for (int i = 0; i < usedSlots; ++i)
                if (slots[i].handle && slots[i].bus == h)
                    stopSlot(i);
        }
        release(v);
    }
    // Marks a voice ended from the mixing thread (no freeing there); a bus takes its voices along.
    void endSlot(VoiceSlot& v) {
        // The slot keeps its handle and instance until a later reclaim on the game's side. The
        // flag is set before the voices below are visited, and those already ended are skipped, so
        // the recursion comes to an end.
        v.ended = true;
        if (v.busSource) {
            for (int i = 0; i < usedSlots; ++i) {
                VoiceSlot& child = slots[i];
                if (child.handle && !child.ended && child.bus == v.handle)
                    endSlot(child);
            }
        }
    }
    // A voice whose bus (or a bus above it) is paused or gone is not pulled.
    bool chainPlays(const VoiceSlot& v) const {
        // Climbs from bus to bus until a voice that lies directly on the output (bus 0). find also
        // fails for an ended bus, so that stops the chain too. The depth limit keeps the walk
        // finite.
        Handle parent = v.bus;
        for (int depth = 0; parent && depth < 16; ++depth) {
            const VoiceSlot* p = find(parent);
            if (!p || p->paused)
                return false;
            parent = p->bus;
        }
        return true;
    }

    unsigned fill(VoiceSlot& v, unsigned need);
    void mixVoice(VoiceSlot& v, float* dest, unsigned frames, unsigned stride);
    void mixChildren(Handle bus, float* dest, unsigned frames, unsigned stride);
    void chooseAudible();
    void mixChunk(float* interleaved, unsigned frames);
};

// Makes `need` source frames ready in the voice's block (fewer when the source ends). Returns how
// many are there.
unsigned Engine::State::fill(VoiceSlot& v, unsigned need) {
    need = std::min(need, v.capacity);
    // Counts rewinds in a row that brought no audio. A looping source with nothing in it is given
    // up after two of them; without the count the loop would rewind it for ever.
    int emptyRewinds = 0;
    while (v.count < need && !v.sourceDone) {
        // The block may still hold frames from the previous chunk, so only the missing ones are
        // asked for and appended.
        const unsigned want = need - v.count;
        const unsigned got = std::min(v.instance->getAudio(v.buffer.data() + v.count, want, v.capacity), want);
        v.count += got;
        if (got > 0)
            emptyRewinds = 0;
        // A source that ends exactly here is not noticed yet; the next fill gets 0 frames from it
        // and then asks hasEnded.
        if (got == want)
            break;
        // A loop is joined within the chunk: with 512 frames needed and 300 left in the source,
        // the rewind is followed by a pull of the other 212, so no gap is heard.
        if (v.instance->hasEnded()) {
            if (v.looping && emptyRewinds < 2 && v.instance->rewind()) {
                ++emptyRewinds;
                continue;
            }
            v.sourceDone = true;
            break;
        }
        // Not ended, only not ready: the rest plays as silence.
        for (unsigned c = 0; c < v.instance->channels; ++c)
            std::fill_n(v.buffer.data() + c * v.capacity + v.count, want - got, 0.0f);
        // The silence counts as delivered frames. Otherwise the voice would look short of data,
        // although its source is merely late.
        v.count += want - got;
        break;
    }
    return std::min(v.count, need);
}

// Adds one voice to the planar block at dest, with the right channel stride samples after the
// left. It pulls source frames through fill, applies volume and pan, and moves the unread frames
// to the front of the voice's block for the next chunk. The caller clears dest beforehand, since
// samples are added and not stored.
void Engine::State::mixVoice(VoiceSlot& v, float* dest, unsigned frames, unsigned stride) {
    const unsigned channels = v.instance->channels;
    // Source frames per output frame: 22050 Hz at speed 1 gives 0.5, and at speed 2 gives 1.0.
    const double step = v.instance->sampleRate / static_cast<double>(kSampleRate) * v.speed;
    float* src0 = v.buffer.data();
    // A mono source feeds both sides from the same samples; just the pan gains differ.
    float* src1 = channels > 1 ? src0 + v.capacity : src0;
    float* left = dest;
    float* right = dest + stride;
    float volume = v.volume;
    unsigned produced = 0;

    // One source frame per output frame needs no interpolation. A voice set back to speed 1 with a
    // fraction left in pos does not qualify and keeps interpolating.
    if (step == 1.0 && v.pos == 0.0) {
        const unsigned n = fill(v, frames);
        unsigned i = 0;
        for (; i < n && v.rampLeft; ++i) {
            volume += v.rampStep;
            // The last ramp frame takes the target itself, which removes the rounding error of the
            // added steps.
            if (--v.rampLeft == 0)
                volume = v.targetVolume;
            left[i] += src0[i] * volume * v.panLeft;
            right[i] += src1[i] * volume * v.panRight;
        }
        const float gainLeft = volume * v.panLeft, gainRight = volume * v.panRight;
        for (; i < n; ++i) {
            left[i] += src0[i] * gainLeft;
            right[i] += src1[i] * gainRight;
        }
        produced = n;
        v.count -= n;
        for (unsigned c = 0; c < channels; ++c)
            std::memmove(v.buffer.data() + c * v.capacity, v.buffer.data() + c * v.capacity + n, v.count * sizeof(float));
    } else {
        // The last output frame reads the source frame at floor(last) and the one after it, hence
        // the 2. For pos 0.5, step 0.5 and 4 frames, last is 2.0, so frames 0 to 3 are needed and
        // need is 4.
        const double last = v.pos + (frames - 1) * step;
        const unsigned need = static_cast<unsigned>(last) + 2;
        const unsigned avail = fill(v, need);
        // Whole frames available for interpolation without the end check.
        unsigned safe = frames;
        // When the source ran short, this counts the output frames that still have a right
        // neighbour. With 10 frames there, pos 0 and step 0.5 it is 18: the last one reads at 8.5,
        // between frames 8 and 9. The slower loop below takes the rest.
        if (avail < need)
            safe = avail >= v.pos + 1.0 ? static_cast<unsigned>(std::min<double>(frames, (avail - 1 - v.pos) / step)) : 0;
        double p = v.pos;
        unsigned i = 0;
        // The fast loop has one fixed gain, so a voice in a volume ramp goes through the per-frame
        // loop from its first frame.
        if (!v.rampLeft && safe > 0) {
            const float gainLeft = volume * v.panLeft, gainRight = volume * v.panRight;
            for (; i < safe; ++i, p += step) {
                const unsigned k = static_cast<unsigned>(p);
                const float frac = static_cast<float>(p - k);
                left[i] += (src0[k] + (src0[k + 1] - src0[k]) * frac) * gainLeft;
                right[i] += (src1[k] + (src1[k + 1] - src1[k]) * frac) * gainRight;
            }
            produced = i;
        }
        for (; i < frames; ++i, p += step) {
            const unsigned k = static_cast<unsigned>(p);
            if (k >= avail)
                break;
            const float frac = static_cast<float>(p - k);
            // Past the last source frame the neighbour counts as 0, so the sound slides to silence
            // within one source frame instead of breaking off.
            const bool haveNext = k + 1 < avail;
            const float l = src0[k] + ((haveNext ? src0[k + 1] : 0.0f) - src0[k]) * frac;
            const float r = src1[k] + ((haveNext ? src1[k + 1] : 0.0f) - src1[k]) * frac;
            if (v.rampLeft) {
                volume += v.rampStep;
                if (--v.rampLeft == 0)
                    volume = v.targetVolume;
            }
            left[i] += l * volume * v.panLeft;
            right[i] += r * volume * v.panRight;
            ++produced;
        }
        v.pos += produced * step;
        // Whole frames already passed are dropped and the fraction stays: pos 2.5 drops 2 and
        // leaves 0.5. At high speed pos can run beyond the block; at step 4 with 4 frames, 14
        // frames are read but pos is 16, so 14 are dropped and pos 2 skips two frames of the next
        // pull.
        const unsigned drop = std::min(static_cast<unsigned>(v.pos), v.count);
        v.pos -= drop;
        v.count -= drop;
        for (unsigned c = 0; c < channels; ++c)
            std::memmove(v.buffer.data() + c * v.capacity, v.buffer.data() + c * v.capacity + drop, v.count * sizeof(float));
    }
    v.volume = volume;
    // sourceDone alone is not the end, because frames pulled earlier may still wait in the block.
    // The voice ends once it could not fill this chunk or has nothing left for the next.
    if (v.sourceDone && (produced < frames || (v.count == 0 && v.pos == 0.0) || v.pos >= v.count))
        endSlot(v);
}

void Engine::State::mixChildren(Handle bus, float* dest, unsigned frames, unsigned stride) {
    // The destination is the bus voice's own block, which still holds old samples, while mixVoice
    // only adds.
    std::fill_n(dest, frames, 0.0f);
    std::fill_n(dest + stride, frames, 0.0f);
    for (int i = 0; i < usedSlots; ++i) {
        VoiceSlot& v = slots[i];
        // The audible flags were set for the whole chunk before any bus was pulled, so nested
        // voices are already counted in the limit.
        if (v.handle && !v.ended && v.bus == bus && v.audible)
            mixVoice(v, dest, frames, stride);
    }
}

// Picks the voices heard in this chunk: all that play when they are few enough, else the loudest
// (buses always, then by volume, the older first on a tie); the others neither sound nor advance.
void Engine::State::chooseAudible() {
    int count = 0;
    for (int i = 0; i < usedSlots; ++i) {
        VoiceSlot& v = slots[i];
        // Cleared for every slot first, so no flag from the previous chunk survives for a voice
        // that was paused or displaced since.
        v.audible = false;
        if (v.handle && !v.ended && !v.paused && chainPlays(v))
            candidates[count++] = i;
    }
    if (count <= static_cast<int>(maxActive)) {
        for (int i = 0; i < count; ++i)
            slots[candidates[i]].audible = true;
        return;
    }
    auto louder = [this](int a, int b) {
        const VoiceSlot& x = slots[a];
        const VoiceSlot& y = slots[b];
        const bool xb = x.busSource != nullptr, yb = y.busSource != nullptr;
        if (xb != yb)
            return xb;
        // Compares the voice's current volume, which may be in the middle of a ramp; the volume of
        // its bus is not considered. With a limit of 2 and volumes 0.2, 0.9 and 0.5, the last two
        // are heard.
        if (x.volume != y.volume)
            return x.volume > y.volume;
        return x.order < y.order;
    };
    // Only the split matters, not the order within it, so a partial sort is enough. Reaching this
    // line means count is above maxActive, which keeps the middle position inside the range.
    std::nth_element(candidates.begin(), candidates.begin() + maxActive, candidates.begin() + count, louder);
    for (unsigned i = 0; i < maxActive; ++i)
        slots[candidates[i]].audible = true;
}

// Needs the lock held and at most kMixChunkFrames frames, the size of the scratch blocks. An
// engine that is not running still writes its output, as silence.
void Engine::State::mixChunk(float* interleaved, unsigned frames) {
    float* left = chunk.data();
    float* right = left + kMixChunkFrames;
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
    if (running) {
        // Must come before any mixing, because both the loop here and mixChildren go by the flags
        // it sets.
        chooseAudible();
        for (int i = 0; i < usedSlots; ++i) {
            VoiceSlot& v = slots[i];
            // Only voices directly on the output are mixed here. A bus among them pulls its own
            // voices through BusInstance::getAudio; mixing those here too would sound them twice.
            if (v.handle && !v.ended && v.bus == 0 && v.audible)
                mixVoice(v, left, frames, kMixChunkFrames);
        }
        for (int i = 0; i < usedSlots; ++i) {
            VoiceSlot& v = slots[i];
            // A negative stopAfter means no stop is planned. Pausing the voice itself halts the
            // countdown, but it runs on for a voice that is merely not audible.
            if (!v.handle || v.ended || v.paused || v.stopAfter < 0)
                continue;
            // Counted after the mix and in whole chunks, so a voice with fewer frames left than a
            // chunk still sounds to the end of that chunk.
            v.stopAfter -= frames;
            if (v.stopAfter <= 0)
                endSlot(v);
        }
    }
    const bool clip = flags & kClipRoundoff;
    for (unsigned i = 0; i < frames; ++i) {
        float l = left[i] * globalVolume;
        float r = right[i] * globalVolume;
        if (clip) {
            l = softClip(l);
            r = softClip(r);
        } else {
            l = std::clamp(l, -1.0f, 1.0f);
            r = std::clamp(r, -1.0f, 1.0f);
        }
        interleaved[2 * i] = l;
        interleaved[2 * i + 1] = r;
    }
}

// Runs inside mixVoice of the bus's own voice, with the engine's lock already held, so it calls
// mixChildren directly. It reports full blocks even when silent, so that fill does not take the
// bus for a source that ran short.
unsigned BusInstance::getAudio(float* buffer, unsigned frames, unsigned stride) {
    Engine* engine = bus_->engine_;
    const Handle own = bus_->busHandle_;
    if (!engine || !own) {
        std::fill_n(buffer, frames, 0.0f);
        std::fill_n(buffer + stride, frames, 0.0f);
        return frames;
    }
    engine->state_->mixChildren(own, buffer, frames, stride);
    return frames;
}

// ---- sources and buses ----

AudioSource::~AudioSource() { stop(); }

void AudioSource::stop() {
    if (!engine_)
        return;
    // The registry is searched by address before the pointer is used, as the engine may have been
    // destroyed since the source was last played. Lock order is the registry first, then the
    // engine's state.
    LiveEngines& live = liveEngines();
    std::lock_guard<std::mutex> guard(live.lock);
    if (std::find(live.engines.begin(), live.engines.end(), engine_) != live.engines.end())
        engine_->stopAudioSource(*this);
}

Bus::Bus() { channels = 2; }
// Stops here and not just in ~AudioSource: freeing the slot writes busHandle_, a member of Bus
// that is already gone when the base destructor runs.
Bus::~Bus() { stop(); }
AudioSourceInstance* Bus::createInstance() { return new BusInstance(this); }

// A bus takes voices only while it is itself playing on an engine; before that, or after its voice
// was freed, the answer is 0.
Handle Bus::play(AudioSource& source, float volume, float pan, bool paused) {
    const Handle own = busHandle_;
    if (!engine_ || !own)
        return 0;
    return engine_->play(source, volume, pan, paused, own);
}

Handle Bus::handle() const { return busHandle_; }

// ---- engine ----

Engine::Engine() : state_(std::make_unique<State>()) {
    state_->owner = this;
    LiveEngines& live = liveEngines();
    std::lock_guard<std::mutex> guard(live.lock);
    live.engines.push_back(this);
}

Engine::~Engine() {
    // Comes before the registry lock is taken, so the wait for the audio threads does not hold up
    // sources of other engines.
    deinit();
    LiveEngines& live = liveEngines();
    std::lock_guard<std::mutex> guard(live.lock);
    live.engines.erase(std::remove(live.engines.begin(), live.engines.end(), this), live.engines.end());
}

// SDL gives the length in bytes: 4096 bytes are 512 stereo frames as floats, or 1024 as 16-bit
// samples.
static void deviceCallback(void* user, Uint8* stream, int length) {
    Engine* engine = static_cast<Engine*>(user);
    if (length <= 0)
        return;
    if (engine->deviceIsFloat())
        engine->mix(reinterpret_cast<float*>(stream), static_cast<unsigned>(length) / (kOutputChannels * sizeof(float)));
    else
        engine->mixSigned16(reinterpret_cast<int16_t*>(stream),
                            static_cast<unsigned>(length) / (kOutputChannels * sizeof(int16_t)));
}

// Opens the output and starts mixing. Parameters are checked before deinit, so a rejected call
// leaves a running engine and its voices as they were, while an accepted one drops all voices. An
// error from the device still leaves the engine running on the silent clock. With the Offline
// backend nothing pulls the mix, and the caller does so through mix.
int Engine::init(unsigned flags, Backend backend, unsigned sampleRate, unsigned bufferFrames, unsigned channels) {
    if (static_cast<unsigned>(backend) > static_cast<unsigned>(Backend::Sdl2Signed16))
        return kInvalidParameter;
    if (channels != kOutputChannels)
        return kInvalidParameter;
    if (sampleRate != 0 && sampleRate != kSampleRate)
        return kInvalidParameter;
    deinit();
    State& s = *state_;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.flags = flags;
        s.bufferFrames = bufferFrames ? bufferFrames : kDeviceBufferFrames;
        s.running = true;
        s.floatDevice = true;
    }
    if (backend == Backend::Offline)
        return kOk;

    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        startSilentClock();
        return kUnknownError;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kSampleRate);
    want.channels = static_cast<Uint8>(kOutputChannels);
    // Capped so that the value fits SDL's 16-bit field.
    want.samples = static_cast<Uint16>(std::min(s.bufferFrames, 32768u));
    want.callback = deviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware takes, and the mix stays 44 100 Hz.
    want.format = AUDIO_F32SYS;
    SDL_AudioDeviceID device = 0;
    if (backend != Backend::Sdl2Signed16)
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    bool isFloat = true;
    // Reached when 16-bit output was asked for, or when the float device would not open.
    if (device == 0) {
        want.format = AUDIO_S16SYS;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        isFloat = false;
    }
    if (device == 0) {
        startSilentClock();
        return kUnknownError;
    }
    {
        // The device opens paused, so its format is stored before the first callback can ask for
        // it.
        std::lock_guard<std::mutex> guard(s.lock);
        s.device = device;
        s.floatDevice = isFloat;
    }
    SDL_PauseAudioDevice(device, 0);
    return kOk;
}

void Engine::startSilentClock() {
    State& s = *state_;
    // Held until the thread object is assigned; the new thread needs the same lock before it
    // enters its loop.
    std::lock_guard<std::mutex> guard(s.clockLock);
    s.clockStop = false;
    s.silentClock = std::thread([this] {
        State& st = *state_;
        std::vector<float> discard(kOutputChannels * kMixChunkFrames);
        const auto period = std::chrono::microseconds(1000000ll * kMixChunkFrames / kSampleRate);
        auto next = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> wait(st.clockLock);
        while (!st.clockStop) {
            // Deadlines are added to the previous deadline and not to the present time, so a late
            // wake-up does not slow the clock down in the long run.
            next += period;
            if (st.clockWake.wait_until(wait, next, [&st] { return st.clockStop; }))
                break;
            // Released during the mix, so that deinit can set clockStop without waiting for a
            // whole chunk.
            wait.unlock();
            mix(discard.data(), kMixChunkFrames);
            wait.lock();
        }
    });
}

// Stops whatever pulls the mix first, then frees the voices. The state lock is not held while the
// device closes or the clock thread is joined: both may be inside mix waiting for that lock, and
// the wait would never end. On an engine that was never started it finds nothing to do.
void Engine::deinit() {
    State& s = *state_;
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        device = s.device;
        s.device = 0;
    }
    // Closing waits for a running callback, so after it nothing mixes from the device.
    if (device)
        SDL_CloseAudioDevice(device);
    if (s.silentClock.joinable()) {
        {
            std::lock_guard<std::mutex> guard(s.clockLock);
            s.clockStop = true;
        }
        s.clockWake.notify_all();
        s.silentClock.join();
    }
    std::lock_guard<std::mutex> guard(s.lock);
    for (int i = 0; i < static_cast<int>(s.slots.size()); ++i)
        s.stopSlot(i);
    s.running = false;
}

bool Engine::isRunning() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->running;
}

// Takes the lock anew for each chunk, so calls from the game can get in between the chunks of a
// long buffer.
void Engine::mix(float* interleaved, unsigned frames) {
    while (frames > 0) {
        const unsigned n = std::min(frames, kMixChunkFrames);
        {
            std::lock_guard<std::mutex> guard(state_->lock);
            state_->mixChunk(interleaved, n);
        }
        interleaved += n * kOutputChannels;
        frames -= n;
    }
}

void Engine::mixSigned16(int16_t* interleaved, unsigned frames) {
    while (frames > 0) {
        const unsigned n = std::min(frames, kMixChunkFrames);
        // Held through the conversion as well, because chunk16 is shared state.
        std::lock_guard<std::mutex> guard(state_->lock);
        float* f = state_->chunk16.data();
        state_->mixChunk(f, n);
        for (unsigned i = 0; i < n * kOutputChannels; ++i)
            interleaved[i] = static_cast<int16_t>(std::lrint(std::clamp(f[i], -1.0f, 1.0f) * 32767.0f));
        interleaved += n * kOutputChannels;
        frames -= n;
    }
}

// Creates the instance before taking the lock, then places it in the first free slot. It returns
// 0, with the instance deleted again, when the engine is not running, the bus handle is no longer
// valid or all slots are taken.
Handle Engine::play(AudioSource& source, float volume, float pan, bool paused, Handle bus) {
    AudioSourceInstance* instance = source.createInstance();
    if (!instance)
        return 0;
    instance->channels = std::clamp(source.channels, 1u, kMaxChannels);
    instance->sampleRate = source.baseSampleRate > 0.0f && std::isfinite(source.baseSampleRate) ? source.baseSampleRate
                                                                                                : static_cast<float>(kSampleRate);
    // Room for one chunk at the fastest play speed, plus the interpolation neighbours.
    const double maxStep = instance->sampleRate / static_cast<double>(kSampleRate) * kMaxPlaySpeed;
    // A 44100 Hz source gets four chunks plus 4 frames. fill cuts its requests to this size, so a
    // higher kMaxPlaySpeed needs no other change here, but a speed above it would run short.
    const unsigned capacity = static_cast<unsigned>(std::ceil(kMixChunkFrames * std::max(1.0, maxStep))) + 4;

    State& s = *state_;
    std::unique_lock<std::mutex> guard(s.lock);
    // Slots of voices that ended in the mix become free here, before the search for one.
    s.reclaim();
    if (!s.running || (bus && !s.find(bus))) {
        guard.unlock();
        delete instance;
        return 0;
    }
    int index = -1;
    for (int i = 0; i < static_cast<int>(s.slots.size()); ++i)
        if (!s.slots[i].handle) {
            index = i;
            break;
        }
    if (index < 0) {
        guard.unlock();
        delete instance;
        return 0;
    }
    VoiceSlot& v = s.slots[index];
    s.usedSlots = std::max(s.usedSlots, index + 1);
    // The generation wraps within 20 bits and skips 0. The first voice in slot 0 gets handle 4096
    // + 1 = 4097, and the next one there 8193.
    uint32_t gen = (s.generation[index] + 1) & ((1u << (32 - kSlotBits)) - 1);
    if (gen == 0)
        gen = 1;
    s.generation[index] = gen;
    v.handle = (gen << kSlotBits) | static_cast<uint32_t>(index + 1);
    v.instance = instance;
    v.source = &source;
    v.busSource = dynamic_cast<Bus*>(&source);
    v.bus = bus;
    v.paused = paused;
    v.looping = source.looping;
    v.ended = false;
    // A negative volume asks for the source's own. Setting both fields lets the voice start at
    // full level without a ramp.
    v.volume = v.targetVolume = volume < 0.0f ? source.volume : volume;
    v.rampLeft = 0;
    v.rampStep = 0.0f;
    v.pan = pan;
    panGains(pan, v.panLeft, v.panRight);
    v.speed = 1.0;
    v.stopAfter = -1;
    v.capacity = capacity;
    v.buffer.assign(static_cast<size_t>(capacity) * instance->channels, 0.0f);
    v.count = 0;
    v.pos = 0.0;
    v.sourceDone = false;
    v.audible = false;
    v.order = ++s.playCounter;
    source.engine_ = this;
    if (v.busSource)
        v.busSource->busHandle_ = v.handle;
    return v.handle;
}

void Engine::stop(Handle voice) {
    std::lock_guard<std::mutex> guard(state_->lock);
    const int i = state_->slotIndex(voice);
    if (i >= 0)
        state_->stopSlot(i);
    state_->reclaim();
}

void Engine::stopAudioSource(AudioSource& source) {
    std::lock_guard<std::mutex> guard(state_->lock);
    // Tests the handle but not the ended flag, so slots whose voice has ended are freed too; they
    // still point at the source, which may be about to be destroyed.
    for (int i = 0; i < static_cast<int>(state_->slots.size()); ++i)
        if (state_->slots[i].handle && state_->slots[i].source == &source)
            state_->stopSlot(i);
    state_->reclaim();
}

void Engine::stopAll() {
    std::lock_guard<std::mutex> guard(state_->lock);
    for (int i = 0; i < static_cast<int>(state_->slots.size()); ++i)
        state_->stopSlot(i);
}

void Engine::scheduleStop(Handle voice, double seconds) {
    std::lock_guard<std::mutex> guard(state_->lock);
    // Half a second is 22050 frames. Zero ends the voice after the next chunk mixed while it is
    // not paused, and a value that is not finite cancels a planned stop. The cap of 1e7 seconds
    // keeps the frame count well inside 64 bits.
    if (VoiceSlot* v = state_->find(voice))
        v->stopAfter = std::isfinite(seconds) ? static_cast<int64_t>(std::max(0.0, std::min(seconds, 1e7)) * kSampleRate) : -1;
}

void Engine::setPause(Handle voice, bool paused) {
    std::lock_guard<std::mutex> guard(state_->lock);
    if (VoiceSlot* v = state_->find(voice))
        v->paused = paused;
}

bool Engine::getPause(Handle voice) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    const VoiceSlot* v = state_->find(voice);
    return v && v->paused;
}

void Engine::setVolume(Handle voice, float volume) {
    std::lock_guard<std::mutex> guard(state_->lock);
    VoiceSlot* v = state_->find(voice);
    if (!v || !std::isfinite(volume))
        return;
    v->targetVolume = volume;
    v->rampLeft = kVolumeRampFrames;
    // Starts from the volume reached so far, so a change in the middle of a ramp makes no jump.
    // The ramp moves only while the voice is mixed, and a paused voice therefore finishes it after
    // it resumes.
    v->rampStep = (volume - v->volume) / kVolumeRampFrames;
}

float Engine::getVolume(Handle voice) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    const VoiceSlot* v = state_->find(voice);
    // Gives the volume last asked for, not the level that a running ramp has reached.
    return v ? v->targetVolume : 0.0f;
}

void Engine::setPan(Handle voice, float pan) {
    std::lock_guard<std::mutex> guard(state_->lock);
    if (VoiceSlot* v = state_->find(voice)) {
        v->pan = pan;
        panGains(pan, v->panLeft, v->panRight);
    }
}

void Engine::setLooping(Handle voice, bool looping) {
    std::lock_guard<std::mutex> guard(state_->lock);
    if (VoiceSlot* v = state_->find(voice))
        v->looping = looping;
}

void Engine::setRelativePlaySpeed(Handle voice, float speed) {
    std::lock_guard<std::mutex> guard(state_->lock);
    VoiceSlot* v = state_->find(voice);
    if (!v || v->busSource || !std::isfinite(speed))
        return; // a bus always runs at the engine's rate
    v->speed = std::clamp(speed, kMinPlaySpeed, kMaxPlaySpeed);
}

bool Engine::isValidVoiceHandle(Handle voice) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->find(voice) != nullptr;
}

unsigned Engine::getActiveVoiceCount() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    // Paused voices and buses count as active, as do voices left out of the mix by the limit.
    unsigned count = 0;
    for (const VoiceSlot& v : state_->slots)
        if (v.handle && !v.ended)
            ++count;
    return count;
}

unsigned Engine::getMaxActiveVoiceCount() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->maxActive;
}

void Engine::setMaxActiveVoiceCount(unsigned count) {
    std::lock_guard<std::mutex> guard(state_->lock);
    // At least 1, and no more than the slots that chooseAudible has room for.
    state_->maxActive = std::clamp(count, 1u, kVoiceSlots);
}

void Engine::setGlobalVolume(float volume) {
    std::lock_guard<std::mutex> guard(state_->lock);
    if (std::isfinite(volume))
        state_->globalVolume = volume;
}

float Engine::getGlobalVolume() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->globalVolume;
}

// isRunning takes the lock itself, so this must not be called with the lock held.
unsigned Engine::getBackendSamplerate() const { return isRunning() ? kSampleRate : 0; }
unsigned Engine::getBackendChannels() const { return isRunning() ? kOutputChannels : 0; }

unsigned Engine::getBackendBufferSize() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->bufferFrames;
}

const char* Engine::getBackendString() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    // Null for the Offline backend and also while the silent clock stands in for a device.
    return state_->device ? "SDL2" : nullptr;
}

// Read by the device callback without the lock; init sets the value before it lets the device run,
// and changes it again only after the old device is closed.
bool Engine::deviceIsFloat() const { return state_->floatDevice; }

// Asks SDL for the default output's own format without opening it, starting the audio subsystem
// when needed. Both numbers stay 0 when it returns false.
bool queryDefaultDevice(int& frequency, int& channels) {
    frequency = 0;
    channels = 0;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec format{};
    if (SDL_GetDefaultAudioInfo(nullptr, &format, 0) != 0)
        return false;
    frequency = format.freq;
    channels = format.channels;
    return true;
}

} // namespace mixer
