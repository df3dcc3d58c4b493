/*
 * Plays MIDI songs through a SoundFont synthesiser. The game thread loads songs and synthesisers
 * and hands them to midiPlayer, while the mixing thread pulls rendered blocks from it through
 * MidiInstance::getAudio. Both meet under midiMutex, and whatever a call replaces is taken out
 * under the lock but freed after it. A song needs a synthesiser first, so playMidiSong opens one
 * when there is none, and the music source joins the bus with the first synthesiser and stays
 * there until stopMidiMusic.
 */
#include "audio/midiMusic.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/midiFile.h"
#include "audio/soundFont.h"
#include "audio/synthChannel.h"
#include "audio/synthRecords.h"
#include "audio/synthVoice.h"
#include "data/data.h"
#include "platform/platform.h"

std::mutex midiMutex;
MidiPlayer midiPlayer;
MidiSource* midiSource = nullptr;
mixer::Handle midiSourceHandle = 0;

namespace {

constexpr int kBlockFrames = 64;
// Refilled by listSoundFonts, so an index given to getSoundFontName holds only until the next
// listing.
std::vector<std::string> soundFontNames;

bool haveAudioEngine() { return audioEngine != nullptr && audioEngine->isRunning(); }

} // namespace

// Both separators are refused on every platform. An empty name fails too, so callers that take it
// as the default test for it first.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::string checkedSoundFontName(const std::string& name) {
    // A name from the options must stay inside the soundfont folder: any other is refused and the
    // default soundfont serves in its place.
    if (name.empty() || isPlainFileName(name))
        return name;
    std::printf("[MUSIC] The soundfont name %s is not a plain file name: the default soundfont is used\n",
                escapeControlCharacters(name).c_str());
    return std::string();
}

SoundFontSynth* openSoundFont(const std::string& name) {
    const std::string path =
        name.empty() ? getProgramFolder() + kDefaultSoundFontName : std::string(kSoundFontFolder) + "/" + name;
    // Checked again here because a caller may pass a name that never went through
    // checkedSoundFontName; a refused name ends like an unreadable file, with null.
    SoundFontSynth* synth = name.empty() || isPlainFileName(name) ? loadSoundFontFile(path) : nullptr;
    if (synth == nullptr) {
        std::printf("[MUSIC] The soundfont %s could not be read\n", escapeControlCharacters(path).c_str());
        return nullptr;
    }
    const unsigned rate = getAudioSampleRate();
    synth->outputRate = rate > 0 ? float(rate) : 44100.0f;
    synth->globalGainDb = 0;
    std::printf("[MUSIC] MIDI music with the soundfont %s (%d Hz)\n", escapeControlCharacters(path).c_str(),
                int(synth->outputRate));
    return synth;
}

// Tempo and end-of-track messages fall to the default case: loadMidiSong has already worked the
// tempo into the millisecond stamps.
bool dispatchMidiMessage(SoundFontSynth* synth, const MidiMessage& m) {
    switch (m.kind) {
    case 0x80: synthNoteOff(synth, m.channel, m.key); break;
    case 0x90: return synthChannelNoteOn(synth, m.channel, m.key, m.velocity) != 0;
    case 0xB0: synthControl(synth, m.channel, m.key, m.velocity); break;
    case 0xC0: synthSetProgram(synth, m.channel, m.key, m.channel == 9); break;
    case 0xE0: synthPitchWheel(synth, m.channel, midiPitchBend(m)); break;
    default: break;
    }
    return true;
}

void resetMidiSynth(SoundFontSynth* synth) {
    synthReset(synth);
    for (int channel = 0; channel < 16; ++channel)
        synthSetProgram(synth, channel, 0, channel == 9);
}

