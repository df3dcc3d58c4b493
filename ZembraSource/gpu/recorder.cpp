// The API thread's calls: they check their arguments and record into the current frame.
#include "gpu/apiState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gpu {

using namespace detail;

namespace {

// Checks the API calls and turns them into records. View settings stay in the shared ApiState
// until changed, and frame() copies them into the frame. Creations and updates go to the frame's
// pre list, destructions and texture reads to its post list. Draw settings gather in one shared
// DrawItem, `building`, which submit copies into the frame's draws. A refused call releases the
// Memory it was given, an accepted one passes it on with the command. No lock guards this state,
// so the calls belong on one thread.
bool validView(ViewId view) { return view < ViewCount; }

// Null before init and after shutdown, which makes the recording calls return without effect.
Frame* recording() { return api().initialized ? api().recording : nullptr; }

// Uses the frame without a check, so callers must have tested recording() first.
void pushPre(Command&& command) { api().recording->pre.push_back(std::move(command)); }

// Depth is 2, integer 1 and the rest 0; blits are accepted between textures of equal class.
uint32_t compatibilityClass(TextureFormat format) { return isDepthFormat(format) ? 2 : isIntegerFormat(format) ? 1 : 0; }

} // namespace

// ---- Views ----

void setViewName(ViewId view, const char* name) {
    if (!validView(view))
        return;
    char* target = api().views[view].name;
    // A name too long for the field is cut and still ends in a zero; a null name empties it.
    std::snprintf(target, sizeof(api().views[view].name), "%s", name ? name : "");
}

void setViewRect(ViewId view, uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    if (!validView(view))
        return;
    // Stored as given, even when larger than the target: the size of the target is applied when
    // the view runs, and a width or height of 0 then means up to its edge.
    ViewSettings& settings = api().views[view];
    settings.x = x;
    settings.y = y;
    settings.width = width;
    settings.height = height;
}

void setViewPlacement(ViewId view, int16_t x, int16_t y, uint16_t width, uint16_t height) {
    if (!validView(view))
        return;
    ViewSettings& settings = api().views[view];
    // A placement with a zero side is stored as four zeros, so no position is left behind without
    // a size.
    const bool placed = width != 0 && height != 0;
    settings.placeX = placed ? x : 0;
    settings.placeY = placed ? y : 0;
    settings.placeWidth = placed ? width : 0;
    settings.placeHeight = placed ? height : 0;
}

void setViewReplay(ViewId view, uint16_t source) {
    // A view can't replay itself; that or a source out of range switches the replay off.
    if (validView(view))
        api().views[view].replayOf = source < ViewCount && source != view ? source : InvalidHandle;
}

void setViewClear(ViewId view, uint16_t flags, uint32_t rgba, float depth, uint8_t stencil) {
    if (!validView(view))
        return;
    ViewSettings& settings = api().views[view];
    // Unknown flag bits are dropped, and a depth of 1.5 becomes 1.
    settings.clearFlags = flags & (ClearColor | ClearDepth | ClearStencil);
    settings.clearRgba = rgba;
    settings.clearDepth = std::clamp(depth, 0.0f, 1.0f);
    settings.clearStencil = stencil;
}

void setViewMode(ViewId view, ViewMode mode) {
    if (validView(view))
        api().views[view].mode = mode;
}

void setViewFrameBuffer(ViewId view, FrameBufferHandle frameBuffer) {
    if (!validView(view))
        return;
    // A dead handle selects the back buffer. The check is made once, here; when the frame buffer
    // is destroyed later, frame() resets the views that still name it.
    api().views[view].frameBuffer = api().frameBuffers.isAlive(frameBuffer.idx) ? frameBuffer.idx : InvalidHandle;
}

