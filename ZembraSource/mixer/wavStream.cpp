// Sound decoded while it plays; each voice has its own decoder over the shared bytes or file.
#include "mixer/mixer.h"
#include "mixer/sndfileReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace mixer {

// What a stream reads from: memory, an open file or a path, tried in that order. The source and
// its voices share it through shared_ptr, so the bytes or the file stay available until the last
// holder lets go.
struct WavStream::Data {
    const uint8_t* memory = nullptr;
    size_t size = 0;
    bool ownsMemory = false;
    std::string path;
    std::FILE* file = nullptr;
    int64_t fileStart = 0;
    int64_t fileSize = 0;
    sf_count_t frames = 0;
    int fileChannels = 1;
    int rate = 0;

    ~Data() {
        if (ownsMemory)
            std::free(const_cast<uint8_t*>(memory));
        if (file)
            std::fclose(file);
    }
};

namespace {

constexpr unsigned kStreamBlock = 1024;

class WavStreamInstance : public AudioSourceInstance {
public:
    // Opens this voice's own decoder. If that fails, the instance still exists but starts out
    // ended: getAudio writes nothing and hasEnded() is true at once.
    explicit WavStreamInstance(std::shared_ptr<WavStream::Data> data) : data_(std::move(data)) {
        if (data_->memory) {
            range_.data = data_->memory;
            range_.size = static_cast<int64_t>(data_->size);
            file_ = openSndfile(range_, info_);
        } else if (data_->file) {
            // Voices of one source share this descriptor, yet each has its own position in range_,
            // so they do not disturb one another.
            range_.fd = fileno(data_->file);
            range_.start = data_->fileStart;
            range_.size = data_->fileSize;
            file_ = openSndfile(range_, info_);
        } else {
            file_ = openSndfilePath(data_->path.c_str(), info_);
        }
        if (file_)
            block_.resize(static_cast<size_t>(kStreamBlock) * info_.channels);
        else
            ended_ = true;
    }
    // The decoder is closed in the destructor body, while range_ and data_, which its callbacks
    // read through, are still alive.
    ~WavStreamInstance() override {
        if (file_)
            sf_close(file_);
    }
    unsigned getAudio(float* buffer, unsigned frames, unsigned stride) override {
        unsigned written = 0;
        while (file_ && !ended_ && written < frames) {
            // block_ holds kStreamBlock frames, so a larger request is met in several passes;
            // written is the offset of the next pass within each channel.
            const sf_count_t want = std::min<sf_count_t>(frames - written, kStreamBlock);
            const sf_count_t got = sf_readf_float(file_, block_.data(), want);
            if (got <= 0) {
                ended_ = true;
                break;
            }
            // The min repeats the file's last channel when the voice has more channels than the
            // file: for a mono file, c = 1 reads sample 0. Channels of the file beyond the voice's
            // count are skipped.
            for (sf_count_t i = 0; i < got; ++i)
                for (unsigned c = 0; c < channels; ++c)
                    buffer[c * stride + written + i] = block_[i * info_.channels + std::min<int>(c, info_.channels - 1)];
            written += static_cast<unsigned>(got);
            // A short read is taken as the end, so if 100 of 256 frames arrive, hasEnded() is true
            // right after this call, without another empty read.
            if (got < want)
                ended_ = true;
        }
        return written;
    }
    bool hasEnded() override { return ended_; }
    bool rewind() override {
        // When there is no decoder or the seek fails, ended_ is left as it was.
        if (!file_ || sf_seek(file_, 0, SEEK_SET) < 0)
            return false;
        ended_ = false;
        return true;
    }

private:
    std::shared_ptr<WavStream::Data> data_;
    ByteRange range_;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    std::vector<float> block_;
    bool ended_ = false;
};

// Reads the format once, to fill the source's channels and rate; false when unreadable.
bool probe(WavStream::Data& d) {
    SF_INFO info;
    SNDFILE* file = nullptr;
    ByteRange range;
    // The same order of choice as in the WavStreamInstance constructor, so the probe opens what a
    // voice will open later. Its decoder is closed again; only the format is kept.
    if (d.memory) {
        range.data = d.memory;
        range.size = static_cast<int64_t>(d.size);
        file = openSndfile(range, info);
    } else if (d.file) {
        range.fd = fileno(d.file);
        range.start = d.fileStart;
        range.size = d.fileSize;
        file = openSndfile(range, info);
    } else {
        file = openSndfilePath(d.path.c_str(), info);
    }
    if (!file)
        return false;
    d.frames = info.frames;
    d.fileChannels = info.channels;
    d.rate = info.samplerate;
    sf_close(file);
    return true;
}

} // namespace

WavStream::~WavStream() { stop(); }

// Fills the slot and the source's format only once the probe succeeds. The callers have already
// reset the slot, so after a failure the source has no data and createInstance gives null.
static bool adopt(WavStream& s, std::shared_ptr<WavStream::Data>& slot, std::shared_ptr<WavStream::Data> d) {
    if (!probe(*d))
        return false;
    slot = std::move(d);
    s.channels = static_cast<unsigned>(std::min(slot->fileChannels, 2));
    s.baseSampleRate = static_cast<float>(slot->rate);
    return true;
}

bool WavStream::loadMem(const uint8_t* data, size_t size, bool takeOwnership) {
    // Voices are stopped first; reset() then drops only the source's share of the old data.
    stop();
    data_.reset();
    if (!data || size == 0)
        return false;
    auto d = std::make_shared<Data>();
    d->memory = data;
    d->size = size;
    if (!adopt(*this, data_, d))
        return false;
    // Ownership passes only on success; on failure the caller still owns the bytes.
    data_->ownsMemory = takeOwnership;
    return true;
}

// Only the path is kept: the file is opened here for the probe and again for each voice, so it
// must stay readable at that path while the source is in use.
bool WavStream::load(const char* path) {
    stop();
    data_.reset();
    if (!path)
        return false;
    auto d = std::make_shared<Data>();
    d->path = path;
    return adopt(*this, data_, d);
}

bool WavStream::loadFile(std::FILE* file) {
    stop();
    data_.reset();
    if (!file)
        return false;
    auto d = std::make_shared<Data>();
    // ftell gives the logical position, whatever stdio has buffered ahead. In a file of 10000
    // bytes standing at 2000, the range starts at 2000 and holds 8000 bytes.
    const long here = std::ftell(file);
    struct stat st {};
    // No Data holds the file yet at this point, so this failure path must close it itself.
    if (here < 0 || fstat(fileno(file), &st) != 0 || st.st_size < here) {
        std::fclose(file);
        return false;
    }
    d->file = file; // closed with the data, also on failure
    d->fileStart = here;
    d->fileSize = static_cast<int64_t>(st.st_size) - here;
    return adopt(*this, data_, d);
}

// Computed from the frame count and rate the probe read, so no decoding is needed; 0 when nothing
// is loaded.
double WavStream::lengthSeconds() const {
    return data_ && data_->rate > 0 ? static_cast<double>(data_->frames) / data_->rate : 0.0;
}

AudioSourceInstance* WavStream::createInstance() {
    if (!data_)
        return nullptr;
    // The instance takes its own share of the data, not a pointer to this source.
    return new WavStreamInstance(data_);
}

} // namespace mixer
