// The fifth game's saves: what the save drum does at each opening (the headers of eight slot files
// read through readOrvaneSaveHeader) against the physical floor (one pread of each file's first
// 16 804 bytes), and one save with its syncs (writeOrvaneSave: the file built, written beside the
// old one, synced, renamed, the folder synced) against the same bytes written with no sync. A game
// of 400 world objects and 2000 bytes of vars; wall-clock medians over rounds in which the two take
// turns, each going first every other round, and the median of the rounds' ratios ours/peer. There
// is no goal: the syncs are the price of never losing a save, and the figures are reported.
#include "benchKit.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "frontend/orvaneSaveLayout.h"
#include "world/world.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 15;
constexpr int kSlots = 8;

struct Fixture {
    fs::path folder = fs::temp_directory_path() / ("zembra-orvaneSavesBench-" + std::to_string(getpid()));
    std::vector<int16_t> varsBytes = std::vector<int16_t>(1000, 7);
    bool ready = false;
    int realStdout = -1;

    Fixture() {
        fs::create_directories(folder);
        savesFolder = folder.string() + "/";
        gameId = ORVANE;
        CVars.assign(120, 3);
        worldObjects.assign(400, WorldObject{});
        worldObjectCount = 400;
        vars = varsBytes.data();
        varsSize = int32_t(varsBytes.size() * 2);
        resetOrvaneGameBlock();
        // The saves' log lines would drown the figures: they go nowhere until the rows are printed.
        std::fflush(stdout);
        realStdout = dup(1);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        dup2(nowhere, 1);
        close(nowhere);
        ready = true;
        for (int slot = 0; slot < kSlots; ++slot)
            ready = writeOrvaneSave(slot) && ready;
    }
    ~Fixture() {
        vars = nullptr;
        varsSize = 0;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

bool readHeaders(std::vector<uint8_t>& thumbnail, std::vector<uint8_t>& palette) {
    bool all = true;
    for (int slot = 0; slot < kSlots; ++slot)
        all = readOrvaneSaveHeader(slot, thumbnail.data(), palette.data()) && all;
    return all;
}

bool preadHeaders(std::vector<uint8_t>& into) {
    bool all = true;
    for (int slot = 0; slot < kSlots; ++slot) {
        const int fd = ::open(makeSaveFileName(slot, ".OBR").c_str(), O_RDONLY);
        all = fd >= 0 && pread(fd, into.data(), into.size(), 0) == ssize_t(into.size()) && all;
        if (fd >= 0)
            close(fd);
    }
    return all;
}

bool writeWithoutSync(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return close(fd) == 0 && written;
}

// Rounds in which ours and the peer take turns; the medians and the ratio ours/peer.
template <class Ours, class Peer> bench::SummaryRow compare(const char* name, const char* peerName, Ours ours, Peer peer) {
    std::vector<double> oursTimes, peerTimes;
    bool allDone = true;
    for (int round = 0; round < kRounds; ++round)
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (round % 2 == 0);
            const double start = bench::wallSeconds();
            allDone = (oursNow ? ours() : peer()) && allDone;
            (oursNow ? oursTimes : peerTimes).push_back(bench::wallSeconds() - start);
        }
    return {name, bench::format("%.3f ms", bench::medianOf(oursTimes) * 1e3),
                   bench::format("%.3f ms (%s)", bench::medianOf(peerTimes) * 1e3, peerName),
                   allDone ? bench::format("%.2f", bench::medianRatio(oursTimes, peerTimes)) : "a step failed",
                   "- (ours/peer)", allDone ? "-" : "no"};
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture& f = fixture();
    if (!f.ready) {
        std::fprintf(stderr, "orvaneSavesBench: the slots could not be written\n");
        return 1;
    }
    std::vector<uint8_t> thumbnail(kOrvaneThumbnailBytes), palette(kOrvanePaletteBytes), header(kOrvaneStateOffset);
    const bench::SummaryRow drum = compare("Save drum opening: 8 slot headers", "pread of 16 804 bytes each",
            [&] { return readHeaders(thumbnail, palette); }, [&] { return preadHeaders(header); });
    std::vector<uint8_t> saved;
    readOrvaneSaveFile(3, saved);
    const std::string plain = (f.folder / "plain.OBR").string();
    const bench::SummaryRow save = compare("One save with its syncs", "the bytes written unsynced", [] { return writeOrvaneSave(3); },
            [&] { return writeWithoutSync(plain, saved); });
    std::fflush(stdout);
    dup2(f.realStdout, 1);
    bench::report(drum);
    bench::report(save);
    benchmark::Shutdown();
    return 0;
}
