// The SoundFont synthesiser against FluidSynth, both rendering a real MIDI song (ten minutes) with
// TimGM6mb.sf2 into a 16-bit stereo WAV file at 44 100 Hz, each as a program of its own. Ours: this
// program started again, which loads the font and the song, plays the song through the MIDI player
// in periods of 1024 frames, turns each period into 16-bit samples and writes it to the file.
// FluidSynth: `fluidsynth -F`, with the same period (-z 1024), linear interpolation (as ours), our
// voice limit as its polyphony, one core, and no reverb or chorus (ours has none); ours renders as
// many frames as FluidSynth writes. Each side's time is the CPU seconds (user and system) of its
// process minus those of the same program started with nothing to do, so that neither pays for
// starting up; the two take turns over several rounds, the medians are quoted and the median of the
// rounds' ratios FluidSynth/ours printed (goal: at least 1.5).
// Also the MIDI loader on a song of 65535 one-note tracks against one track of the same notes
// (goal: at most 8 times the one track's time), and FluidR3_GM.sf2 (140 MB) loaded the same way on each side: the load's CPU time and memory
// (peak resident set, minus the idle program's), ours (samples kept as floats) against FluidSynth's
// (16-bit samples). These run first, while this program is small: a child's peak resident set counts
// from its parent's.
#include "audio/audio.h"
#include "audio/midiFile.h"
#include "audio/midiMusic.h"
#include "audio/soundFont.h"
#include "audio/synthRecords.h"
#include "benchKit.h"
#include "support/midiSongWriter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* kBigFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char* kSong = "/usr/share/planetblupi/music/music004.mid";
constexpr int kRate = 44100;
constexpr int kPeriod = 1024;
constexpr int kRounds = 5;
constexpr int kLoadRounds = 3;

