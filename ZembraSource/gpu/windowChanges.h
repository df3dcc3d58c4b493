// What of the window changed since the last frame, so that a copy out of the back buffer made every
// frame into the same texture copies only that: each draw into the window is summed up by a hash of
// everything it reads and the box it may write. Two frames whose draws agree up to some point
// differ only inside the boxes of the draws after it, in either frame.
#pragma once
#include "gpu/backend.h"

#include <cstring>
#include <vector>

namespace gpu::detail {

// A fast 64-bit hash of words and bytes: the frames' own data, not an adversary's.
struct Hasher {
    uint64_t value = 0x9E3779B97F4A7C15ull;
    void word(uint64_t v) {
        value = (value ^ v) * 0xFF51AFD7ED558CCDull;
        value ^= value >> 32;
    }
    void bytes(const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            word(v);
        }
        uint64_t rest = 0;
        std::memcpy(&rest, p, size);
        word(rest ^ (uint64_t(size) << 56));
    }
};

class WindowChanges {
public:
    // Contents of a texture, a program or a vertex buffer changed (made, updated, drawn into).
    void noteCommand(const Command& command);
    void noteTextureWritten(uint16_t texture);
    // A view drawing into a frame buffer writes its attachments.
    void noteViewRan(const Frame& frame, ViewId view);

    // The part of a copy out of the back buffer that differs from what the same copy left in its
    // texture the frame before; false when all of it must be copied. drawOrder and viewDrawStart
    // are the executor's draws by view, values each draw's uniform values (slotOffset per draw).
    struct DrawLists {
        const std::vector<uint32_t>& drawOrder;
        const uint32_t* viewDrawStart;
        const std::vector<const uint32_t*>& slotValues;
        const std::vector<uint32_t>& slotOffset;
    };
    bool changedPart(const Frame& frame, const BlitItem& blit, const DrawLists& lists, Backend& backend,
                     const RenderUniforms& uniforms, bool originBottomLeft, BlitItem* part);
    // The copy was made (or not): what the texture holds from now on.
    void noteCopied(const BlitItem& blit, bool done);
    // A frame with no copy out of the back buffer, or with several: nothing is known next frame.
    void forget() { last.valid = false; }

    // The sums of what a view and a draw read (the kept targets' as well as the window's).
    uint64_t viewHash(const Frame& frame, ViewId view) const;
    // Textures in `unversioned` count by their handle only: their changes are followed otherwise.
    uint64_t drawHash(uint64_t seed, const Frame& frame, uint32_t index, const DrawLists& lists, Backend& backend,
                      const RenderUniforms& uniforms, const std::vector<uint16_t>& unversioned) const;
    // The draws a view runs, as index ranges into drawOrder: its own, then those of the view it
    // draws again.
    static void drawRanges(const Frame& frame, ViewId view, const DrawLists& lists, uint32_t ranges[2][2]);
    // The box a draw of that view may write: its scissor inside the view's box.
    static PixelBox drawBox(const Frame& frame, ViewId view, const DrawItem& item, const PixelBox& viewBox);
    // A frame buffer's attachments and what was written into them: the sum changes with any write.
    uint64_t targetSignature(uint16_t frameBuffer) const;
    bool targetSize(uint16_t frameBuffer, int* width, int* height) const;
    bool hasDepth(uint16_t frameBuffer) const;
    void addAttachments(uint16_t frameBuffer, std::vector<uint16_t>& out) const;

private:
    struct Print {
        uint64_t hash;
        PixelBox box;
    };
    struct Copy {
        bool valid = false;
        BlitItem blit{};
        uint32_t width = 0, height = 0; // the back buffer's
        uint32_t dstVersion = 0;
        std::vector<Print> prints;
    };
    void takePrints(const Frame& frame, ViewId before, const DrawLists& lists, Backend& backend, const RenderUniforms& uniforms);

    uint32_t textureVersions[MaxTextures] = {};
    uint16_t textureSizes[MaxTextures][2] = {};
    bool textureDepth[MaxTextures] = {};
    uint32_t programVersions[MaxPrograms] = {};
    uint32_t bufferVersions[MaxVertexBuffers] = {};
    uint16_t attachments[MaxFrameBuffers][MaxAttachments] = {};
    uint8_t attachmentCounts[MaxFrameBuffers] = {};
    Copy last, current;
    bool cleared = false; // a clear of the colour covers the copied box this frame
    bool originBottomLeftNow = false;
};

} // namespace gpu::detail
