// What connects the custom pictures to the renderer and the screens: the engine's hook slots, the
// camera pictures that start a new background, and the frame step that installs, releases and
// re-examines the replacements.
#include "options/backdrop.h"
#include "options/customPictures.h"
#include "options/options.h"

#include "platform/platform.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

namespace {

// The replacements' files are looked at again at most this often.
constexpr double recheckSeconds = 0.5;
double lastCustomCheck = 0;

} // namespace

void onCameraPictureLoaded(const char* name, int entry, const uint8_t* pixels) {
    fullScreenStillShown = false;
    if (!name || !pixels)
        return;
    if (entry != currentBackground.entry || std::strncmp(name, currentBackground.name, 15) != 0)
        resetCustomMasks(name, entry);
    setCurrentPicture(currentBackground, name, entry, pixels, false);
    if (!customPicturesActive() || currentRoom < 0 || currentRoom >= int(rooms.size()))
        return;
    // Every camera of the room, so that a camera switch in the room rarely waits.
    char archive[16];
    std::snprintf(archive, sizeof archive, "CAMERA%02d", int(currentFloor));
    for (const uint16_t camera : rooms[size_t(currentRoom)].cameras) {
        const CustomFile file = customFileForPicture(archive, camera, false);
        if (file.found)
            requestDecode(file, 4);
    }
}

void updateCustomPictures() {
    if (!customPicturesActive()) {
        releaseCustomPictures();
        decodedPictures.clear();
        decodedAheadKeys.clear();
        decodedMasks.clear();
        releaseCustomMasks();
        return;
    }
    if (currentBackground.entry >= 0 && !currentBackground.lookedUp) {
        installCustomPicture(currentBackground);
        installCustomMasks();
    }
    if (currentFullScreenPicture.entry >= 0 && !currentFullScreenPicture.lookedUp)
        installCustomPicture(currentFullScreenPicture);
    const double now = customPictureClock();
    if (now - lastCustomCheck < recheckSeconds)
        return;
    lastCustomCheck = now;
    recheckCustomPicture(currentBackground);
    recheckCustomPicture(currentFullScreenPicture);
    recheckCustomMasks();
}

void resetCustomPicturesForTests() {
    currentBackground = CurrentPicture{};
    currentFullScreenPicture = CurrentPicture{};
    fullScreenStillShown = ownSizePictureShown = false;
    ownSizeTexture = noTexture;
    ownSizeWidth = ownSizeHeight = 0;
    customMasks.clear();
    decodedPictures.clear();
    decodedAheadKeys.clear();
    decodedMasks.clear();
    lastCustomCheck = 0;
    resetBackdropForTests();
}

void installCustomPictureHooks() {
    cameraPictureLoadedHook = onCameraPictureLoaded;
    fullScreenPictureHook = onFullScreenPicture;
    sequenceFrameHook = onSequenceFrame;
    pictureAtOwnSizeHook = showPictureAtOwnSize;
    customBackgroundHook = getCustomBackgroundTexture;
    customMaskHook = getCustomMaskTexture;
    backgroundCopyHook = checkBackgroundShowsPicture;
    maskLoadedHook = onMaskLoaded;
    backdropTextureHook = getBackdropTexture;
    createCustomFolders();
}
