// The optional texture pack that the improved-backgrounds row downloads, shows and removes.
#pragma once
#include "launcher/transfers.h"

#include <cstdint>
#include <filesystem>
#include <string>

// 0 no pack, 1 downloading, 2 the pack is there, 3 the last download failed.
int32_t getTexturePackState();
// The part file's share of the pack's size, in percent.
uint32_t getTexturePackProgress();
int32_t getTexturePackSizeMb();
void startTexturePackDownload();
// Whether the build (or a test) gave the pack's address, size and SHA-256: without them no download
// is offered.
bool texturePackHasSource();
void removeTexturePack();
// The launcher's end: cancels a running download and waits for its thread.
void stopTexturePackDownload();
// The pack in UserData, and the part file that receives its download.
std::filesystem::path getTexturePackPath();
std::filesystem::path getTexturePackPartPath();

// Where the pack comes from: the build's settings (none by default), or a test's own server.
struct TexturePackSource {
    std::string address; // https
    uint64_t size = 0;
    std::string sha256;  // 64 hexadecimal digits
    TransferSettings transfer; // its cancel flag is the pack's own
};
// Tests: the source of the next downloads (an empty address: back to the build's).
void setTexturePackSourceForTests(const TexturePackSource& source);
