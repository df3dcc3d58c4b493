// The OpenGL 3.3 core back end. Runs on the render thread only, which owns the context.
#include "gpu/backend.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace gpu::detail {
namespace {

// The software GL driver keeps a few blocks it makes during a draw only through code without frame
// pointers, so the leak checker can neither trace them nor tell whose they are. In sanitizer builds
// the draw, clear and blit calls alone are left out of leak checking; everything else stays checked.
struct DriverDrawScope {
#if defined(__SANITIZE_ADDRESS__)
    // Leak checking is off from here to the end of the enclosing block, so the object belongs
    // right before the driver call. In other builds the type is empty, hence the maybe_unused
    // where it is declared.
    DriverDrawScope() { __lsan_disable(); }
    ~DriverDrawScope() { __lsan_enable(); }
#endif
};

// The three values glTexImage2D needs to agree on: how GL stores a texel, and the layout and
// component type of the caller's bytes.
struct GlFormat {
    GLenum internalFormat, format, type;
};

// Uploads, updates and read-backs all take their layout from here, so bytes read back have the
// same layout as bytes sent. The integer formats need the _INTEGER layouts, which GL demands for
// unnormalised texels.
GlFormat glFormat(TextureFormat format) {
    switch (format) {
    case TextureFormat::R8U: return {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE};
    case TextureFormat::RG8U: return {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE};
    case TextureFormat::R8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::RGBA8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::D24S8: return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    case TextureFormat::Count: break;
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// By the 4-bit test fields of the state and stencil words; 0 (no test) passes always.
const GLenum compareFunctions[16] = {GL_ALWAYS, GL_LESS,   GL_LEQUAL, GL_EQUAL,  GL_GEQUAL, GL_GREATER, GL_NOTEQUAL, GL_NEVER,
                                     GL_ALWAYS, GL_ALWAYS, GL_ALWAYS, GL_ALWAYS, GL_ALWAYS, GL_ALWAYS,  GL_ALWAYS,   GL_ALWAYS};
// Indexed by a 4-bit field, hence the padding to 16 entries. Codes 0 and 1 are both GL_ZERO but
// differ in applyState: a colour source of 0 means no blending and an alpha source of 0 means the
// same factors as the colour, while 1 asks for zero outright.
const GLenum blendFactors[] = {GL_ZERO,
                               GL_ZERO,
                               GL_ONE,
                               GL_SRC_COLOR,
                               GL_ONE_MINUS_SRC_COLOR,
                               GL_SRC_ALPHA,
                               GL_ONE_MINUS_SRC_ALPHA,
                               GL_DST_ALPHA,
                               GL_ONE_MINUS_DST_ALPHA,
                               GL_DST_COLOR,
                               GL_ONE_MINUS_DST_COLOR,
                               GL_SRC_ALPHA_SATURATE,
                               GL_CONSTANT_COLOR,
                               GL_ONE_MINUS_CONSTANT_COLOR,
                               GL_ZERO,
                               GL_ZERO};
// Codes 3 and 5 wrap around while 4 and 6 stop at the limit. The upper eight entries exist so that
// any 4-bit field stays inside the table.
const GLenum stencilOperations[] = {GL_ZERO, GL_KEEP, GL_REPLACE, GL_INCR_WRAP, GL_INCR, GL_DECR_WRAP, GL_DECR, GL_INVERT,
                                    GL_KEEP, GL_KEEP, GL_KEEP,    GL_KEEP,      GL_KEEP, GL_KEEP,      GL_KEEP, GL_KEEP};
// Indexed by the primitive field of the draw state; the last three entries repeat triangles for
// the codes after points.
const GLenum primitiveModes[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_LINES,     GL_LINE_STRIP,
                                 GL_POINTS,    GL_TRIANGLES,      GL_TRIANGLES, GL_TRIANGLES};
// Shader input names, bound to the locations of their Attrib value before linking.
const char* const attribNames[] = {"a_position",  "a_normal",    "a_color0",    "a_color1",
                                   "a_texcoord0", "a_texcoord1", "a_texcoord2", "a_texcoord3"};

// Covers the sampler kinds a Sampler uniform may feed. A type that is not listed here makes
// programUniforms warn and leave the slot without a handle.
bool isSamplerType(GLenum type) {
    switch (type) {
    case GL_SAMPLER_2D:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_ARRAY: return true;
    default: return false;
    }
}

// An id of 0 marks a free entry, which blits, reads and draws test for. The size and format are
// kept because GL is not asked for them again.
struct Texture {
    GLuint id = 0;
    uint16_t width = 0, height = 0;
    TextureFormat format = TextureFormat::RGBA8;
    uint64_t flags = 0;
    bool hasMips = false;
};

// The size is that of the last attachment that exists. colorTextures lists the colour attachments
// without gaps, so entry i belongs to draw buffer i when clearing.
struct FrameBuffer {
    GLuint id = 0;
    bool complete = false;
    uint16_t width = 0, height = 0;
    uint8_t colorCount = 0;
    uint16_t colorTextures[MaxAttachments] = {};
};

// The id stays set after a failed compile so that the GL object can still be deleted;
// createProgram goes by the compiled flag.
struct Shader {
    GLuint id = 0;
    bool compiled = false;
};

// One active uniform of a linked program. viewProj marks the matrix that comes from the view's
// settings instead of from a uniform handle.
struct Slot {
    GLint location = -1;
    GLenum glType = 0;
    GLint size = 1;
    std::string name;
    bool viewProj = false;
    const void* last = nullptr; // value pointer uploaded last in this frame
};

// slots and handles run in parallel: handles[i] feeds slots[i]. resolvedVersion starts at a value
// the uniform table does not start with, which makes the first programUniforms call match the
// names. frameStamp tells when the slots' upload records belong to an earlier frame.
struct Program {
    GLuint id = 0;
    bool linked = false;
    std::vector<Slot> slots;
    std::vector<uint16_t> handles; // uniform handle per slot
    uint32_t resolvedVersion = 0xFFFFFFFFu;
    uint32_t frameStamp = 0;
};

struct VertexBuffer {
    GLuint id = 0;
    uint16_t layout = InvalidHandle;
};

// Resources sit in fixed tables indexed by the caller's handles, with a GL name of 0 for a free
// entry. For each frame, beginFrame uploads the transient data and forgets cached state, beginView
// sets the target, viewport and scissor, and draw sends what differs from the last draw. The
// cached bindings mirror GL, so any code that changes GL directly must restore it or correct the
// cache. The calls need this object's context to be current on the render thread.
class GlBackend final : public Backend {
public:
    bool start(const Init& settings, Caps* caps, const RenderUniforms* renderUniforms) override;
    void stop() override;
    void beginFrame(const Frame& frame) override;
    void runCommand(const Command& command) override;
    const std::vector<uint16_t>* programUniforms(uint16_t program) override;
    bool blit(const BlitItem& blit) override;
    bool blitFromBackBuffer(const BlitItem& blit, const Texture& dst);
    bool beginView(const Frame& frame, ViewId view, const PixelBox* cut) override;
    bool draw(const Frame& frame, const DrawItem& item, const uint32_t* const* values) override;
    void endFrame(const Frame& frame) override;
    uint32_t errorCount() const override { return errors; }
    void finish() override { glFinish(); }
    void warmUp() override;

private:
    void createTexture(const Command& command);
    void updateTexture(const Command& command);
    void readTexture(const Command& command);
    void startTextureRead(const Command& command);
    void collectTextureReads(bool dropAll);
    void destroyTexture(uint16_t handle);
    void createFrameBuffer(const Command& command);
    void createShader(const Command& command);
    void createProgram(const Command& command);
    void destroyProgram(uint16_t handle);
    void createVertexBuffer(const Command& command);
    void bindTextureUnit(uint32_t unit, GLuint texture, GLuint sampler);
    void bindForEdit(GLuint texture);
    // The flags may be SamplerFromTexture, in which case the texture's own flags are used.
    GLuint samplerFor(uint32_t flags, const Texture& texture);
    void applyState(const DrawItem& item);
    void applyScissor(int x, int y, int width, int height);
    void bindVertices(GLuint buffer, uint16_t layoutId);
    void forgetState() { stateKnown = false; }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    const RenderUniforms* uniforms = nullptr;
    Texture textures[MaxTextures];
    FrameBuffer frameBuffers[MaxFrameBuffers];
    Shader shaders[MaxShaders];
    Program programs[MaxPrograms];
    VertexBuffer vertexBuffers[MaxVertexBuffers];
    // Filled on demand by samplerFor under a key made of the flag bits and the mip bit, and shared
    // by all textures with equal settings.
    GLuint samplers[128] = {};
    GLuint vertexArray = 0, transientVertexBuffer = 0, transientIndexBuffer = 0;
    GLuint blitRead = 0, blitDraw = 0;
    // Reads of startTextureRead on their way: a pixel buffer filled by the GPU behind a fence.
    struct PendingRead {
        uint32_t number;
        GLuint buffer;
        GLsync fence;
        uint32_t bytes;
    };
    std::vector<PendingRead> pendingReads;
    uint32_t backBufferWidth = 0, backBufferHeight = 0;
    // Neither of the intervals beginFrame asks for, 0 and 1, so the first frame sets it.
    int swapInterval = -2;
    uint32_t errors = 0;
    uint32_t frameStamp = 0;

    // What GL holds now, to skip repeated calls.
    bool stateKnown = false;
    // Valid only while stateKnown is true; the blend colour and stencil words below are kept apart
    // because they are not part of the 64-bit state word.
    uint64_t currentState = 0;
    uint32_t currentBlendRgba = 0;
    uint32_t currentStencilFront = 0, currentStencilBack = 0;
    GLuint currentProgram = 0;
    GLuint currentVertexBuffer = 0;
    uint16_t currentLayout = InvalidHandle;
    uint32_t enabledAttribs = 0;
    GLuint unitTextures[TextureStages] = {};
    GLuint unitSamplers[TextureStages] = {};
    uint32_t activeUnit = 0;
    int scissor[4] = {-1, -1, -1, -1};
    // The target of the running view: its height turns top-left rectangles into GL's bottom-left ones.
    int targetHeight = 0;
    int viewRect[4] = {};
    int clipRect[4] = {}; // the view rect, or its part inside the view's cut
    // Where the draws' scissors count from: the view rect's corner, or its picture's when placed.
    int scissorOrigin[2] = {};
    // The running view draws into the window in a frame that presents nothing: its draws are
    // rehearsed under an empty scissor, which the driver applies after it has made their code.
    bool rehearsing = false;
};

// Each failure leaves the context null, so stop() and warmUp() return at once afterwards. The
// attributes must be set before the context is made, since SDL reads them at that moment.
bool GlBackend::start(const Init& settings, Caps* caps, const RenderUniforms* renderUniforms) {
    uniforms = renderUniforms;
    window = static_cast<SDL_Window*>(settings.window);
    if (!window) {
        std::printf("[GPU] ERROR: the OpenGL back end needs a window\n");
        return false;
    }
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        std::printf("[GPU] ERROR: the window was not made for OpenGL\n");
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    context = SDL_GL_CreateContext(window);
    if (!context) {
        std::printf("[GPU] ERROR: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // A driver may hand out a context older than requested, so the real version is checked. The
    // number is ten times the major version plus the minor one: 33 for 3.3, and 31 is printed as
    // 3.1.
    if (epoxy_gl_version() < 33) {
        std::printf("[GPU] ERROR: OpenGL %d.%d is older than 3.3\n", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        context = nullptr;
        return false;
    }
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    // The core profile draws nothing without a vertex array bound. One serves all draws, with its
    // attributes changed by bindVertices.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &transientVertexBuffer);
    glGenBuffers(1, &transientIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, transientIndexBuffer); // kept in the vertex array
    glGenFramebuffers(1, &blitRead);
    glGenFramebuffers(1, &blitDraw);
    // GL's default pads rows to 4 bytes, while the data here is packed tightly: a one-byte format
    // 5 texels wide has rows of 5 bytes, not 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Stays on between calls, with the view's rectangle as the widest box. Code that turns it off
    // for a copy has to turn it on again, or draws would leave their view.
    glEnable(GL_SCISSOR_TEST);
    glFrontFace(GL_CCW);
    backBufferWidth = settings.width;
    backBufferHeight = settings.height;
    swapInterval = -2;
    caps->rendererType = RendererType::OpenGL;
    caps->homogeneousDepth = true;
    caps->originBottomLeft = true;
    // The cap keeps the value within the 16 bits that the field and the texture sizes have.
    caps->maxTextureSize = uint16_t(std::min(maxTextureSize, 16384));
    std::printf("[GPU] OpenGL %s on %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    errors = 0;
    // Errors raised while starting are drained, so that endFrame does not count them against the
    // first frame.
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}

// Goes around the cached state and works on objects of its own, then puts back the program, vertex
// array, frame buffer and texture that the cache believes are bound. The viewport is not restored
// because beginView sets it for each view.
void GlBackend::warmUp() {
    if (!context)
        return;
    // Programs made and drawn before (the frame of resources rehearses its draws) have readied the
    // compiler and the code generation already: then only the copy out of the back buffer is left.
    const bool compiled = std::any_of(std::begin(programs), std::end(programs), [](const Program& p) { return p.linked; });
    static const GLchar* const vertexText = "#version 330 core\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    static const GLchar* const fragmentText =
        "#version 330 core\nuniform sampler2D s_texture;\nout vec4 colour;\n"
        "void main() { colour = texture(s_texture, vec2(0.5)); }\n";
    GLuint vertex = 0, fragment = 0, program = 0;
    // Begins as true so that the copy below still runs when no throwaway program had to be made.
    GLint linked = GL_TRUE;
    if (!compiled) {
        vertex = glCreateShader(GL_VERTEX_SHADER);
        fragment = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(vertex, 1, &vertexText, nullptr);
        glShaderSource(fragment, 1, &fragmentText, nullptr);
        glCompileShader(vertex);
        glCompileShader(fragment);
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // A 1 x 1 target: one point drawn into it, and one pixel copied into it from the back buffer.
    GLuint texture = 0, frameBuffer = 0, vertices = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glGenVertexArrays(1, &vertices); // no attribute read
    glBindVertexArray(vertices);
    // The scissor box left by earlier views could cut away the single pixel used here.
    glDisable(GL_SCISSOR_TEST);
    if (linked == GL_TRUE && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        [[maybe_unused]] const DriverDrawScope driverDraw;
        if (program) {
            glViewport(0, 0, 1, 1);
            glUseProgram(program);
            glDrawArrays(GL_POINTS, 0, 1);
        }
        // Changes just the reading side; the 1 x 1 target stays bound for drawing and receives the
        // pixel.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glFlush();
    // Everything back as the back end's record of GL's state has it.
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(currentProgram);
    glBindVertexArray(vertexArray);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The texture was bound on whichever unit was active, so that unit gets back what the cache
    // lists for it.
    glBindTexture(GL_TEXTURE_2D, unitTextures[activeUnit]);
    glDeleteVertexArrays(1, &vertices);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteTextures(1, &texture);
    if (program) {
        glDeleteProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
    }
    while (glGetError() != GL_NO_ERROR) { // a driver that cannot do this is not a fault of the frames
    }
}

// The context has to be current for the deletions, and the objects go before it does. Entries are
// reset along with their GL names, so nothing is left that refers to a deleted object.
void GlBackend::stop() {
    if (!context)
        return;
    SDL_GL_MakeCurrent(window, context);
    collectTextureReads(true);
    // destroyProgram and destroyTexture accept free entries, so the loops can pass over the whole
    // table.
    for (uint16_t i = 0; i < MaxPrograms; ++i)
        destroyProgram(i);
    for (Shader& shader : shaders)
        if (shader.id)
            glDeleteShader(shader.id), shader = Shader{};
    for (FrameBuffer& frameBuffer : frameBuffers)
        if (frameBuffer.id)
            glDeleteFramebuffers(1, &frameBuffer.id), frameBuffer = FrameBuffer{};
    for (uint16_t i = 0; i < MaxTextures; ++i)
        destroyTexture(i);
    for (VertexBuffer& buffer : vertexBuffers)
        if (buffer.id)
            glDeleteBuffers(1, &buffer.id), buffer = VertexBuffer{};
    for (GLuint& sampler : samplers)
        if (sampler)
            glDeleteSamplers(1, &sampler), sampler = 0;
    glDeleteFramebuffers(1, &blitRead);
    glDeleteFramebuffers(1, &blitDraw);
    glDeleteBuffers(1, &transientVertexBuffer);
    glDeleteBuffers(1, &transientIndexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    context = nullptr;
    window = nullptr;
}

void GlBackend::beginFrame(const Frame& frame) {
    SDL_GL_MakeCurrent(window, context); // no cost when already current
    // A new stamp makes each program drop its record of uploaded value pointers on its first draw
    // of the frame.
    ++frameStamp;
    backBufferWidth = frame.width;
    backBufferHeight = frame.height;
    const int interval = (frame.resetFlags & ResetVsync) ? 1 : 0;
    if (interval != swapInterval) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval = interval;
    }
    collectTextureReads(false);
    // Must come before the index upload below, which names no buffer: GL_ELEMENT_ARRAY_BUFFER is
    // part of the vertex array, and start() put the transient index buffer there.
    glBindVertexArray(vertexArray);
    if (frame.transientVertexUsed) {
        glBindBuffer(GL_ARRAY_BUFFER, transientVertexBuffer);
        // Gives the buffer new storage instead of writing into the old one, so the driver need not
        // wait for draws of the previous frame that still read it.
        glBufferData(GL_ARRAY_BUFFER, frame.transientVertexUsed, frame.transientVertices.data(), GL_STREAM_DRAW);
        currentVertexBuffer = 0; // vertex pointers are set again on the first draw
    }
    if (frame.transientIndexUsed)
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, frame.transientIndexUsed, frame.transientIndices.data(), GL_STREAM_DRAW);
    forgetState();
    currentProgram = 0;
    glUseProgram(0);
    // No real box has a width of -1, so the next applyScissor is sure to reach GL.
    for (int i = 0; i < 4; ++i)
        scissor[i] = -1;
}

// Handles index the tables directly, so they must be within the limits of their kind. Creating
// over a handle in use first frees the GL object it held.
void GlBackend::runCommand(const Command& command) {
    switch (command.kind) {
    case CommandKind::CreateTexture: createTexture(command); break;
    case CommandKind::UpdateTexture: updateTexture(command); break;
    case CommandKind::ReadTexture: readTexture(command); break;
    case CommandKind::StartTextureRead: startTextureRead(command); break;
    case CommandKind::DestroyTexture: destroyTexture(command.handle); break;
    case CommandKind::CreateFrameBuffer: createFrameBuffer(command); break;
    case CommandKind::DestroyFrameBuffer:
        if (FrameBuffer& frameBuffer = frameBuffers[command.handle]; frameBuffer.id) {
            glDeleteFramebuffers(1, &frameBuffer.id);
            frameBuffer = FrameBuffer{};
        }
        break;
    case CommandKind::CreateShader: createShader(command); break;
    case CommandKind::DestroyShader:
        if (Shader& shader = shaders[command.handle]; shader.id) {
            glDeleteShader(shader.id);
            shader = Shader{};
        }
        break;
    case CommandKind::CreateProgram: createProgram(command); break;
    case CommandKind::DestroyProgram: destroyProgram(command.handle); break;
    case CommandKind::CreateUniform:
    case CommandKind::DestroyUniform: break; // programs match names again on their next draw
    case CommandKind::CreateVertexBuffer: createVertexBuffer(command); break;
    case CommandKind::DestroyVertexBuffer:
        if (VertexBuffer& buffer = vertexBuffers[command.handle]; buffer.id) {
            // GL may give a deleted name to the next buffer. With the old name still cached,
            // bindVertices would take that new buffer for the bound one and skip setting the
            // pointers.
            if (currentVertexBuffer == buffer.id)
                currentVertexBuffer = 0;
            glDeleteBuffers(1, &buffer.id);
            buffer = VertexBuffer{};
        }
        break;
    }
}

// The texture call acts on the active unit, so that is switched first, and just when the texture
// differs. glBindSampler names its unit itself and needs no switch.
void GlBackend::bindTextureUnit(uint32_t unit, GLuint texture, GLuint sampler) {
    if (unitTextures[unit] != texture) {
        if (activeUnit != unit)
            glActiveTexture(GL_TEXTURE0 + unit);
        activeUnit = unit;
        glBindTexture(GL_TEXTURE_2D, texture);
        unitTextures[unit] = texture;
    }
    if (unitSamplers[unit] != sampler) {
        glBindSampler(unit, sampler);
        unitSamplers[unit] = sampler;
    }
}

// Texture calls act on the active unit: make it unit 0 holding this texture.
void GlBackend::bindForEdit(GLuint texture) {
    if (activeUnit != 0)
        glActiveTexture(GL_TEXTURE0);
    activeUnit = 0;
    if (unitTextures[0] != texture)
        glBindTexture(GL_TEXTURE_2D, texture);
    unitTextures[0] = texture;
}

// Makes storage for every level even when no pixels are given, so the texture can serve as a
// target or be filled by later updates. Its contents are undefined until then.
void GlBackend::createTexture(const Command& command) {
    destroyTexture(command.handle);
    Texture& texture = textures[command.handle];
    texture.width = command.width;
    texture.height = command.height;
    texture.format = command.format;
    texture.flags = command.flags;
    texture.hasMips = command.hasMips;
    const GlFormat format = glFormat(command.format);
    glGenTextures(1, &texture.id);
    bindForEdit(texture.id);
    int levels = 1;
    if (command.hasMips)
        for (uint32_t size = std::max(command.width, command.height); size > 1; size /= 2)
            ++levels;
    // Tells GL where the chain ends; the default limit lies far beyond the levels made here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (int level = 0; level < levels; ++level) {
        // The shorter side reaches zero first when shifted, and a level has to be at least one
        // texel each way.
        const GLsizei width = std::max(1, command.width >> level), height = std::max(1, command.height >> level);
        const void* pixels = level == 0 && command.memory ? command.memory->data : nullptr;
        glTexImage2D(GL_TEXTURE_2D, level, GLint(format.internalFormat), width, height, 0, format.format, format.type, pixels);
    }
    // The given pixels fill level 0 alone; the smaller levels are computed from it.
    if (command.hasMips && command.memory)
        glGenerateMipmap(GL_TEXTURE_2D);
}

void GlBackend::updateTexture(const Command& command) {
    const Texture& texture = textures[command.handle];
    if (!texture.id || !command.memory)
        return;
    const GlFormat format = glFormat(texture.format);
    bindForEdit(texture.id);
    // GL counts the row length in texels, the command in bytes: a pitch of 256 with 4 bytes per
    // texel gives 64. A pitch of 0 gives 0, which GL reads as rows exactly as wide as the updated
    // box.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(command.pitch / texelBytes(texture.format)));
    glTexSubImage2D(GL_TEXTURE_2D, 0, command.x, command.y, command.width, command.height, format.format, format.type,
                    command.memory->data);
    // The row length is global GL state, and createTexture depends on it being 0.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (texture.hasMips)
        glGenerateMipmap(GL_TEXTURE_2D);
}

// Waits until the GPU has finished with the texture, then writes the whole of level 0. readTarget
// must have room for width x height x bytes per texel.
void GlBackend::readTexture(const Command& command) {
    const Texture& texture = textures[command.handle];
    if (!texture.id || !command.readTarget)
        return;
    const GlFormat format = glFormat(texture.format);
    bindForEdit(texture.id);
    glGetTexImage(GL_TEXTURE_2D, 0, format.format, format.type, command.readTarget);
}

// Queues the copy without waiting; collectTextureReads hands the bytes in at the start of a later
// frame.
void GlBackend::startTextureRead(const Command& command) {
    const Texture& texture = textures[command.handle];
    if (!texture.id) {
        // A missing texture is answered at once with an empty result, so the read still comes to
        // an end.
        noteTextureReadArrived(command.readNumber, {});
        return;
    }
    const GlFormat format = glFormat(texture.format);
    // The whole of level 0, tightly packed thanks to the pack alignment of 1: 320 x 200 at 4 bytes
    // per texel is 256000 bytes.
    const uint32_t bytes = uint32_t(texture.width) * texture.height * texelBytes(texture.format);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
    bindForEdit(texture.id);
    glGetTexImage(GL_TEXTURE_2D, 0, format.format, format.type, nullptr); // into the buffer: no wait
    // While a pack buffer is bound, GL takes the pointer of glGetTexImage as an offset into it,
    // which would break readTexture.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // Placed after the copy, so once the fence has passed the buffer is filled and mapping it does
    // not stall.
    const GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush(); // so that the fence is on its way before the next frame polls it
    pendingReads.push_back({command.readNumber, buffer, fence, bytes});
}

// Hands in every read whose fence has passed (all of them, as empty reads, when dropAll).
void GlBackend::collectTextureReads(bool dropAll) {
    for (size_t i = 0; i < pendingReads.size();) {
        PendingRead& read = pendingReads[i];
        std::vector<uint8_t> texels;
        if (!dropAll) {
            // A timeout of 0 makes this a mere question. Reads that are not ready stay in the list
            // for the next frame.
            const GLenum state = glClientWaitSync(read.fence, 0, 0);
            if (state == GL_TIMEOUT_EXPIRED) {
                ++i;
                continue;
            }
            // After a failed wait or a failed mapping the texel list stays empty, and the read is
            // handed in like that instead of being polled for ever.
            if (state != GL_WAIT_FAILED) {
                glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
                if (const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(read.bytes), GL_MAP_READ_BIT)) {
                    const auto* first = static_cast<const uint8_t*>(mapped);
                    texels.assign(first, first + read.bytes);
                    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
                }
                glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            }
            noteTextureReadArrived(read.number, std::move(texels));
        }
        glDeleteSync(read.fence);
        glDeleteBuffers(1, &read.buffer);
        // Comes last because read refers to the erased element. The index stays put, as the next
        // read has moved into this place.
        pendingReads.erase(pendingReads.begin() + long(i));
    }
}

void GlBackend::destroyTexture(uint16_t handle) {
    Texture& texture = textures[handle];
    if (!texture.id)
        return;
    // The cache must follow: GL may reuse the name for a new texture, and bindTextureUnit would
    // then skip a bind that is needed.
    for (GLuint& unit : unitTextures)
        if (unit == texture.id)
            unit = 0; // deleting unbinds it
    glDeleteTextures(1, &texture.id);
    texture = Texture{};
}

// The attachments are looked up once, here, so their textures must have been made before. A frame
// buffer that is not complete keeps its entry, and beginView refuses it.
void GlBackend::createFrameBuffer(const Command& command) {
    FrameBuffer& frameBuffer = frameBuffers[command.handle];
    if (frameBuffer.id)
        glDeleteFramebuffers(1, &frameBuffer.id);
    frameBuffer = FrameBuffer{};
    glGenFramebuffers(1, &frameBuffer.id);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.id);
    GLenum drawBuffers[MaxAttachments];
    bool texturesMade = true;
    for (uint8_t i = 0; i < command.count; ++i) {
        const Texture& texture = textures[command.attachments[i]];
        if (!texture.id) {
            texturesMade = false;
            continue;
        }
        frameBuffer.width = texture.width;
        frameBuffer.height = texture.height;
        // Depth attachments take no colour number, so colours stay in sequence: colour, depth,
        // colour become attachments 0 and 1.
        if (isDepthFormat(texture.format)) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, texture.id, 0);
        } else {
            const GLenum attachment = GL_COLOR_ATTACHMENT0 + frameBuffer.colorCount;
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture.id, 0);
            drawBuffers[frameBuffer.colorCount] = attachment;
            frameBuffer.colorTextures[frameBuffer.colorCount++] = command.attachments[i];
        }
    }
    if (frameBuffer.colorCount) {
        glDrawBuffers(frameBuffer.colorCount, drawBuffers);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        // With no colour attachment, GL 3.3 counts the frame buffer as incomplete if a draw or
        // read buffer still names one.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Checked separately because a missing texture is passed over above, and GL could find the
    // remaining attachments complete.
    frameBuffer.complete = texturesMade && status == GL_FRAMEBUFFER_COMPLETE;
    if (!frameBuffer.complete)
        std::printf("[GPU] ERROR: frame buffer %u cannot be drawn into (status 0x%04X)\n", command.handle, status);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlBackend::createShader(const Command& command) {
    Shader& shader = shaders[command.handle];
    if (shader.id)
        glDeleteShader(shader.id);
    shader = Shader{};
    // The entry then has neither an id nor the compiled flag, and a program made from it is
    // refused with a message.
    if (!command.memory)
        return;
    shader.id = glCreateShader(command.stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    // Embedded sources may end with a terminating zero; GL takes the length without it.
    GLint length = GLint(command.memory->size);
    while (length > 0 && command.memory->data[length - 1] == 0)
        --length;
    const GLchar* text = reinterpret_cast<const GLchar*>(command.memory->data);
    glShaderSource(shader.id, 1, &text, &length);
    glCompileShader(shader.id);
    GLint compiled = 0;
    glGetShaderiv(shader.id, GL_COMPILE_STATUS, &compiled);
    shader.compiled = compiled == GL_TRUE;
    if (!shader.compiled) {
        char log[1024] = {};
        glGetShaderInfoLog(shader.id, sizeof(log), nullptr, log);
        std::printf("[GPU] ERROR: shader %u did not compile: %s\n", command.handle, log);
    }
}

void GlBackend::createProgram(const Command& command) {
    destroyProgram(command.handle);
    Program& program = programs[command.handle];
    const Shader& vertex = shaders[command.vertexShader];
    const Shader& fragment = shaders[command.fragmentShader];
    if (!vertex.compiled || !fragment.compiled) {
        std::printf("[GPU] ERROR: program %u has a shader that did not compile\n", command.handle);
        return;
    }
    program.id = glCreateProgram();
    glAttachShader(program.id, vertex.id);
    glAttachShader(program.id, fragment.id);
    // Locations take effect at linking, so they are bound before it. They equal the Attrib values,
    // which lets bindVertices serve all programs with the same numbering.
    for (GLuint location = 0; location < GLuint(Attrib::Count); ++location)
        glBindAttribLocation(program.id, location, attribNames[location]);
    glLinkProgram(program.id);
    // A shader that stays attached would live on after its deletion; detached, it can be destroyed
    // while the program remains in use.
    glDetachShader(program.id, vertex.id);
    glDetachShader(program.id, fragment.id);
    GLint linked = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &linked);
    program.linked = linked == GL_TRUE;
    if (!program.linked) {
        char log[1024] = {};
        glGetProgramInfoLog(program.id, sizeof(log), nullptr, log);
        std::printf("[GPU] ERROR: program %u did not link: %s\n", command.handle, log);
        return;
    }
    GLint count = 0;
    glGetProgramiv(program.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program.id, GLuint(i), sizeof(name), nullptr, &size, &type, name);
        // The uniforms made by the caller carry the plain name, so "name[0]" has to become "name"
        // to match. GL gives the location of the first element for either form.
        if (char* bracket = std::strchr(name, '['))
            *bracket = 0; // arrays are named "name[0]"
        Slot slot;
        slot.location = glGetUniformLocation(program.id, name);
        if (slot.location < 0)
            continue; // a member of a block, not set one by one
        slot.glType = type;
        slot.size = size;
        slot.name = name;
        // Recognised by name once here; draw then feeds this slot from the view's settings, and
        // programUniforms leaves it without a handle.
        slot.viewProj = slot.name == "u_viewProj";
        program.slots.push_back(std::move(slot));
    }
    program.handles.assign(program.slots.size(), InvalidHandle);
}

// A program in use is merely marked for deletion by GL, so it is released first. The cached name
// is cleared too, since a later program may get the same one.
void GlBackend::destroyProgram(uint16_t handle) {
    Program& program = programs[handle];
    if (program.id) {
        if (currentProgram == program.id) {
            glUseProgram(0);
            currentProgram = 0;
        }
        glDeleteProgram(program.id);
    }
    program = Program{};
}

// Matches the program's uniforms with the uniforms made by name, again whenever that set changed.
const std::vector<uint16_t>* GlBackend::programUniforms(uint16_t handle) {
    Program& program = programs[handle];
    if (!program.linked)
        return nullptr;
    // The search compares each slot with up to MaxUniforms names, so it is repeated only after the
    // table's version has changed.
    if (program.resolvedVersion != uniforms->version) {
        program.resolvedVersion = uniforms->version;
        for (size_t i = 0; i < program.slots.size(); ++i) {
            const Slot& slot = program.slots[i];
            program.handles[i] = InvalidHandle;
            if (slot.viewProj)
                continue;
            for (uint16_t u = 0; u < MaxUniforms; ++u) {
                const RenderUniform& uniform = uniforms->entries[u];
                if (!uniform.alive || uniform.name != slot.name)
                    continue;
                const bool fits = uniform.type == UniformType::Sampler ? isSamplerType(slot.glType)
                                  : uniform.type == UniformType::Vec4  ? slot.glType == GL_FLOAT_VEC4
                                                                       : slot.glType == GL_FLOAT_MAT4;
                if (fits)
                    program.handles[i] = u;
                else
                    std::printf("[GPU] WARNING: uniform %s does not match its type in program %u\n", slot.name.c_str(), handle);
                // The first living uniform with the name decides, even when its type does not fit;
                // the slot then stays unfed and the warning appears once per matching.
                break;
            }
            // The slot may be fed by another uniform now, so the pointer noted earlier proves
            // nothing about what the program holds.
            program.slots[i].last = nullptr;
        }
    }
    return &program.handles;
}

void GlBackend::createVertexBuffer(const Command& command) {
    VertexBuffer& buffer = vertexBuffers[command.handle];
    if (buffer.id)
        glDeleteBuffers(1, &buffer.id);
    buffer = VertexBuffer{};
    if (!command.memory)
        return;
    glGenBuffers(1, &buffer.id);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.id);
    glBufferData(GL_ARRAY_BUFFER, command.memory->size, command.memory->data, GL_STATIC_DRAW);
    buffer.layout = command.layout;
    // The new buffer may have received the name of a deleted one, and the cached vertex pointers
    // would wrongly seem to fit.
    currentVertexBuffer = 0;
}

// Copies without scaling or flipping, as both boxes have the same size. Attaches the textures to
// two frame buffers kept for this purpose, which spares making one per copy. The window is bound
// at the end, and beginView binds the target of the view that follows.
bool GlBackend::blit(const BlitItem& item) {
    const Texture& dst = textures[item.dst];
    if (item.src == InvalidHandle)
        return blitFromBackBuffer(item, dst);
    const Texture& src = textures[item.src];
    if (!dst.id || !src.id)
        return false;
    // The source's format decides how both sides are attached. GL copies depth and stencil only
    // between equal formats, so the destination has to match.
    const bool depth = isDepthFormat(src.format);
    const GLenum attachment = depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, blitRead);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, src.id, 0);
    glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitDraw);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, dst.id, 0);
    glDrawBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST); // the scissor would cut the copy
    [[maybe_unused]] const DriverDrawScope driverDraw;
    glBlitFramebuffer(item.srcX, item.srcY, item.srcX + item.width, item.srcY + item.height, item.dstX, item.dstY,
                      item.dstX + item.width, item.dstY + item.height,
                      depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    // Let go of the textures so that destroying them frees them.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Reads the picture drawn so far, which has to happen before endFrame swaps: after a swap the
// contents of the back buffer are undefined. srcY goes to GL unchanged and so counts from the
// bottom of the window.
bool GlBackend::blitFromBackBuffer(const BlitItem& item, const Texture& dst) {
    if (!dst.id || item.srcX >= backBufferWidth || item.srcY >= backBufferHeight)
        return false;
    // Cuts the box at the window's edge, since pixels read from outside are undefined. In a window
    // 1280 wide, a copy of 100 from x = 1200 takes 80. The corner was checked above, so at least
    // one pixel is left.
    const int width = std::min<int>(item.width, int(backBufferWidth) - item.srcX);
    const int height = std::min<int>(item.height, int(backBufferHeight) - item.srcY);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitDraw);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst.id, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST);
    {
        [[maybe_unused]] const DriverDrawScope driverDraw;
        glBlitFramebuffer(item.srcX, item.srcY, item.srcX + width, item.srcY + height, item.dstX, item.dstY, item.dstX + width,
                          item.dstY + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glEnable(GL_SCISSOR_TEST);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void GlBackend::applyScissor(int x, int y, int width, int height) {
    // Turns a distance from the top into one from the bottom: in a target 720 high, y = 100 with
    // height 50 becomes 720 - 150 = 570. targetHeight must already be that of the bound target.
    // The cache holds the turned value, so it stays right when targets of different heights follow
    // each other.
    const int glY = targetHeight - (y + height);
    if (scissor[0] == x && scissor[1] == glY && scissor[2] == width && scissor[3] == height)
        return;
    scissor[0] = x;
    scissor[1] = glY;
    scissor[2] = width;
    scissor[3] = height;
    glScissor(x, glY, width, height);
}

// Works out the rectangles the draws of the view depend on, so a false result means draw must not
// be called for it. The scissor is set before the clear, because GL limits clears by it as well.
bool GlBackend::beginView(const Frame& frame, ViewId view, const PixelBox* cut) {
    const ViewSettings& settings = frame.views[view];
    int targetWidth;
    const FrameBuffer* frameBuffer = nullptr;
    if (settings.frameBuffer != InvalidHandle) {
        frameBuffer = &frameBuffers[settings.frameBuffer];
        if (!frameBuffer->id || !frameBuffer->complete)
            return false;
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->id);
        targetWidth = frameBuffer->width;
        targetHeight = frameBuffer->height;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        targetWidth = int(backBufferWidth);
        targetHeight = int(backBufferHeight);
    }
    rehearsing = !frame.present && !frameBuffer;
    // With the corner held inside the target, the widths below cannot turn negative: x = 600 and
    // width 200 in a target 640 wide leave 40. A width or height of 0 stands for the whole target.
    int x = std::min<int>(settings.x, targetWidth), y = std::min<int>(settings.y, targetHeight);
    int width = settings.width ? settings.width : targetWidth;
    int height = settings.height ? settings.height : targetHeight;
    width = std::min(width, targetWidth - x);
    height = std::min(height, targetHeight - y);
    viewRect[0] = x;
    viewRect[1] = y;
    viewRect[2] = width;
    viewRect[3] = height;
    scissorOrigin[0] = scissorOrigin[1] = 0;
    if (settings.placeWidth && settings.placeHeight) {
        // The picture may reach past the target: GL keeps the viewport whole and draws nothing
        // outside the target; the rect (already inside the target) only cuts.
        glViewport(settings.placeX, targetHeight - (settings.placeY + settings.placeHeight), settings.placeWidth,
                   settings.placeHeight);
        scissorOrigin[0] = settings.placeX;
        scissorOrigin[1] = settings.placeY;
    } else {
        glViewport(x, targetHeight - (y + height), width, height);
    }
    std::copy(viewRect, viewRect + 4, clipRect);
    if (cut) {
        // When the two do not overlap, this is an empty box, and the view clears and draws
        // nothing.
        const PixelBox inside = intersect({x, y, width, height}, *cut);
        clipRect[0] = inside.x;
        clipRect[1] = inside.y;
        clipRect[2] = inside.width;
        clipRect[3] = inside.height;
    }
    applyScissor(clipRect[0], clipRect[1], clipRect[2], clipRect[3]);

    if (settings.clearFlags && !rehearsing) {
        [[maybe_unused]] const DriverDrawScope driverDraw;
        // The write masks limit clears too: open them, and set them again for the next draw.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        // The masks no longer match the recorded state; without this, applyState could see no
        // change and leave all of them open.
        forgetState();
        const uint32_t rgba = settings.clearRgba;
        // The top byte is red and the lowest is alpha: 0xFF800040 gives 1.0, about 0.5, 0.0 and
        // about 0.25.
        const GLfloat colour[4] = {float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                                   float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f};
        const GLfloat depth = settings.clearDepth;
        const GLint stencil = settings.clearStencil;
        if (!frameBuffer) {
            // The window's buffers are cleared the classic way: on the offscreen video driver's
            // window (an EGL pbuffer) Mesa leaves the colour as it was for glClearBufferfv of the
            // back buffer, and the frame is drawn over the last one's pixels.
            GLbitfield mask = 0;
            if (settings.clearFlags & ClearColor) {
                glClearColor(colour[0], colour[1], colour[2], colour[3]);
                mask |= GL_COLOR_BUFFER_BIT;
            }
            if (settings.clearFlags & ClearDepth) {
                glClearDepth(depth);
                mask |= GL_DEPTH_BUFFER_BIT;
            }
            if (settings.clearFlags & ClearStencil) {
                glClearStencil(stencil);
                mask |= GL_STENCIL_BUFFER_BIT;
            }
            glClear(mask);
            return true;
        }
        if (settings.clearFlags & ClearColor) {
            const GLuint whole[4] = {rgba >> 24, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF};
            for (int i = 0; i < frameBuffer->colorCount; ++i) {
                // Integer targets need the unsigned call with the plain byte values 0 to 255; for
                // them a clear with floats has undefined results.
                if (isIntegerFormat(textures[frameBuffer->colorTextures[i]].format))
                    glClearBufferuiv(GL_COLOR, i, whole);
                else
                    glClearBufferfv(GL_COLOR, i, colour);
            }
        }
        // Depth and stencil share one attachment, and this call clears both together.
        if ((settings.clearFlags & ClearDepth) && (settings.clearFlags & ClearStencil))
            glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, stencil);
        else if (settings.clearFlags & ClearDepth)
            glClearBufferfv(GL_DEPTH, 0, &depth);
        else if (settings.clearFlags & ClearStencil)
            glClearBufferiv(GL_STENCIL, 0, &stencil);
    }
    return true;
}

