// What of the window changed since the last frame (see windowChanges.h).
#include "gpu/windowChanges.h"

#include <algorithm>
#include <cstring>

namespace gpu::detail {

namespace {

// Compares every field that places the copy; the kept prints only describe the destination if all
// of them match.
bool sameBlit(const BlitItem& a, const BlitItem& b) {
    return a.view == b.view && a.dst == b.dst && a.src == b.src && a.dstX == b.dstX && a.dstY == b.dstY && a.srcX == b.srcX &&
           a.srcY == b.srcY && a.width == b.width && a.height == b.height;
}

// The copy's source in window pixels from the top left (blits count rows as the back end does).
PixelBox sourceBox(const BlitItem& blit, uint32_t height, bool originBottomLeft) {
    // With 720 rows, a blit of 100 rows from srcY 0 counted from the bottom begins at row 620 from
    // the top.
    const int y = originBottomLeft ? int(height) - (blit.srcY + blit.height) : blit.srcY;
    return {blit.srcX, y, blit.width, blit.height};
}

} // namespace

// Keeps a version per resource handle. The hashes below mix in these versions in place of the
// contents, so a command that changes a resource must raise its version here or the change goes
// unnoticed.
void WindowChanges::noteCommand(const Command& command) {
    const uint16_t h = command.handle;
    switch (command.kind) {
    case CommandKind::CreateTexture:
        if (h < MaxTextures) {
            textureSizes[h][0] = command.width;
            textureSizes[h][1] = command.height;
            textureDepth[h] = isDepthFormat(command.format);
        }
        // Creation counts as a write, so a handle used again does not pass for the texture that
        // had it before.
        noteTextureWritten(h);
        break;
    case CommandKind::UpdateTexture:
    case CommandKind::DestroyTexture: noteTextureWritten(h); break;
    case CommandKind::CreateProgram:
    case CommandKind::DestroyProgram:
        if (h < MaxPrograms)
            ++programVersions[h];
        break;
    case CommandKind::CreateVertexBuffer:
    case CommandKind::DestroyVertexBuffer:
        if (h < MaxVertexBuffers)
            ++bufferVersions[h];
        break;
    case CommandKind::CreateFrameBuffer:
        if (h < MaxFrameBuffers) {
            // Clamped so the copy below cannot run past the fixed row of attachments.
            attachmentCounts[h] = std::min(command.count, MaxAttachments);
            std::copy(command.attachments, command.attachments + attachmentCounts[h], attachments[h]);
        }
        break;
    case CommandKind::DestroyFrameBuffer:
        // The old handles stay in the row, but with a count of 0 none of the readers looks at
        // them.
        if (h < MaxFrameBuffers)
            attachmentCounts[h] = 0;
        break;
    default: break;
    }
}

void WindowChanges::noteTextureWritten(uint16_t texture) {
    if (texture < MaxTextures)
        ++textureVersions[texture];
}

// Changes whenever an attachment is written or another texture takes its place. 0 stands for a
// frame buffer that is out of range or has no attachments.
uint64_t WindowChanges::targetSignature(uint16_t frameBuffer) const {
    if (frameBuffer >= MaxFrameBuffers || attachmentCounts[frameBuffer] == 0)
        return 0;
    Hasher h;
    for (uint8_t i = 0; i < attachmentCounts[frameBuffer]; ++i) {
        const uint16_t texture = attachments[frameBuffer][i];
        h.word(uint64_t(texture) | uint64_t(texture < MaxTextures ? textureVersions[texture] : 0) << 16);
    }
    return h.value;
}

// The size is that of the first attachment. On an early false the outputs are untouched; when the
// recorded size is not positive they are written and the result is still false.
bool WindowChanges::targetSize(uint16_t frameBuffer, int* width, int* height) const {
    if (frameBuffer >= MaxFrameBuffers || attachmentCounts[frameBuffer] == 0 || attachments[frameBuffer][0] >= MaxTextures)
        return false;
    *width = textureSizes[attachments[frameBuffer][0]][0];
    *height = textureSizes[attachments[frameBuffer][0]][1];
    return *width > 0 && *height > 0;
}

void WindowChanges::addAttachments(uint16_t frameBuffer, std::vector<uint16_t>& out) const {
    if (frameBuffer < MaxFrameBuffers)
        out.insert(out.end(), attachments[frameBuffer], attachments[frameBuffer] + attachmentCounts[frameBuffer]);
}

bool WindowChanges::hasDepth(uint16_t frameBuffer) const {
    return frameBuffer < MaxFrameBuffers && attachmentCounts[frameBuffer] > 0 &&
           std::any_of(attachments[frameBuffer], attachments[frameBuffer] + attachmentCounts[frameBuffer],
                       [&](uint16_t t) { return t < MaxTextures && textureDepth[t]; });
}

// Running a view counts as a write to every attachment of its frame buffer, so later draws that
// sample those textures hash differently.
void WindowChanges::noteViewRan(const Frame& frame, ViewId view) {
    const uint16_t frameBuffer = frame.views[view].frameBuffer;
    if (frameBuffer >= MaxFrameBuffers)
        return;
    for (uint8_t i = 0; i < attachmentCounts[frameBuffer]; ++i)
        noteTextureWritten(attachments[frameBuffer][i]);
}

// Covers the settings that affect all of a view's draws. takePrints uses it as the seed of each
// draw's hash, so one changed setting changes every print of the view.
uint64_t WindowChanges::viewHash(const Frame& frame, ViewId view) const {
    const ViewSettings& settings = frame.views[view];
    const uint16_t source = settings.replayOf;
    Hasher viewHash;
    viewHash.word(uint64_t(view) | uint64_t(settings.clearFlags) << 16 | uint64_t(settings.clearRgba) << 32);
    viewHash.word(uint64_t(settings.x) | uint64_t(settings.y) << 16 | uint64_t(settings.width) << 32 |
                  uint64_t(settings.height) << 48);
    // The cast to 16 bits comes first: a negative placeX such as -1 would otherwise widen to all
    // ones and swamp the fields packed above it.
    viewHash.word(uint64_t(uint16_t(settings.placeX)) | uint64_t(uint16_t(settings.placeY)) << 16 |
                  uint64_t(settings.placeWidth) << 32 | uint64_t(settings.placeHeight) << 48);
    viewHash.word(settings.replayOf);
    if (source < ViewCount) // drawn again with its source's transform
        viewHash.bytes(frame.views[source].viewProj, sizeof frame.views[source].viewProj);
    viewHash.bytes(&settings.clearDepth, sizeof settings.clearDepth);
    viewHash.word(uint64_t(settings.clearStencil) | uint64_t(settings.mode) << 8 | uint64_t(settings.frameBuffer) << 16);
    viewHash.bytes(settings.viewProj, sizeof settings.viewProj);
    return viewHash.value;
}

// Hashes what decides the draw's result: state, bindings, uniform values and geometry.
// Longer-lived resources count by handle and version, while data written for this frame counts by
// its bytes. A new field of DrawItem that affects the picture must be added here, or its changes
// will be missed.
uint64_t WindowChanges::drawHash(uint64_t seed, const Frame& frame, uint32_t index, const DrawLists& lists, Backend& backend,
                                 const RenderUniforms& uniforms, const std::vector<uint16_t>& unversioned) const {
    const DrawItem& item = frame.draws[index];
    Hasher h;
    h.value = seed;
    h.word(item.state);
    h.word(uint64_t(item.blendRgba) | uint64_t(item.stencilFront) << 32);
    h.word(uint64_t(item.stencilBack) | uint64_t(item.scissorX) << 32 | uint64_t(item.scissorY) << 48);
    h.word(uint64_t(item.scissorWidth) | uint64_t(item.scissorHeight) << 16 | uint64_t(item.program) << 32 |
           uint64_t(item.layout) << 48);
    h.word(item.program < MaxPrograms ? programVersions[item.program] : 0);
    h.word(uint64_t(item.vertexSource) | uint64_t(item.indexed) << 8 | uint64_t(item.bindingMask) << 16 |
           uint64_t(item.numVertices) << 32);
    h.word(item.numIndices);
    for (uint32_t stage = 0; stage < TextureStages; ++stage) {
        // The mask itself is hashed above, so leaving out unused stages cannot make two different
        // sets of bindings look the same.
        if (!(item.bindingMask & (1u << stage)))
            continue;
        const Binding& b = item.bindings[stage];
        h.word(uint64_t(b.texture) | uint64_t(b.samplerFlags) << 32);
        // A texture whose changed part is known elsewhere counts by its handle alone.
        const bool known = std::find(unversioned.begin(), unversioned.end(), b.texture) != unversioned.end();
        h.word(known ? 0x4B4E4F574Eull : b.texture < MaxTextures ? textureVersions[b.texture] : 0);
    }
    // The program's list of uniforms and the draw's run in slotValues go in step: entry i of one
    // belongs to entry i of the other. A uniform without a value adds just its handle.
    if (const std::vector<uint16_t>* slots = item.program < MaxPrograms ? backend.programUniforms(item.program) : nullptr)
        for (size_t i = 0; i < slots->size(); ++i) {
            const uint16_t handle = (*slots)[i];
            const uint32_t* value = index < lists.slotOffset.size() ? lists.slotValues[lists.slotOffset[index] + i] : nullptr;
            h.word(handle);
            if (!value || handle >= MaxUniforms)
                continue;
            // A value set this frame has the words its set gave (its header word before it).
            size_t words = uniforms.entries[handle].values.size();
            const uint32_t* stream = frame.uniformStream.data();
            // The comparison is strict because value[-1] must still lie in the stream. The
            // smallest of three limits wins: with room for 16 words in the entry, 8 in the header
            // and 4 left in the stream, 4 are hashed.
            if (value > stream && value <= stream + frame.uniformStream.size())
                words = std::min<size_t>({words, value[-1] >> 16, size_t(stream + frame.uniformStream.size() - value)});
            h.bytes(value, words * sizeof(uint32_t));
        }
    // The vertices and indices it reads.
    const VertexLayout* layout = findLayout(item.layout);
    const uint32_t stride = layout ? layout->stride : 0;
    uint64_t vertices = item.numVertices;
    if (item.indexed) {
        // Indices are 16 bits wide, so startIndex 6 and numIndices 3 give bytes 12 to 17. The
        // start itself is not hashed: the same indices at another place in the frame's buffer give
        // the same print.
        const uint64_t from = uint64_t(item.startIndex) * 2, size = uint64_t(item.numIndices) * 2;
        if (from + size <= frame.transientIndexUsed) {
            const uint8_t* indices = frame.transientIndices.data() + from;
            h.bytes(indices, size);
            // The highest index tells how many vertices the draw can reach: 0, 1, 5 means six,
            // even if numVertices is smaller.
            for (uint32_t i = 0; i < item.numIndices; ++i) {
                uint16_t v;
                std::memcpy(&v, indices + size_t(i) * 2, 2);
                vertices = std::max<uint64_t>(vertices, uint64_t(v) + 1);
            }
        } else {
            // The range ends beyond what the frame filled, so a fixed word goes in and nothing is
            // read.
            h.word(~0ull);
        }
    }
    if (item.vertexSource == VertexSource::Static) {
        // Static vertices are not read back; the buffer's version, raised on create and destroy,
        // stands for them.
        h.word(uint64_t(item.vertexBuffer) | uint64_t(item.startVertex) << 32);
        h.word(item.vertexBuffer < MaxVertexBuffers ? bufferVersions[item.vertexBuffer] : 0);
    } else if (item.vertexSource == VertexSource::Transient) {
        // Like the indices, these count by content and not by position, so geometry written again
        // elsewhere in the buffer still matches. An unknown layout has stride 0 and adds no bytes.
        const uint64_t from = uint64_t(item.startVertex) * stride, size = vertices * stride;
        if (from + size <= frame.transientVertexUsed)
            h.bytes(frame.transientVertices.data() + from, size);
        else
            h.word(~0ull);
    }
    return h.value;
}

// Fills two half-open ranges of positions in drawOrder: the view's own draws, then those of the
// view it replays. Without a replay the second is 0 to 0, which loops pass over.
void WindowChanges::drawRanges(const Frame& frame, ViewId view, const DrawLists& lists, uint32_t ranges[2][2]) {
    const uint16_t source = frame.views[view].replayOf;
    const bool replays = source < ViewCount;
    ranges[0][0] = lists.viewDrawStart[view];
    ranges[0][1] = lists.viewDrawStart[view + 1];
    ranges[1][0] = replays ? lists.viewDrawStart[source] : 0;
    ranges[1][1] = replays ? lists.viewDrawStart[source + 1] : 0;
}

// The part of the window the draw may touch: the view's box cut by the scissor. A scissor with
// zero width or height means none is set, so the whole view box counts.
PixelBox WindowChanges::drawBox(const Frame& frame, ViewId view, const DrawItem& item, const PixelBox& viewBox) {
    const ViewSettings& settings = frame.views[view];
    // Scissors count from the picture's corner where the view's picture is placed apart from its rect.
    const bool placed = settings.placeWidth && settings.placeHeight;
    const int scissorX = placed ? settings.placeX : 0, scissorY = placed ? settings.placeY : 0;
    if (!item.scissorWidth || !item.scissorHeight)
        return viewBox;
    return intersect(viewBox, {scissorX + item.scissorX, scissorY + item.scissorY, item.scissorWidth, item.scissorHeight});
}

// Lists, in drawing order, a hash and a box for each clear and draw that reaches the window before
// the given view. changedPart must have set current.blit and originBottomLeftNow first, since the
// copied area is worked out from them.
void WindowChanges::takePrints(const Frame& frame, ViewId before, const DrawLists& lists, Backend& backend,
                               const RenderUniforms& uniforms) {
    const PixelBox copied = sourceBox(current.blit, frame.height, originBottomLeftNow);
    static const std::vector<uint16_t> none;
    for (int view = 0; view < before; ++view) {
        const ViewSettings& settings = frame.views[view];
        const uint16_t source = settings.replayOf;
        const bool replays = source < ViewCount;
        uint32_t ranges[2][2];
        drawRanges(frame, ViewId(view), lists, ranges);
        const bool drawsNone = ranges[0][0] == ranges[0][1] && ranges[1][0] == ranges[1][1];
        // Views into frame buffers leave the window alone; their effect shows through the versions
        // of the textures they write. A view with no draws counts only if it, or the view it
        // replays, was touched.
        if (settings.frameBuffer != InvalidHandle || (drawsNone && !frame.touched[view] && !(replays && frame.touched[source])))
            continue;
        const PixelBox viewBox{settings.x, settings.y, settings.width, settings.height};
        const uint64_t seed = viewHash(frame, ViewId(view));
        if (settings.clearFlags != ClearNone) {
            // The clear comes before the view's draws, so its print must too: changedPart compares
            // the lists by position.
            current.prints.push_back({seed, viewBox});
            // One colour clear over the whole source means this frame's prints account for every
            // copied pixel. Otherwise older contents could show through and equal prints would
            // prove nothing.
            if ((settings.clearFlags & ClearColor) && contains(viewBox, copied))
                cleared = true;
        }
        for (const auto& range : ranges)
            for (uint32_t d = range[0]; d < range[1]; ++d) {
                const uint32_t index = lists.drawOrder[d];
                current.prints.push_back({drawHash(seed, frame, index, lists, backend, uniforms, none),
                                          drawBox(frame, ViewId(view), frame.draws[index], viewBox)});
            }
    }
}

// Finds the part of the blit that must be copied again. False means it cannot tell and the whole
// blit is needed; true gives the part, which may be empty. Follow it with noteCopied for the same
// blit, which keeps the prints taken here for the next comparison.
bool WindowChanges::changedPart(const Frame& frame, const BlitItem& blit, const DrawLists& lists, Backend& backend,
                                const RenderUniforms& uniforms, bool originBottomLeft, BlitItem* part) {
    originBottomLeftNow = originBottomLeft;
    current.prints.clear();
    current.blit = blit;
    current.width = frame.width;
    current.height = frame.height;
    cleared = false;
    // Taken before any test, so that even a frame that returns false leaves prints to compare the
    // next one with.
    takePrints(frame, blit.view, lists, backend, uniforms);
    if (!last.valid || !cleared || !sameBlit(last.blit, blit) || last.width != frame.width || last.height != frame.height ||
        blit.dst >= MaxTextures || textureVersions[blit.dst] != last.dstVersion)
        return false;
    // Only the common beginning counts as unchanged, because later draws may cover or blend with
    // what differs. With A B C last time and A X C now, same is 1 and the boxes of B, C, X and C
    // are joined.
    size_t same = 0;
    while (same < last.prints.size() && same < current.prints.size() && last.prints[same].hash == current.prints[same].hash)
        ++same;
    PixelBox changed;
    // Last frame's boxes count as well: where something moved away or vanished, the pixels it left
    // must be copied too.
    for (size_t i = same; i < last.prints.size(); ++i)
        changed = unite(changed, last.prints[i].box);
    for (size_t i = same; i < current.prints.size(); ++i)
        changed = unite(changed, current.prints[i].box);
    const PixelBox source = sourceBox(blit, frame.height, originBottomLeft);
    changed = intersect(changed, source);
    *part = blit;
    part->width = uint16_t(changed.width);
    part->height = uint16_t(changed.height);
    // Nothing to copy: the result is still true, and the part's size tells the caller so.
    if (changed.width <= 0 || changed.height <= 0)
        return true;
    // Turns the row back to the blit's way of counting, the reverse of sourceBox: of 720 rows, a
    // box at 620 with height 50 starts at 50 from the bottom.
    const int y = originBottomLeft ? int(frame.height) - (changed.y + changed.height) : changed.y;
    part->srcX = uint16_t(changed.x);
    part->srcY = uint16_t(y);
    // The target shifts as far as the source did: with srcX 100, dstX 0 and a change at 130, the
    // part goes to 30.
    part->dstX = uint16_t(blit.dstX + (changed.x - blit.srcX));
    part->dstY = uint16_t(blit.dstY + (y - blit.srcY));
    return true;
}

// Keeps the prints of the latest changedPart as what the destination now holds. A copy that was
// not done leaves last invalid, so the next changedPart asks for the whole blit.
void WindowChanges::noteCopied(const BlitItem& blit, bool done) {
    last.valid = false;
    if (!done || blit.dst >= MaxTextures)
        return;
    // Swapping hands the old list's storage to current, which changedPart clears before filling it
    // again.
    std::swap(last, current);
    last.valid = true;
    // A write to the destination noted after this raises its version, and the next changedPart
    // then no longer relies on the kept prints.
    last.dstVersion = textureVersions[blit.dst];
}

} // namespace gpu::detail
