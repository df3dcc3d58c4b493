// mixer: the program's own audio mixing library.
//
// One `Engine` mixes every playing voice into 44 100 Hz stereo float, either for the audio device
// (SDL2, on the device's thread) or offline through `Engine::mix` (tests, tools). A voice is one
// playing instance of an `AudioSource`, addressed by a 32-bit `Handle`. A `Bus` is a source whose
// voice mixes the voices played on it, so a bus's volume and pause act on all of them.
//
// Audio data crosses the source boundary as PLANAR float blocks: `getAudio(buffer, frames, stride)`
// writes sample i of channel c at buffer[c * stride + i]; values are nominally -1..1.
//
// Threads: every Engine, Bus and AudioSource call may come from any thread (game thread, main
// thread); the engine serialises them against the mixing thread with one lock. The mixing thread
// calls `AudioSourceInstance::getAudio` and `hasEnded` with that lock held, for one chunk of at
// most `kMixChunkFrames` frames at a time: an instance must never call back into the engine, and a
// thread holding a lock that `getAudio` also takes must not call the engine meanwhile.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The decoding library's file types, for the one private member that takes them.
struct sf_private_tag;
struct SF_INFO;

namespace mixer {

using Handle = uint32_t; // 0 is never a voice; a stopped voice's handle stays invalid for good

constexpr unsigned kSampleRate = 44100; // the engine's mixing rate, always
constexpr unsigned kOutputChannels = 2; // stereo out
constexpr unsigned kDeviceBufferFrames = 2048;
constexpr unsigned kDefaultMaxActiveVoices = 16;
constexpr unsigned kMaxChannels = 2;      // a source has 1 or 2 channels
constexpr unsigned kMixChunkFrames = 256; // the mix runs in chunks of this many frames
constexpr unsigned kVoiceSlots = 1024;    // voices that may exist at once (playing or paused)

class Engine;
class AudioSource;

// One playing copy of a source. Made by `AudioSource::createInstance` on the thread that plays
// it; the engine then fills `channels` and `sampleRate` from the source (so a constructor cannot
// rely on them yet, getAudio can). Used by the mixing thread; deleted by the engine, on a thread
// that calls it, once its voice is stopped or has ended.
class AudioSourceInstance {
public:
    virtual ~AudioSourceInstance() = default;
    // Writes up to `frames` frames (planar, see above) and returns how many it wrote. Fewer than asked
    // with hasEnded() false means "nothing more yet": the rest of the chunk plays as silence.
    virtual unsigned getAudio(float* buffer, unsigned frames, unsigned stride) = 0;
    // True once the instance will give no more frames.
    virtual bool hasEnded() = 0;
    // Starts again from the beginning (used by looping voices); false when it cannot.
    virtual bool rewind() { return false; }

    // Filled from the source when the voice starts.
    unsigned channels = 1;
    float sampleRate = static_cast<float>(kSampleRate);
};

// What can be played. Program sources derive from it and override `createInstance`; they set
// `channels` and `baseSampleRate` in their constructor.
class AudioSource {
public:
    AudioSource() = default;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;
    // Stops every voice of the source. A derived source whose instances read its members must call
    // stop() in its own destructor, before those members go.
    virtual ~AudioSource();
    // A new instance (owned by the engine from then on); null when none can be made.
    virtual AudioSourceInstance* createInstance() = 0;

    void setLooping(bool loop) { looping = loop; }
    void setVolume(float v) { volume = v; }
    // Stops every voice playing this source.
    void stop();

    unsigned channels = 1;
    float baseSampleRate = static_cast<float>(kSampleRate);
    float volume = 1.0f; // the voice volume used when play is given a negative volume
    bool looping = false;

private:
    friend class Engine;
    friend class Bus;
    friend class BusInstance;
    Engine* engine_ = nullptr; // the engine that last played it
};

// A mixing bus: play it on the engine, then play sources on it.
class Bus : public AudioSource {
public:
    Bus();
    ~Bus() override;
    AudioSourceInstance* createInstance() override;
    // Plays `source` on this bus (volume < 0: the source's own volume; pan -1..1). 0 when the bus
    // itself is not playing or the source gives no instance.
    Handle play(AudioSource& source, float volume = -1.0f, float pan = 0.0f, bool paused = false);
    // The bus's own voice, 0 when it is not playing.
    Handle handle() const;

private:
    friend class Engine;
    friend class BusInstance;
    std::atomic<Handle> busHandle_{0};
};

// Engine results.
enum Result : int {
    kOk = 0,
    kInvalidParameter = 1,
    kNotImplemented = 6,
    kUnknownError = 7,
};

enum class Backend : unsigned {
    Auto = 0, // the SDL2 device
    Sdl2 = 1,
    Offline = 2,     // no device: the caller pulls the mix with Engine::mix
    Sdl2Signed16 = 3 // the SDL2 device fed signed 16-bit samples, as for a device without float
};

enum EngineFlags : unsigned {
    kClipRoundoff = 1, // soft clipper on the output
};

struct VoiceSlot;

class Engine {
public:
    Engine();
    ~Engine(); // deinit()
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Starts the engine. Sample rate 0 -> 44100, buffer 0 -> 2048 frames, channels must be 2. The
    // SDL2 device is opened for float, else signed 16-bit, and SDL converts to what the hardware
    // takes, so the engine rate stays exactly 44 100 Hz. On a device failure the engine still runs
    // silently, pulled at the device's pace so that sounds end on time, and the result says why.
    int init(unsigned flags = kClipRoundoff, Backend backend = Backend::Auto, unsigned sampleRate = 0, unsigned bufferFrames = 0,
             unsigned channels = 2);
    // Closes the device, stops and frees every voice. Later calls are harmless: play returns 0.
    void deinit();
    bool isRunning() const;

