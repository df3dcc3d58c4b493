// Book-page voices: a page's run of voice files joined into one WAVE, decoded in the background
// while the player reads the page before, and kept in a cache until the book closes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class NarratorVoices;

// A page's decoded WAVE, shared by the cache and the job that decodes it.
struct PreDecodedVocPage {
    uint8_t* data = nullptr; // malloc'd; freed with the page
    uint64_t size = 0;
    std::mutex mutex; // guards data, size and ready
    bool ready = false;
    ~PreDecodedVocPage();
};

extern std::unordered_map<std::string, std::shared_ptr<PreDecodedVocPage>> voiceCache;
extern std::mutex voiceCacheMutex; // taken before a page's own mutex, never after

// A page has at most this many voices, numbered from book * 10000 + page * 100.
constexpr int kVoicesPerPage = 100;

// One voice file's bytes to mono float samples (channels averaged) and its rate; false when the
// bytes do not decode or hold no samples.
bool decodeVoiceFile(const uint8_t* bytes, size_t size, const std::string& extension, std::vector<float>& samples, float& rate);
// Voices first .. first + count - 1 of a set (null: the game's narrator) joined at the first
// voice's rate into a 16-bit mono WAVE (malloc'd, the caller frees it); stops at the first voice
// that is missing or does not decode. Null when not even the first one is there.
uint8_t* decodeVocPage(const NarratorVoices* set, int first, int count, size_t* size);
// "<narrator name>/<book * 10000 + page>".
std::string makeVocPageKey(const NarratorVoices* set, int book, int page);
// A ready page's WAVE (still owned by the cache) and its size, else null.
const uint8_t* findPreDecodedVocPage(const std::string& key, size_t* size);