const fs::path& scratchFolder() {
    static const fs::path folder = [] {
        const fs::path f = fs::temp_directory_path() / ("zembra-midiSynthBench-" + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

std::vector<uint8_t> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

void putLe(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// A 16-bit stereo PCM WAVE header for `frames` frames.
void writeWavHeader(std::FILE* file, uint32_t frames) {
    uint8_t h[44] = {};
    std::memcpy(h, "RIFF", 4);
    putLe(h + 4, 36 + frames * 4, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putLe(h + 16, 16, 4);
    putLe(h + 20, 1, 2);
    putLe(h + 22, 2, 2);
    putLe(h + 24, kRate, 4);
    putLe(h + 28, kRate * 4, 4);
    putLe(h + 32, 4, 2);
    putLe(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    putLe(h + 40, frames * 4, 4);
    std::fwrite(h, 1, sizeof h, file);
}

// The frames of the 16-bit stereo WAVE file that FluidSynth wrote (its data chunk), 0 when unreadable.
uint32_t wavFrames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint8_t header[12];
    if (!in.read(reinterpret_cast<char*>(header), 12))
        return 0;
    uint8_t chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        const uint32_t size = uint32_t(chunk[4] | chunk[5] << 8 | chunk[6] << 16 | uint32_t(chunk[7]) << 24);
        if (std::memcmp(chunk, "data", 4) == 0)
            return size / 4;
        in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
    }
    return 0;
}

// 16-bit samples of the mix: scaled, rounded half away from zero, clipped.
void toPcm16(const float* mixed, int16_t* samples, int count) {
    for (int i = 0; i < count; ++i) {
        const float v = mixed[i] * 32767.0f;
        const int32_t rounded = int32_t(v + std::copysign(0.5f, v));
        samples[i] = int16_t(std::clamp(rounded, -32767, 32767));
    }
}

// Ours: font, song, `frames` frames rendered period by period into a 16-bit WAV file. False when
// the font or the song cannot be read.
bool renderOurs(uint32_t frames, const std::string& wavPath) {
    MidiPlayer player;
    player.synth = loadSoundFontFile(kFont);
    const std::vector<uint8_t> song = readWhole(kSong);
    player.song = player.current = loadMidiSongFromMemory(song.data(), song.size());
    std::FILE* file = std::fopen(wavPath.c_str(), "wb");
    static char fileBuffer[64 << 10]; // written in 64 KB pieces
    if (file != nullptr)
        std::setvbuf(file, fileBuffer, _IOFBF, sizeof fileBuffer);
    const bool ok = player.synth != nullptr && player.song != nullptr && file != nullptr;
    if (ok) {
        player.synth->outputRate = kRate;
        resetMidiSynth(player.synth);
        player.playing = true;
        writeWavHeader(file, frames);
        std::vector<float> mixed(2 * kPeriod);
        std::vector<int16_t> samples(2 * kPeriod);
        for (uint32_t done = 0; done < frames; done += kPeriod) {
            const int n = int(std::min<uint32_t>(kPeriod, frames - done));
            renderMidiPlayer(player, mixed.data(), n, float(kRate));
            toPcm16(mixed.data(), samples.data(), 2 * n);
            std::fwrite(samples.data(), sizeof(int16_t), 2 * size_t(n), file);
        }
    }
    if (file != nullptr)
        std::fclose(file);
    synthClose(player.synth);
    freeMidiSong(player.song);
    return ok;
}

std::string selfPath() { return fs::read_symlink("/proc/self/exe").string(); }

std::vector<std::string> fluidsynth(const std::vector<std::string>& options, const std::vector<std::string>& files) {
    std::vector<std::string> arguments = {"fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0"};
    arguments.insert(arguments.end(), {"-o", "synth.cpu-cores=1"});
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), files.begin(), files.end());
    return arguments;
}

// A file that is not a song: given it, FluidSynth starts and renders nothing.
const std::string& noSong() {
    static const std::string path = [] {
        const std::string p = (scratchFolder() / "none.mid").string();
        std::ofstream(p) << "MThd";
        return p;
    }();
    return path;
}

// The two programs with nothing to do: FluidSynth without a font (and without its default one) or a song.
std::vector<std::string> oursIdle() { return {selfPath(), "--child", "idle"}; }
std::vector<std::string> theirsIdle() {
    return fluidsynth({"-o", "synth.default-soundfont=/nonexistent.sf2", "-F", "/dev/null"}, {noSong()});
}

// Rounds in which ours and theirs take turns; each run's CPU seconds and peak resident megabytes
// less those of its idle twin, run right after it.
struct Rounds {
    std::vector<double> oursSeconds, theirsSeconds, oursMegabytes, theirsMegabytes;
    bool ok = true;
};
Rounds takeTurns(const std::vector<std::string>& ours, const std::vector<std::string>& theirs, int count) {
    Rounds r;
    for (int round = 0; round < count; ++round) {
        for (const bool isOurs : {true, false}) {
            const bench::ProcessCost run = bench::runProcess(isOurs ? ours : theirs);
            const bench::ProcessCost idle = bench::runProcess(isOurs ? oursIdle() : theirsIdle());
            r.ok = r.ok && run.ok && idle.ok;
            (isOurs ? r.oursSeconds : r.theirsSeconds).push_back(run.cpuSeconds - idle.cpuSeconds);
            (isOurs ? r.oursMegabytes : r.theirsMegabytes).push_back(double(run.peakKilobytes - idle.peakKilobytes) / 1024);
        }
    }
    return r;
}

void songComparison() {
    const std::string oursWav = (scratchFolder() / "ours.wav").string();
    const std::string theirsWav = (scratchFolder() / "fluidsynth.wav").string();
    const std::string linear = (scratchFolder() / "linear.cfg").string();
    std::ofstream(linear) << "interp 1\n";
    const std::vector<std::string> theirs =
        fluidsynth({"-r", std::to_string(kRate), "-z", std::to_string(kPeriod), "-o",
                    "synth.polyphony=" + std::to_string(kSynthMaxVoices), "-f", linear, "-F", theirsWav},
                   {kFont, kSong});
    const uint32_t frames = bench::runProcess(theirs).ok ? wavFrames(theirsWav) : 0;
    bench::SummaryRow row{"synthesiser, 10 min song to WAV", "-", "fluidsynth did not run", "-",
                          ">= 1.5 (fluidsynth/ours)",        "no"};
    if (frames == 0) {
        bench::report(row);
        return;
    }
    const std::vector<std::string> ours = {selfPath(), "--child", "song", std::to_string(frames), oursWav};
    const Rounds r = takeTurns(ours, theirs, kRounds);
    const double ratio = bench::medianRatio(r.theirsSeconds, r.oursSeconds);
    std::printf("song %s, %.1f s of music with TimGM6mb.sf2, medians of %d rounds\n", kSong, double(frames) / kRate, kRounds);
    row.ours = bench::format("%.0f ms", bench::medianOf(r.oursSeconds) * 1e3);
    row.peer = bench::format("%.0f ms (fluidsynth -F)", bench::medianOf(r.theirsSeconds) * 1e3);
    row.ratio = r.ok ? bench::format("%.2f", ratio) : "a render failed";
    row.met = bench::metText(r.ok && ratio >= 1.5);
    bench::report(row);
}

void bigFontLoad() {
    const std::vector<std::string> ours = {selfPath(), "--child", "load", kBigFont};
    const std::vector<std::string> theirs = fluidsynth({"-F", "/dev/null"}, {kBigFont, noSong()});
    const Rounds r = takeTurns(ours, theirs, kLoadRounds);
    const double time = bench::medianRatio(r.oursSeconds, r.theirsSeconds);
    const double memory = bench::medianRatio(r.oursMegabytes, r.theirsMegabytes);
    bench::report({"FluidR3_GM.sf2 load, time", bench::format("%.0f ms", bench::medianOf(r.oursSeconds) * 1e3),
                   bench::format("%.0f ms (fluidsynth)", bench::medianOf(r.theirsSeconds) * 1e3),
                   r.ok ? bench::format("%.2f (ours/fluidsynth)", time) : "a load failed", "reported", "-"});
    bench::report({"FluidR3_GM.sf2 load, memory", bench::format("%.0f MB", bench::medianOf(r.oursMegabytes)),
                   bench::format("%.0f MB (fluidsynth)", bench::medianOf(r.theirsMegabytes)),
                   r.ok ? bench::format("%.2f (ours/fluidsynth)", memory) : "a load failed", "reported (float samples)", "-"});
}

// A song of 65535 one-note tracks (under 1 MB) against one track of the same notes: the merge of
// the tracks costs about what one track does, not a pass over every track at every tick.
void manyTracksLoad() {
    const int count = 65535;
    const std::vector<uint8_t> many = notesAtEveryTick(count, true), one = notesAtEveryTick(count, false);
    std::vector<double> seconds[2];
    for (int round = 0; round < 5; ++round)
        for (int side = 0; side < 2; ++side) {
            const std::vector<uint8_t>& file = side == 0 ? many : one;
            const double start = bench::threadCpuSeconds();
            freeMidiSong(loadMidiSongFromMemory(file.data(), file.size()));
            seconds[side].push_back(bench::threadCpuSeconds() - start);
        }
    bench::reportComparison({"MIDI song of 65535 one-note tracks, load", "-", "-", "-", "<= 8 (many tracks/one track)", "no"},
                            bench::medianRatio(seconds[0], seconds[1]), 8.0,
                            bench::format("%.1f ms", bench::medianOf(seconds[0]) * 1e3),
                            bench::format("%.1f ms (one track)", bench::medianOf(seconds[1]) * 1e3));
}

// The work of the child programs: nothing, a song into a WAV file, or a font loaded and freed.
int childMain(int argc, char** argv) {
    const std::string what = argv[2];
    if (what == "song" && argc == 5)
        return renderOurs(uint32_t(std::stoul(argv[3])), argv[4]) ? 0 : 1;
    if (what == "load" && argc == 4) {
        SoundFontSynth* synth = loadSoundFontFile(argv[3]);
        const bool ok = synth != nullptr;
        synthClose(synth);
        return ok ? 0 : 1;
    }
    return what == "idle" ? 0 : 2;
}

void BM_RenderMinuteToWav(benchmark::State& state) {
    const std::string wav = (scratchFolder() / "gbench.wav").string();
    for (auto _ : state)
        renderOurs(uint32_t(kRate) * 60, wav);
    state.counters["songSeconds"] = 60;
}
BENCHMARK(BM_RenderMinuteToWav)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    benchmark::Initialize(&argc, argv);
    bigFontLoad();
    songComparison();
    manyTracksLoad();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(scratchFolder(), ignored);
    return 0;
}
