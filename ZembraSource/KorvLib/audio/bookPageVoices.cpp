// Book-page voices and their background decoding.
#include "audio/bookPageVoices.h"

#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/narratorVoices.h"
#include "audio/vocToWav.h"
#include "data/data.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Joins the numbered voice files of a book page into one WAVE and plays it.
// osystem_preDecodeVocPage puts an unready entry in the cache and submits a job that fills it;
// playBookPageVoc takes the entry if it is ready and otherwise decodes the page on the spot. Both
// get the voice set and file numbers from choosePageSet and build the key the same way, so a
// cached page matches what would be decoded now.
std::unordered_map<std::string, std::shared_ptr<PreDecodedVocPage>> voiceCache;
std::mutex voiceCacheMutex;

// Runs when the last holder lets go, so clearing the cache during a decode does not take the page
// away from its job.
PreDecodedVocPage::~PreDecodedVocPage() { std::free(data); }

namespace {

// The voice set a page reads, and the page whose numbers it reads: with a replacement set lacking
// 101100 but holding 101000, book 10's page 4 has no replacement voice and its later pages read
// the numbers of the page before.
struct PageChoice {
    // Null means the game's own narrator, read with the page's own number.
    std::shared_ptr<NarratorVoices> set;
    int numbersOfPage = 0;
};

bool book10Exception(const NarratorVoices& set) { return !set.hasVoice(101100) && set.hasVoice(101000); }

PageChoice choosePageSet(int book, int page) {
    PageChoice choice{nullptr, page};
    std::shared_ptr<NarratorVoices> set = getNarratorVoices();
    if (!set || page < 0)
        return choice;
    int numbers = page;
    if (book == 10 && book10Exception(*set)) {
        if (page == 4)
            return choice;
        // Page 5 of book 10 then reads numbers from 10 * 10000 + 4 * 100 = 100400.
        if (page > 4)
            numbers = page - 1;
    }
    // Only the page's first voice is looked for; a set that lacks it leaves the whole page to the
    // game's narrator.
    if (set->hasVoice(book * 10000 + numbers * 100))
        choice = {set, numbers};
    return choice;
}

} // namespace

bool decodeVoiceFile(const uint8_t* bytes, size_t size, const std::string& extension, std::vector<float>& samples, float& rate) {
    uint8_t* converted = nullptr;
    size_t convertedSize = 0;
    if (extension == ".voc") {
        if (!convertVocToWav(bytes, size, &converted, &convertedSize))
            return false;
        bytes = converted;
        size = convertedSize;
    }
    mixer::Wav wav;
    const bool loaded = wav.loadMem(bytes, size);
    // Freed before the result is tested, so a failed load does not leak it; it is null when
    // nothing was converted, which free accepts.
    std::free(converted);
    if (!loaded || wav.frameCount() == 0)
        return false;
    const unsigned channels = std::max(1u, wav.channels);
    // The caller reuses its vector from voice to voice, and the sums below must start from zero.
    samples.assign(wav.frameCount(), 0.0f);
    for (unsigned c = 0; c < channels; ++c) {
        const float* channel = wav.channelSamples(c);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] += channel[i];
    }
    for (float& s : samples)
        s /= float(channels);
    rate = wav.baseSampleRate;
    return true;
}

uint8_t* decodeVocPage(const NarratorVoices* set, int first, int count, size_t* size) {
    *size = 0;
    std::vector<float> page, voice;
    float pageRate = 0;
    for (int i = 0; i < count; ++i) {
        const int number = first + i;
        ByteBuffer bytes;
        std::string extension = ".voc";
        char name[32];
        std::snprintf(name, sizeof name, "%06d.VOC", number);
        const bool read = set ? set->readVoice(number, bytes, extension) : readVoiceFile(name, bytes);
        float rate = 0;
        // Voices already joined are kept: with files 0, 1 and 3 of a page present, 0 and 1 are
        // heard.
        if (!read || !decodeVoiceFile(bytes.data(), bytes.size(), extension, voice, rate))
            break;
        if (pageRate == 0)
            pageRate = rate;
        if (rate == pageRate) {
            page.insert(page.end(), voice.begin(), voice.end());
            continue;
        }
        // Source samples per output sample: a 22050 Hz voice in an 11025 Hz page has step 2 and
        // keeps every other sample, while the reverse has step 0.5 and gains a midpoint between
        // neighbours.
        const double step = double(rate) / pageRate;
        // The loop ends before the last sample because voice[k + 1] is read too.
        for (double x = 0; x < double(voice.size()) - 1; x += step) {
            const size_t k = size_t(x);
            page.push_back(float(voice[k] + (x - double(k)) * (voice[k + 1] - voice[k])));
        }
    }
    if (page.empty())
        return nullptr;
    const uint32_t rate = uint32_t(pageRate + 0.5f);
    const size_t total = kWaveHeaderSize + 2 * page.size();
    uint8_t* wave = static_cast<uint8_t*>(std::malloc(total));
    if (wave == nullptr)
        return nullptr;
    writeWaveHeader(wave, rate, 1, 16, uint32_t(2 * page.size()));
    // Clamped before scaling so that a loud sample cannot wrap to the opposite sign: 1.2 and 1.0
    // both become 32767, and -1.0 becomes -32767.
    for (size_t i = 0; i < page.size(); ++i)
        putU16(wave + kWaveHeaderSize + 2 * i, uint16_t(int16_t(std::clamp(page[i], -1.0f, 1.0f) * 32767.0f)));
    *size = total;
    return wave;
}

