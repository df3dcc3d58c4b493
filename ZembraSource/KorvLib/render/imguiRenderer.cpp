// The UI library's renderer over the rendering library: one instance, made by initGraphics.
#include "render/imguiRenderer.h"

#include "gpu/gpu.h"
#include "platform/platform.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "uiFontFacesEmbedded.h"

#include <cstdio>
#include <cstring>

namespace {

// Positions arrive in the UI's display units; the orthographic matrix that submitImGuiDrawData
// sets for the view takes them to clip space.
const char* const imguiVertexShader = R"(#version 330 core
uniform mat4 u_viewProj;
in vec2 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;
out vec2 v_texcoord0;
out vec4 v_color0;
void main() {
    gl_Position = u_viewProj * vec4(a_position, 0.0, 1.0);
    v_texcoord0 = a_texcoord0;
    v_color0 = a_color0;
}
)";

// The font atlas holds white texels with the glyph's coverage in alpha, so the product gives text
// its vertex colour and keeps its edges soft under blending.
const char* const imguiFragmentShader = R"(#version 330 core
uniform sampler2D s_tex;
in vec2 v_texcoord0;
in vec4 v_color0;
out vec4 fragColor;
void main() {
    fragColor = texture(s_tex, v_texcoord0) * v_color0;
}
)";

// Leaves out the vertex colour: a tint or alpha given to the UI's image call does not reach a
// picture drawn at a chosen mip level.
const char* const imguiImageVertexShader = R"(#version 330 core
uniform mat4 u_viewProj;
in vec2 a_position;
in vec2 a_texcoord0;
out vec2 v_texcoord0;
void main() {
    gl_Position = u_viewProj * vec4(a_position, 0.0, 1.0);
    v_texcoord0 = a_texcoord0;
}
)";

// x: the mip level to sample; y: 1 for an opaque picture (alpha 0.2 + 0.8 y).
const char* const imguiImageFragmentShader = R"(#version 330 core
uniform sampler2D s_tex;
uniform vec4 u_imageLodEnabled;
in vec2 v_texcoord0;
out vec4 fragColor;
void main() {
    vec3 colour = textureLod(s_tex, v_texcoord0, u_imageLodEnabled.x).rgb;
    fragColor = vec4(colour, 0.2 + 0.8 * u_imageLodEnabled.y);
}
)";

// State shared by the functions below. A non-null context means that the renderer is set up.
// Default handles have to count as invalid: that is how the first draw knows that a program has
// still to be made.
struct ImGuiRenderer {
    ImGuiContext* context = nullptr;
    gpu::VertexLayout layout;
    gpu::ProgramHandle program;
    gpu::ProgramHandle imageProgram;
    gpu::TextureHandle fontTexture;
    gpu::UniformHandle sampler;
    gpu::UniformHandle imageLodEnabled;
    // Where draws go until beginImGuiFrame names another view.
    gpu::ViewId view = 255;
};

ImGuiRenderer renderer;
// The font rasterised by prepareImGuiFont, until initImGuiRenderer takes it.
ImFontAtlas* preparedFont = nullptr;
// Has a meaning only while preparedFont is set; set-up compares it exactly with the size asked
// for.
float preparedFontSize = 0;

// The + 1 copies the terminating zero along with each source, so that it stays a C string.
gpu::ProgramHandle makeProgram(const char* vertex, const char* fragment) {
    gpu::ShaderHandle vs = gpu::createShader(gpu::ShaderStage::Vertex, gpu::copy(vertex, uint32_t(std::strlen(vertex) + 1)));
    gpu::ShaderHandle fs =
        gpu::createShader(gpu::ShaderStage::Fragment, gpu::copy(fragment, uint32_t(std::strlen(fragment) + 1)));
    return gpu::createProgram(vs, fs, true);
}

} // namespace

// The order matters: the UI library takes an atlas's first font as its default, so the text face
// must be added before the monospaced one. At font size 16 the other two faces are made at 13.
void addUiFonts(ImFontAtlas& atlas, float fontSize) {
    // Static because the atlas keeps the pointer to a range list, not its contents, and reads it
    // when it rasterises; the 0 ends the list of first and last pairs.
    static const ImWchar iconRanges[] = {0xF000, 0xF2E0, 0};
    const auto add = [&atlas](int row, float size, const ImWchar* ranges, ImFont* mergeInto) {
        const uiFontFaces::EmbeddedRow& face = uiFontFaces::embeddedFiles[row];
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false; // the bytes are the program's own constants
        config.MergeMode = mergeInto != nullptr;
        // Without a target, merging goes into the font added last, which by then is the monospaced
        // face; naming it puts the icons into the text font.
        config.DstFont = mergeInto;
        std::snprintf(config.Name, sizeof config.Name, "%s, %.0fpx", face.name, double(size));
        return atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(face.bytes), int(face.size), size, &config, ranges);
    };
    ImFont* text = add(0, fontSize, atlas.GetGlyphRangesCyrillic(), nullptr);
    add(1, fontSize - 3, atlas.GetGlyphRangesCyrillic(), nullptr);
    add(2, fontSize - 3, iconRanges, text);
}