void swapMidiSynth(SoundFontSynth* synth) {
    SoundFontSynth* old = nullptr;
    {
        // Reset and replay share the lock with the exchange, so the mixing thread cannot render
        // the new synthesiser with only some of its programs set. The replay stops before current,
        // which the player has yet to dispatch.
        std::lock_guard<std::mutex> lock(midiMutex);
        old = midiPlayer.synth;
        midiPlayer.synth = synth;
        resetMidiSynth(synth);
        // Programs, controllers and bends played so far come back; notes do not.
        for (MidiMessage* m = midiPlayer.song; m != nullptr && m != midiPlayer.current; m = m->next)
            if (m->kind == 0xB0 || m->kind == 0xC0 || m->kind == 0xE0)
                dispatchMidiMessage(synth, *m);
    }
    // midiPlayer no longer points to the old synthesiser, so it can be closed without holding up
    // the mixing thread.
    synthClose(old);
    if (midiSource == nullptr) {
        midiSource = new MidiSource();
        midiSourceHandle = playOnMusicBus(*midiSource);
    }
}

bool playMidiSong(const uint8_t* bytes, size_t size, bool repeat) {
    bool haveSynth;
    {
        std::lock_guard<std::mutex> lock(midiMutex);
        haveSynth = midiPlayer.synth != nullptr;
    }
    if (!haveSynth) {
        if (!haveAudioEngine())
            return false;
        // The length is bounded by the array's size, so a name that fills it without a terminator
        // is not read past its end.
        const std::string option =
            checkedSoundFontName(std::string(options.soundFont, strnlen(options.soundFont, sizeof options.soundFont)));
        SoundFontSynth* synth = openSoundFont(option);
        // An empty option already meant the default soundfont, so only a named one gets this
        // second try.
        if (synth == nullptr && !option.empty())
            synth = openSoundFont("");
        if (synth == nullptr) {
            std::printf("[MUSIC] No General MIDI soundfont: the music is silent\n");
            return false;
        }
        swapMidiSynth(synth);
    }
    // Parsed before the lock is taken: mixing goes on meanwhile, and a song that cannot be read
    // leaves the current one playing.
    MidiMessage* song = loadMidiSongFromMemory(bytes, size);
    if (song == nullptr) {
        std::printf("[MUSIC] MIDI song could not be read (%s)\n", countedWords(size, "byte", "bytes").c_str());
        return false;
    }
    MidiMessage* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(midiMutex);
        old = midiPlayer.song;
        resetMidiSynth(midiPlayer.synth);
        midiPlayer.song = midiPlayer.current = song;
        midiPlayer.position = 0;
        midiPlayer.repeat = repeat;
        midiPlayer.playing = true;
        midiPlayer.voiceLimitLogged = false;
    }
    freeMidiSong(old);
    return true;
}

// The synthesiser stays in place, so the next song starts without loading a soundfont.
void stopMidiSong() {
    MidiMessage* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(midiMutex);
        old = midiPlayer.song;
        midiPlayer.song = midiPlayer.current = nullptr;
        midiPlayer.playing = false;
        if (SoundFontSynth* synth = midiPlayer.synth)
            for (SynthVoice& v : synth->voices)
                if (v.preset != -1 && v.volumeEnvelope.segment < SegRelease)
                    synthVoiceEnd(synth, v);
    }
    freeMidiSong(old);
}

// Turns false by itself once a song without repeat has dispatched its last message and its last
// voice has ended.
bool isMidiPlaying() {
    std::lock_guard<std::mutex> lock(midiMutex);
    return midiPlayer.playing;
}

// Loads before swapping, so a failure keeps the synthesiser in use. Unlike playMidiSong, it does
// not fall back to the default when a plain name fails to load.
bool setSoundFont(const std::string& name) {
    if (!haveAudioEngine())
        return false;
    SoundFontSynth* synth = openSoundFont(checkedSoundFontName(name));
    if (synth == nullptr)
        return false;
    swapMidiSynth(synth);
    return true;
}

int listSoundFonts() {
    soundFontNames.clear();
    // With an error code a missing folder gives an empty list instead of an exception.
    std::error_code error;
    std::filesystem::directory_iterator it(kSoundFontFolder, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        if (toLowerAscii(it->path().extension().string()) == ".sf2") {
            const std::u8string name = it->path().filename().u8string();
            soundFontNames.emplace_back(name.begin(), name.end());
        }
    }
    std::sort(soundFontNames.begin(), soundFontNames.end());
    return int(soundFontNames.size());
}