// The page is the one asked for, even where book 10 reads another page's numbers: book 10 page 5
// ends in 100005.
std::string makeVocPageKey(const NarratorVoices* set, int book, int page) {
    return (set ? set->name : std::string()) + "/" + std::to_string(book * 10000 + page);
}

const uint8_t* findPreDecodedVocPage(const std::string& key, size_t* size) {
    std::lock_guard<std::mutex> lock(voiceCacheMutex);
    auto found = voiceCache.find(key);
    if (found == voiceCache.end())
        return nullptr;
    std::lock_guard<std::mutex> pageLock(found->second->mutex);
    // A page still being decoded counts as a miss, so the caller decodes it itself instead of
    // waiting.
    if (!found->second->ready)
        return nullptr;
    *size = size_t(found->second->size);
    // The pointer is used after both locks are released, so the entry must stay in the cache for
    // as long as the data is in use.
    return found->second->data;
}

void osystem_preDecodeVocPage(int book, int page) {
    JobSystem& jobs = JobSystem::instance();
    if (!jobs.isRunning())
        return;
    const PageChoice choice = choosePageSet(book, page);
    const std::string key = makeVocPageKey(choice.set.get(), book, page);
    auto decoded = std::make_shared<PreDecodedVocPage>();
    {
        // The entry goes in before the job is submitted, so a second request for the page finds it
        // and starts no second job.
        std::lock_guard<std::mutex> lock(voiceCacheMutex);
        if (!voiceCache.emplace(key, decoded).second)
            return; // decoded or being decoded
    }
    const int first = book * 10000 + choice.numbersOfPage * 100;
    // The job keeps its own references to the set and the page, so both last until it is done.
    std::shared_ptr<NarratorVoices> set = choice.set;
    jobs.submit(
        5, 1,
        [set, decoded, first] {
            size_t size = 0;
            uint8_t* wave = decodeVocPage(set.get(), first, kVoicesPerPage, &size);
            if (wave == nullptr)
                return; // the page stays not ready for good
            // Decoding ran without the lock, which is held just to publish the three fields
            // together; a lookup does not wait for a decode.
            std::lock_guard<std::mutex> lock(decoded->mutex);
            decoded->data = wave;
            decoded->size = size;
            decoded->ready = true;
        },
        nullptr);
}

void playBookPageVoc(int book, int page) {
    if (audioEngine == nullptr || !audioEngine->isRunning() || book < 0)
        return;
    // The earlier voice ends here even when this page turns out to have none.
    stopVoice();
    const PageChoice choice = choosePageSet(book, page);
    const char* narrator = choice.set ? choice.set->name.c_str() : "the game's";
    char label[64];
    std::snprintf(label, sizeof label, "of book %d page %d", book, page);
    size_t size = 0;
    bool cached = false;
    bool played = false;
    if (const uint8_t* wave = findPreDecodedVocPage(makeVocPageKey(choice.set.get(), book, page), &size); wave && size > 0) {
        cached = true;
        // The cache still owns this WAVE, hence false; the one decoded below has no other owner
        // and is passed with true.
        played = playVoiceData(const_cast<uint8_t*>(wave), size, false, label);
    } else {
        uint8_t* decoded = decodeVocPage(choice.set.get(), book * 10000 + choice.numbersOfPage * 100, kVoicesPerPage, &size);
        if (decoded == nullptr) {
            std::printf("[VO] No voice for book %d page %d\n", book, page);
            return;
        }
        played = playVoiceData(decoded, size, true, label);
    }
    if (played)
        std::printf("[VO] Voice of book %d page %d: %s narrator, %u bytes%s\n", book, page,
                    escapeControlCharacters(narrator).c_str(), unsigned(size), cached ? " (decoded in the background)" : "");
}

void clearVoiceCache() {
    std::lock_guard<std::mutex> lock(voiceCacheMutex);
    voiceCache.clear();
}
