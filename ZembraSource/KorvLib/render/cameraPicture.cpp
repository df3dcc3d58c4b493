// The camera's background picture: which archive and entry (special and second pictures), the
// checks that keep a damaged entry out of the picture buffer, and the palette that comes with it.
#include "render/cameraPictureTables.h"
#include "render/render.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int pictureBufferSize = 65068; // as allocatePictureBuffers makes it
constexpr int paletteBytes = 768;

std::string floorArchive(const char* pattern) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, int(currentFloor));
    return name;
}

// The constant at a CVars position; 0 past the end.
int pictureCVarAt(int index) { return index >= 0 && index < int(CVars.size()) ? CVars[size_t(index)] : 0; }
// The constant of a logical number; 0 when the game has none.
int cvarOfId(int id) { return hasCVar(id) ? pictureCVarAt(findCVarIndex(id)) : 0; }

// The resource entry that replaces the camera's picture, -1 when none.
int specialPictureEntry(int camera) {
    if (gameId == VELD1 && cvarOfId(12) == 1) {
        if (currentFloor == 6)
            return camera == 0 ? 17 : camera == 5 ? 18 : camera == 8 ? 19 : -1;
        if (currentFloor == 7)
            return camera == 0 ? 15 : camera == 1 ? 16 : -1;
    }
    if (gameId == VELD2 && currentFloor == 11 && cvarOfId(20) != 0)
        return camera == 1 ? 5 : camera == 11 ? 6 : camera == 12 ? 7 : camera == 13 ? 8 : -1;
    if (gameId == VELD3)
        for (const SpecialPictureRow& row : thirdGameSpecialPictures)
            if (row.floor == currentFloor && row.room == currentRoom && row.camera == camera && pictureCVarAt(row.cvarIndex) != 0)
                return row.entry;
    return -1;
}

} // namespace

bool hasSecondCameraPicture(int camera) {
    if (gameId != ORVANE)
        return false;
    for (const SecondPictureRow& row : fifthGameSecondPictures)
        if (row.floor == currentFloor && row.camera == camera && pictureCVarAt(row.cvarIndex) != 0)
            return true;
    return false;
}

bool loadCameraPicture(int camera) {
    std::string archive = floorArchive("CAMERA%02d");
    if (hasSecondCameraPicture(camera)) {
        archive = floorArchive("CYMERA%02d");
        std::printf("[MAIN] Camera %d of floor %d: its second picture (%s)\n", camera, int(currentFloor), archive.c_str());
    }
    int entry = 0, handedOn = camera;
    const int special = specialPictureEntry(camera);
    if (special >= 0) {
        archive = "OBR_RESS";
        entry = handedOn = special;
    } else {
        entry = mapCameraEntry(archive.c_str(), camera);
    }

    const PakEntry loaded = loadPakEntry(archive.c_str(), entry, pictureBufferSize + 1);
    if (!loaded.readable || (!loaded.bytes && loaded.size > 0 && loaded.size <= pictureBufferSize))
        fatalFileError(archive.c_str());
    const int needed = screenBytes + (gameId == VELD1 ? 0 : paletteBytes);
    if (loaded.size > 0 && (loaded.size > pictureBufferSize || loaded.size < needed)) {
        std::printf("[MAIN] Camera %d of floor %d: entry %d of %s holds %s, not a picture (%d to %d bytes); the "
                    "previous picture is kept\n",
                    camera, int(currentFloor), entry, archive.c_str(), countedWords(loaded.size, "byte", "bytes").c_str(), needed,
                    pictureBufferSize);
        std::free(loaded.bytes);
        return false;
    }
    if (!cameraPictureBuffer)
        allocatePictureBuffers();
    // An entry of a method no decoder knows delivers no byte: nothing is copied and the game plays
    // on with the picture it has, whose palette and hook follow as for a loaded one.
    const bool copied = loaded.size > 0;
    if (copied)
        std::memcpy(cameraPictureBuffer, loaded.bytes, size_t(loaded.size));
    else
        std::printf("[MAIN] Camera %d of floor %d: entry %d of %s is stored by a method the game does not know; the "
                    "previous picture is kept\n",
                    camera, int(currentFloor), entry, archive.c_str());
    std::free(loaded.bytes);

    if (gameId != VELD1) {
        copyPaletteBlock(cameraPictureBuffer + screenBytes, currentPalette);
        if (gameId == VELD3)
            setFixedPaletteColours(currentPalette);
        else if (gameId == PIMB || gameId == VELD2)
            std::memcpy(currentPalette, fixedCameraColours, sizeof fixedCameraColours);
        convertGamePalette(currentPalette);
        uploadPaletteTexture(currentPalette);
    }
    if (cameraPictureLoadedHook)
        cameraPictureLoadedHook(archive.c_str(), handedOn, cameraPictureBuffer);
    return copied;
}