void setViewTransform(ViewId view, const float* viewMatrix, const float* projMatrix) {
    if (!validView(view))
        return;
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A null matrix counts as the identity, so either one may be left out.
    const float* v = viewMatrix ? viewMatrix : identity;
    const float* p = projMatrix ? projMatrix : identity;
    float* out = api().views[view].viewProj;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // Matrices are stored column after column, and this is projection times view: the view
            // is applied first. A view that moves x by 3 (v[12]) under a projection that scales x
            // by 2 (p[0]) gives out[12] = 6.
            for (int k = 0; k < 4; ++k)
                sum += p[k * 4 + row] * v[column * 4 + k];
            out[column * 4 + row] = sum;
        }
}

void setViewKeepsTarget(ViewId view, bool on) {
    if (validView(view))
        api().views[view].keepsTarget = on;
}

void setViewInput(ViewId view, uint8_t slot, ViewId source, float reach) {
    if (!validView(view) || slot >= MaxViewInputs)
        return;
    ViewSettings& settings = api().views[view];
    // A NaN reach fails the comparison and clears the slot like a negative one. A view can't be
    // its own input, and clearing a slot is done by passing an invalid source.
    const bool valid = source < ViewCount && source != view && reach >= 0.0f;
    settings.inputs[slot] = valid ? source : InvalidHandle;
    settings.inputReach[slot] = valid ? reach : 0.0f;
}

// Stays on until switched off; while it is on, cutFor refuses a cut for each view.
void setKeptTargetsWhole(bool on) { api().keptTargetsWhole = on; }

void touch(ViewId view) {
    // The mark goes on the frame being recorded and not into the view's lasting settings.
    if (Frame* frame = recording(); frame && validView(view))
        frame->touched[view] = true;
}

void orthoMatrix(float* out, float left, float right, float bottom, float top, float zNear, float zFar, bool homogeneousDepth) {
    std::fill(out, out + 16, 0.0f);
    const float width = right - left, height = top - bottom, depth = zFar - zNear;
    // An empty range leaves the matrix all zero instead of dividing by zero.
    if (width == 0 || height == 0 || depth == 0)
        return;
    // For left 0 and right 1920, out[0] is 2/1920 and out[12] is -1, so x = 0 lands on -1 and x =
    // 1920 on 1. Swapping top and bottom flips the picture.
    out[0] = 2.0f / width;
    out[5] = 2.0f / height;
    out[12] = -(right + left) / width;
    out[13] = -(top + bottom) / height;
    if (homogeneousDepth) { // zNear -> -1, zFar -> 1
        out[10] = 2.0f / depth;
        out[14] = -(zFar + zNear) / depth;
    } else { // zNear -> 0, zFar -> 1
        out[10] = 1.0f / depth;
        out[14] = -zNear / depth;
    }
    out[15] = 1.0f;
}

// ---- Textures and frame buffers ----

TextureHandle createTexture2D(uint16_t width, uint16_t height, bool hasMips, TextureFormat format, uint64_t flags,
                              const Memory* data) {
    ApiState& s = api();
    // The caps are empty until init has finished, hence the fallback.
    const uint16_t maxSize = s.caps.maxTextureSize ? s.caps.maxTextureSize : 16384;
    if (!recording() || format >= TextureFormat::Count || width == 0 || height == 0 || width > maxSize || height > maxSize) {
        std::printf("[GPU] ERROR: cannot make a %ux%u texture\n", width, height);
        releaseMemory(data);
        return {};
    }
    const uint16_t handle = s.textures.take();
    if (handle == InvalidHandle) {
        std::printf("[GPU] ERROR: no texture handle left\n");
        releaseMemory(data);
        return {};
    }
    // The product is taken in 64 bits: 16384 x 16384 texels of 16 bytes are 2^32 bytes, which
    // would wrap to 0 in 32.
    if (data && data->size < uint64_t(width) * height * texelBytes(format)) {
        std::printf("[GPU] ERROR: %u bytes are too few for a %ux%u %s texture; made it without them\n", data->size, width, height,
                    formatName(format));
        releaseMemory(data);
        // The texture is still made, with its contents unset; the pointer must be dropped because
        // its block has just been released.
        data = nullptr;
    }
    if (isIntegerFormat(format) || isDepthFormat(format))
        hasMips = false; // GL cannot make their mips
    // Size and format are kept on the API side so that updates, blits and frame buffers can be
    // checked at once, without waiting for the render thread.
    s.textureInfo[handle] = {width, height, format};
    Command command{CommandKind::CreateTexture};
    command.handle = handle;
    command.width = width;
    command.height = height;
    command.format = format;
    command.hasMips = hasMips;
    command.flags = flags;
    command.memory = data;
    pushPre(std::move(command));
    return {handle};
}

