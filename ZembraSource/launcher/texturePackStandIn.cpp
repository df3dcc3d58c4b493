// Stand-in for the texture pack's download (replaced by its own file): no pack, nothing to download.
#include "launcher/launcherFiles.h"
#include "launcher/texturePack.h"

int32_t getTexturePackState() { return 0; }

uint32_t getTexturePackProgress() { return 0; }

int32_t getTexturePackSizeMb() { return 0; }

void startTexturePackDownload() { launcherLog("Texture pack: downloading is not built yet"); }

void removeTexturePack() {}