void GlBackend::applyState(const DrawItem& item) {
    const uint64_t state = item.state;
    // The exclusive or leaves a 1 where a bit differs from the last draw, so each block below runs
    // only if one of its own bits changed. With the state unknown all bits are 1 and everything is
    // sent.
    const uint64_t changed = stateKnown ? state ^ currentState : ~0ull;
    if (changed & (StateWriteRgb | StateWriteA))
        glColorMask((state & StateWriteR) != 0, (state & StateWriteG) != 0, (state & StateWriteB) != 0,
                    (state & StateWriteA) != 0);
    if (changed & (StateDepthMask | StateWriteZ)) {
        const uint64_t test = (state & StateDepthMask) >> StateDepthShift;
        const bool write = state & StateWriteZ;
        if (test == 0 && !write) {
            glDisable(GL_DEPTH_TEST);
        } else {
            // GL writes depth only with the test on: a write without a test passes always.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(compareFunctions[test]);
        }
        glDepthMask(write);
    }
    if (changed & StateBlendMask) {
        // Four fields of 4 bits each, starting at bit 12. A source of 5 and a destination of 6
        // pick GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA.
        const uint64_t src = (state >> 12) & 0xF, dst = (state >> 16) & 0xF;
        uint64_t srcAlpha = (state >> 20) & 0xF, dstAlpha = (state >> 24) & 0xF;
        if (src == 0) {
            glDisable(GL_BLEND);
        } else {
            // No separate alpha factors were given, so alpha blends with the colour's.
            if (srcAlpha == 0)
                srcAlpha = src, dstAlpha = dst;
            glEnable(GL_BLEND);
            glBlendFuncSeparate(blendFactors[src], blendFactors[dst], blendFactors[srcAlpha], blendFactors[dstAlpha]);
        }
    }
    if (!stateKnown || item.blendRgba != currentBlendRgba) {
        const uint32_t rgba = item.blendRgba;
        glBlendColor(float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f, float((rgba >> 8) & 0xFF) / 255.0f,
                     float(rgba & 0xFF) / 255.0f);
        currentBlendRgba = rgba;
    }
    if (changed & StateCullMask) {
        const uint64_t cull = state & StateCullMask;
        if (cull == StateCullCw || cull == StateCullCcw) {
            glEnable(GL_CULL_FACE);
            // Front faces run counter-clockwise on screen; culling clockwise ones culls the back.
            glCullFace(cull == StateCullCw ? GL_BACK : GL_FRONT);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }
    if (!stateKnown || item.stencilFront != currentStencilFront || item.stencilBack != currentStencilBack) {
        if (item.stencilFront == StencilNone && item.stencilBack == StencilNone) {
            glDisable(GL_STENCIL_TEST);
        } else {
            glEnable(GL_STENCIL_TEST);
            // One stencil word per face: the lowest byte is the reference value and the next one
            // the read mask, with the test and the three operations in fields above them.
            const uint32_t faces[2] = {item.stencilFront, item.stencilBack};
            const GLenum sides[2] = {GL_FRONT, GL_BACK};
            for (int i = 0; i < 2; ++i) {
                const uint32_t word = faces[i];
                const uint32_t test = (word & StencilTestMask) >> StencilTestShift;
                glStencilFuncSeparate(sides[i], compareFunctions[test & 0xF], GLint(word & 0xFF), (word >> 8) & 0xFF);
                glStencilOpSeparate(sides[i], stencilOperations[(word >> StencilFailShift) & 0xF],
                                    stencilOperations[(word >> StencilDepthFailShift) & 0xF],
                                    stencilOperations[(word >> StencilPassShift) & 0xF]);
            }
        }
        currentStencilFront = item.stencilFront;
        currentStencilBack = item.stencilBack;
    }
    // Recorded after the blocks, which compare against the old value. The comparison stays true
    // only as long as other code that changes these settings calls forgetState().
    currentState = state;
    stateKnown = true;
}

// Skips the work when both buffer and layout are the ones last set. Clearing currentVertexBuffer
// is how other methods force the pointers to be set again, because 0 is no buffer that a draw
// uses.
void GlBackend::bindVertices(GLuint buffer, uint16_t layoutId) {
    if (buffer == currentVertexBuffer && layoutId == currentLayout)
        return;
    const VertexLayout* layout = findLayout(layoutId);
    if (!layout)
        return;
    // Bound first, because each pointer call below remembers the buffer bound at that moment; the
    // offsets are byte distances into it.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    static const GLenum types[] = {GL_UNSIGNED_BYTE, GL_SHORT, GL_FLOAT};
    uint32_t wanted = 0;
    for (GLuint location = 0; location < GLuint(Attrib::Count); ++location) {
        const VertexLayout::Element& element = layout->attribs[location];
        // A component count of 0 marks an attribute the layout does not have.
        if (!element.num)
            continue;
        wanted |= 1u << location;
        const void* offset = reinterpret_cast<const void*>(uintptr_t(element.offset));
        // This variant hands integers to the shader unconverted. Float components take the other
        // call even when asInt is set.
        if (element.asInt && element.type != AttribType::Float)
            glVertexAttribIPointer(location, element.num, types[int(element.type)], layout->stride, offset);
        else
            glVertexAttribPointer(location, element.num, types[int(element.type)], element.normalized, layout->stride, offset);
    }
    // Enables and disables just the differences. An array left enabled from an earlier layout
    // would go on reading through its old pointer and buffer.
    for (GLuint location = 0; location < GLuint(Attrib::Count); ++location) {
        const uint32_t bit = 1u << location;
        if ((wanted & bit) && !(enabledAttribs & bit))
            glEnableVertexAttribArray(location);
        if (!(wanted & bit) && (enabledAttribs & bit))
            glDisableVertexAttribArray(location);
    }
    enabledAttribs = wanted;
    currentVertexBuffer = buffer;
    currentLayout = layoutId;
}

// Sampler objects override the filters set on the texture, so one texture can be read in different
// ways by different draws. Each combination is made on first use and kept until stop().
GLuint GlBackend::samplerFor(uint32_t flags, const Texture& texture) {
    uint32_t bits = uint32_t((flags == SamplerFromTexture ? texture.flags : flags) & SamplerBits);
    // Integer and depth textures cannot be filtered.
    if (isIntegerFormat(texture.format) || isDepthFormat(texture.format))
        bits |= SamplerPoint;
    // Bit 0x20 sets textures with mips apart, as they need other minifying filters. The flag bits
    // must leave this bit free, and the key has to stay below the 128 entries of the table.
    const uint32_t key = bits | (texture.hasMips ? 0x20u : 0u);
    GLuint& sampler = samplers[key];
    if (sampler)
        return sampler;
    glGenSamplers(1, &sampler);
    const bool minPoint = bits & SamplerMinPoint, mipPoint = bits & SamplerMipPoint;
    GLenum minFilter = minPoint ? GL_NEAREST : GL_LINEAR;
    if (texture.hasMips)
        minFilter = minPoint ? (mipPoint ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR)
                             : (mipPoint ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, (bits & SamplerMagPoint) ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, (bits & SamplerUClamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, (bits & SamplerVClamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    return sampler;
}

// The checks come first, so a draw with a missing program, buffer or layout returns before any GL
// call. values must hold one pointer per slot, in the order of programUniforms.
bool GlBackend::draw(const Frame& frame, const DrawItem& item, const uint32_t* const* values) {
    Program& program = programs[item.program];
    // Indexed draws need a vertex count as well; with 0 they are refused.
    if (!program.linked || item.numVertices == 0)
        return false;
    GLuint buffer = transientVertexBuffer;
    if (item.vertexSource == VertexSource::Static) {
        const VertexBuffer& vertexBuffer = vertexBuffers[item.vertexBuffer];
        if (!vertexBuffer.id)
            return false;
        buffer = vertexBuffer.id;
    }
    if (!findLayout(item.layout))
        return false;

    applyState(item);
    if (rehearsing) {
        // An empty box lets the driver go through the complete draw without changing a pixel of
        // the window.
        applyScissor(0, 0, 0, 0);
    } else if (item.scissorWidth && item.scissorHeight) {
        // The draw's box is moved to its origin and then cut by the view. With an origin of 40,
        // scissorX 10 and width 100 it spans 50 to 150; a clip from 0 to 120 leaves x = 50 and
        // width 70.
        const int sx = scissorOrigin[0] + item.scissorX, sy = scissorOrigin[1] + item.scissorY;
        const int x0 = std::max<int>(sx, clipRect[0]), y0 = std::max<int>(sy, clipRect[1]);
        const int x1 = std::min<int>(sx + item.scissorWidth, clipRect[0] + clipRect[2]);
        const int y1 = std::min<int>(sy + item.scissorHeight, clipRect[1] + clipRect[3]);
        if (x1 <= x0 || y1 <= y0)
            return false; // nothing of it is inside the view
        applyScissor(x0, y0, x1 - x0, y1 - y0);
    } else {
        applyScissor(clipRect[0], clipRect[1], clipRect[2], clipRect[3]);
    }

    if (currentProgram != program.id) {
        glUseProgram(program.id);
        currentProgram = program.id;
    }
    // Pointers identify values within one frame only: the next frame's stream may reuse the same
    // memory for other values.
    if (program.frameStamp != frameStamp) {
        program.frameStamp = frameStamp;
        for (Slot& slot : program.slots)
            slot.last = nullptr;
    }
    for (size_t i = 0; i < program.slots.size(); ++i) {
        Slot& slot = program.slots[i];
        // item.view is the view the draw was recorded in, so a replayed draw keeps the matrix of
        // its source view.
        const void* value = slot.viewProj ? static_cast<const void*>(frame.views[item.view].viewProj)
                                          : static_cast<const void*>(values ? values[i] : nullptr);
        // With null, the program keeps what it last held. The same pointer within a frame means
        // the same value, as the stream and the stored values do not change while the views run.
        if (!value || value == slot.last)
            continue;
        slot.last = value;
        if (slot.viewProj) {
            glUniformMatrix4fv(slot.location, 1, GL_FALSE, static_cast<const float*>(value));
            continue;
        }
        // The handle is valid here: slots without one were given a null value by the executor and
        // have been passed over.
        const RenderUniform& uniform = uniforms->entries[program.handles[i]];
        // The shorter array sets the limit: 8 elements in the shader and 3 in the uniform upload
        // 3, and the rest keep their values.
        const GLsizei count = std::min<GLsizei>(slot.size, uniform.num);
        switch (uniform.type) {
        // A sampler's value is the number of the texture unit it reads, not a texture handle; the
        // textures are bound to their units below.
        case UniformType::Sampler: glUniform1i(slot.location, GLint(*static_cast<const uint32_t*>(value))); break;
        case UniformType::Vec4: glUniform4fv(slot.location, count, static_cast<const float*>(value)); break;
        case UniformType::Mat4: glUniformMatrix4fv(slot.location, count, GL_FALSE, static_cast<const float*>(value)); break;
        }
    }
    for (uint32_t stage = 0; stage < TextureStages; ++stage) {
        // Stages outside the mask keep whatever an earlier draw bound there.
        if (!(item.bindingMask & (1u << stage)))
            continue;
        const Binding& binding = item.bindings[stage];
        const Texture* texture = binding.texture != InvalidHandle ? &textures[binding.texture] : nullptr;
        if (texture && texture->id)
            bindTextureUnit(stage, texture->id, samplerFor(binding.samplerFlags, *texture));
        else
            bindTextureUnit(stage, 0, 0);
    }

    bindVertices(buffer, item.layout);
    const GLenum mode = primitiveModes[(item.state & StatePrimitiveMask) >> StatePrimitiveShift];
    [[maybe_unused]] const DriverDrawScope driverDraw;
    if (item.indexed) {
        // Indices are 16 bits wide, so the offset is twice the index number: startIndex 6 begins
        // at byte 12. GL adds startVertex to each index, which lets indices count from the draw's
        // own first vertex.
        glDrawElementsBaseVertex(mode, GLsizei(item.numIndices), GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(uintptr_t(item.startIndex) * 2), GLint(item.startVertex));
    } else {
        glDrawArrays(mode, GLint(item.startVertex), GLsizei(item.numVertices));
    }
    return true;
}

void GlBackend::endFrame(const Frame& frame) {
    if (frame.present)
        SDL_GL_SwapWindow(window);
    // GL can hold several error flags and gives one per call, so it is asked until none is left.
    // The first ten since the start are printed and all are counted, which keeps a fault repeated
    // in each frame from flooding the output.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (errors < 10)
            std::printf("[GPU] ERROR: OpenGL error 0x%04X in frame %u\n", error, frame.number);
        ++errors;
    }
}

} // namespace

std::unique_ptr<Backend> makeGlBackend() { return std::make_unique<GlBackend>(); }

} // namespace gpu::detail