void updateTexture2D(TextureHandle texture, uint16_t x, uint16_t y, uint16_t width, uint16_t height, const Memory* data,
                     uint16_t pitch) {
    ApiState& s = api();
    if (!recording() || !data || !s.textures.isAlive(texture.idx) || width == 0 || height == 0) {
        releaseMemory(data);
        return;
    }
    const ApiTexture& info = s.textureInfo[texture.idx];
    const uint32_t bytes = texelBytes(info.format);
    const uint32_t rowBytes = uint32_t(width) * bytes;
    // A pitch of 0xFFFF means the rows follow each other without gaps.
    const uint32_t stride = pitch == 0xFFFF ? rowBytes : pitch;
    // The last row needs its own bytes and no padding: 4 rows of 40 bytes at a pitch of 64 need 64
    // * 3 + 40 = 232.
    const uint64_t needed = uint64_t(stride) * (height - 1) + rowBytes;
    // The stride must be a whole number of texels, and no row may overlap the next.
    if (uint32_t(x) + width > info.width || uint32_t(y) + height > info.height || stride < rowBytes || stride % bytes != 0 ||
        data->size < needed) {
        std::printf("[GPU] ERROR: texture update %u,%u %ux%u (pitch %u, %u bytes) does not fit texture %u\n", x, y, width, height,
                    stride, data->size, texture.idx);
        releaseMemory(data);
        return;
    }
    Command command{CommandKind::UpdateTexture};
    command.handle = texture.idx;
    command.x = x;
    command.y = y;
    command.width = width;
    command.height = height;
    command.pitch = uint16_t(stride);
    command.memory = data;
    pushPre(std::move(command));
}

uint32_t readTexture(TextureHandle texture, void* data) {
    ApiState& s = api();
    if (!recording() || !data || !s.textures.isAlive(texture.idx))
        return 0;
    Command command{CommandKind::ReadTexture};
    command.handle = texture.idx;
    // The caller's memory is written when the frame runs, not here, so it must stay valid until
    // frame() has returned the number given back below.
    command.readTarget = data;
    s.recording->post.push_back(std::move(command));
    // Read at the end of the frame now recorded (number submitted + 1); frame() returns the next number
    // only once that frame has been executed, on either thread.
    return s.submitted + 2;
}

void destroy(TextureHandle texture) {
    if (recording() && api().textures.isAlive(texture.idx))
        queueDestroy(CommandKind::DestroyTexture, api().textures, texture.idx);
}

FrameBufferHandle createFrameBuffer(uint8_t count, const TextureHandle* textures, bool destroyTextures) {
    ApiState& s = api();
    if (!recording() || !textures || count == 0 || count > MaxAttachments)
        return {};
    int depthCount = 0;
    // Everything is checked before a handle is taken, so a refusal has nothing to give back.
    for (uint8_t i = 0; i < count; ++i) {
        if (!s.textures.isAlive(textures[i].idx)) {
            std::printf("[GPU] ERROR: frame buffer attachment %u is not a texture\n", i);
            return {};
        }
        const ApiTexture& info = s.textureInfo[textures[i].idx];
        const ApiTexture& first = s.textureInfo[textures[0].idx];
        if (info.width != first.width || info.height != first.height) {
            std::printf("[GPU] ERROR: frame buffer attachments differ in size\n");
            return {};
        }
        depthCount += isDepthFormat(info.format);
    }
    if (depthCount > 1) {
        std::printf("[GPU] ERROR: a frame buffer takes one depth texture at most\n");
        return {};
    }
    const uint16_t handle = s.frameBuffers.take();
    if (handle == InvalidHandle) {
        std::printf("[GPU] ERROR: no frame buffer handle left\n");
        return {};
    }
    ApiFrameBuffer& info = s.frameBufferInfo[handle];
    // Clears what an earlier frame buffer with this handle left.
    info = ApiFrameBuffer{};
    info.count = count;
    info.destroyTextures = destroyTextures;
    Command command{CommandKind::CreateFrameBuffer};
    command.handle = handle;
    command.count = count;
    // The list is kept twice: the command's copy is for the render thread, the other lets destroy
    // find the textures.
    for (uint8_t i = 0; i < count; ++i)
        command.attachments[i] = info.attachments[i] = textures[i].idx;
    pushPre(std::move(command));
    return {handle};
}

