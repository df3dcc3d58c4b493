// A CD's audio track as a sound: raw little-endian 16-bit stereo frames at 44100 Hz between two
// byte offsets of a CD image's file, or of the disc in a drive.
#pragma once
#include "mixer/mixer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Tracks up to this size are read whole when they start; longer ones are read ahead by a thread
// of their own, so that the mixing thread never waits on the disc image.
extern int64_t cdTrackMemoryLimit;

// Reads up to `size` bytes of a medium at a byte offset into `out`; the number read, fewer at its
// end or where it cannot be read.
using CdBytesReader = std::function<size_t(int64_t offset, uint8_t* out, size_t size)>;
// Opens the medium once for one reader (each instance and its read-ahead thread have their own);
// an empty reader when it cannot be opened.
using CdMediumOpener = std::function<CdBytesReader()>;

class CdTrackSource : public mixer::AudioSource {
public:
    // A track of a CD image's file.
    CdTrackSource(std::filesystem::path imageFile, int64_t firstOffset, int64_t endOffset);
    // A track of another medium (the disc in a drive), whose bytes are all there.
    CdTrackSource(CdMediumOpener opener, int64_t firstOffset, int64_t endOffset);
    ~CdTrackSource() override;
    // Never null: a medium that cannot be read gives an instance that has already ended.
    mixer::AudioSourceInstance* createInstance() override;

    std::filesystem::path file; // empty for a medium other than an image's file
    CdMediumOpener open;
    int64_t first = 0;
    int64_t end = 0;
};

class CdTrackInstance : public mixer::AudioSourceInstance {
public:
    explicit CdTrackInstance(const CdTrackSource& source);
    ~CdTrackInstance() override;
    unsigned getAudio(float* buffer, unsigned frames, unsigned stride) override;
    bool hasEnded() override;

    // Bytes of the track that can be mixed now without waiting (tests wait on it).
    int64_t bytesReady() const;
    // Bytes of memory set aside for the track: all of it, or the ring.
    int64_t bytesHeld() const { return int64_t(bytes.size()); }

private:
    void readAhead(CdBytesReader read, int64_t first);

    // The bytes of the track: all of it, or a ring that the reader keeps filled.
    std::vector<uint8_t> bytes;
    int64_t length = 0;                  // bytes of whole frames in the track
    int64_t consumed = 0;                // bytes mixed (mixing thread only)
    std::atomic<int64_t> available{0};   // bytes stored so far, from the start of the track
    std::atomic<bool> readerDone{false}; // the reader stopped: `available` is final
    std::atomic<bool> quitting{false};
    std::atomic<int64_t> consumedShared{0}; // `consumed`, published to the reader
    std::mutex wakeMutex;
    std::condition_variable wake;
    std::thread reader;
};
