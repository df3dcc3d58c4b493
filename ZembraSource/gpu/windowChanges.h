// What of the window changed since the last frame, so that a copy out of the back buffer made every
// frame into the same texture copies only that: each draw into the window is summed up by a hash of
// everything it reads and the box it may write. Two frames whose draws agree up to some point
// differ only inside the boxes of the draws after it, in either frame.
#pragma once
#include "gpu/backend.h"

#include <vector>

namespace gpu::detail {

using WindowBox = PixelBox;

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
    // The box a draw of that view may write: its scissor inside the view's box.
    static WindowBox drawBox(const Frame& frame, ViewId view, const DrawItem& item, const WindowBox& viewBox);
    // A frame buffer's attachments and what was written into them: the sum changes with any write.
    uint64_t targetSignature(uint16_t frameBuffer) const;
    bool targetSize(uint16_t frameBuffer, int* width, int* height) const;
    bool hasDepth(uint16_t frameBuffer) const;
    void addAttachments(uint16_t frameBuffer, std::vector<uint16_t>& out) const;

private:
    struct Print {
        uint64_t hash;
        WindowBox box;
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