// Needs a current UI context. Draws with texture id 0 look up renderer.fontTexture when they are
// submitted, so the new handle needs no change in the UI's own data.
uint16_t rebuildImGuiFontTexture() {
    if (gpu::isValid(renderer.fontTexture))
        gpu::destroy(renderer.fontTexture);
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Rasterises the atlas if that has not been done yet; the pixels remain the atlas's own.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    renderer.fontTexture = gpu::createTexture2D(uint16_t(width), uint16_t(height), false, gpu::TextureFormat::RGBA8,
                                                gpu::TextureNone, gpu::copy(pixels, uint32_t(width * height * 4)));
    return renderer.fontTexture.idx;
}

// Works on an atlas of its own and makes no rendering library call. With a context or an earlier
// prepared font it does nothing, so a second call with another size keeps the first font.
void prepareImGuiFont(float fontSize) {
    if (renderer.context || preparedFont)
        return;
    ImFontAtlas* atlas = IM_NEW(ImFontAtlas)();
    addUiFonts(*atlas, fontSize);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // The results are not used here: asking for the pixels makes the atlas rasterise now, and it
    // keeps them for rebuildImGuiFontTexture.
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    preparedFont = atlas;
    preparedFontSize = fontSize;
}

// The context must exist before the style and fonts are touched, and the fonts before the texture
// made from them. With a context already there the call changes nothing, not even the font size.
void initImGuiRenderer(float fontSize, void*) {
    if (renderer.context)
        return;
    renderer.view = 255;
    ImFontAtlas* font = preparedFont;
    // Ownership leaves preparedFont here: the atlas is either deleted below or passed to the
    // context, so resetImGuiRendererForTests must not find it again.
    preparedFont = nullptr;
    // A font prepared at 16 for a set-up at 18 is thrown away; with a null font the context makes
    // its own atlas, filled further down.
    if (font && preparedFontSize != fontSize) {
        IM_DELETE(font);
        font = nullptr;
    }
    renderer.context = ImGui::CreateContext(font);
    renderer.context->FontAtlasOwnedByContext = true; // a prepared font goes with the context too
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr; // the UI keeps no layout file of its own
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.FrameRounding = 4.0f;
    style.WindowBorderSize = 0.0f;

    // The programs are made with the first draw: most frames of the game draw no UI at all.
    renderer.imageLodEnabled = gpu::createUniform("u_imageLodEnabled", gpu::UniformType::Vec4);
    // Must match ImDrawVert, since vertices are copied in raw: 8 bytes of position, 8 of texture
    // coordinates and 4 of colour, 20 in all.
    renderer.layout.begin()
        .add(gpu::Attrib::Position, 2, gpu::AttribType::Float)
        .add(gpu::Attrib::TexCoord0, 2, gpu::AttribType::Float)
        .add(gpu::Attrib::Color0, 4, gpu::AttribType::Uint8, true)
        .end();
    renderer.sampler = gpu::createUniform("s_tex", gpu::UniformType::Sampler);

    if (!font)
        addUiFonts(*io.Fonts, fontSize);
    rebuildImGuiFontTexture();
}

bool hasImGuiRenderer() { return renderer.context != nullptr; }

void resetImGuiRendererForTests() {
    if (renderer.context) {
        ImGui::SetCurrentContext(renderer.context);
        stopImGuiPlatform(); // its data lives beside the context, not in it
        ImGui::DestroyContext(renderer.context);
    }
    renderer = ImGuiRenderer{};
    if (preparedFont)
        IM_DELETE(preparedFont);
    preparedFont = nullptr;
    preparedFontSize = 0;
}

// Pairs with endImGuiFrame: the UI calls go between the two. The view is stored because the
// drawing happens at the end.
void beginImGuiFrame(uint16_t view) {
    if (!renderer.context)
        return;
    renderer.view = view;
    ImGui::NewFrame();
}

void endImGuiFrame() {
    if (!renderer.context)
        return;
    // Render closes the frame and builds the draw data, which stays valid until the next NewFrame.
    ImGui::Render();
    submitImGuiDrawData(ImGui::GetDrawData());
}

