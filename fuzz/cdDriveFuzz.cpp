// A disc in a drive as the CD-ROM interface reports it: its table of contents, the track sources of
// its audio tracks and every frame they give. Input: [first track][last track], then for each track
// and the lead-out [start sector: 4 bytes LE][control byte], then the disc's sectors from sector 0;
// the device-control call answers from them.
#include "audio/gameCdDrive.h"
#include "cdTrackPlayout.h"
#include "fuzzFolder.h"
#include "platform/platform.h"

#include <linux/cdrom.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Disc {
    int first = 0, last = 0;
    std::vector<int32_t> starts;   // of each track, then the lead-out
    std::vector<uint8_t> controls; // likewise
    const uint8_t* sectors = nullptr;
    size_t sectorBytes = 0;
};
Disc disc;

int answer(int, unsigned long request, void* argument) {
    if (request == CDROMREADTOCHDR) {
        auto* header = static_cast<cdrom_tochdr*>(argument);
        header->cdth_trk0 = uint8_t(disc.first);
        header->cdth_trk1 = uint8_t(disc.last);
        return 0;
    }
    if (request == CDROMREADTOCENTRY) {
        auto* entry = static_cast<cdrom_tocentry*>(argument);
        const int index = entry->cdte_track == CDROM_LEADOUT ? int(disc.starts.size()) - 1 : entry->cdte_track - disc.first;
        if (index < 0 || index >= int(disc.starts.size()) || entry->cdte_format != CDROM_LBA) {
            errno = EINVAL;
            return -1;
        }
        entry->cdte_ctrl = disc.controls[size_t(index)] & 15;
        entry->cdte_addr.lba = disc.starts[size_t(index)];
        return 0;
    }
    if (request == CDROMREADAUDIO) {
        auto* read = static_cast<cdrom_read_audio*>(argument);
        if (read->addr_format != CDROM_LBA || read->nframes < 1 || read->nframes > CD_FRAMES || read->addr.lba < 0 ||
            (int64_t(read->addr.lba) + read->nframes) * CD_FRAMESIZE_RAW > int64_t(disc.sectorBytes)) {
            errno = EIO;
            return -1;
        }
        std::memcpy(read->buf, disc.sectors + size_t(read->addr.lba) * CD_FRAMESIZE_RAW, size_t(read->nframes) * CD_FRAMESIZE_RAW);
        return 0;
    }
    errno = ENOTTY;
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    fuzzFolder::quiet();
    disc = {};
    disc.first = data[0];
    disc.last = data[1];
    const size_t entries = disc.last >= disc.first ? size_t(disc.last - disc.first + 2) : 1;
    if (size < 2 + entries * 5)
        return 0;
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* e = data + 2 + i * 5;
        disc.starts.push_back(int32_t(uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24));
        disc.controls.push_back(e[4]);
    }
    disc.sectors = data + 2 + entries * 5;
    disc.sectorBytes = size - 2 - entries * 5;
    const std::string device = (fuzzFolder::root() / "sr0").string();
    if (FILE* f = std::fopen(device.c_str(), "wb"))
        std::fclose(f);
    cdDriveControl = answer;
    cdTrackMemoryLimit = (data[0] & 1) ? 0 : int64_t(2) << 20; // every other disc read ahead by a thread
    for (int track = 0; track < 100; ++track) {
        std::unique_ptr<CdTrackSource> source = createDriveTrackSource(device, track);
        if (!source)
            continue;
        std::unique_ptr<mixer::AudioSourceInstance> instance(source->createInstance());
        if (!instance)
            __builtin_trap(); // never null: an unreadable track has ended
        // A track ends within its range and within the disc's sectors.
        const int64_t frames = playOutTrack(*instance);
        if (frames > (source->end - source->first) / 4 || frames * 4 > int64_t(disc.sectorBytes))
            __builtin_trap();
    }
    return 0;
}
