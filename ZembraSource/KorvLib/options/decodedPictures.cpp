// The decode caches: a replacement is decoded once per content (key and stamp) on the job workers,
// so that the game can ask for it ahead of need and rarely waits.
#include "options/customPictureFiles.h"

#include "data/data.h"

std::map<std::string, std::shared_ptr<DecodedPicture>> decodedPictures;
std::map<std::string, std::shared_ptr<DecodedPicture>> decodedMasks;
std::deque<std::string> decodedAheadKeys;

namespace {

constexpr int32_t customPictureJobTag = 2;
constexpr int32_t customPictureQueue = 1;

} // namespace

std::shared_ptr<DecodedPicture> requestDecode(const CustomFile& file, int channels) {
    const std::string key = file.cacheKey();
    auto& cache = channels == 1 ? decodedMasks : decodedPictures;
    const auto held = cache.find(key);
    // A hit whatever the picture's state: decoding, decoded or failed.
    if (held != cache.end() && held->second->stamp == file.stamp)
        return held->second;

    auto picture = std::make_shared<DecodedPicture>();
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
        jobs.submit(
            customPictureJobTag, customPictureQueue,
            [file, picture] {
                decodeCustomFile(file, *picture);
                picture->doneCondition.notify_all();
            },
            {});
    } else {
        decodeCustomFile(file, *picture);
    }
    return picture;
}

void waitForDecode(DecodedPicture& picture) {
    std::unique_lock<std::mutex> lock(picture.mutex);
    picture.doneCondition.wait(lock, [&] { return picture.done; });
}
