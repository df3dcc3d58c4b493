// The snapshot of the game's final picture: copied on the GPU every frame while it is requested,
// and read back to memory, without stalling, when a screen opens over the game (thumbnails,
// dimmed backdrops, save previews). The same copy stands behind the screens and fades.
#include "frontend/frontend.h"

#include "gpu/gpu.h"
#include "render/render.h"

#include <cstring>
#include <vector>

namespace {

constexpr gpu::ViewId snapshotView = 206;
constexpr uint64_t snapshotTextureFlags = gpu::TextureReadBack | gpu::TextureBlitDestination | gpu::SamplerClamp;

// One texture is both what readSnapshot reads and what drawSnapshotBackground draws: the two
// always hold the same frame, and a copy of a whole picture each frame costs as much as a pass.
struct Snapshot {
    bool requested = true;
    gpu::TextureHandle picture;
    int width = 0, height = 0;
    uint32_t read = 0; // the read on its way, 0 none
    std::vector<uint8_t> pixels;
    int pixelsWidth = 0, pixelsHeight = 0;
    bool ready = false;
    bool backgroundDrawn = false;
};
Snapshot snapshot;

void forgetPendingRead() {
    if (snapshot.read)
        gpu::cancelTextureRead(snapshot.read);
    snapshot.read = 0;
}

// An RGBA8 texture of the scene's size, made anew when the size changed.
void fitTexture(gpu::TextureHandle& texture, int& textureWidth, int& textureHeight, int width, int height, uint64_t flags) {
    if (width == textureWidth && height == textureHeight)
        return;
    if (gpu::isValid(texture))
        gpu::destroy(texture);
    texture = gpu::createTexture2D(uint16_t(width), uint16_t(height), false, gpu::TextureFormat::RGBA8, flags);
    textureWidth = width;
    textureHeight = height;
}

} // namespace

void requestSnapshot() { snapshot.requested = true; }
void cancelSnapshot() { snapshot.requested = false; }
bool isSnapshotRequested() { return snapshot.requested; }

void prepareSnapshot(int width, int height) {
    Snapshot& s = snapshot;
    if (s.requested && width > 0 && height > 0)
        fitTexture(s.picture, s.width, s.height, width, height, snapshotTextureFlags);
}

void takeSnapshot() {
    Snapshot& s = snapshot;
    int width = 0, height = 0;
    if (!s.requested || !getScenePictureSize(&width, &height) || width <= 0 || height <= 0)
        return;
    fitTexture(s.picture, s.width, s.height, width, height, snapshotTextureFlags);
    gpu::setViewName(snapshotView, "Snapshot");
    gpu::setViewRect(snapshotView, 0, 0, uint16_t(width), uint16_t(height));
    gpu::touch(snapshotView);
    copyScenePicture(snapshotView, s.picture.idx);
}

void readSnapshot() {
    Snapshot& s = snapshot;
    s.ready = false;
    s.requested = false; // the textures keep the last frame
    forgetPendingRead();
    if (!gpu::isValid(s.picture) || s.width <= 0 || s.height <= 0)
        return;
    s.read = gpu::startTextureRead(s.picture);
    s.pixelsWidth = s.width;
    s.pixelsHeight = s.height;
}

bool finishSnapshotRead() {
    Snapshot& s = snapshot;
    if (s.ready)
        return true;
    if (!s.read)
        return false;
    std::vector<uint8_t> texels;
    if (!gpu::takeTextureRead(s.read, texels))
        return false; // still on its way
    s.read = 0;
    const size_t row = size_t(s.pixelsWidth) * 4;
    if (texels.size() != row * size_t(s.pixelsHeight))
        return false; // the texture was gone: no pixels
    if (gpu::getCaps()->originBottomLeft) {
        std::vector<uint8_t> scratch(row);
        for (int top = 0, bottom = s.pixelsHeight - 1; top < bottom; ++top, --bottom) {
            std::memcpy(scratch.data(), &texels[size_t(top) * row], row);
            std::memcpy(&texels[size_t(top) * row], &texels[size_t(bottom) * row], row);
            std::memcpy(&texels[size_t(bottom) * row], scratch.data(), row);
        }
    }
    s.pixels = std::move(texels);
    s.ready = true;
    return true;
}

const uint8_t* getSnapshotPixels() { return snapshot.ready ? snapshot.pixels.data() : nullptr; }
int getSnapshotWidth() { return snapshot.ready ? snapshot.pixelsWidth : 0; }
int getSnapshotHeight() { return snapshot.ready ? snapshot.pixelsHeight : 0; }

void drawSnapshotBackground() {
    if (!gpu::isValid(snapshot.picture))
        return;
    snapshot.backgroundDrawn = true;
    drawImageBackground(snapshot.picture.idx);
}

bool takeBackgroundDrawnFlag() {
    const bool drawn = snapshot.backgroundDrawn;
    snapshot.backgroundDrawn = false;
    return drawn;
}

void resetSnapshotForTests() {
    forgetPendingRead();
    snapshot = Snapshot{};
}
