/*
 * Turns a texture id and a clip rectangle into the texture, blending, program choice and pixel
 * scissor of one draw command, without calling the renderer: id 0x02010005 means texture 5,
 * blended, at mip level 2.
 */
#include "render/imguiRenderer.h"

#include <algorithm>

ImGuiDrawPlan planImGuiDraw(uint64_t textureId, const float clip[4], float scaleX, float scaleY) {
    ImGuiDrawPlan plan;
    if (textureId == 0) {
        plan.fontTexture = true;
        plan.blend = true;
    } else {
        plan.texture = uint16_t(textureId & 0xFFFF);
        plan.blend = (textureId & imguiBlendBit) != 0;
        uint8_t level = uint8_t(textureId >> 24);
        if (level != 0) {
            plan.imageProgram = true;
            plan.lod = float(level);
        }
    }
    // The size is taken from the clamped corner: a clip from x -10 to 50 at scale 2 gives x 0 and
    // width 100, not 120.
    float x = std::max(clip[0] * scaleX, 0.0f);
    float y = std::max(clip[1] * scaleY, 0.0f);
    float width = std::min(clip[2] * scaleX, 65535.0f) - x;
    float height = std::min(clip[3] * scaleY, 65535.0f) - y;
    if (width <= 0.0f || height <= 0.0f || x > 65535.0f || y > 65535.0f) {
        plan.visible = false; // an empty or reversed clip rectangle: nothing to draw
        return plan;
    }
    plan.scissorX = uint16_t(x);
    plan.scissorY = uint16_t(y);
    plan.scissorWidth = uint16_t(width);
    plan.scissorHeight = uint16_t(height);
    return plan;
}
