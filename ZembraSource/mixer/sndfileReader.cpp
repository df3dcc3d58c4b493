/*
 * Opens libsndfile decoders over bytes in memory, a slice of an open file, or a named file. For
 * the first two, libsndfile calls back through rangeIo, and the callbacks keep their place in the
 * caller's ByteRange, which the decoder holds by pointer. Both open functions zero the info first
 * and close a decoder whose format fails playableFormat, so a non-null result has a channel count
 * and rate within its limits.
 */
#include "mixer/sndfileReader.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace mixer {

namespace {

sf_count_t rangeLength(void* user) { return static_cast<ByteRange*>(user)->size; }

sf_count_t rangeSeek(sf_count_t offset, int whence, void* user) {
    ByteRange& r = *static_cast<ByteRange*>(user);
    // The target is clamped to 0..size instead of failing: with size 1000, SEEK_END and offset 50
    // give 1050, which lands on 1000.
    int64_t base = whence == SEEK_CUR ? r.position : whence == SEEK_END ? r.size : 0;
    int64_t target = base + offset;
    if (target < 0)
        target = 0;
    if (target > r.size)
        target = r.size;
    r.position = target;
    return target;
}

sf_count_t rangeRead(void* buffer, sf_count_t count, void* user) {
    ByteRange& r = *static_cast<ByteRange*>(user);
    if (count <= 0)
        return 0;
    const int64_t left = r.size - r.position;
    const int64_t n = std::min<int64_t>(count, std::max<int64_t>(left, 0));
    if (n <= 0)
        return 0;
    if (r.data) {
        std::memcpy(buffer, r.data + r.position, static_cast<size_t>(n));
        r.position += n;
        return n;
    }
    // pread takes an explicit offset and leaves the descriptor's own position alone, so several
    // decoders can read one file, each at its own place.
    const ssize_t got = pread(r.fd, buffer, static_cast<size_t>(n), r.start + r.position);
    if (got <= 0)
        return 0;
    r.position += got;
    return got;
}

sf_count_t rangeWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t rangeTell(void* user) { return static_cast<ByteRange*>(user)->position; }

SF_VIRTUAL_IO rangeIo = {rangeLength, rangeSeek, rangeRead, rangeWrite, rangeTell};

} // namespace

bool playableFormat(const SF_INFO& info) {
    return info.channels >= 1 && info.channels <= 8 && info.samplerate >= 1000 && info.samplerate <= 384000;
}

SNDFILE* openSndfile(ByteRange& range, SF_INFO& info) {
    std::memset(&info, 0, sizeof info);
    range.position = 0;
    if (range.size <= 0)
        return nullptr;
    SNDFILE* file = sf_open_virtual(&rangeIo, SFM_READ, &info, &range);
    if (file && !playableFormat(info)) {
        sf_close(file);
        return nullptr;
    }
    return file;
}

SNDFILE* openSndfilePath(const char* path, SF_INFO& info) {
    std::memset(&info, 0, sizeof info);
    if (!path)
        return nullptr;
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file && !playableFormat(info)) {
        sf_close(file);
        return nullptr;
    }
    return file;
}

} // namespace mixer
