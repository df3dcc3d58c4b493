/*
 * Checks planImGuiDraw, which turns a texture id, a clip rectangle and a scale into the settings
 * of one draw, with no window or graphics device needed. The first test packs handle, blending and
 * mip level into ids and expects them back in the plan. The second follows the clip rectangle to a
 * 16-bit scissor.
 */
#include "render/imguiRenderer.h"

#include <gtest/gtest.h>

namespace {

TEST(ImGuiDrawPlan, TextureIdsChooseTextureBlendingAndProgram) {
    const float clip[4] = {10, 20, 110, 70};
    struct Case {
        const char* what;
        uint64_t id;
        bool font, blend, image;
        uint16_t texture;
        float lod;
    } cases[] = {
        {"0 is the font, blended", 0, true, true, false, 0xFFFF, 0},
        {"a handle alone: no blending", 7, false, false, false, 7, 0},
        {"bit 16: blending", makeImGuiTextureId(7, true), false, true, false, 7, 0},
        {"mip level 2: the image program", makeImGuiTextureId(9, false, 2), false, false, true, 9, 2},
        {"all of them", makeImGuiTextureId(0xFFFE, true, 255), false, true, true, 0xFFFE, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImGuiDrawPlan plan = planImGuiDraw(c.id, clip, 1, 1);
        EXPECT_EQ(plan.fontTexture, c.font);
        EXPECT_EQ(plan.blend, c.blend);
        EXPECT_EQ(plan.imageProgram, c.image);
        // The font case has no handle of its own to compare, so its 0xFFFF is only a filler.
        if (!c.font) {
            EXPECT_EQ(plan.texture, c.texture);
        }
        EXPECT_EQ(plan.lod, c.lod);
    }
}

TEST(ImGuiDrawPlan, ScissorsAreClampedToTheTarget) {
    struct Case {
        const char* what;
        // Left, top, right and bottom edges, while the scissor has a size: 10 to 110 gives a width
        // of 100. Clamping comes before the subtraction, so -30 to 50 becomes 50 wide and not 80,
        // and 100 to 90000 becomes 65535 - 100 = 65435.
        float clip[4];
        float scale;
        bool visible;
        uint16_t x, y, w, h;
    } cases[] = {
        {"inside", {10, 20, 110, 70}, 1, true, 10, 20, 100, 50},
        {"beyond the left and top edges", {-30, -5, 50, 40}, 1, true, 0, 0, 50, 40},
        {"beyond 65535", {100, 100, 90000, 70000}, 1, true, 100, 100, 65435, 65435},
        {"scaled to pixels", {10, 20, 110, 70}, 2, true, 20, 40, 200, 100},
        {"reversed: nothing", {50, 50, 40, 60}, 1, false, 0, 0, 0, 0},
        {"empty: nothing", {50, 50, 50, 60}, 1, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImGuiDrawPlan plan = planImGuiDraw(0, c.clip, c.scale, c.scale);
        EXPECT_EQ(plan.visible, c.visible);
        // A draw that is not visible is skipped, so its scissor values are not part of the
        // contract.
        if (!c.visible)
            continue;
        EXPECT_EQ(plan.scissorX, c.x);
        EXPECT_EQ(plan.scissorY, c.y);
        EXPECT_EQ(plan.scissorWidth, c.w);
        EXPECT_EQ(plan.scissorHeight, c.h);
    }
}

} // namespace