// Copies a list's vertices and indices once into per-frame buffers, then submits one draw per
// visible command, with texture, blending and scissor taken from planImGuiDraw.
void submitImGuiDrawData(const ImDrawData* drawData) {
    if (!drawData)
        return;
    const ImGuiIO& io = ImGui::GetIO();
    float width = io.DisplaySize.x, height = io.DisplaySize.y;
    float scaleX = io.DisplayFramebufferScale.x, scaleY = io.DisplayFramebufferScale.y;
    if (width <= 0 || height <= 0)
        return;
    const gpu::ViewId view = renderer.view;
    gpu::setViewName(view, "ImGui");
    // The UI is painted back to front without a depth test, so draws must keep the order in which
    // they are submitted.
    gpu::setViewMode(view, gpu::ViewMode::Sequential);
    float ortho[16];
    // Bottom is the height and top is 0, which makes y grow downwards as in the UI's coordinates.
    gpu::orthoMatrix(ortho, 0.0f, width, height, 0.0f, 0.0f, 1000.0f, gpu::getCaps()->homogeneousDepth);
    gpu::setViewTransform(view, nullptr, ortho);
    // The matrix works in display units, the rectangle in pixels: 1280 x 720 at scale 2 covers
    // 2560 x 1440.
    gpu::setViewRect(view, 0, 0, uint16_t(width * scaleX), uint16_t(height * scaleY));

    for (int n = 0; n < drawData->CmdListsCount; ++n) {
        const ImDrawList* list = drawData->CmdLists[n];
        uint32_t vertexCount = uint32_t(list->VtxBuffer.size());
        uint32_t indexCount = uint32_t(list->IdxBuffer.size());
        if (gpu::getAvailTransientVertexBuffer(vertexCount, renderer.layout) < vertexCount ||
            (indexCount > 0 && gpu::getAvailTransientIndexBuffer(indexCount) < indexCount))
            break; // out of this frame's space: the rest waits for the next frame
        gpu::TransientVertexBuffer vertices;
        gpu::TransientIndexBuffer indices;
        gpu::allocTransientVertexBuffer(&vertices, vertexCount, renderer.layout);
        gpu::allocTransientIndexBuffer(&indices, indexCount);
        std::memcpy(vertices.data, list->VtxBuffer.Data, vertexCount * sizeof(ImDrawVert));
        std::memcpy(indices.data, list->IdxBuffer.Data, indexCount * sizeof(ImDrawIdx));

        uint32_t offset = 0;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value, not a function that can be
                // called. It needs no work, as every draw below sets its own state, scissor,
                // texture and buffers.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
                    cmd.UserCallback(list, &cmd);
            } else if (cmd.ElemCount > 0) {
                const float clip[4] = {cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w};
                ImGuiDrawPlan plan = planImGuiDraw(uint64_t(uintptr_t(cmd.TextureId)), clip, scaleX, scaleY);
                if (plan.visible) {
                    if (!gpu::isValid(renderer.program))
                        renderer.program = makeProgram(imguiVertexShader, imguiFragmentShader);
                    if (plan.imageProgram && !gpu::isValid(renderer.imageProgram))
                        renderer.imageProgram = makeProgram(imguiImageVertexShader, imguiImageFragmentShader);
                    gpu::ProgramHandle program = renderer.program;
                    if (plan.imageProgram) {
                        // The second value 1 makes the shader's alpha 0.2 + 0.8 = 1, an opaque
                        // picture.
                        const float lod[4] = {plan.lod, 1.0f, 0.0f, 0.0f};
                        gpu::setUniform(renderer.imageLodEnabled, lod);
                        program = renderer.imageProgram;
                    }
                    gpu::TextureHandle texture = plan.fontTexture ? renderer.fontTexture : gpu::TextureHandle{plan.texture};
                    uint64_t state = gpu::StateWriteRgb | gpu::StateWriteA | gpu::StateMsaa;
                    if (plan.blend)
                        state |= gpu::StateBlendAlpha;
                    gpu::setState(state);
                    gpu::setScissor(plan.scissorX, plan.scissorY, plan.scissorWidth, plan.scissorHeight);
                    gpu::setTexture(0, renderer.sampler, texture);
                    gpu::setVertexBuffer(&vertices, 0, vertexCount);
                    gpu::setIndexBuffer(&indices, offset, cmd.ElemCount);
                    gpu::submit(view, program);
                }
            }
            // Commands share the list's index buffer one after another, so skipped ones must count
            // too: after commands of 6 and 12 indices the next starts at 18.
            offset += cmd.ElemCount;
        }
    }
}

// The 0 returned on failure is also the font texture's id, so callers must test for it before
// drawing. A real texture cannot give 0, even with handle 0, because the blend bit is set.
uint64_t createUiTexture(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || !renderer.context)
        return 0;
    gpu::TextureHandle texture = gpu::createTexture2D(uint16_t(width), uint16_t(height), false, gpu::TextureFormat::RGBA8,
                                                      gpu::SamplerClamp, gpu::copy(rgba, uint32_t(width) * uint32_t(height) * 4));
    return gpu::isValid(texture) ? makeImGuiTextureId(texture.idx, true) : 0;
}
