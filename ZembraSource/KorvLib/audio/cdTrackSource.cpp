// CD tracks as sounds. The mixing thread only copies bytes that are already in memory: a short
// track is read whole when it starts, a long one by a reader thread that keeps a ring of about six
// seconds filled ahead of the mix.
#include "audio/cdTrackSource.h"

#include "platform/platform.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>

int64_t cdTrackMemoryLimit = int64_t(2) << 20;

namespace {

// At most; a shorter track's ring is the track's length. Both are multiples of 4: a frame never
// straddles the wrap.
constexpr int64_t kRingBytes = int64_t(1) << 20;
constexpr int64_t kReadPiece = int64_t(64) << 10;

CdMediumOpener imageFileOpener(const std::filesystem::path& file) {
    return [file]() -> CdBytesReader {
        auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
        if (!*in)
            return {};
        return [in](int64_t offset, uint8_t* out, size_t size) { return readBytesAt(*in, uint64_t(offset), out, size); };
    };
}

} // namespace

CdTrackSource::CdTrackSource(std::filesystem::path imageFile, int64_t firstOffset, int64_t endOffset)
    : file(std::move(imageFile)), open(imageFileOpener(file)), first(firstOffset), end(endOffset) {
    channels = 2;
    baseSampleRate = 44100.0f;
}

CdTrackSource::CdTrackSource(CdMediumOpener opener, int64_t firstOffset, int64_t endOffset)
    : open(std::move(opener)), first(firstOffset), end(endOffset) {
    channels = 2;
    baseSampleRate = 44100.0f;
}

CdTrackSource::~CdTrackSource() { stop(); }

mixer::AudioSourceInstance* CdTrackSource::createInstance() { return new CdTrackInstance(*this); }

CdTrackInstance::CdTrackInstance(const CdTrackSource& source) {
    const int64_t first = source.first, end = source.end;
    const std::filesystem::path& file = source.file;
    length = first >= 0 && end > first ? (end - first) / 4 * 4 : 0;
    // A cue sheet can claim more than the image holds: the track ends where the image's bytes end,
    // and nothing is set aside for the bytes that are not there.
    std::error_code error;
    const bool sized = length > 0 && !file.empty(); // a drive's medium has no file to size
    const int64_t imageSize = sized ? int64_t(std::min<uintmax_t>(std::filesystem::file_size(file, error), INT64_MAX)) : 0;
    if (sized && error) {
        // No size, no bytes: a missing image or something other than a file (a folder) has no
        // sound, and nothing is set aside for the length the sheet claims.
        std::printf("[AL] CD image: %s cannot be read (%s): the track has no sound\n",
                    escapeControlCharacters(file.string()).c_str(), escapeControlCharacters(error.message()).c_str());
        length = 0;
    } else if (sized && first + length > imageSize) {
        const int64_t held = std::max<int64_t>(0, imageSize - first) / 4 * 4;
        std::printf("[AL] CD image: the track's bytes %" PRId64 " to %" PRId64 " lie past the end of %s (%" PRId64
                    " bytes): it ends after %" PRId64 " bytes\n",
                    first, first + length, escapeControlCharacters(file.string()).c_str(), imageSize, held);
        length = held;
    }
    if (length == 0) {
        readerDone.store(true);
        return;
    }
    // A track whose medium cannot be opened or read ends where the bytes end: at once when none.
    CdBytesReader read = source.open ? source.open() : CdBytesReader();
    if (length > cdTrackMemoryLimit && read) {
        bytes.resize(size_t(std::min(length, kRingBytes)));
        reader = std::thread(&CdTrackInstance::readAhead, this, std::move(read), first);
        return;
    }
    if (read) {
        bytes.resize(size_t(length));
        available.store(int64_t(read(first, bytes.data(), size_t(length))) / 4 * 4);
    }
    readerDone.store(true);
}

CdTrackInstance::~CdTrackInstance() {
    if (reader.joinable()) {
        {
            std::lock_guard<std::mutex> lock(wakeMutex);
            quitting.store(true);
        }
        wake.notify_all();
        reader.join();
    }
}

void CdTrackInstance::readAhead(CdBytesReader read, int64_t first) {
    const int64_t ringBytes = int64_t(bytes.size());
    int64_t stored = 0;
    while (stored < length && !quitting.load()) {
        const int64_t free = ringBytes - (stored - consumedShared.load(std::memory_order_acquire));
        if (free < kReadPiece && stored + free < length) {
            // The ring is full enough: wait for the mix to take some (it does not signal; a short
            // sleep costs nothing at this rate).
            std::unique_lock<std::mutex> lock(wakeMutex);
            wake.wait_for(lock, std::chrono::milliseconds(5), [this] { return quitting.load(); });
            continue;
        }
        const int64_t at = stored % ringBytes;
        const int64_t want = std::min({free, length - stored, ringBytes - at, kReadPiece});
        const int64_t got = int64_t(read(first + stored, bytes.data() + at, size_t(want)));
        stored += got;
        available.store(stored, std::memory_order_release);
        if (got < want)
            break;
    }
    available.store(stored / 4 * 4, std::memory_order_release);
    readerDone.store(true, std::memory_order_release);
}

int64_t CdTrackInstance::bytesReady() const {
    return std::min(length, available.load(std::memory_order_acquire) / 4 * 4) - consumed;
}

unsigned CdTrackInstance::getAudio(float* buffer, unsigned frames, unsigned stride) {
    const int64_t ready = bytesReady();
    const unsigned count = unsigned(std::min<int64_t>(frames, ready / 4));
    const int64_t size = int64_t(bytes.size()); // the whole track, or the ring
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* frame = bytes.data() + (consumed + int64_t(i) * 4) % size;
        buffer[i] = float(int16_t(uint16_t(frame[0] | frame[1] << 8))) / 32768.0f;
        buffer[stride + i] = float(int16_t(uint16_t(frame[2] | frame[3] << 8))) / 32768.0f;
    }
    consumed += int64_t(count) * 4;
    consumedShared.store(consumed, std::memory_order_release);
    return count;
}

bool CdTrackInstance::hasEnded() {
    // Once the reader has stopped, what it stored is all there will be.
    return readerDone.load(std::memory_order_acquire) && bytesReady() <= 0;
}
