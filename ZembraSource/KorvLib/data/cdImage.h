// CD images: the ISO 9660 file system of ".iso" images (2048-byte sectors) and of raw ".bin"/".img"
// images (2352-byte sectors, Mode 1 or Mode 2 Form 1), with the track list of their cue sheet.
#pragma once
#include "data/byteBuffer.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <string>
#include <vector>

struct CdFileExtent {
    uint32_t sector = 0; // first 2048-byte logical sector
    uint32_t size = 0;   // bytes
};

struct CueTrack {
    int32_t number = 0;
    bool audio = false;
    std::filesystem::path file; // file that holds the track; empty when unknown
    int64_t startOffset = 0;    // byte offset of INDEX 01 in that file
    int64_t endOffset = 0;      // byte offset where the track ends in that file; 0 when unknown
};

// A disc image, filled once by open and only read afterwards, so several threads may read one
// shared image at once. It keeps no file open: every read opens the image anew.
class CdImage {
public:
    std::filesystem::path path;
    int32_t sectorSize = 2352; // bytes per sector in the image file: 2352 or 2048
    int32_t dataOffset = 16;   // offset of the 2048 user-data bytes inside a sector: 16, 24 or 0
    // "DIR/NAME" and "DIR/SUB/NAME" in upper case, for the files of the first two directory levels.
    std::map<std::string, CdFileExtent> files;
    std::vector<CueTrack> tracks; // tracks of the cue sheet, in sheet order

    // Reads the file system of an image (and the track list of its cue sheet when one is given);
    // true when at least one file was mapped. Replaces everything held before.
    bool open(const std::filesystem::path& imagePath, const std::filesystem::path& cuePath);
    // Whether the image holds folder/name (both compared in upper case).
    bool hasFile(const std::string& folder, const std::string& name) const;
    // Size in bytes of folder/name, -1 when the image has no such file.
    int64_t getFileSize(const std::string& folder, const std::string& name) const;
    // Reads folder/name whole; on true `out` holds exactly the file's bytes, on false nothing.
    bool readFile(const std::string& folder, const std::string& name, ByteBuffer& out) const;
    // Names under a folder in key order ("SUB/NAME" for files of a sub-folder).
    std::vector<std::string> listFiles(const std::string& folder) const;
    // Number of audio tracks of the cue sheet.
    int countAudioTracks() const;
    // The game (GameFolderKind) whose marker file the image holds in its folder, which is given
    // back in `folder`; -1 for none.
    int findGameFolder(std::string* folder = nullptr) const;

    // Reads `count` user-data bytes from logical sector `first` on; false (and nothing allocated)
    // when the range lies outside the image, false on a short read.
    bool readSectors(std::istream& image, uint32_t first, uint32_t count, std::vector<uint8_t>& out) const;
    // Reads `count` user-data bytes from logical sector `first` on into `destination`, which holds
    // that many; false on a short read. The caller has checked the range against the image.
    bool readUserData(std::istream& image, uint32_t first, uint32_t count, uint8_t* destination) const;
    // Walks the root directory's bytes and maps the files of the two levels below it.
    void scanDirectory(const std::vector<uint8_t>& root, std::istream& image);
    // Fills `tracks` from a cue sheet file; an unreadable sheet gives no tracks.
    void parseCue(const std::filesystem::path& cuePath);
    // Fills `tracks` from the text of a cue sheet that lies in `sheetFolder`.
    void parseCueText(const std::string& text, const std::filesystem::path& sheetFolder);

private:
    struct Walk;
    void walkDirectory(const std::vector<uint8_t>& bytes, std::istream& image, int level, const std::string& prefix, Walk& walk);
    bool extentInsideImage(uint32_t sector, uint32_t size, uint64_t imageSize) const;
};

// A FILE line of a cue sheet: the file name (backslashes made "/") and the upper-cased type.
bool parseCueFileLine(const std::string& line, std::string& name, std::string& type);
// The entry of `folder` whose name matches `name` without regard to case; empty when none.
std::filesystem::path findFileNoCase(const std::filesystem::path& folder, const std::string& name);
// The file that the first FILE line of a cue sheet names, found without regard to case in the
// sheet's own folder; empty when the sheet cannot be read, has no FILE line or the file is absent.
std::filesystem::path findCueImageFile(const std::filesystem::path& cuePath);