void destroy(FrameBufferHandle frameBuffer) {
    ApiState& s = api();
    if (!recording() || !s.frameBuffers.isAlive(frameBuffer.idx))
        return;
    queueDestroy(CommandKind::DestroyFrameBuffer, s.frameBuffers, frameBuffer.idx);
    // The info can still be read after queueDestroy, because the handle goes back to the pool in
    // frame() and can't have been taken again yet.
    const ApiFrameBuffer& info = s.frameBufferInfo[frameBuffer.idx];
    // Attachments the caller has already destroyed fail the alive check in destroy and are passed
    // over.
    if (info.destroyTextures)
        for (uint8_t i = 0; i < info.count; ++i)
            destroy(TextureHandle{info.attachments[i]});
    // Views of this frame still draw into it; frame() points them at the back buffer afterwards.
}

void blit(ViewId view, TextureHandle dst, uint16_t dstX, uint16_t dstY, TextureHandle src, uint16_t srcX, uint16_t srcY,
          uint16_t width, uint16_t height) {
    ApiState& s = api();
    if (!recording() || !validView(view) || !s.textures.isAlive(dst.idx) || !s.textures.isAlive(src.idx))
        return;
    const ApiTexture& to = s.textureInfo[dst.idx];
    const ApiTexture& from = s.textureInfo[src.idx];
    if (compatibilityClass(to.format) != compatibilityClass(from.format)) {
        std::printf("[GPU] ERROR: cannot blit a %s texture into a %s texture\n", formatName(from.format), formatName(to.format));
        return;
    }
    // Besides dropping empty copies, this keeps the subtractions below from going negative.
    if (srcX >= from.width || srcY >= from.height || dstX >= to.width || dstY >= to.height)
        return;
    // A copy 100 wide from x = 200 of a 256 wide texture shrinks to 56; the smaller room of source
    // and target wins.
    const uint16_t w = std::min<uint16_t>({width, uint16_t(from.width - srcX), uint16_t(to.width - dstX)});
    const uint16_t h = std::min<uint16_t>({height, uint16_t(from.height - srcY), uint16_t(to.height - dstY)});
    if (w == 0 || h == 0)
        return;
    // Blits are tied to a view and run at its start, before it clears and draws.
    s.recording->blits.push_back({view, dst.idx, src.idx, dstX, dstY, srcX, srcY, w, h});
}

void blitFromBackBuffer(ViewId view, TextureHandle dst, uint16_t dstX, uint16_t dstY, uint16_t srcX, uint16_t srcY,
                        uint16_t width, uint16_t height) {
    ApiState& s = api();
    if (!recording() || !validView(view) || !s.textures.isAlive(dst.idx))
        return;
    const ApiTexture& to = s.textureInfo[dst.idx];
    // The back buffer is treated as plain colour, so integer and depth textures are refused.
    if (compatibilityClass(to.format) != compatibilityClass(TextureFormat::RGBA8)) {
        std::printf("[GPU] ERROR: cannot blit the back buffer into a %s texture\n", formatName(to.format));
        return;
    }
    if (dstX >= to.width || dstY >= to.height)
        return;
    // Clipped to the target texture; the source position is passed on as given.
    const uint16_t w = std::min<uint16_t>(width, uint16_t(to.width - dstX));
    const uint16_t h = std::min<uint16_t>(height, uint16_t(to.height - dstY));
    if (w == 0 || h == 0)
        return;
    // InvalidHandle as the source stands for the back buffer.
    s.recording->blits.push_back({view, dst.idx, InvalidHandle, dstX, dstY, srcX, srcY, w, h});
}

