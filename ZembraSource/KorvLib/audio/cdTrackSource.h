// A CD image's audio track as a sound: raw little-endian 16-bit stereo frames at 44100 Hz between
// two byte offsets of the image file.
#pragma once
#include "mixer/mixer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

// Tracks up to this size are read whole when they start; longer ones are read ahead by a thread
// of their own, so that the mixing thread never waits on the disc image.
extern int64_t cdTrackMemoryLimit;

class CdTrackSource : public mixer::AudioSource {
public:
    CdTrackSource(std::filesystem::path imageFile, int64_t firstOffset, int64_t endOffset);
    ~CdTrackSource() override;
    // Never null: an image that cannot be read gives an instance that has already ended.
    mixer::AudioSourceInstance* createInstance() override;

    std::filesystem::path file;
    int64_t first = 0;
    int64_t end = 0;
};

class CdTrackInstance : public mixer::AudioSourceInstance {
public:
    CdTrackInstance(const std::filesystem::path& file, int64_t first, int64_t end);
    ~CdTrackInstance() override;
    unsigned getAudio(float* buffer, unsigned frames, unsigned stride) override;
    bool hasEnded() override;

    // Bytes of the track that can be mixed now without waiting (tests wait on it).
    int64_t bytesReady() const;
    // Bytes of memory set aside for the track: all of it, or the ring.
    int64_t bytesHeld() const { return int64_t(bytes.size()); }

private:
    void readAhead(std::filesystem::path file, int64_t first);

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
