// The decode caches: a replacement is decoded once per content (key and stamp) on the job workers,
// so that the game can ask for it ahead of need and rarely waits.
#include "options/customPictureFiles.h"

#include "data/data.h"

#include <chrono>

std::map<std::string, std::shared_ptr<DecodedPicture>> decodedPictures;
std::map<std::string, std::shared_ptr<DecodedPicture>> decodedMasks;
std::deque<std::string> decodedAheadKeys;

namespace {

constexpr int32_t customPictureJobTag = 2;
constexpr int32_t customPictureQueue = 1;

// Decodes the picture unless another decoder has taken it, then wakes its waiters.
void decodeOnce(const CustomFile& file, DecodedPicture& picture) {
    if (picture.claimed.exchange(true))
        return;
    decodeCustomFile(file, picture);
    picture.doneCondition.notify_all();
}

} // namespace

std::shared_ptr<DecodedPicture> requestDecode(const CustomFile& file, int channels) {
    const std::string key = file.cacheKey();
    auto& cache = channels == 1 ? decodedMasks : decodedPictures;
    const auto held = cache.find(key);
    // A hit whatever the picture's state: decoding, decoded or failed.
    if (held != cache.end() && held->second->stamp == file.stamp)
        return held->second;

    auto picture = std::make_shared<DecodedPicture>();
    picture->source = file;
    picture->stamp = file.stamp;
    picture->channels = channels;
    if (channels != 1) {
        if (held == cache.end())
            decodedAheadKeys.push_back(key);
        // Dropped pictures stay alive for whoever still holds them.
        while (decodedAheadKeys.size() > maxDecodedAhead) {
            decodedPictures.erase(decodedAheadKeys.front());
            decodedAheadKeys.pop_front();
        }
    }
    cache[key] = picture;

    JobSystem& jobs = JobSystem::instance();
    if (jobs.isRunning()) {
        // The job system keeps a copy of each job's work until the game thread runs the finished
        // jobs' completions, which the screens outside play do not: the work lets go of the picture
        // once it has run, so that a sequence's pictures do not pile up meanwhile.
        auto slot = std::make_shared<std::shared_ptr<DecodedPicture>>(picture);
        jobs.submit(
            customPictureJobTag, customPictureQueue,
            [file, slot] {
                const std::shared_ptr<DecodedPicture> taken = std::move(*slot);
                if (taken)
                    decodeOnce(file, *taken);
            },
            {});
    } else {
        decodeOnce(file, *picture);
    }
    return picture;
}

void waitForDecode(DecodedPicture& picture) {
    std::unique_lock<std::mutex> lock(picture.mutex);
    // A stopped job system drops the jobs still queued (at quit): a picture that no worker took is
    // decoded here rather than waited for without end.
    while (!picture.doneCondition.wait_for(lock, std::chrono::milliseconds(20), [&] { return picture.done; })) {
        if (JobSystem::instance().isRunning() || picture.claimed.load())
            continue;
        lock.unlock();
        decodeOnce(picture.source, picture);
        lock.lock();
    }
}
