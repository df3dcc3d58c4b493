// The page voices of the books that the CD narrates (second and third games): a CD track per page,
// stopped after its seconds; the music the voice interrupted starts again when the book closes.
#include "frontend/frontend.h"

#include "audio/audio.h"
#include "platform/platform.h"

#include <cstdio>

bool bookVoicePlaying = false;

namespace {

constexpr uint16_t voice(int track, int seconds) { return uint16_t(track | seconds << 8); }

// The second game's narrated books: per text, each page's track and seconds.
const NarrationRow veld2PageVoices[] = {
    {1,
     {voice(44, 12), voice(47, 39), voice(48, 27), voice(49, 41), voice(50, 28), voice(55, 31), voice(56, 19), voice(57, 40),
      voice(58, 10)}},
    {3, {voice(29, 29)}},
    {22, {voice(23, 5), voice(24, 44), voice(25, 45), voice(26, 28)}},
    {23, {voice(44, 12), voice(51, 41), voice(52, 11)}},
    {24, {voice(39, 27)}},
    {37, {voice(40, 11), voice(41, 35), voice(42, 38), voice(43, 38)}},
    {38, {voice(33, 11), voice(34, 27), voice(35, 28), voice(36, 28)}},
    {39, {voice(63, 19)}},
    {41, {voice(27, 53), voice(28, 13)}},
    {42, {voice(37, 35), voice(38, 8)}},
    {43, {voice(44, 12), voice(45, 37), voice(46, 22)}},
    {44, {voice(59, 9), voice(60, 43), voice(61, 42), voice(62, 26)}},
    {46, {voice(30, 4), voice(31, 45), voice(32, 38)}},
    {48, {voice(44, 12), voice(53, 39), voice(54, 15)}},
};

} // namespace

void playBookPageVoice(const NarrationRow* table, int rowCount, int book, int page) {
    const NarrationRow* row = nullptr;
    for (int i = 0; table && i < rowCount && !row; ++i)
        if (table[i].book == book)
            row = &table[i];
    if (!row)
        return;
    if (!bookVoicePlaying) {
        stopCdMusic();
        bookVoicePlaying = true;
    }
    const uint16_t entry = page >= 0 && page <= 9 ? row->pages[page] : 0;
    const int track = entry & 0xFF, seconds = entry >> 8;
    if (track == 0) {
        std::printf("[MAIN] Book: text %d page %d has no voice\n", book, page);
        stopVoice();
        return;
    }
    std::printf("[MAIN] Book: voice of text %d page %d: CD track %d for %s\n", book, page, track,
                countedWords(seconds, "second", "seconds").c_str());
    playCdTrackVoice(track, seconds);
}

void playBookPageVoiceVeld2(int book, int page) {
    playBookPageVoice(veld2PageVoices, int(sizeof veld2PageVoices / sizeof veld2PageVoices[0]), book, page);
}

void stopBookVoice() {
    if (!bookVoicePlaying)
        return;
    bookVoicePlaying = false;
    stopVoice();
    if (currentMusic >= 0) {
        const int music = currentMusic;
        currentMusic = -1;
        playMusic(music); // the music the voice interrupted
    }
}
