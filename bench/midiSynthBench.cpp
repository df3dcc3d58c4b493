// The SoundFont synthesiser rendering a real MIDI song offline with TimGM6mb.sf2, against the
// reference synthesiser (`fluidsynth -ni -R 0 -C 0 -F`: no reverb or chorus, as ours has none)
// rendering the same song with the same font. Prints the ratio of its time to ours: above 1 means
// ours is faster. Also times loading the 140 MB FluidR3_GM.sf2.
#include "audio/audio.h"
#include "audio/midiFile.h"
#include "audio/midiMusic.h"
#include "audio/soundFont.h"
#include "audio/synthRecords.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* kBigFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char* kSong = "/usr/share/planetblupi/music/music004.mid";  // ten minutes of music
constexpr float kRate = 44100;

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads the font and the song and renders the whole song until its last note has faded; returns
// the frames rendered (0 on failure).
size_t renderSong(const std::vector<uint8_t>& song) {
    MidiPlayer player;
    player.synth = loadSoundFontFile(kFont);
    player.song = player.current = loadMidiSongFromMemory(song.data(), song.size());
    if (player.synth == nullptr || player.song == nullptr) {
        synthClose(player.synth);
        freeMidiSong(player.song);
        return 0;
    }
    player.synth->outputRate = kRate;
    resetMidiSynth(player.synth);
    player.playing = true;
    std::vector<float> buffer(2 * 1024);
    size_t frames = 0;
    while (player.playing && frames < size_t(kRate) * 3600) {
        renderMidiPlayer(player, buffer.data(), 1024, kRate);
        benchmark::DoNotOptimize(buffer.data());
        frames += 1024;
    }
    synthClose(player.synth);
    freeMidiSong(player.song);
    return frames;
}

bool referenceRender() {
    const std::string out = (std::filesystem::temp_directory_path() / "midiSynthBench.wav").string();
    const std::string command = std::string("fluidsynth -ni -R 0 -C 0 -r 44100 -F '") + out + "' '" + kFont + "' '" +
                                kSong + "' >/dev/null 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    std::filesystem::remove(out);
    return ok;
}

void BM_RenderSongOurs(benchmark::State& state) {
    const std::vector<uint8_t> song = readFile(kSong);
    size_t frames = 0;
    for (auto _ : state)
        frames = renderSong(song);
    state.counters["songSeconds"] = double(frames) / kRate;
}
BENCHMARK(BM_RenderSongOurs)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RenderSongReference(benchmark::State& state) {
    for (auto _ : state)
        referenceRender();
}
BENCHMARK(BM_RenderSongReference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_LoadFluidR3GM(benchmark::State& state) {
    for (auto _ : state) {
        SoundFontSynth* synth = loadSoundFontFile(kBigFont);
        if (synth == nullptr) {
            state.SkipWithError("FluidR3_GM.sf2 could not be loaded");
            break;
        }
        state.counters["presets"] = double(synth->presets.size());
        synthClose(synth);
    }
}
BENCHMARK(BM_LoadFluidR3GM)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

template <typename F>
double bestSeconds(F&& f, int runs) {
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::vector<uint8_t> song = readFile(kSong);
    const size_t frames = renderSong(song);
    if (frames == 0) {
        std::printf("midiSynthBench: %s or %s could not be loaded\n", kFont, kSong);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    const double ours = bestSeconds([&] { renderSong(song); }, 2);
    double theirs = 0;
    if (referenceRender())
        theirs = bestSeconds([&] { referenceRender(); }, 2);
    std::printf("MIDI song %s, %.1f s of music with TimGM6mb.sf2: ours %.1f ms, fluidsynth %.1f ms", kSong,
                double(frames) / kRate, ours * 1e3, theirs * 1e3);
    if (theirs > 0)
        std::printf(", ratio fluidsynth/ours %.2f (target >= 1.5)\n", theirs / ours);
    else
        std::printf(", fluidsynth did not run\n");
    benchmark::Shutdown();
    return 0;
}
