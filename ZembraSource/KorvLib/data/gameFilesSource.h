// One place the check of the game files reads from: a record that the folder set-up and the
// launcher fill and the check reads.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class CdImage;

struct GameFilesSource {
    int32_t kind = 0;               // GameId of the data; 5 = the fifth game's Windows edition
    std::filesystem::path folder;   // the data folder, or the CD image file
    std::shared_ptr<CdImage> image; // the opened image, null for a folder
    std::string folderInImage;      // the game's folder inside the image
    std::string reportPrefix;       // put before every file name of the report
};