// ---- Shaders, programs and uniforms ----

ShaderHandle createShader(ShaderStage stage, const Memory* source) {
    ApiState& s = api();
    // An empty source is refused before it can use up a handle.
    if (!recording() || !source || source->size == 0) {
        releaseMemory(source);
        return {};
    }
    const uint16_t handle = s.shaders.take();
    if (handle == InvalidHandle) {
        std::printf("[GPU] ERROR: no shader handle left\n");
        releaseMemory(source);
        return {};
    }
    Command command{CommandKind::CreateShader};
    command.handle = handle;
    command.stage = stage;
    command.memory = source;
    pushPre(std::move(command));
    return {handle};
}

ProgramHandle createProgram(ShaderHandle vertex, ShaderHandle fragment, bool destroyShaders) {
    ApiState& s = api();
    if (!recording() || !s.shaders.isAlive(vertex.idx) || !s.shaders.isAlive(fragment.idx))
        return {};
    const uint16_t handle = s.programs.take();
    if (handle == InvalidHandle) {
        std::printf("[GPU] ERROR: no program handle left\n");
        return {};
    }
    Command command{CommandKind::CreateProgram};
    command.handle = handle;
    command.vertexShader = vertex.idx;
    command.fragmentShader = fragment.idx;
    pushPre(std::move(command));
    // The creation is in the pre list and these destructions go to the post list. When the program
    // is refused above, the shaders stay with the caller.
    if (destroyShaders) {
        destroy(vertex);
        destroy(fragment);
    }
    return {handle};
}

void destroy(ShaderHandle shader) {
    if (recording() && api().shaders.isAlive(shader.idx))
        queueDestroy(CommandKind::DestroyShader, api().shaders, shader.idx);
}

void destroy(ProgramHandle program) {
    if (recording() && api().programs.isAlive(program.idx))
        queueDestroy(CommandKind::DestroyProgram, api().programs, program.idx);
}

UniformHandle createUniform(const char* name, UniformType type, uint16_t num) {
    ApiState& s = api();
    if (!recording() || !name || !name[0] || std::strlen(name) > 63 || num == 0 || num > MaxUniformArray)
        return {};
    // A name has one uniform: asking for it again returns the same handle, so separate callers
    // share its value.
    for (uint16_t handle = 0; handle < MaxUniforms; ++handle) {
        ApiUniform& info = s.uniformInfo[handle];
        if (s.uniforms.isAlive(handle) && info.name == name) {
            if (info.type != type || info.num != num)
                std::printf("[GPU] WARNING: uniform %s made again with another type or size; keeping the first\n", name);
            // Each successful create needs its own destroy.
            ++info.references;
            return {handle};
        }
    }
    const uint16_t handle = s.uniforms.take();
    if (handle == InvalidHandle) {
        std::printf("[GPU] ERROR: no uniform handle left\n");
        return {};
    }
    ApiUniform& info = s.uniformInfo[handle];
    info.name = name;
    info.type = type;
    info.num = num;
    info.references = 1;
    // recordUniform compares against these zeros, so setting a new uniform to zero records
    // nothing.
    info.values.assign(size_t(num) * uniformWords(type), 0);
    Command command{CommandKind::CreateUniform};
    command.handle = handle;
    command.uniformType = type;
    command.num = num;
    command.name = name;
    pushPre(std::move(command));
    return {handle};
}

