// libsndfile over bytes in memory or over a byte range of an open file, for the decoded and
// streamed sources.
#pragma once
#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace mixer {

// Where the encoded bytes are: memory, or [start, end) of a file read with pread.
struct ByteRange {
    const uint8_t* data = nullptr;
    int fd = -1;
    int64_t start = 0;
    int64_t size = 0;
    int64_t position = 0; // relative to start
};

// Opens a decoder over the range (which must outlive it); null when libsndfile cannot read it.
SNDFILE* openSndfile(ByteRange& range, SF_INFO& info);
// Opens a decoder over a named file.
SNDFILE* openSndfilePath(const char* path, SF_INFO& info);
// A format the engine can play: 1..8 channels, a sane rate.
bool playableFormat(const SF_INFO& info);

} // namespace mixer