std::string getSoundFontName(int i) {
    return i >= 0 && i < int(soundFontNames.size()) ? soundFontNames[size_t(i)] : std::string();
}

void stopMidiMusic() {
    // The source goes before the song and synthesiser it renders. A later playMidiSong finds no
    // synthesiser and builds everything again.
    if (midiSource != nullptr) {
        if (audioEngine != nullptr)
            audioEngine->stop(midiSourceHandle);
        delete midiSource;
        midiSource = nullptr;
        midiSourceHandle = 0;
    }
    MidiMessage* song = nullptr;
    SoundFontSynth* synth = nullptr;
    {
        std::lock_guard<std::mutex> lock(midiMutex);
        song = midiPlayer.song;
        synth = midiPlayer.synth;
        midiPlayer.song = midiPlayer.current = nullptr;
        midiPlayer.synth = nullptr;
        midiPlayer.playing = false;
    }
    freeMidiSong(song);
    synthClose(synth);
}

void renderMidiPlayer(MidiPlayer& player, float* out, int frames, float rate) {
    // Leaves silence when nothing plays, and after a song that ends partway through the buffer.
    std::fill(out, out + 2 * size_t(frames), 0.0f);
    SoundFontSynth* synth = player.synth;
    if (synth == nullptr || !player.playing)
        return;
    const double msPerFrame = 1000.0 / rate;
    for (int done = 0; done < frames && player.playing;) {
        const int n = std::min(kBlockFrames, frames - done);
        // The position moves to the block's end before dispatching, so a message sounds up to one
        // block early. At 44100 Hz a block lasts about 1.45 ms: a message at 1 ms goes out with
        // the first block, one at 2 ms with the second.
        player.position += n * msPerFrame;
        while (player.current != nullptr && player.current->position <= player.position) {
            // The dispatch must stay first in this condition: behind the flag, it would be skipped
            // for the rest of the song once the line was logged.
            if (!dispatchMidiMessage(synth, *player.current) && !player.voiceLimitLogged) {
                player.voiceLimitLogged = true;
                std::printf("[MUSIC] All %d synthesiser voices are in use: notes are dropped\n", kSynthMaxVoices);
            }
            player.current = player.current->next;
        }
        float* block = out + 2 * size_t(done);
        synthRenderVoices(synth, block, n);
        // A repeated song restarts with the next block, cutting notes still ringing; otherwise
        // blocks go on until the last voice has faded.
        if (player.current == nullptr) {
            if (player.repeat && player.song != nullptr) {
                resetMidiSynth(synth);
                player.current = player.song;
                player.position = 0;
            } else if (synthActiveVoiceCount(synth) == 0) {
                player.playing = false;
            }
        }
        done += n;
    }
}

MidiSource::MidiSource() {
    channels = 2;
    baseSampleRate = float(getAudioSampleRate());
}

MidiSource::~MidiSource() { stop(); }

// Instances hold no song position of their own: two playing at once would both advance midiPlayer.
mixer::AudioSourceInstance* MidiSource::createInstance() { return new MidiInstance(); }

MidiInstance::MidiInstance() { interleaved.resize(2 * size_t(mixer::kMixChunkFrames)); }

// The output is planar: the left channel starts at buffer[0], the right at buffer[stride]. Locking
// anew for each piece keeps the game thread's wait to one piece, which is also what interleaved
// has room for. The full count is returned even for silence.
unsigned MidiInstance::getAudio(float* buffer, unsigned frames, unsigned stride) {
    const unsigned piece = mixer::kMixChunkFrames;
    for (unsigned done = 0; done < frames; done += piece) {
        const unsigned n = std::min(piece, frames - done);
        {
            std::lock_guard<std::mutex> lock(midiMutex);
            renderMidiPlayer(midiPlayer, interleaved.data(), int(n), sampleRate);
        }
        for (unsigned i = 0; i < n; ++i) {
            buffer[done + i] = interleaved[2 * i];
            buffer[stride + done + i] = interleaved[2 * i + 1];
        }
    }
    return frames;
}