void destroy(UniformHandle uniform) {
    ApiState& s = api();
    if (!recording() || !s.uniforms.isAlive(uniform.idx))
        return;
    ApiUniform& info = s.uniformInfo[uniform.idx];
    // The uniform lives on while other creators still hold it.
    if (--info.references > 0)
        return;
    info = ApiUniform{};
    queueDestroy(CommandKind::DestroyUniform, s.uniforms, uniform.idx);
}

namespace {

// Records the whole value of a uniform when it changed; draws submitted later see it.
void recordUniform(uint16_t handle, const uint32_t* words, uint32_t count) {
    ApiState& s = api();
    std::vector<uint32_t>& values = s.uniformInfo[handle].values;
    // A shorter update changes the first words and keeps the rest, and a longer one is cut to the
    // declared size.
    count = std::min<uint32_t>(count, uint32_t(values.size()));
    // Compared bit by bit; repeating a value adds nothing to the stream.
    if (std::memcmp(values.data(), words, count * 4) == 0)
        return;
    std::memcpy(values.data(), words, count * 4);
    std::vector<uint32_t>& stream = s.recording->uniformStream;
    // A header word precedes the values, with the handle in the low 16 bits and the word count in
    // the high 16: handle 5 with 4 words gives 0x00040005. The array follows in full even after a
    // partial update, so an entry can be read without the earlier ones.
    stream.push_back(handle | uint32_t(values.size()) << 16);
    stream.insert(stream.end(), values.begin(), values.end());
}

} // namespace

void setUniform(UniformHandle uniform, const void* value, uint16_t num) {
    ApiState& s = api();
    if (!recording() || !value || !s.uniforms.isAlive(uniform.idx))
        return;
    const ApiUniform& info = s.uniformInfo[uniform.idx];
    // num is limited to the declared array size, which createUniform keeps within MaxUniformArray,
    // the size of the local buffer. The caller's value must hold this many words.
    const uint32_t count = uint32_t(std::min(num, info.num)) * uniformWords(info.type);
    uint32_t words[MaxUniformArray * 16];
    std::memcpy(words, value, count * 4);
    recordUniform(uniform.idx, words, count);
}

void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t samplerFlags) {
    ApiState& s = api();
    if (!recording() || stage >= TextureStages)
        return;
    Binding& binding = s.building.bindings[stage];
    // A dead texture binds nothing, but the stage is still marked as set.
    binding.texture = s.textures.isAlive(texture.idx) ? texture.idx : InvalidHandle;
    binding.samplerFlags = samplerFlags;
    s.building.bindingMask |= uint8_t(1u << stage);
    // A sampler uniform holds the number of its texture stage. That goes through the uniform
    // stream, while the texture itself is part of the draw being built.
    if (s.uniforms.isAlive(sampler.idx) && s.uniformInfo[sampler.idx].type == UniformType::Sampler) {
        const uint32_t unit = stage;
        recordUniform(sampler.idx, &unit, 1);
    }
}

// ---- Vertex and index buffers ----

uint32_t getAvailTransientVertexBuffer(uint32_t num, const VertexLayout& layout) {
    const Frame* frame = recording();
    if (!frame || layout.stride == 0)
        return 0;
    // Rounds up to a whole vertex: with 100 bytes used and a stride of 24 the next vertex starts
    // at 120.
    const uint32_t offset = (frame->transientVertexUsed + layout.stride - 1) / layout.stride * layout.stride;
    const uint32_t capacity = uint32_t(frame->transientVertices.size());
    // Rounding can carry the offset past the end, where the unsigned subtraction would wrap to a
    // huge count.
    return offset >= capacity ? 0 : std::min(num, (capacity - offset) / layout.stride);
}

uint32_t getAvailTransientIndexBuffer(uint32_t num) {
    const Frame* frame = recording();
    if (!frame)
        return 0;
    // Indices are two bytes each, so an odd offset moves up by one.
    const uint32_t offset = (frame->transientIndexUsed + 1) & ~1u;
    const uint32_t capacity = uint32_t(frame->transientIndices.size());
    return offset >= capacity ? 0 : std::min(num, (capacity - offset) / 2);
}

void allocTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t num, const VertexLayout& layout) {
    if (!buffer)
        return;
    *buffer = TransientVertexBuffer{};
    Frame* frame = recording();
    // All or nothing: when fewer than num fit, the buffer stays empty and setVertexBuffer treats
    // it as no vertices.
    if (!frame || num == 0 || getAvailTransientVertexBuffer(num, layout) < num)
        return;
    // Done before any space is taken, so a refused layout costs none.
    const uint16_t layoutId = registerLayout(layout);
    if (layoutId == InvalidHandle)
        return;
    // Vertices start on a multiple of the stride, so a draw can address them by vertex number.
    const uint32_t offset = (frame->transientVertexUsed + layout.stride - 1) / layout.stride * layout.stride;
    // Points into the storage of the frame being recorded, so it must be filled and drawn before
    // the next frame().
    buffer->data = frame->transientVertices.data() + offset;
    buffer->size = num * layout.stride;
    buffer->startVertex = offset / layout.stride;
    buffer->stride = layout.stride;
    buffer->layout = layoutId;
    // The bytes skipped to reach a multiple of the stride count as used.
    frame->transientVertexUsed = offset + buffer->size;
}

void allocTransientIndexBuffer(TransientIndexBuffer* buffer, uint32_t num) {
    if (!buffer)
        return;
    *buffer = TransientIndexBuffer{};
    Frame* frame = recording();
    if (!frame || num == 0 || getAvailTransientIndexBuffer(num) < num)
        return;
    // The same rounding as in getAvailTransientIndexBuffer; the two must agree, or the space
    // checked would not be the space taken.
    const uint32_t offset = (frame->transientIndexUsed + 1) & ~1u;
    buffer->data = frame->transientIndices.data() + offset;
    buffer->size = num * 2;
    buffer->startIndex = offset / 2;
    frame->transientIndexUsed = offset + buffer->size;
}

VertexBufferHandle createVertexBuffer(const Memory* data, const VertexLayout& layout) {
    ApiState& s = api();
    const uint16_t layoutId = recording() && data ? registerLayout(layout) : InvalidHandle;
    // Missing data also gives an invalid layout, so the first test keeps the second from reading
    // through null.
    if (layoutId == InvalidHandle || data->size < layout.stride) {
        releaseMemory(data);
        return {};
    }
    const uint16_t handle = s.vertexBuffers.take();
    if (handle == InvalidHandle) {
        std::printf("[GPU] ERROR: no vertex buffer handle left\n");
        releaseMemory(data);
        return {};
    }
    // Counts whole vertices: 100 bytes at a stride of 24 make 4, and the last 4 bytes are not
    // drawn.
    s.vertexBufferInfo[handle] = {data->size / layout.stride, layoutId};
    Command command{CommandKind::CreateVertexBuffer};
    command.handle = handle;
    command.layout = layoutId;
    command.memory = data;
    pushPre(std::move(command));
    return {handle};
}

void destroy(VertexBufferHandle buffer) {
    if (recording() && api().vertexBuffers.isAlive(buffer.idx))
        queueDestroy(CommandKind::DestroyVertexBuffer, api().vertexBuffers, buffer.idx);
}

// ---- Draws ----

void setState(uint64_t state, uint32_t rgba) {
    // Kept for later draws too, until set again or reset by discard.
    api().building.state = state;
    api().building.blendRgba = rgba;
}

void setStencil(uint32_t front, uint32_t back) {
    api().building.stencilFront = front;
    // Without a back setting the front one serves both sides.
    api().building.stencilBack = back == StencilNone ? front : back;
}

void setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    DrawItem& item = api().building;
    item.scissorX = x;
    item.scissorY = y;
    item.scissorWidth = width;
    item.scissorHeight = height;
}

