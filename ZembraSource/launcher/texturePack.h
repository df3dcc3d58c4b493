// The optional texture pack that the improved-backgrounds row downloads, shows and removes.
#pragma once
#include <cstdint>

// 0 no pack, 1 downloading, 2 the pack is there, 3 the last download failed.
int32_t getTexturePackState();
// The part file's share of the pack's size, in percent.
uint32_t getTexturePackProgress();
int32_t getTexturePackSizeMb();
void startTexturePackDownload();
void removeTexturePack();
