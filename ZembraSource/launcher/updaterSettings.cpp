// The release address and key that the launcher is built with (CMake cache variables; empty: the
// updater cannot check).
#include "launcher/launcherFiles.h"
#include "launcher/updater.h"

#ifndef ZEMBRA_RELEASE_LATEST_ADDRESS
#define ZEMBRA_RELEASE_LATEST_ADDRESS ""
#endif
#ifndef ZEMBRA_RELEASE_DOWNLOAD_BASE
#define ZEMBRA_RELEASE_DOWNLOAD_BASE ""
#endif
#ifndef ZEMBRA_RELEASE_PUBLIC_KEY
#define ZEMBRA_RELEASE_PUBLIC_KEY ""
#endif

UpdaterSettings builtUpdaterSettings() {
    UpdaterSettings settings;
    settings.launcherFolder = getLauncherFolder();
    settings.latestAddress = ZEMBRA_RELEASE_LATEST_ADDRESS;
    settings.downloadBase = ZEMBRA_RELEASE_DOWNLOAD_BASE;
    settings.publicKeyHex = ZEMBRA_RELEASE_PUBLIC_KEY;
    return settings;
}