void setVertexBuffer(const TransientVertexBuffer* buffer, uint32_t start, uint32_t num) {
    DrawItem& item = api().building;
    // Cleared first, so a refused call leaves the draw without vertices instead of with the buffer
    // set before.
    item.vertexSource = VertexSource::None;
    if (!buffer || buffer->size == 0 || buffer->stride == 0)
        return;
    const uint32_t count = buffer->size / buffer->stride;
    if (start >= count)
        return;
    item.vertexSource = VertexSource::Transient;
    item.layout = buffer->layout;
    // The buffer's own start is added because transient buffers share one block per frame: start 2
    // in a buffer beginning at vertex 5 is vertex 7.
    item.startVertex = buffer->startVertex + start;
    item.numVertices = std::min(num, count - start);
}

void setVertexBuffer(VertexBufferHandle buffer, uint32_t start, uint32_t num) {
    ApiState& s = api();
    DrawItem& item = s.building;
    item.vertexSource = VertexSource::None;
    if (!s.vertexBuffers.isAlive(buffer.idx))
        return;
    const ApiVertexBuffer& info = s.vertexBufferInfo[buffer.idx];
    if (start >= info.numVertices)
        return;
    item.vertexSource = VertexSource::Static;
    item.vertexBuffer = buffer.idx;
    item.layout = info.layout;
    item.startVertex = start;
    // A num beyond the end is cut to the vertices left after start.
    item.numVertices = std::min(num, info.numVertices - start);
}

void setIndexBuffer(const TransientIndexBuffer* buffer, uint32_t first, uint32_t num) {
    DrawItem& item = api().building;
    item.indexed = true; // an empty or missing index buffer makes the draw draw nothing
    item.startIndex = 0;
    item.numIndices = 0;
    // The size is in bytes, two to an index, so an empty buffer is refused for any first.
    if (!buffer || first >= buffer->size / 2)
        return;
    item.startIndex = buffer->startIndex + first;
    item.numIndices = std::min(num, buffer->size / 2 - first);
}

void discard(uint8_t flags) {
    DrawItem& item = api().building;
    // Each flag resets one group of settings; groups not named carry over to the next submit.
    // Uniform values belong to none of them and stay.
    if (flags & DiscardBindings) {
        item.bindingMask = 0;
        for (Binding& binding : item.bindings)
            binding = Binding{};
    }
    if (flags & DiscardIndexBuffer) {
        item.indexed = false;
        item.startIndex = item.numIndices = 0;
    }
    if (flags & DiscardVertexBuffer) {
        item.vertexSource = VertexSource::None;
        item.vertexBuffer = item.layout = InvalidHandle;
        item.startVertex = item.numVertices = 0;
    }
    if (flags & DiscardState) {
        item.state = StateDefault;
        item.blendRgba = 0;
        item.stencilFront = item.stencilBack = StencilNone;
        item.scissorX = item.scissorY = item.scissorWidth = item.scissorHeight = 0;
    }
}

void submit(ViewId view, ProgramHandle program, uint32_t /*depth*/, uint8_t discardFlags) {
    ApiState& s = api();
    Frame* frame = recording();
    if (frame && validView(view)) {
        DrawItem& item = s.building;
        item.view = view;
        // A draw with a dead program is still queued, with an invalid handle in its place.
        item.program = s.programs.isAlive(program.idx) ? program.idx : InvalidHandle;
        // Marks how far the uniform stream had grown: with 10 words recorded so far, this draw
        // sees the values in those 10 and none set later.
        item.uniformEnd = uint32_t(frame->uniformStream.size());
        if (frame->draws.size() < MaxDrawsPerFrame) {
            frame->draws.push_back(item);
            DrawItem& queued = frame->draws.back();
            // Changed in the queued copy alone, so a vertex buffer the caller keeps for the next
            // draw is not lost.
            if (queued.indexed && queued.numIndices == 0)
                queued.vertexSource = VertexSource::None;
        } else {
            ++frame->droppedDraws;
        }
    }
    // Runs even when the draw was refused or dropped, so its settings don't leak into the next
    // one.
    discard(discardFlags);
}

} // namespace gpu
