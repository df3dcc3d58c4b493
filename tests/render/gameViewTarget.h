// The game view (view 0) drawn into a 320 x 200 target of a hidden OpenGL window, as the display
// layer points it for the game picture, and read back after the frame.
#pragma once
#include "gpu/gpu.h"
#include "platform/platform.h"
#include "support/gpuWindow.h"

#include <cstring>
#include <vector>

class GameViewTarget {
public:
    // Opens the window and the library and points view 0 at the target; false with gl.error.
    bool open() {
        if (!gl.open(32, 32))
            return false;
        colour = gpu::createTexture2D(320, 200, false, gpu::TextureFormat::RGBA8,
                                      gpu::TextureRenderTarget | gpu::TextureReadBack | gpu::SamplerClamp);
        const gpu::TextureHandle depth =
            gpu::createTexture2D(320, 200, false, gpu::TextureFormat::D24S8, gpu::TextureRenderTarget);
        const gpu::TextureHandle textures[2] = {colour, depth};
        gpu::setViewFrameBuffer(0, gpu::createFrameBuffer(2, textures, true));
        gpu::setViewRect(0, 0, 0, 320, 200);
        gameRenderSize = {320, 200};
        return true;
    }
    // Ends the frame and reads the game view back as RGBA, top row first.
    std::vector<uint8_t> finish() {
        gpu::frame();
        std::vector<uint8_t> pixels(320 * 200 * 4, 0xCD);
        const uint32_t ready = gpu::readTexture(colour, pixels.data());
        for (int i = 0; i < 4 && gpu::frame() < ready; ++i) {
        }
        if (gpu::getCaps()->originBottomLeft) {
            std::vector<uint8_t> upright(pixels.size());
            for (int y = 0; y < 200; ++y)
                std::memcpy(&upright[size_t(y) * 1280], &pixels[size_t(199 - y) * 1280], 1280);
            return upright;
        }
        return pixels;
    }

    GpuWindow gl;
    gpu::TextureHandle colour;
};