    // Offline pulls: `frames` interleaved stereo frames of the mix (also what the device callback uses).
    void mix(float* interleaved, unsigned frames);
    void mixSigned16(int16_t* interleaved, unsigned frames);

    // Voices. `bus` is the handle of a playing bus voice, 0 for the engine itself.
    Handle play(AudioSource& source, float volume = -1.0f, float pan = 0.0f, bool paused = false, Handle bus = 0);
    void stop(Handle voice); // a bus voice takes its voices along
    void stopAudioSource(AudioSource& source);
    void stopAll();
    void scheduleStop(Handle voice, double seconds);
    void setPause(Handle voice, bool paused);
    bool getPause(Handle voice) const;
    void setVolume(Handle voice, float volume); // reached through a short ramp (kVolumeRampFrames)
    float getVolume(Handle voice) const;        // the target volume
    void setPan(Handle voice, float pan);
    void setLooping(Handle voice, bool looping);
    void setRelativePlaySpeed(Handle voice, float speed);
    bool isValidVoiceHandle(Handle voice) const;

    unsigned getActiveVoiceCount() const; // voices that exist (buses and paused ones included)
    unsigned getMaxActiveVoiceCount() const;
    void setMaxActiveVoiceCount(unsigned count); // 1..kVoiceSlots

    void setGlobalVolume(float volume);
    float getGlobalVolume() const;

    unsigned getBackendSamplerate() const; // 44100 once started, 0 before
    unsigned getBackendChannels() const;   // 2 once started, 0 before
    unsigned getBackendBufferSize() const; // device buffer in frames
    const char* getBackendString() const;  // "SDL2" with a device, null without
    bool deviceIsFloat() const;            // the device takes float (else signed 16-bit)

    static constexpr unsigned kVolumeRampFrames = 256;

private:
    friend class Bus;
    friend class BusInstance;
    friend class AudioSource;
    void startSilentClock();
    struct State;
    std::unique_ptr<State> state_;
};

// Sound decoded into memory: WAV, Ogg Vorbis, FLAC, MP3 (whatever libsndfile reads). More than two
// channels keep the first two.
class Wav : public AudioSource {
public:
    ~Wav() override;
    // Decodes bytes (always copied into the decoded form). false, with the source left empty, on failure.
    bool loadMem(const uint8_t* data, size_t size);
    bool load(const char* path);
    // Decoded 32-bit float samples: interleaved already, taken as they are.
    bool loadRawFloat(const float* interleaved, size_t frames, unsigned channels, float sampleRate);
    size_t frameCount() const { return frames_; }
    // The decoded samples of one channel (frameCount() of them), for callers that work on them.
    const float* channelSamples(unsigned channel) const { return samples_.data() + size_t(channel) * frames_; }
    double lengthSeconds() const;
    AudioSourceInstance* createInstance() override;

private:
    friend class WavInstance;
    bool takeDecoded(::sf_private_tag* file, const ::SF_INFO& info);
    std::vector<float> samples_; // planar: channel c at samples_[c * frames_ + i]
    size_t frames_ = 0;
};

// Sound decoded while it plays, from memory or from a file. Each voice has its own decoder.
class WavStream : public AudioSource {
public:
    ~WavStream() override;
    // Reads `data` in place (not copied): it must outlive the source; `takeOwnership` frees it
    // (std::free) with the source.
    bool loadMem(const uint8_t* data, size_t size, bool takeOwnership = false);
    bool load(const char* path);
    // Streams from an open file, from its current position to its end; the source closes it.
    bool loadFile(std::FILE* file);
    double lengthSeconds() const;
    AudioSourceInstance* createInstance() override;

    struct Data;

private:
    std::shared_ptr<Data> data_;
};

// The default output device's format as the system reports it; false (and zeros) when it cannot tell.
bool queryDefaultDevice(int& frequency, int& channels);

} // namespace mixer
