// Reading a 50 MB file out of a CD image against the physical limit: `pread` of the same extent.
// Ours: CdImage::readFile of the file, which opens the image, checks the extent and reads it into a
// ByteBuffer. Peer: open, one `pread` of the bytes of the image that hold the file (the file itself
// in an ".iso"; its run of raw 2352-byte sectors in a ".bin", whose 2048 bytes of user data a
// sector are then copied out into the buffer, as ours does), close. Both read into a buffer of the
// same kind: a fresh allocation each round (what a reader of a new file gets), or one buffer kept
// from round to round; and from an image in the page cache, or one dropped from it before each read
// (posix_fadvise DONTNEED). Times are CPU seconds of the reading thread (user and system, so that
// other programs on the machine weigh on neither), or wall-clock seconds when the image is not
// cached (the wait for the disk counts), over rounds in which the two take turns, each going first
// every other round; the medians are quoted, and the median of the rounds' ratios ours/pread is
// printed (goal: at most 1.2).
#include "benchKit.h"
#include "data/data.h"
#include "data/cdImage.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileSize = 50u << 20;
constexpr int kRounds = 15;

struct Image {
    std::string kind; // "ISO" or "BIN"
    fs::path path;
    CdImage reader;
    uint64_t offset = 0, length = 0; // the bytes of the image that hold the file
    uint64_t size = 0;               // the file's bytes
    std::unique_ptr<uint8_t[]> raw;  // the peer's staging of raw sectors (".bin" only)
};

struct Fixture {
    fs::path folder = fs::temp_directory_path() / ("zembra-cdImageBench-" + std::to_string(getpid()));
    Image iso, bin;
    bool ready = false;

    Fixture() {
        fs::create_directories(folder / "tree" / "GAME");
        std::vector<char> bytes(kFileSize);
        uint32_t state = 12345;
        for (char& b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = char(state >> 24);
        }
        std::ofstream(folder / "tree" / "GAME" / "BIG.DAT", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        iso.kind = "ISO";
        iso.path = folder / "big.iso";
        bin.kind = "BIN";
        bin.path = folder / "big.bin";
        const bool made = bench::runProcess({"genisoimage", "-quiet", "-o", iso.path.string(), (folder / "tree").string()}).ok &&
                          bench::runProcess({"python3", std::string(ZEMBRA_SOURCE_DIR) + "/tools/fixtures/rawCdImage.py",
                                             iso.path.string(), bin.path.string(), "--mode", "1"})
                              .ok;
        fs::remove_all(folder / "tree");
        ready = made && open(iso) && open(bin);
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static bool open(Image& image) {
        if (!image.reader.open(image.path, {}) || !image.reader.hasFile("GAME", "BIG.DAT"))
            return false;
        const CdFileExtent extent = image.reader.files.at("GAME/BIG.DAT");
        const uint64_t sectors = (extent.size + 2047) / 2048;
        const uint64_t sectorSize = uint64_t(image.reader.sectorSize);
        image.offset = extent.sector * sectorSize + uint64_t(image.reader.dataOffset);
        image.length = (sectors - 1) * sectorSize + 2048 - (sectors * 2048 - extent.size);
        image.size = extent.size;
        if (sectorSize != 2048)
            image.raw.reset(new uint8_t[image.length]);
        return true;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The file's bytes: read at once, and out of raw sectors the user data of each copied in turn.
bool preadExtent(const Image& image, uint8_t* into) {
    const int fd = ::open(image.path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    uint8_t* const read = image.raw ? image.raw.get() : into;
    uint64_t done = 0;
    while (done < image.length) {
        const ssize_t got = pread(fd, read + done, image.length - done, off_t(image.offset + done));
        if (got <= 0)
            break;
        done += uint64_t(got);
    }
    close(fd);
    if (image.raw && done == image.length) {
        const uint64_t sectorSize = uint64_t(image.reader.sectorSize);
        for (uint64_t at = 0, sector = 0; at < image.size; at += 2048, ++sector)
            std::memcpy(into + at, read + sector * sectorSize, size_t(std::min<uint64_t>(2048, image.size - at)));
    }
    return done == image.length;
}

void dropFromPageCache(const Image& image) {
    const int fd = ::open(image.path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

enum class Buffer { Fresh, Kept };

// One comparison: rounds in which ours and pread take turns (each going first every other round).
void compare(const Image& image, Buffer buffer, bool cached) {
    ByteBuffer keptOurs;
    std::unique_ptr<uint8_t[]> keptTheirs;
    if (buffer == Buffer::Kept) { // both buffers written once before the rounds
        keptTheirs.reset(new uint8_t[image.length]);
        image.reader.readFile("GAME", "BIG.DAT", keptOurs);
        preadExtent(image, keptTheirs.get());
    }
    std::vector<double> ours, theirs;
    bool allRead = true;
    const auto clock = cached ? bench::threadCpuSeconds : bench::wallSeconds;
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if (!cached)
                dropFromPageCache(image);
            if ((turn == 0) == (round % 2 == 0)) {
                ByteBuffer fresh;
                ByteBuffer& into = buffer == Buffer::Fresh ? fresh : keptOurs;
                const double start = clock();
                allRead = image.reader.readFile("GAME", "BIG.DAT", into) && allRead;
                ours.push_back(clock() - start);
                benchmark::DoNotOptimize(into.data());
            } else {
                std::unique_ptr<uint8_t[]> fresh;
                const double start = clock();
                if (buffer == Buffer::Fresh)
                    fresh.reset(new uint8_t[image.length]);
                allRead = preadExtent(image, buffer == Buffer::Fresh ? fresh.get() : keptTheirs.get()) && allRead;
                theirs.push_back(clock() - start);
                benchmark::DoNotOptimize(fresh.get());
            }
        }
    }
    const double oursMs = bench::medianOf(ours) * 1e3, theirsMs = bench::medianOf(theirs) * 1e3;
    const double ratio = bench::medianRatio(ours, theirs);
    bench::report({bench::format("%s file read, 50 MB, %s, %s", image.kind.c_str(), cached ? "cached" : "not cached",
                                 buffer == Buffer::Fresh ? "fresh buffer" : "kept buffer"),
                   bench::format("%.1f ms", oursMs), bench::format("%.1f ms (pread)", theirsMs),
                   allRead ? bench::format("%.2f", ratio) : "a read failed", "<= 1.2 (ours/pread)",
                   bench::metText(allRead && ratio <= 1.2)});
}

void BM_ReadFileFromIso(benchmark::State& state) {
    const Image& image = fixture().iso;
    ByteBuffer bytes;
    for (auto _ : state) {
        if (!image.reader.readFile("GAME", "BIG.DAT", bytes))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_ReadFileFromIso)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture& f = fixture();
    if (!f.ready) {
        std::printf("cdImageBench: the images could not be made (genisoimage, python3)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    compare(f.iso, Buffer::Fresh, true);
    compare(f.iso, Buffer::Kept, true);
    compare(f.iso, Buffer::Fresh, false);
    compare(f.bin, Buffer::Fresh, true);
    benchmark::Shutdown();
    return 0;
}
