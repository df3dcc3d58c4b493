// Audio CDs in a drive through the Linux CD-ROM interface: the disc's table of contents and its
// raw audio sectors.
#include "platform/platform.h"

#include <linux/cdrom.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

static int systemDeviceControl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }

int (*cdDriveControl)(int fd, unsigned long request, void* argument) = systemDeviceControl;

CdDrive::~CdDrive() {
    if (fd >= 0)
        ::close(fd);
}

std::shared_ptr<CdDrive> openCdDrive(const std::string& device) {
    // Without O_NONBLOCK the open waits for a disc, or fails on a drive with an open tray.
    const int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::printf("[AL] CD drive %s cannot be opened: %s\n", escapeControlCharacters(device).c_str(), std::strerror(errno));
        return nullptr;
    }
    auto drive = std::make_shared<CdDrive>();
    drive->fd = fd;
    drive->device = device;
    return drive;
}

std::vector<CdDriveTrack> readCdDriveTracks(CdDrive& drive) {
    std::vector<CdDriveTrack> tracks;
    cdrom_tochdr header{};
    if (cdDriveControl(drive.fd, CDROMREADTOCHDR, &header) != 0) {
        std::printf("[AL] CD drive %s: no table of contents (%s)\n", escapeControlCharacters(drive.device).c_str(),
                    std::strerror(errno));
        return tracks;
    }
    // Each track ends where the next begins; the last at the lead-out.
    for (int number = header.cdth_trk0; number <= header.cdth_trk1 + 1; ++number) {
        cdrom_tocentry entry{};
        entry.cdte_track = uint8_t(number <= header.cdth_trk1 ? number : CDROM_LEADOUT);
        entry.cdte_format = CDROM_LBA;
        if (cdDriveControl(drive.fd, CDROMREADTOCENTRY, &entry) != 0) {
            std::printf("[AL] CD drive %s: track %d of its table of contents cannot be read (%s)\n",
                        escapeControlCharacters(drive.device).c_str(), number, std::strerror(errno));
            tracks.clear();
            return tracks;
        }
        const int32_t start = entry.cdte_addr.lba;
        if (!tracks.empty())
            tracks.back().endSector = std::max(start, tracks.back().firstSector);
        if (number <= header.cdth_trk1)
            tracks.push_back({number, (entry.cdte_ctrl & CDROM_DATA_TRACK) == 0, start, start});
    }
    return tracks;
}

int readCdDriveAudio(CdDrive& drive, int32_t sector, int count, uint8_t* out) {
    int done = 0;
    int step = CD_FRAMES; // the interface reads at most one second (75 sectors) a call
    while (done < count) {
        cdrom_read_audio request{};
        request.addr.lba = sector + done;
        request.addr_format = CDROM_LBA;
        request.nframes = std::min(count - done, step);
        request.buf = out + size_t(done) * CD_FRAMESIZE_RAW;
        if (cdDriveControl(drive.fd, CDROMREADAUDIO, &request) != 0) {
            if (request.nframes > 1) { // a bad sector among them: the ones before it, one at a time
                step = 1;
                continue;
            }
            std::printf("[AL] CD drive %s: sector %d cannot be read (%s)\n", escapeControlCharacters(drive.device).c_str(),
                        sector + done, std::strerror(errno));
            break;
        }
        done += request.nframes;
    }
    return done;
}
